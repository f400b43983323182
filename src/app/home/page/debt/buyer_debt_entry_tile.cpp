/*
 * Measures and paints one sale card straight from the sale and a row rectangle, keeping no state
 * between calls. A list first asks height() for the row height, then hands paint() a row of that
 * height; both add up the same line heights, gaps and note height, so a change to one has to be
 * made in the other. The rectangles for the card, the handle column and the photo chip are derived
 * from the same row, which lets a caller test positions against what was painted. Optional lines
 * (extras, note) take neither height nor gap when their text is empty.
 */
#include "home/page/debt/buyer_debt_entry_tile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <stdexcept>

#include "common/sale_role_labels.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "util/mo_date_utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/sale_image_button.h"

namespace {
constexpr qreal kPad = 10;
constexpr qreal kHandle = 30;
constexpr qreal kGap = 4;

// Line boxes are 1.4 times the pixel size, rounded up: at scale 1, sizes 12, 13 and 14 give 17, 19
// and 20.
qreal lineHeight(qreal px) { return std::ceil(px * 1.4); }

// The note as "备注：…" on at most two lines; the height it takes.
qreal noteHeight(const QString &note, qreal width, double scale) {
    if (note.isEmpty())
        return 0;
    const QFontMetricsF fm(KitMetrics::font(12 * scale));
    // The prefix is measured with the note because paint() draws them as one string; measuring the
    // note alone could reserve one line where two are drawn.
    const qreal w = fm.horizontalAdvance(QStringLiteral("备注：") + note);
    return lineHeight(12 * scale) * (w > width ? 2 : 1);
}

// Width left of the handle column and both paddings, with 8 between the columns. A card 360 wide
// at scale 1 leaves 360 - 20 - 30 - 8 = 302.
qreal rightWidth(const QRectF &card, double scale) { return card.width() - kPad * 2 - kHandle * scale - 8; }

}  // namespace

QString BuyerDebtEntryTile::goodsText(const SaleItem &sale) {
    return SaleRoleLabels::goodsName(sale.goods_name);
}

