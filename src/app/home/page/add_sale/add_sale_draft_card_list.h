#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

#include "data/add_sale_item.h"
#include "widgets/app_list_view.h"

// The status of one pending line as the calling page decides it.
struct AddSaleDraftListStatus {
    QString text;
    QColor color;
};

// The pending lines of a batch or a buying list as painted cards: goods, a detail line and up to
// three figures (status or a settled badge, amount due, amount paid). Tap or Enter opens a line;
// swiping left, the context menu or Delete offers "删除". The page decides every figure.
class AddSaleDraftCardList : public AppListView {
    Q_OBJECT
public:
    struct Config {
        QList<AddSaleItem> items;
        QString shouldLabel;
        QString realLabel;
        QString statusLabel;
        bool showSubtitle = false;
        std::function<std::optional<QString>(const AddSaleItem &)> subtitleOf;
        std::function<AddSaleDraftListStatus(const AddSaleItem &)> statusOf;
        std::function<QString(const AddSaleItem &)> shouldAmountOf;
        std::function<void(int index)> onTapEntry;
        std::function<void(const AddSaleItem &, int index)> onDeleteEntry;
    };

    static constexpr int kCardGap = 8;
    static constexpr int kDeleteWidth = 80;

    explicit AddSaleDraftCardList(Config config, QWidget *parent = nullptr);
    void setItems(const QList<AddSaleItem> &items);
    const Config &config() const { return m_config; }

    // "--" for an empty text, else the number (0 when unreadable) with at most two decimals.
    static QString amountText(const std::optional<QString> &text);
    static QString detailText(const AddSaleItem &item);
    static QString adjustText(const AddSaleItem &item);
    // Whether the status counts as settled (the badge replaces the status figure).
    static bool hideDebtMetric(const QString &status);
    static QString settledBadge(const QString &status);
    // The identity of a card: goods name, "-", index.
    static QString cardKey(const AddSaleItem &item, int index);
    static int cardHeight();

    // One figure of a card: a small label over a large value, both shrunk to fit their column.
    struct Figure {
        QString label;
        QString value;
        QColor color;
        Qt::Alignment align;
    };
    // The figures side by side in equal columns from the top of `area`.
    static void paintFigures(QPainter *p, const QRectF &area, const QList<Figure> &figures, const QColor &labelColor);
    // The goods name of a card: the theme's green on a light card, the strong text colour on a
    // dark one (the green is too dim there).
    static QColor goodsNameColor(const QWidget *context);
    // The green settled badge with its left end at `x`, centred on `centerY`; gives its width.
    static qreal paintSettledBadge(QPainter *p, qreal x, qreal centerY, const QString &text);
    static qreal settledBadgeWidth(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void paintCard(QPainter *p, const QRect &rect, int index, const RowState &state);
    Config m_config;
};
