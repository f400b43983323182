#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/decimal.h"
#include "common/user_info.h"
#include "data/car_goods_item.h"
#include "widgets/entity_control_styles.h"

class QPainter;

// How the truck-load pages read and show a stored count, weight, kind count or charge amount.
namespace CarGoodsText {
// The text as an exact number; 0 when it does not read as one.
Decimal value(const QString &text);
// At most two decimals, no trailing zeros, no grouping; "0" for a text that is not a number.
QString number(const QString &text);
}  // namespace CarGoodsText

// The card of one truck load, painted (a list row or the head of a detail): date and settler,
// the metrics grid (three entries a line), the note and the three money cells. With the
// selectable flag a selection mark stands at its left with a tap area of its own.
class CarGoodsHeaderCard {
public:
    static constexpr int kGap = 10;  // below each card of a list

    struct Metric {
        QString label;
        QString value;
        friend bool operator==(const Metric &, const Metric &) = default;
    };
    struct Amount {
        QString label;
        QString value;
        enum class Tone { primary, paid, owing } tone = Tone::primary;
        friend bool operator==(const Amount &, const Amount &) = default;
    };
    struct Texts {
        QString date;      // "yyyy-MM-dd HH:mm", empty without a date
        QString settler;   // "扎账人：" and the operator
        QList<Metric> metrics;
        QString note;      // "备注：" and the note; empty without one
        QList<Amount> amounts;
    };

    static Texts texts(const CarGoodsItem &item, const std::optional<UserInfo> &user);
    // The metrics grid's lines: three entries each.
    static QList<QList<Metric>> metricLines(const QList<Metric> &metrics);

    // Height of the card (without the gap below) at `width` for the text scale `scale`.
    static qreal height(const Texts &texts, qreal width, bool selectable, double scale);
    static void paint(QPainter *p, const QRectF &box, const Texts &texts, bool selected, bool selectable,
                      const QWidget *context, double scale, bool hovered = false);
    // The tap area of the selection mark in a card painted in `box`.
    static QRectF markArea(const QRectF &box, double scale);
    // A check circle in the primary colour when selected, an empty ring in the muted colour otherwise.
    static void paintSelectMark(QPainter *p, const QRectF &box, bool selected, const QWidget *context);
};

// The card as a widget, for the head of the truck-load detail (not selectable, no tap).
class CarGoodsHeaderCardView : public QWidget {
public:
    explicit CarGoodsHeaderCardView(QWidget *parent = nullptr);
    void setTexts(const CarGoodsHeaderCard::Texts &texts);
    const CarGoodsHeaderCard::Texts &texts() const { return m_texts; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CarGoodsHeaderCard::Texts m_texts;
};

// The low (36) toolbar button of the truck-load list and detail: filled, or outlined when
// secondary; disabled without an action. Without `expand` it keeps its own width.
class CarGoodsCompactButton : public StyledButton {
public:
    CarGoodsCompactButton(const QString &label, std::function<void()> onPressed, bool secondary, bool expand,
                          QWidget *parent = nullptr);
};
