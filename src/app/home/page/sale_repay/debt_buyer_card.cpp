/*
 * Paints one buyer as a rounded card, either a list row or a grid cell, and keeps no per-card
 * state between calls. paint() turns the row into three figures in a fixed order, draws the frame,
 * hands the name line to paintTitle() and lays the figures out for the form asked for. The offsets
 * inside are tuned to the heights listHeight() and gridHeight() give, so a change to one side
 * needs the other checked.
 */
#include "home/page/sale_repay/debt_buyer_card.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "util/money_text.h"
#include "util/utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/line_icon.h"

using KitMetrics::withAlpha;

namespace {

// The pill keeps this fill whatever the theme, so its ink is worked out against it instead of
// coming from the palette.
const QColor kTodayFill = QColor::fromRgba(0xFFFFE6A8);

// One column or table line, ready to draw. `kind` points at one of the function-local statics
// below, so it stays valid after the list is gone.
struct Figure {
    const DebtMoneyKind *kind;
    QString amount;
    QString count;
};

// The order here is the order on the card, and both loops in paint() index 0 to 2, so the list
// must keep exactly three entries.
QList<Figure> figuresOf(const DebtBuyerItem &row) {
    return {{&DebtMoneyKind::debt(), DebtBuyerCard::amountText(row.debt_amount), DebtBuyerCard::countText(row.debt_count)},
            {&DebtMoneyKind::prepay(), DebtBuyerCard::amountText(row.prepay_amount),
             DebtBuyerCard::countText(row.prepay_count)},
            {&DebtMoneyKind::loan(), DebtBuyerCard::amountText(row.borrow_amount),
             DebtBuyerCard::countText(row.borrow_count)}};
}

// The name line: name (elided), the "今日" pill when flagged, the arrow at the right end.
void paintTitle(QPainter *p, const QRectF &line, const DebtBuyerItem &row, const EntityThemePalette &pal, double s,
                bool centred) {
    const QFont nameFont = KitMetrics::font(15 * s, 700);
    const QFontMetricsF fm(nameFont);
    const qreal arrow = 14 * s;
    const QFont pillFont = KitMetrics::font(11 * s, 700);
    // Zero stands for "no pill" in the tests below; otherwise the text gets 6 units of padding on
    // either side.
    const qreal pillW = row.is_today == 1 ? QFontMetricsF(pillFont).horizontalAdvance(QStringLiteral("今日")) + 12 * s : 0;
    // The arrow and the pill take their space first and the name gets the rest. At scale 1, a 300
    // wide line with a 34 wide pill leaves 300 - 14 - 8 - 40 = 238.
    const qreal room = line.width() - arrow - 8 * s - (pillW > 0 ? pillW + 6 * s : 0);
    // On a very narrow card the room can turn negative, so it is held at 0 before eliding.
    const QString name = fm.elidedText(row.name, Qt::ElideRight, std::max<qreal>(0, room));
    // Measured after eliding, because the pill is placed right behind the text as drawn.
    const qreal nameW = fm.horizontalAdvance(name);
    qreal x = line.left();
    if (centred)
        x = line.center().x() - (nameW + (pillW > 0 ? pillW + 6 * s : 0)) / 2;
    p->setFont(nameFont);
    p->setPen(pal.strongText);
    // The extra pixel leaves slack for rounding of the measured width.
    p->drawText(QRectF(x, line.top(), nameW + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (pillW > 0) {
        const QRectF pill(x + nameW + 6 * s, line.center().y() - 9 * s, pillW, 18 * s);
        QPainterPath path;
        path.addRoundedRect(pill, 9 * s, 9 * s);
        p->fillPath(path, kTodayFill);
        p->setFont(pillFont);
        p->setPen(KitInk::colorOn(KitInk::Role::drawn, kTodayFill));
        p->drawText(pill, Qt::AlignCenter, QStringLiteral("今日"));
    }
    LineIcon::paint(p, QRectF(line.right() - arrow, line.center().y() - arrow / 2, arrow, arrow), LineIcon::Kind::forward,
                    pal.mutedText);
}

}  // namespace

// Built on the first call and shared from then on, so callers may keep its address, as Figure
// does.
const DebtMoneyKind &DebtMoneyKind::debt() {
    static const DebtMoneyKind k{QStringLiteral("欠款"), QColor::fromRgba(0xFFF44336), QColor::fromRgba(0xFFFF8A80),
                                 KitInk::Role::debtStrong};
    return k;
}
const DebtMoneyKind &DebtMoneyKind::prepay() {
    static const DebtMoneyKind k{QStringLiteral("预存"), QColor::fromRgba(0xFFF57C00), QColor::fromRgba(0xFFFFB74D),
                                 KitInk::Role::prepay};
    return k;
}
const DebtMoneyKind &DebtMoneyKind::loan() {
    static const DebtMoneyKind k{QStringLiteral("借款"), QColor::fromRgba(0xFF7289D5), QColor::fromRgba(0xFFB0BDEF),
                                 KitInk::Role::loan};
    return k;
}

QString DebtBuyerCard::amountText(const QString &amount) { return MoneyText::yuan(amount); }

QString DebtBuyerCard::countText(const QString &count) { return QString::number(Utils::getInt(count)) + QStringLiteral("笔"); }

int DebtBuyerCard::listHeight(double scale) { return int(std::lround(104 * scale)); }

// The height is rounded before it is clamped: scale 1.25 gives 172.5 and so 173, 1.6 gives 221 and
// is cut to 210, 0.8 gives 110 and is raised to 138.
int DebtBuyerCard::gridHeight(double scale) { return std::clamp(int(std::lround(138 * scale)), 138, 210); }

void DebtBuyerCard::paint(QPainter *p, const QRectF &box, const DebtBuyerItem &row, bool grid, const QWidget *context,
                          double s, bool pressed) {
    const EntityThemePalette pal = entityPalette(context);
    // Pen, font and render hint all change below; the matching restore() hands the painter back to
    // the caller as it came.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A 1 pixel pen is centred on its path, so the half-pixel inset keeps the whole outline inside
    // the box.
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    card.addRoundedRect(r, 14, 14);
    p->fillPath(card, pressed ? pal.softBackground : pal.surface);
    p->setPen(QPen(pal.outline, 1));
    p->drawPath(card);
    const QList<Figure> figures = figuresOf(row);
    if (!grid) {
        // List form. At scale 1 a 104 high box leaves 83 inside the padding: 22 for the name line,
        // a gap of 8 and a strip of 53.
        const QRectF inner = r.adjusted(12 * s, 10 * s, -12 * s, -10 * s);
        paintTitle(p, QRectF(inner.left(), inner.top(), inner.width(), 22 * s), row, pal, s, false);
        const QRectF strip(inner.left(), inner.top() + 30 * s, inner.width(), inner.bottom() - inner.top() - 30 * s);
        QPainterPath sp;
        sp.addRoundedRect(strip, 10, 10);
        p->fillPath(sp, pal.softBackground);
        const qreal colW = strip.width() / 3;
        for (int i = 0; i < 3; ++i) {
            const QRectF col(strip.left() + i * colW, strip.top(), colW, strip.height());
            // Dividers stand between columns, so the first column has none; they stay 1 pixel wide
            // at any scale.
            if (i > 0)
                p->fillRect(QRectF(col.left(), col.top() + 10 * s, 1, col.height() - 20 * s), withAlpha(pal.outline, 0.9));
            const QRectF head(col.left() + 8 * s, col.top() + 5 * s, col.width() - 16 * s, 18 * s);
            p->setPen(pal.mutedText);
            p->setFont(KitMetrics::font(12 * s, 500));
            p->drawText(head, Qt::AlignLeft | Qt::AlignVCenter, figures[i].kind->label);
            p->drawText(head, Qt::AlignRight | Qt::AlignVCenter, figures[i].count);
            // The strip has the soft background whether or not the card is pressed, so the ink is
            // matched to that colour alone.
            p->setPen(KitInk::colorOn(figures[i].kind->figure, pal.softBackground));
            KitMetrics::drawFitted(p, QRectF(head.left(), head.bottom() + 2 * s, head.width(), col.bottom() - head.bottom() - 6 * s),
                                   figures[i].amount, 16 * s, 800, Qt::AlignLeft);
        }
    } else {
        const qreal lineH = 22 * s;
        const qreal rowH = 24 * s;
        // Grid form. The name line, a gap and three rows are centred as one block: 22 + 8 + 72 =
        // 102 at scale 1.
        const qreal total = lineH + 8 * s + 3 * rowH;
        const qreal top = r.center().y() - total / 2;
        paintTitle(p, QRectF(r.left() + 14 * s, top, r.width() - 28 * s, lineH), row, pal, s, false);
        // The 264 cap does not grow with the text scale; a narrower cell gives the table its own
        // width less the side margins.
        const qreal tableW = std::min<qreal>(264, r.width() - 28 * s);
        const qreal left = r.center().x() - tableW / 2;
        for (int i = 0; i < 3; ++i) {
            const QRectF line(left, top + lineH + 8 * s + i * rowH, tableW, rowH);
            p->setPen(pal.mutedText);
            p->setFont(KitMetrics::font(12 * s, 500));
            p->drawText(QRectF(line.left(), line.top(), 48 * s, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        figures[i].kind->label);
            p->drawText(QRectF(line.right() - 48 * s, line.top(), 48 * s, line.height()), Qt::AlignRight | Qt::AlignVCenter,
                        figures[i].count);
            // No strip lies under the table, so the ink has to follow the card's own fill, which
            // changes while pressed.
            p->setPen(KitInk::colorOn(figures[i].kind->figure, pressed ? pal.softBackground : pal.surface));
            // The amount starts 50 in and ends 56 before the right edge, 8 clear of the count. A
            // 264 wide table at scale 1 leaves it 158.
            KitMetrics::drawFitted(p, QRectF(line.left() + 50 * s, line.top(), line.width() - 106 * s, line.height()),
                                   figures[i].amount, 15 * s, 800, Qt::AlignRight);
        }
    }
    p->restore();
}
