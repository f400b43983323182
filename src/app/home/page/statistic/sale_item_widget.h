#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

#include "common/user_info.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"

class AppListView;
class QPainter;
class QWidget;

// The card of one stored sale in the report lists, painted by the list's row painter (no widget
// per card). A window at least 760 wide shows the regular card (the report kit's numbered record
// card), a narrower one the compact card; both end in the row of three amounts. The card only
// displays: what a tap does is the page's.
class SaleItemWidget {
public:
    enum class Form { regular, compact };

    static constexpr unsigned kDebtRed = 0xFFC75146;
    static constexpr unsigned kSettledGreen = 0xFF2E8B57;
    static constexpr unsigned kPaidGreen = 0xFF2E7D32;
    static constexpr qreal kCompactGap = 8;  // below a compact card

    // The form for a window that wide; the window, not the list, decides.
    static Form formFor(int windowWidth);
    static Form formFor(const QWidget *context);

    // One figure of the amount row; no colour: the palette's strong text.
    struct AmountCell {
        QString label;
        QString value;
        std::optional<QColor> color;
    };
    // Status, amount due and amount paid, in the account's wording (none: the seller's).
    static QList<AmountCell> amountCells(const SaleItem &sale, const std::optional<UserInfo> &user);
    // The texts both forms derive from the sale.
    static QString dateText(const SaleItem &sale);    // empty when there is no date
    static QString detailText(const SaleItem &sale);  // "快速记账" for a quick entry
    static QString noteText(const SaleItem &sale);    // empty without a note
    static QString paidText(const SaleItem &sale);    // "¥0" when empty

    // Height of the card for a list `width` wide, the space below it included.
    static int height(const SaleItem &sale, qreal width, Form form);
    // Paints the card into `row` (a list row: the card and the space below it); `index` from 0.
    static void paint(QPainter *p, const QRectF &row, const SaleItem &sale, int index, Form form,
                      const QWidget *context, bool hovered = false, bool pressed = false);
    // The card without the space below, inside a list row.
    static QRectF cardRect(const QRectF &row, Form form);
    // The photo chip inside a list row; empty when the sale has no photo.
    static QRectF photoChipRect(const QRectF &row, const SaleItem &sale, Form form);
    // The note's lines as shown: at most two in the regular card, one in the compact card, the
    // last elided.
    static QStringList noteLines(const SaleItem &sale, qreal width, Form form);
};

// Puts sale cards into an AppListView: heights cached for the list's width, form and text scale
// (recomputed when one changes), the photo chip opening the photo, a tap elsewhere (or Enter on
// the current card) running `onTap`. The page sets the list's item count; `saleAt` reads its
// rows (null out of range), so any row type deriving from SaleItem can be shown.
class SaleItemCardRows : public QObject {
public:
    using SaleAt = std::function<const SaleItem *(int item)>;

    SaleItemCardRows(AppListView *list, SaleAt saleAt, std::function<void(int item)> onTap);

    AppListView *list() const { return m_list; }
    SaleItemWidget::Form form() const;
    // The rows changed: heights from `keptRows` on are measured again (an appended page keeps
    // the ones before).
    void rowsChanged(int keptRows = 0);
    // The first card in the list viewport's coordinates; none when it is not laid out.
    std::optional<QRect> firstCardArea() const;
    // Rows measured since the last reset; a test reads that an appended page measures only its own.
    int measuredRows() const { return m_measured; }

private:
    int rowHeight(int item) const;
    void checkLayout();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<AppListView> m_list;
    SaleAt m_saleAt;
    std::function<void(int)> m_onTap;
    mutable QList<int> m_heights;
    mutable int m_measured = 0;
    struct Key {
        int width = -1;
        SaleItemWidget::Form form = SaleItemWidget::Form::regular;
        double scale = 0;
        bool operator==(const Key &) const = default;
    };
    mutable Key m_key;
    int m_chipPressItem = -1;
    SubscriptionScope m_subscriptions;
};
