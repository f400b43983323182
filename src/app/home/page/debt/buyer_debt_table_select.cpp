/*
 * Draws the two custom cells of the selection column: a row's number with its ring, and the header
 * pill that switches the whole selection. Neither keeps a copy of the selection: both look up
 * `selectedDebtList` in the buyer-detail holder when they paint, and a click on the pill goes back
 * through that holder's notifier. A change of selection therefore shows at the next repaint,
 * without telling the cells. A row is tied to its flag by position, so the table's row order has
 * to match the list's.
 */
#include "home/page/debt/buyer_debt_table_select.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "data/buyer_detail_provider.h"
#include "home/page/debt/buyer_debt_entry_tile.h"
#include "state/state_container.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

namespace {
// An empty list counts as not all selected, so with no rows the pill reads "全选" and not "取消全选".
bool allSelected() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return false;
    const QList<bool> &flags = c->holder(BuyerDetailProvider::debtBuyerDetailState).state().selectedDebtList;
    return !flags.isEmpty() && !flags.contains(false);
}
}  // namespace

void paintDebtCheckCircle(QPainter *p, const QRectF &box, const QColor &color, bool filled) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = box.adjusted(1, 1, -1, -1);
    // The width scales the tick on both axes, so the box has to be square. For a 14 px box the
    // circle is 12 wide and the tick runs from (3.36, 6.24) through (5.28, 8.04) to (8.64, 4.44),
    // measured from the circle's corner.
    const qreal d = r.width();
    QPainterPath tick;
    tick.moveTo(r.left() + d * 0.28, r.top() + d * 0.52);
    tick.lineTo(r.left() + d * 0.44, r.top() + d * 0.67);
    tick.lineTo(r.left() + d * 0.72, r.top() + d * 0.37);
    if (filled) {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawEllipse(r);
        // White, or the shade of it that still shows on a light fill.
        p->setPen(QPen(KitColors::readableOn(Qt::white, color, 3.05), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawEllipse(r);
    }
    p->setBrush(Qt::NoBrush);
    // Stroked with the pen its branch left behind: the contrasting one on a filled circle, the
    // circle's own on an outline.
    p->drawPath(tick);
    p->restore();
}

bool BuyerDebtTableSelectIndicator::isSelected(int index) {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return false;
    const QList<bool> &flags = c->holder(BuyerDetailProvider::debtBuyerDetailState).state().selectedDebtList;
    // The bounds test comes first because the list can be shorter than the table's row index, for
    // instance while it is still empty.
    return index >= 0 && index < flags.size() && flags[index];
}

void BuyerDebtTableSelectIndicator::paint(QPainter *p, const QRectF &box, const QWidget *context) const {
    const EntityThemePalette pal = entityPalette(context);
    const bool on = isSelected(m_index);
    // On any row of the table: the accent's tint that reads on the stripes too.
    const QColor accent = KitInk::color(KitInk::Role::remaining, KitInk::Ground::soft);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QFont f = KitMetrics::font(13, 700);
    p->setFont(f);
    p->setPen(on ? accent : KitMetrics::withAlpha(pal.strongText, 0.72));
    // Equal-width figures, so the numbers of a column line up digit by digit: each digit is
    // centred in a cell as wide as the widest one, the cells packed from the right.
    const QFontMetricsF fm(f);
    qreal cell = 0;
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1))
        cell = std::max(cell, fm.horizontalAdvance(d));
    // The index counts from 0, the printed number from 1.
    const QString number = QString::number(m_index + 1);
    // Figures end 32 px from the left and the ring starts at 40, whatever the number's length. For
    // "12" the 2 fills the cell ending at 32 and the 1 the cell before it. The ring's 18 px then
    // end at 58, the natural width.
    qreal right = box.left() + 32;
    for (qsizetype i = number.size() - 1; i >= 0; --i, right -= cell)
        p->drawText(QRectF(right - cell, box.top(), cell, box.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                    QString(number[i]));
    const QRectF ring(box.left() + 40, box.center().y() - 9, 18, 18);
    p->setBrush(Qt::NoBrush);
    // An open ring still shows on a stripe: a mark of the row's state.
    p->setPen(QPen(on ? accent : KitInk::iconInk(KitMetrics::withAlpha(pal.mutedText, 0.55), Qt::transparent, pal.softBackground), 1.8));
    // The inset is half the 1.8 px pen, which keeps the stroke inside the 18 px ring.
    p->drawEllipse(ring.adjusted(0.9, 0.9, -0.9, -0.9));
    if (on) {
        p->setPen(Qt::NoPen);
        p->setBrush(accent);
        p->drawEllipse(ring.center(), 5, 5);
    }
    p->restore();
}

QString BuyerDebtTableSelectAllHeader::label() {
    return allSelected() ? QStringLiteral("取消全选") : QStringLiteral("全选");
}

// Measured with the longer of the two labels, so the column keeps its width when the pill changes
// its text. The sum is left pad, circle, gap, text and right pad.
QSizeF BuyerDebtTableSelectAllHeader::naturalSize() const {
    const QFontMetricsF fm(KitMetrics::font(12, 700));
    return {8 + 14 + 4 + fm.horizontalAdvance(QStringLiteral("取消全选")) + 8, 24};
}

void BuyerDebtTableSelectAllHeader::paint(QPainter *p, const QRectF &box, const QWidget *context) const {
    const bool dark = entityIsDark(context);
    const bool all = allSelected();
    const QColor accent = QColor::fromRgba(BuyerDebtEntryTile::kAccent);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = dark ? QColor(0x22, 0x31, 0x3A) : QColor(0xF2, 0xF6, 0xF9);
    p->setBrush(fill);
    p->setPen(QPen(dark ? QColor(0x31, 0x52, 0x61) : QColor(0xD8, 0xE4, 0xEC), 1));
    p->drawRoundedRect(r, 9, 9);
    // The ring and its tick are a mark in the label's ink; a filled circle keeps the accent.
    const QColor ink = KitInk::readable(accent, fill);
    paintDebtCheckCircle(p, QRectF(r.left() + 7, r.center().y() - 7, 14, 14), all ? accent : ink, all);
    p->setPen(ink);
    p->setFont(KitMetrics::font(12, 700));
    // Text starts 25 px in: 7 before the circle, its 14, and a gap of 4. Another 4 px stay free at
    // the right.
    p->drawText(QRectF(r.left() + 25, r.top(), r.width() - 29, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                all ? QStringLiteral("取消全选") : QStringLiteral("全选"));
    p->restore();
}

bool BuyerDebtTableSelectAllHeader::click(const QPointF &) {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return false;
    // With some rows selected this selects the rest; it clears the selection just when every flag
    // is already set.
    c->notifier(BuyerDetailProvider::debtBuyerDetailState).selectAll(!allSelected());
    return true;
}
