/*
 * Formats and paints the pieces the money reports share: small text helpers, table cells,
 * label-over-value tiles and two header widgets. Sizes are worked out by one set of functions and
 * painting repeats the same arithmetic, so tilesHeight and paintTiles, or rowHeight and
 * SummaryCard's paintEvent, have to be changed together. wrapLines is the common base, since it
 * counts the lines when measuring and supplies them when painting. The widgets hold just their
 * fields and derive the geometry anew from the width and the text scale each time.
 */
#include "home/page/statistic/money_report_parts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "data/sale_item.h"
#include "util/string_extension.h"
#include "util/utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/text_scale_scope.h"
#include "util/mo_date_utils.h"

namespace money_report {

QString dateText(qint64 seconds) {
    return MoDateUtils::serverDateText(seconds);
}

QString currency(const QString &amount) { return StringExtension::formatCurrency(amount); }

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

bool isPositive(const QString &amount) { return Utils::getDouble(amount) > 0; }

// The lines before the last come from the layout as they break, while the last permitted one takes
// all the remaining text and elides it. With maxLines 2, line one is the layout's first line and
// line two is everything after it, cut with an ellipsis if it is too wide. A maxLines of 0 gives
// an empty list, which the measuring callers count as one line.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A narrow tile or field can leave a width of zero or less once its insets are taken off,
        // so the layout gets at least 1.
        line.setLineWidth(std::max<qreal>(1, width));
        if (lines.size() == maxLines - 1) {
            // Takes the text from this line's start to the end of the string, not just this line's
            // span, because otherwise nothing would show that text was dropped. Line feeds become
            // spaces so that the remainder stays on one line.
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                    Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

StatisticTableCellData cell(const QString &text, std::optional<QColor> color, std::optional<int> weight) {
    StatisticTableCellData d;
    d.text = text;
    d.color = color;
    d.fontWeight = weight;
    return d;
}

// The icon is a callback, so the table decides on the box and colour when it paints. The tap
// handler is moved into the action, which then owns whatever it captured.
StatisticTableRowAction detailAction(std::function<void()> onTap) {
    StatisticTableRowAction a;
    a.icon = [](QPainter *p, const QRectF &box, const QColor &color) { LineIcon::paint(p, box, LineIcon::Kind::eye, color); };
    a.label = QStringLiteral("查看详情");
    a.onTap = std::move(onTap);
    return a;
}

namespace {

QFont labelFont(double s) { return KitMetrics::font(12 * s); }
QFont valueFont(double s) { return KitMetrics::font(14 * s, 800); }

// A wrapped value takes the lines it needs, up to its cap.
qreal tileHeight(const Tile &t, qreal tileWidth, double s) {
    // The 12 here and the 20 taken off the width below are the insets paintTiles applies to a tile
    // with a background: 6 above and below, 10 left and right. If they differ, a wrapped value is
    // counted at another width than it is painted at.
    const qreal pad = t.background ? 12 : 0;
    int lines = 1;
    if (t.valueLines > 1)
        lines = std::max<int>(1, int(wrapLines(t.value, valueFont(s), tileWidth - (t.background ? 20 : 0), t.valueLines).size()));
    return pad + QFontMetricsF(labelFont(s)).height() + 2 + QFontMetricsF(valueFont(s)).height() * lines;
}

}  // namespace

// Each row counts as high as its tallest tile, and runSpacing comes between rows but not after the
// last. Five tiles at three per row make two rows and one runSpacing.
qreal tilesHeight(const QList<Tile> &tiles, qreal width, qreal tileWidth, qreal runSpacing, double scale) {
    if (tiles.isEmpty())
        return 0;
    // Assumes 8 between tiles, so the rows match those of paintTiles when it is given a spacing of
    // 8. The added 8 stands for the gap the last tile does not need: at width 300 and tileWidth
    // 94, 308 / 102 gives 3 tiles, which take 298. A width too small for one tile still gives one
    // per row.
    const int perRow = std::max(1, int((width + 8) / (tileWidth + 8)));
    qreal h = 0;
    for (int i = 0; i < tiles.size(); i += perRow) {
        qreal rowH = 0;
        for (int j = i; j < std::min<int>(i + perRow, tiles.size()); ++j)
            rowH = std::max(rowH, tileHeight(tiles[j], tileWidth, scale));
        h += rowH + (i > 0 ? runSpacing : 0);
    }
    return h;
}

// Goes over each row twice, first for the tallest tile and then to paint, so that backgrounds in
// one row are equally high even if their values wrap differently. The painter's state is saved and
// restored, so the caller's font, pen and brush survive.
void paintTiles(QPainter *p, const QRectF &box, const QList<Tile> &tiles, qreal tileWidth, qreal spacing,
                qreal runSpacing, double scale, const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    const int perRow = std::max(1, int((box.width() + spacing) / (tileWidth + spacing)));
    qreal y = box.top();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < tiles.size(); i += perRow) {
        qreal rowH = 0;
        for (int j = i; j < std::min<int>(i + perRow, tiles.size()); ++j)
            rowH = std::max(rowH, tileHeight(tiles[j], tileWidth, scale));
        for (int j = i; j < std::min<int>(i + perRow, tiles.size()); ++j) {
            const Tile &t = tiles[j];
            QRectF r(box.left() + (j - i) * (tileWidth + spacing), y, tileWidth, rowH);
            if (t.background) {
                p->setPen(Qt::NoPen);
                p->setBrush(*t.background);
                p->drawRoundedRect(r, 10, 10);
                r.adjust(10, 6, -10, -6);
            }
            const QFont lf = labelFont(scale);
            const qreal lh = QFontMetricsF(lf).height();
            p->setFont(lf);
            p->setPen(pal.mutedText);
            p->drawText(QRectF(r.left(), r.top(), r.width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(lf).elidedText(t.label, Qt::ElideRight, r.width()));
            // Starts the value 2 below the label, the same gap tileHeight counts.
            const QRectF v(r.left(), r.top() + lh + 2, r.width(), r.height() - lh - 2);
            // The ink is chosen against what really lies behind the value: the tile's background
            // laid over the surface colour, or for a bare tile the soft background it is taken to
            // stand on.
            p->setPen(KitInk::readable(t.valueColor.value_or(pal.strongText),
                                       t.background ? KitColors::over(*t.background, pal.surface) : pal.softBackground));
            if (t.valueLines > 1) {
                const QFont vf = valueFont(scale);
                p->setFont(vf);
                const qreal vh = QFontMetricsF(vf).height();
                const QStringList lines = wrapLines(t.value, vf, v.width(), t.valueLines);
                for (int l = 0; l < lines.size(); ++l)
                    p->drawText(QRectF(v.left(), v.top() + l * vh, v.width(), vh), Qt::AlignLeft | Qt::AlignVCenter, lines[l]);
            } else {
                // The box is one line high, not the rest of the tile, so a single-line value stays
                // right under its label when a neighbour makes the row taller.
                KitMetrics::drawFitted(p, QRectF(v.left(), v.top(), v.width(), QFontMetricsF(valueFont(scale)).height()),
                                       t.value, 14 * scale, 800, Qt::AlignLeft);
            }
        }
        y += rowH + runSpacing;
    }
    p->restore();
}

// ---- SummaryCard ---------------------------------------------------------------------------------

namespace {
constexpr int kCardPad = 12;
constexpr int kRowGap = 8;

QString fieldText(const Field &f) { return f.label + QStringLiteral("：") + f.value; }

qreal fieldLineHeight(const Field &f, double s) { return QFontMetricsF(KitMetrics::font(f.px * s, f.weight)).height(); }
}  // namespace

SummaryCard::SummaryCard(QWidget *parent) : QWidget(parent) {
    // The vertical policy is fixed, so a layout gives the card the height its rows need and no
    // spare space.
    setObjectName(QStringLiteral("reportSummaryCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SummaryCard::setRows(const QList<QList<Field>> &rows) {
    m_rows = rows;
    // New texts can wrap to another number of lines, so the layout has to ask for the height
    // again; update() alone would repaint inside the old one.
    updateGeometry();
    update();
}

QStringList SummaryCard::shownTexts() const {
    QStringList out;
    for (const QList<Field> &row : m_rows)
        for (const Field &f : row)
            if (!f.label.isEmpty())
                out << fieldText(f);
    return out;
}

// Each row is as high as its tallest field: a wrapped value takes the lines it needs, up to its cap.
qreal SummaryCard::rowHeight(const QList<Field> &row, qreal width) const {
    // Splits the width as paintEvent does, with 8 between fields and the rest shared by flex. For
    // a width of 296 and flexes 1 and 2, 288 is shared out as 96 and 192. If the flexes add up to
    // 0, a field gets the whole width, which avoids a division by zero.
    const double s = TextScaleScope::of(this);
    double total = 0;
    for (const Field &f : row)
        total += f.flex;
    qreal h = 0;
    for (const Field &f : row) {
        const qreal fw = total > 0 ? (width - 8 * (row.size() - 1)) * f.flex / total : width;
        int lines = 1;
        if (f.maxLines > 1) {
            const QString label = f.label + QStringLiteral("：");
            // A long label gets at most half of its field, so the value keeps the other half. The
            // painting code uses the same formula, and the wrapped line count depends on it.
            const qreal lw = std::min(fw / 2, QFontMetricsF(KitMetrics::font(12 * s)).horizontalAdvance(label) + 1);
            lines = std::max<int>(1, int(wrapLines(f.value, KitMetrics::font(f.px * s, f.weight), fw - lw, f.maxLines).size()));
        }
        h = std::max(h, fieldLineHeight(f, s) * lines);
    }
    return h;
}

// Adds the padding at both ends and a gap before each row but the first: two rows of 18 need 24 +
// 18 + 8 + 18 = 68. Rounding up keeps a fractional last line from being cut.
int SummaryCard::heightForWidth(int width) const {
    qreal h = 2 * kCardPad;
    for (int r = 0; r < m_rows.size(); ++r)
        h += rowHeight(m_rows.at(r), width - 2 * kCardPad) + (r > 0 ? kRowGap : 0);
    return int(std::ceil(h));
}

QSize SummaryCard::sizeHint() const { return {320, heightForWidth(320)}; }

void SummaryCard::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    // The half-pixel inset centres the 1 wide outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const qreal w = width() - 2 * kCardPad;
    qreal y = kCardPad;
    for (const QList<Field> &row : m_rows) {
        double total = 0;
        for (const Field &f : row)
            total += f.flex;
        qreal x = kCardPad;
        const qreal rowH = rowHeight(row, w);
        for (const Field &f : row) {
            const qreal fw = total > 0 ? (w - 8 * (row.size() - 1)) * f.flex / total : w;
            if (!f.label.isEmpty()) {
                const QFont lf = KitMetrics::font(12 * s);
                const QString label = f.label + QStringLiteral("：");
                const qreal lw = std::min(fw / 2, QFontMetricsF(lf).horizontalAdvance(label) + 1);
                // The label's box is as high as one line of the value, so a smaller label is
                // centred on the value's first line and not on the whole wrapped block.
                const qreal lh = fieldLineHeight(f, s);
                p.setFont(lf);
                p.setPen(pal.mutedText);
                p.drawText(QRectF(x, y, lw, lh), Qt::AlignLeft | Qt::AlignVCenter, label);
                const QRectF v(x + lw, y, fw - lw, rowH);
                p.setPen(KitInk::readable(f.color.value_or(pal.strongText), pal.surface));
                if (f.maxLines > 1) {
                    const QFont vf = KitMetrics::font(f.px * s, f.weight);
                    p.setFont(vf);
                    const QStringList lines = wrapLines(f.value, vf, v.width(), f.maxLines);
                    for (int l = 0; l < lines.size(); ++l)
                        p.drawText(QRectF(v.left(), v.top() + l * lh, v.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, lines[l]);
                } else {
                    KitMetrics::drawFitted(&p, QRectF(v.left(), v.top(), v.width(), lh), f.value, f.px * s, f.weight,
                                           Qt::AlignLeft);
                }
            }
            x += fw + 8;
        }
        y += rowH + kRowGap;
    }
}

// ---- SummaryBar ----------------------------------------------------------------------------------

SummaryBar::SummaryBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportSummaryBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SummaryBar::setFields(const QList<Field> &fields) {
    m_fields = fields;
    updateGeometry();
    update();
}

QStringList SummaryBar::labels() const {
    QStringList out;
    for (const Field &f : m_fields)
        out << f.label;
    return out;
}

// Returns the first field with this label. An unknown label gives a null string, which isEmpty()
// does not tell apart from a field with an empty value.
QString SummaryBar::valueOf(const QString &label) const {
    for (const Field &f : m_fields)
        if (f.label == label)
            return f.value;
    return QString();
}

// Uses the fixed fonts that paintEvent paints with: 12 for the label, 15 bold for the value. The
// bar does not read a field's own px, weight or maxLines.
QSize SummaryBar::sizeHint() const {
    const double s = TextScaleScope::of(this);
    const qreal h = QFontMetricsF(KitMetrics::font(12 * s)).height() + 4 + QFontMetricsF(KitMetrics::font(15 * s, 700)).height();
    return {600, int(std::ceil(h)) + 4};
}

void SummaryBar::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    QPainter p(this);
    double total = 0;
    for (const Field &f : m_fields)
        total += f.flex;
    // Leaves before the division by the flex sum, which is 0 when there are no fields.
    if (total <= 0)
        return;
    const qreal gap = 20;
    // The gaps come off before the split. At width 620 with flexes 1, 1, 1 and 2, 60 goes to gaps
    // and 560 is shared as 112, 112, 112 and 224, so the last field ends exactly at 620.
    const qreal w = width() - gap * (m_fields.size() - 1);
    const QFont lf = KitMetrics::font(12 * s);
    const qreal lh = QFontMetricsF(lf).height();
    const qreal vh = QFontMetricsF(KitMetrics::font(15 * s, 700)).height();
    const qreal top = (height() - lh - 4 - vh) / 2;
    qreal x = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields[i];
        const qreal fw = w * f.flex / total;
        if (i > 0) {
            // The divider stands in the middle of the 20 gap, 10 before the field, and is skipped
            // for the first one.
            p.fillRect(QRectF(x - gap / 2, top + 2, 1, lh + vh), KitMetrics::withAlpha(pal.outline, 0.8));
        }
        p.setFont(lf);
        p.setPen(pal.mutedText);
        p.drawText(QRectF(x, top, fw, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(lf).elidedText(f.label, Qt::ElideRight, fw));
        p.setPen(KitInk::readable(f.color.value_or(pal.strongText), pal.surface));
        KitMetrics::drawFitted(&p, QRectF(x, top + lh + 4, fw, vh), f.value, 15 * s, 700, Qt::AlignLeft);
        x += fw + gap;
    }
}

}  // namespace money_report
