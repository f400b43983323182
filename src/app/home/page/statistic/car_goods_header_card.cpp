/*
 * Draws the summary card of a truck load straight onto a QPainter, with an optional selection
 * mark. texts() turns the load and the user into finished strings, height() works out the room
 * they need, and paint() sets them out from top to bottom: title line, metrics, note, amounts. The
 * two repeat the same paddings, gaps and line heights, so a change in one has to be made in the
 * other or the text no longer fits the card. CarGoodsHeaderCardView puts the card in a widget, and
 * CarGoodsCompactButton is a low button in two styles.
 */
#include "home/page/statistic/car_goods_header_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "common/sale_role_labels.h"
#include "pages/parts/entity_surface_card.h"
#include "util/string_extension.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

namespace {

constexpr qreal kPad = 14;
// Serves between metric columns, between metric lines and above the note.
constexpr qreal kMetricGap = 8;

// Each line is rounded up to a whole pixel by itself: 13 at factor 1.45 gives 18.85, so 19.
// Rounding only the sum would let height() fall short of the steps paint() takes.
qreal lineHeight(qreal px, qreal factor = 1.45) { return std::ceil(px * factor); }

QColor toneColor(CarGoodsHeaderCard::Amount::Tone tone) {
    switch (tone) {
    case CarGoodsHeaderCard::Amount::Tone::paid:
        return KitInk::color(KitInk::Role::paid);
    case CarGoodsHeaderCard::Amount::Tone::owing:
        return KitInk::color(KitInk::Role::owing);
    case CarGoodsHeaderCard::Amount::Tone::primary:
        // Leaves the switch for the shared return below, so a tone without a case of its own gets
        // the primary tint too.
        break;
    }
    return KitTheme::textTint(KitTheme::current().primary);
}

// The lines `text` breaks into at `width`, at most `maxLines`, the last one elided when more
// would follow.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QStringList out;
    // A very narrow card can leave no width at all. The note then has no lines, and both
    // noteHeight() and paint() count just the gap above it.
    if (text.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not only the part the layout put
        // on it. elidedText() then adds the ellipsis if that text is too wide and returns it
        // unchanged if it fits.
        if (out.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return out;
}

// An empty note takes no room, not even the gap. At scale 1 a note of two lines takes 8 + 2 * 18 =
// 44, since 12 * 1.45 = 17.4 is rounded up to 18.
qreal noteHeight(const QString &note, qreal width, double s) {
    if (note.isEmpty())
        return 0;
    const qreal px = 12 * s;
    const int lines = int(wrapLines(note, KitMetrics::font(px), width, 2).size());
    return kMetricGap + lines * lineHeight(px);
}

// The width left for text, which decides where the note wraps. At scale 1 a card 360 wide leaves
// 332, or 298 with the mark's column of 24 + 10. paint() has to arrive at the same width.
qreal innerWidth(qreal width, bool selectable, double s) {
    return width - 2 * kPad - (selectable ? 24 * s + 10 : 0);
}

}  // namespace

namespace CarGoodsText {

// Text that does not parse counts as a default Decimal, so callers need no error path.
Decimal value(const QString &text) { return Decimal::parse(text).value_or(Decimal()); }

QString number(const QString &text) { return StringExtension::formatDouble(text); }

}  // namespace CarGoodsText

// Prepares every string the card shows, with the amount labels worded for the user's role. The
// three fixed metrics are followed by one for each named cost, so the number of lines, and with it
// the height, differs from load to load.
CarGoodsHeaderCard::Texts CarGoodsHeaderCard::texts(const CarGoodsItem &item, const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    Texts t;
    t.date = item.dateTimeText();
    t.settler = QStringLiteral("扎账人：") + item.operator_name;
    t.metrics = {{QStringLiteral("总件数"), CarGoodsText::number(item.count)},
                 {QStringLiteral("总重量"), CarGoodsText::number(item.weight)},
                 {QStringLiteral("总样数"), CarGoodsText::number(item.category)}};
    for (const CarGoodsNamedAmount &cost : item.namedAmounts())
        t.metrics << Metric{cost.name, CarGoodsText::number(cost.amount)};
    // The prefix is added only to a real note, because an empty t.note is how height() and paint()
    // know to leave the block out.
    if (!item.note.isEmpty())
        t.note = QStringLiteral("备注：") + item.note;
    t.amounts = {{labels.shouldAmountLabel(), item.displayShouldAmount(), Amount::Tone::primary},
                 {labels.realAmountLabel(), item.displayRealAmount(), Amount::Tone::paid},
                 {QStringLiteral("欠"), item.displayDebtAmount(), Amount::Tone::owing}};
    return t;
}

// Three metrics to a line; mid() stops at the end of the list, so 7 metrics give lines of 3, 3 and
// 1, and an empty list gives none.
QList<QList<CarGoodsHeaderCard::Metric>> CarGoodsHeaderCard::metricLines(const QList<Metric> &metrics) {
    QList<QList<Metric>> lines;
    for (qsizetype i = 0; i < metrics.size(); i += 3)
        lines << metrics.mid(i, 3);
    return lines;
}

// At scale 1, four metrics without a note give 14 + 21 + 10 for the title, 2 * 19 + 8 for the
// metrics and 10 + 23 + 14 for the amounts, 138 in all.
qreal CarGoodsHeaderCard::height(const Texts &texts, qreal width, bool selectable, double s) {
    const qreal w = innerWidth(width, selectable, s);
    const qsizetype lines = metricLines(texts.metrics).size();
    qreal h = kPad + lineHeight(15 * s, 1.4) + 10;
    // Without the lower bound of 0, a card with no metric lines would lose a gap it never had.
    h += lines * lineHeight(13 * s) + std::max<qsizetype>(0, lines - 1) * kMetricGap;
    h += noteHeight(texts.note, w, s);
    h += 10 + lineHeight(17 * s, 1.3) + kPad;
    return std::ceil(h);
}

// At scale 1 the column is 14 + 24 + 10 = 48 wide and so ends where paint() starts the text of a
// selectable card.
QRectF CarGoodsHeaderCard::markArea(const QRectF &box, double s) {
    // The mark's own column, the full height of the card: easy to hit.
    return {box.left(), box.top(), kPad + 24 * s + 10, box.height()};
}

void CarGoodsHeaderCard::paintSelectMark(QPainter *p, const QRectF &box, bool selected, const QWidget *context) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The outline's pen is centred on the circle's edge, so the inset keeps its outer half inside
    // the box.
    const QRectF r = box.adjusted(1.5, 1.5, -1.5, -1.5);
    if (selected) {
        const qreal d = r.width();
        p->setPen(Qt::NoPen);
        p->setBrush(KitTheme::current().primary);
        p->drawEllipse(r);
        QPainterPath tick;
        tick.moveTo(r.left() + d * 0.28, r.top() + d * 0.52);
        tick.lineTo(r.left() + d * 0.44, r.top() + d * 0.67);
        tick.lineTo(r.left() + d * 0.72, r.top() + d * 0.37);
        // The pen grows with the circle but stays at 1.4 or more: a box of 22 gives a circle of 19
        // and a pen of about 1.7.
        p->setPen(QPen(Qt::white, std::max<qreal>(1.4, d / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPath(tick);
    } else {
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(entityPalette(context).mutedText, std::max<qreal>(1.4, r.width() / 12)));
        p->drawEllipse(r);
    }
    p->restore();
}

// Expects a box at least as tall as height() gives for the same texts, width, mark and scale:
// nothing is clipped or squeezed vertically. y holds the top of the next block and moves down as
// each one is drawn.
void CarGoodsHeaderCard::paint(QPainter *p, const QRectF &box, const Texts &texts, bool selected, bool selectable,
                               const QWidget *context, double s, bool hovered) {
    const EntityThemePalette pal = entityPalette(context);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    EntitySurfaceCard::paintCard(p, box, hovered ? KitColors::over(KitMetrics::withAlpha(pal.softBackground, 0.6), pal.surface)
                                                 : pal.surface,
                                 context);
    QRectF inner = box.adjusted(kPad, kPad, -kPad, -kPad);
    const qreal titleH = lineHeight(15 * s, 1.4);
    if (selectable) {
        const qreal m = 22 * s;
        paintSelectMark(p, QRectF(inner.left(), inner.top() + (titleH - m) / 2, m, m), selected, context);
        // The mark is 22 wide in a slot of 24 with 10 after it, the same column that innerWidth()
        // takes off.
        inner.setLeft(inner.left() + 24 * s + 10);
    }
    qreal y = inner.top();

    // Title line: the date takes the free width, the settler keeps to his own words.
    const QFont settlerFont = KitMetrics::font(12 * s);
    // The extra pixel keeps rounding from eliding a name that fits. Of an inner width of 332, a
    // text measuring 100 takes 101 and leaves 332 - 101 - 8 = 223 for the date; a long one stops
    // at 55 percent, about 182.
    const qreal settlerW = std::min(QFontMetricsF(settlerFont).horizontalAdvance(texts.settler) + 1, inner.width() * 0.55);
    const QFont dateFont = KitMetrics::font(15 * s, 700);
    p->setFont(dateFont);
    p->setPen(pal.strongText);
    const QRectF dateBox(inner.left(), y, inner.width() - settlerW - 8, titleH);
    p->drawText(dateBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(dateFont).elidedText(texts.date, Qt::ElideRight, std::max<qreal>(0, dateBox.width())));
    p->setFont(settlerFont);
    p->setPen(pal.mutedText);
    p->drawText(QRectF(inner.right() - settlerW, y, settlerW, titleH), Qt::AlignRight | Qt::AlignVCenter,
                QFontMetricsF(settlerFont).elidedText(texts.settler, Qt::ElideRight, settlerW));
    y += titleH + 10;

    // Metrics: three entries a line.
    const qreal lh = lineHeight(13 * s);
    const qreal entryW = (inner.width() - 2 * kMetricGap) / 3;
    const QFont labelFont = KitMetrics::font(13 * s);
    const QFont valueFont = KitMetrics::font(13 * s, 700);
    const QList<QList<Metric>> lines = metricLines(texts.metrics);
    for (int l = 0; l < lines.size(); ++l) {
        for (int k = 0; k < lines[l].size(); ++k) {
            const Metric &m = lines[l][k];
            const QRectF cell(inner.left() + k * (entryW + kMetricGap), y, entryW, lh);
            const QString label = m.label + u' ';
            // A long cost name stops at 60 percent of the cell, so its figure keeps at least 40.
            const qreal labelW = std::min(QFontMetricsF(labelFont).horizontalAdvance(label), cell.width() * 0.6);
            p->setFont(labelFont);
            p->setPen(pal.mutedText);
            p->drawText(QRectF(cell.left(), cell.top(), labelW, lh), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, labelW));
            p->setFont(valueFont);
            p->setPen(pal.strongText);
            const qreal valueW = cell.width() - labelW;
            p->drawText(QRectF(cell.left() + labelW, cell.top(), valueW, lh), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(valueFont).elidedText(m.value, Qt::ElideRight, valueW));
        }
        // No gap after the last line, to match the lines - 1 gaps counted in height().
        y += lh + (l + 1 < lines.size() ? kMetricGap : 0);
    }

    if (!texts.note.isEmpty()) {
        y += kMetricGap;
        const QFont noteFont = KitMetrics::font(12 * s);
        const qreal nh = lineHeight(12 * s);
        p->setFont(noteFont);
        p->setPen(pal.mutedText);
        // Font, width and limit of two lines are those noteHeight() measured with, so the lines
        // drawn are the lines counted.
        for (const QString &line : wrapLines(texts.note, noteFont, inner.width(), 2)) {
            p->drawText(QRectF(inner.left(), y, inner.width(), nh), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += nh;
        }
    }

    // Money: three equal cells, each label and value on one line, scaled down to fit.
    y += 10;
    const qreal ah = lineHeight(17 * s, 1.3);
    const qreal cellW = inner.width() / 3;
    for (int k = 0; k < texts.amounts.size() && k < 3; ++k) {
        const Amount &a = texts.amounts[k];
        const QColor color = toneColor(a.tone);
        const QRectF cell(inner.left() + k * cellW, y, cellW - 6, ah);
        QFont lf = KitMetrics::font(12 * s, 500);
        QFont vf = KitMetrics::font(17 * s, 800);
        const QString label = a.label + u' ';
        const qreal natural = QFontMetricsF(lf).horizontalAdvance(label) + QFontMetricsF(vf).horizontalAdvance(a.value);
        // Label and value shrink by one factor to keep their proportion: 150 of text in a cell of
        // 105 gives 0.7. Sizes are rounded down so that rounding does not widen the text again.
        // The factor stops at 0.5; beyond that the value is elided below.
        if (natural > cell.width() && natural > 0) {
            const qreal f = std::max(0.5, cell.width() / natural);
            lf.setPixelSize(KitMetrics::textPx(std::floor(lf.pixelSize() * f)));
            vf.setPixelSize(KitMetrics::textPx(std::floor(vf.pixelSize() * f)));
        }
        // Measured again because the font may just have shrunk; the value starts where the label
        // ends.
        const qreal lw = QFontMetricsF(lf).horizontalAdvance(label);
        p->setFont(lf);
        p->setPen(color);
        p->drawText(QRectF(cell.left(), cell.top(), lw, ah), Qt::AlignLeft | Qt::AlignBottom, label);
        p->setFont(vf);
        p->drawText(QRectF(cell.left() + lw, cell.top(), cell.width() - lw, ah), Qt::AlignLeft | Qt::AlignBottom,
                    QFontMetricsF(vf).elidedText(a.value, Qt::ElideRight, cell.width() - lw));
    }
    p->restore();
}

// ---- the widget form -----------------------------------------------------------------------

CarGoodsHeaderCardView::CarGoodsHeaderCardView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("carGoodsHeaderCard"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The note wraps and so the height depends on the width; without this flag a layout would not
    // ask heightForWidth().
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void CarGoodsHeaderCardView::setTexts(const CarGoodsHeaderCard::Texts &texts) {
    m_texts = texts;
    setAccessibleName(texts.date + u' ' + texts.settler);
    // New texts can change the number of lines, so the layout has to ask for the height again; a
    // repaint alone would draw them into the old one.
    updateGeometry();
    update();
}

// The 4 and the 6 are the margins paintEvent() leaves around the card: 2 on each side, 1 above and
// 5 below. They have to change together.
int CarGoodsHeaderCardView::heightForWidth(int width) const {
    return int(CarGoodsHeaderCard::height(m_texts, width - 4, false, TextScaleScope::of(this))) + 6;
}

QSize CarGoodsHeaderCardView::sizeHint() const {
    // A widget not yet laid out may be very narrow, which would wrap the note and overstate the
    // height, so the hint assumes 320 or more.
    const int w = std::max(320, width());
    return {w, heightForWidth(w)};
}

void CarGoodsHeaderCardView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -5);
    CarGoodsHeaderCard::paint(&p, box, m_texts, false, false, this, TextScaleScope::of(this));
}

// ---- the button ----------------------------------------------------------------------------

CarGoodsCompactButton::CarGoodsCompactButton(const QString &label, std::function<void()> onPressed, bool secondary,
                                             bool expand, QWidget *parent)
    : StyledButton(
          label,
          [secondary, expand](const QWidget *w) {
              ButtonStyle s = secondary ? EntityControlStyles::secondaryOutlined(w, 36, 10)
                                        : EntityControlStyles::primaryElevated(w, 36, 10);
              // Set again on top of either style, so that both variants share one height, radius
              // and padding.
              s.minHeight = 36;
              s.radius = 10;
              s.padding = QMargins(10, 0, 10, 0);
              if (expand)
                  s.minWidth = -1;
              return s;
          },
          std::move(onPressed), parent) {
    // Matches the style's minimum height above. With expand the button fills the width its layout
    // offers; otherwise it keeps to its preferred width.
    setFixedHeight(36);
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}