QString BuyerDebtEntryTile::saleDateText(const SaleItem &sale) {
    return MoDateUtils::serverDateText(sale.sale_date, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString BuyerDebtEntryTile::saleLineText(const SaleItem &sale) {
    // Sales of type 2 show a fixed label here in place of their total.
    return sale.type == 2 ? QStringLiteral("快速记账") : sale.totalAmountStr();
}

QRectF BuyerDebtEntryTile::cardRect(const QRectF &row) { return row.adjusted(0, 0, 0, -kRowGap); }

QRectF BuyerDebtEntryTile::handleRect(const QRectF &row, double scale) {
    const QRectF card = cardRect(row);
    // At scale 1 the column is 10 + 30 + 4 = 44 wide, ending just short of the right column, whose
    // text starts about 48 in. It runs the card's full height, so it covers more than the number
    // and the mark.
    return QRectF(card.left(), card.top(), kPad + kHandle * scale + 4, card.height());
}

int BuyerDebtEntryTile::height(const SaleItem &sale, qreal width, double scale) {
    // The note's line count depends on this width, so it comes from the same helper paint() uses.
    const qreal inner = rightWidth(QRectF(0, 0, width, 0), scale);
    // The part every card has. At scale 1 that is 20 padding + 20 goods line + 4 gap + 22 sale
    // line = 66; the 22 wins over the text's 19.
    qreal h = kPad * 2 + lineHeight(14 * scale) + kGap + std::max(lineHeight(13 * scale), 22 * scale);
    if (!sale.shouldAmountStr().isEmpty())
        h += kGap + lineHeight(12 * scale);
    if (!sale.note.isEmpty())
        h += kGap + noteHeight(sale.note, inner, scale);
    h += kGap + DebtEntryAmountMetricsRow::height(scale);
    // Rounding up keeps a fractional sum from cutting into the last row or the gap below the card.
    return int(std::ceil(h + kRowGap));
}

QRectF BuyerDebtEntryTile::imageChipRect(const QRectF &row, const SaleItem &sale, double scale) {
    if (sale.img_url.isEmpty())
        return {};
    const QRectF card = cardRect(row);
    const QSizeF chip = SaleImageButton::chipSize(true, scale);
    // Repeats the vertical steps paint() takes to reach the sale line: 10 + 20 + 4 = 34 below the
    // card's top at scale 1. The chip is then centred in that line's height.
    const qreal lineTop = card.top() + kPad + lineHeight(14 * scale) + kGap;
    const qreal lineH = std::max(lineHeight(13 * scale), 22 * scale);
    return QRectF(card.right() - kPad - chip.width(), lineTop + (lineH - chip.height()) / 2, chip.width(), chip.height());
}

void BuyerDebtEntryTile::paint(QPainter *p, const QRectF &row, const SaleItem &sale, int index, bool selected,
                               const QWidget *context, double scale, bool pressed) {
    const EntityThemePalette pal = entityPalette(context);
    const QColor accent = QColor::fromRgba(kAccent);
    // The inset is half of the 1.4 selection border, so the stroke's outer edge stays within the
    // card rectangle.
    const QRectF card = cardRect(row).adjusted(0.7, 0.7, -0.7, -0.7);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    p->fillPath(shape, pressed ? KitMetrics::withAlpha(pal.softBackground, 1.0) : pal.surface);
    p->setPen(selected ? QPen(QColor::fromRgba(kSelectedBorder), 1.4) : QPen(pal.outline, 1));
    p->drawPath(shape);

    // Left column: the number and the round mark.
    const qreal hx = card.left() + kPad;
    const qreal hw = kHandle * scale;
    p->setPen(pal.mutedText);
    p->setFont(KitMetrics::font(12 * scale, 800));
    p->drawText(QRectF(hx, card.top() + kPad, hw, lineHeight(14 * scale)), Qt::AlignCenter, QString::number(index + 1));
    const qreal d = 16 * scale;
    // The mark is centred under the number, 4 below its line box.
    const QRectF mark(hx + (hw - d) / 2, card.top() + kPad + lineHeight(14 * scale) + 4, d, d);
    if (selected) {
        p->setPen(Qt::NoPen);
        p->setBrush(accent);
        p->drawEllipse(mark);
        p->setPen(QPen(Qt::white, 1.8 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(mark.left() + d * 0.27, mark.top() + d * 0.52);
        tick.lineTo(mark.left() + d * 0.44, mark.top() + d * 0.68);
        tick.lineTo(mark.left() + d * 0.74, mark.top() + d * 0.36);
        // The accent brush from the disc is still set; without this reset drawPath would fill the
        // open tick as a shape as well as stroke it.
        p->setBrush(Qt::NoBrush);
        p->drawPath(tick);
    } else {
        // An open ring is a mark of the sale's state: it shows on the card (the outline's colour
        // would not).
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(KitInk::iconInk(pal.outline, Qt::transparent, pressed ? pal.softBackground : pal.surface), 1.2));
        // Half of the 1.2 pen is taken off every side, so the ring's outer edge matches the size
        // of the filled disc.
        p->drawEllipse(mark.adjusted(0.6, 0.6, -0.6, -0.6));
    }

    // Right column.
    const qreal x = hx + hw + 8;
    // Taken from the card without the 0.7 inset, so the width equals the one height() measured the
    // note with. The inset width would be 1.4 smaller and could wrap a note that was given one
    // line.
    const qreal w = rightWidth(cardRect(row), scale);
    qreal y = card.top() + kPad;
    const QString date = saleDateText(sale);
    QFont dateFont = KitMetrics::font(12 * scale);
    // The extra 8 is the space between goods and date: the date is right-aligned in its box, which
    // leaves the slack on its left. Without a date the goods name gets the full width.
    const qreal dateW = date.isEmpty() ? 0 : QFontMetricsF(dateFont).horizontalAdvance(date) + 8;
    QFont goodsFont = KitMetrics::font(14 * scale, 700);
    p->setFont(goodsFont);
    p->setPen(pal.strongText);
    const QRectF goodsBox(x, y, w - dateW, lineHeight(14 * scale));
    p->drawText(goodsBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(goodsFont).elidedText(goodsText(sale), Qt::ElideRight, goodsBox.width()));
    if (!date.isEmpty()) {
        p->setFont(dateFont);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(x + w - dateW, y, dateW, lineHeight(14 * scale)), Qt::AlignRight | Qt::AlignVCenter, date);
    }
    y += lineHeight(14 * scale) + kGap;

    const qreal lineH = std::max(lineHeight(13 * scale), 22 * scale);
    const QRectF chip = imageChipRect(row, sale, scale);
    QFont lineFont = KitMetrics::font(13 * scale, 500);
    p->setFont(lineFont);
    p->setPen(pal.bodyText);
    // An empty chip rectangle means no photo, and the text then gets the chip's width and its 8
    // gap back.
    const QRectF lineBox(x, y, w - (chip.isEmpty() ? 0 : chip.width() + 8), lineH);
    p->drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(lineFont).elidedText(saleLineText(sale), Qt::ElideRight, lineBox.width()));
    if (!chip.isEmpty())
        SaleImageButton::paintChip(p, chip, true, false, context, scale);
    y += lineH;

    const QString extras = sale.shouldAmountStr();
    if (!extras.isEmpty()) {
        y += kGap;
        QFont f = KitMetrics::font(12 * scale);
        p->setFont(f);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(x, y, w, lineHeight(12 * scale)), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(f).elidedText(extras, Qt::ElideRight, w));
        y += lineHeight(12 * scale);
    }
    if (!sale.note.isEmpty()) {
        y += kGap;
        const qreal nh = noteHeight(sale.note, w, scale);
        QFont f = KitMetrics::font(12 * scale);
        p->setFont(f);
        p->setPen(pal.mutedText);
        const QString text = QStringLiteral("备注：") + sale.note;
        const QFontMetricsF fm(f);
        // noteHeight() returns one or two line heights, so anything above one (34 against 17 at
        // scale 1) means the note wraps.
        if (nh > lineHeight(12 * scale)) {
            // Two lines: break where the first fills up, the rest elided.
            int cut = 1;
            // Grows the first line while one more character still fits: if 10 fit and 11 do not,
            // cut ends at 10. Starting at 1 guarantees some text on the first line even in a very
            // narrow card, and the size check ends the loop at the end of the text.
            while (cut < text.size() && fm.horizontalAdvance(text.left(cut + 1)) <= w)
                ++cut;
            p->drawText(QRectF(x, y, w, lineHeight(12 * scale)), Qt::AlignLeft | Qt::AlignVCenter, text.left(cut));
            p->drawText(QRectF(x, y + lineHeight(12 * scale), w, lineHeight(12 * scale)), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(text.mid(cut), Qt::ElideRight, w));
        } else {
            p->drawText(QRectF(x, y, w, nh), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        y += nh;
    }
    y += kGap;
    // By now y has advanced through the same steps as height(), so the amounts row ends one
    // padding above the card's bottom.
    DebtMetricsRow::paint(p, QRectF(x, y, w, DebtEntryAmountMetricsRow::height(scale)),
                          DebtEntryAmountMetricsRow::cells(sale, context), context, scale);
    p->restore();
}
