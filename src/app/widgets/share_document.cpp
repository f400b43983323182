/*
 * Lays out and paints a document of heading lines, an information block and a table, and fits it
 * into a scrolling frame. The setters drop the cached layout; `laidFor` computes it again for a
 * given width, and `heightForWidth` and the painting read it from there. The table is drawn in
 * columns while these keep their least widths, and otherwise as stacked blocks of title and value.
 * Painting repeats the measuring with the same fonts, gaps and wrap rules, so a number changed in
 * the layout has to change in the painting too. `ShareDocumentFrame` chooses the document's width
 * and asks it for the height.
 */
#include "widgets/share_document.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

namespace {

// The sizes from here to `kPairGap` are in pixels and shared by measuring and painting wherever
// both use them.
constexpr qreal kCellPx = 12;
constexpr int kCellPadH = 6;
constexpr int kCellPadV = 7;
constexpr int kRadius = 10;
constexpr int kPartGapX = 16;
constexpr int kPartGapY = 4;
constexpr int kBlockPad = 8;
constexpr int kPairGap = 4;
// In the table form a text column keeps four characters a line and breaks a text over three
// lines at most, a name over two; where the columns cannot, the rows become blocks.
constexpr double kMinTextColumn = 4 * kCellPx + 2 * kCellPadH;
constexpr int kMaxTableLines = 3;
constexpr int kMaxNameLines = 2;

// Fonts by size and weight, made once: a long document measures every cell.
const QFont &cachedFont(qreal px, int weight) {
    static QHash<qint64, QFont> cache;
    // Size in hundredths and weight packed into one number: 12 px at weight 500 gives 1200 * 10000
    // + 500 = 12000500. The weight has to stay below 10000, or it would run into the size.
    const qint64 key = qint64(px * 100) * 10000 + weight;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    return *cache.insert(key, KitMetrics::font(px, weight));
}

// Raises any smaller size to `kMinPx`. The font is returned by value, because a later insert into
// the cache may move the entry that the reference points to.
QFont docFont(qreal px, int weight) { return cachedFont(std::max(px, ShareDocument::kMinPx), weight); }

QFont cellFont(const StatisticTableCellData &cell) { return docFont(kCellPx, cell.fontWeight.value_or(500)); }
QFont headerFont() { return docFont(kCellPx, 700); }

// Breaks between words where possible and inside a word only when it is wider than the line.
// Measuring and painting both take their option from here, which keeps the lines the same in both.
QTextOption wrapOption(Qt::Alignment align) {
    QTextOption o(align);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

double lineWidth(const QString &text, const QFont &f) { return QFontMetricsF(f).horizontalAdvance(text); }
double lineHeight(const QFont &f) { return QFontMetricsF(f).height(); }

// The widest piece of `text` between blanks: a date keeps its day and its time whole.
double widestWord(const QString &text, const QFont &f) {
    double w = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) w = std::max(w, lineWidth(word, f));
    return w;
}

// Height of `text` in a box `width` wide: one line when it fits, else wrapped.
double textHeight(const QString &text, const QFont &f, double width) {
    // Most cells fit on one line and skip the costlier text layout. An empty text still has the
    // height of a line.
    if (text.isEmpty() || lineWidth(text, f) <= width) return lineHeight(f);
    return ShareDocument::wrappedHeight(text, f, width);
}

// Rectangles of parts side by side, `gap` apart, a part going to the next line when it does not
// fit; a part wider than the whole line takes a line of its own and wraps inside it.
QList<QRectF> flowParts(const QList<ShareDocPart> &parts, double width, double *height) {
    QList<QRectF> out;
    double x = 0, y = 0, lineH = 0;
    for (const ShareDocPart &part : parts) {
        const QFont lf = docFont(part.label.px, part.label.weight);
        const QFont vf = docFont(part.value.px, part.value.weight);
        // The extra pixel absorbs rounding. The painting adds up the same three terms to tell
        // whether a part was wrapped, so this sum and that one must stay alike.
        const double w = lineWidth(part.label.text, lf) + lineWidth(part.value.text, vf) + 1;
        double h = std::max(lineHeight(lf), lineHeight(vf));
        double pw = w;
        if (w > width) {
            pw = width;
            // Label and value wrap as one text in the value's font, just as `paintEvent` draws
            // them in this case.
            h = ShareDocument::wrappedHeight(part.label.text + part.value.text, vf, width);
        }
        // With a width of 200, parts of 90, 80 and 50 go to x = 0, x = 106 (ending at 186) and
        // then a new line, since 202 + 50 does not fit. The test for `x > 0` keeps a part as wide
        // as the line from leaving an empty line above itself.
        if (x > 0 && x + pw > width) {
            x = 0;
            y += lineH + kPartGapY;
            lineH = 0;
        }
        out << QRectF(x, y, pw, h);
        x += pw + kPartGapX;
        lineH = std::max(lineH, h);
    }
    // The last line's height is added here, without a gap below it.
    if (height) *height = parts.isEmpty() ? 0 : y + lineH;
    return out;
}

// The least width that wraps `text` into `lines` lines, found by halving: lines break at blanks
// where they can, so a third of the text's width is not always enough for three.
int lineCount(const QString &text, const QFont &f, double width) {
    // Each line must get its width before the next is created, since that decides where the next
    // one starts. The width is held at 1 or more.
    QTextLayout layout(text, f);
    layout.setTextOption(wrapOption(Qt::AlignLeft));
    layout.beginLayout();
    int n = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++n)
        line.setLineWidth(std::max(1.0, width));
    layout.endLayout();
    return n;
}

// Finds a width at which `text` takes no more than `lines` lines. An even split is the lower bound
// and is returned if it is enough. Otherwise `hi` stays a width that works and `lo` one that does
// not, and the gap is halved: 300 px over three lines starts with 100 and 301, and eight halvings
// bring the 201 between them below one pixel. Returning `hi` gives the side that is known to work.
double widthForLines(const QString &text, const QFont &f, int lines) {
    const double whole = lineWidth(text, f);
    double lo = whole / lines, hi = whole + 1;
    if (lineCount(text, f, lo) <= lines) return lo;
    for (int i = 0; i < 8 && hi - lo > 1; ++i) {
        const double mid = (lo + hi) / 2;
        (lineCount(text, f, mid) <= lines ? hi : lo) = mid;
    }
    return hi;
}

// Index columns are treated apart: centred in the table, and shown as a badge instead of a pair in
// a block.
bool isIndex(const StatisticTableColumn &c) { return c.isIndexColumn(); }
// Figures, numbers and right-aligned states stay on one line.
bool keptWhole(const StatisticTableColumn &c) { return c.numeric || isIndex(c) || (c.alignment & Qt::AlignRight); }

// The text of a stacked row's pair: the cell's text under the column's title.
struct Pair {
    QString title;
    // Points into the caller's row, so a pair may not outlive that row or its modification.
    const StatisticTableCellData *cell;
};

// Leaves out index columns, empty texts and columns for which a short row has no cell. Blocks thus
// show no title without a value, and two rows may have different numbers of pairs.
QList<Pair> pairsOf(const QList<StatisticTableColumn> &columns, const QList<StatisticTableCellData> &cells) {
    QList<Pair> out;
    for (int c = 0; c < columns.size(); ++c) {
        if (c >= cells.size() || cells[c].text.isEmpty() || isIndex(columns[c])) continue;
        out << Pair{columns[c].title, &cells[c]};
    }
    return out;
}

// A stacked row: its pairs in a flow; returns the rectangles (relative to the block's content).
QList<QRectF> flowPairs(const QList<Pair> &pairs, double width, double *height) {
    // Turns the pairs into parts so that the information block and the stacked rows share one
    // flow. Weight 400 for the title and 500 as the value's default match the fonts of
    // `paintStackedForm`.
    QList<ShareDocPart> parts;
    for (const Pair &p : pairs)
        parts << ShareDocPart{{p.title + u' ', kCellPx, 400, {}, ShareDocText::Role::muted},
                              {p.cell->text, kCellPx, p.cell->fontWeight.value_or(500), p.cell->color}};
    return flowParts(parts, width, height);
}

// Only the first index column counts; a row without one gives an empty text and so no badge.
QString indexText(const QList<StatisticTableColumn> &columns, const QList<StatisticTableCellData> &cells) {
    for (int c = 0; c < columns.size() && c < cells.size(); ++c)
        if (isIndex(columns[c])) return cells[c].text;
    return {};
}

double badgeWidth(const QString &index) {
    // The pill is at least 22 wide, with 10 added around the text, and 8 more keep the pairs away
    // from it. A text 7 wide takes 22 + 8 = 30, one 20 wide takes 30 + 8 = 38.
    return index.isEmpty() ? 0 : std::max(22.0, lineWidth(index, docFont(kCellPx, 700)) + 10) + 8;
}

}  // namespace

// ---- layout -----------------------------------------------------------------------------------

double ShareDocument::wrappedHeight(const QString &text, const QFont &font, double width) {
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption(Qt::AlignLeft));
    layout.beginLayout();
    double h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        h += line.height();
    }
    layout.endLayout();
    // A text that produces no lines still gets the height of one.
    return std::max(h, lineHeight(font));
}

// Chooses the form first and then measures the rows with the widths that follow from it. The
// result depends only on the arguments. Without columns it is empty apart from the width, and in
// the stacked form `widths` stays empty.
ShareTableGeometry ShareDocument::layoutTable(const Table &table, double width) {
    ShareTableGeometry g;
    g.width = width;
    const QList<StatisticTableColumn> &cols = table.columns;
    const int n = int(cols.size());
    if (n == 0) return g;
    // Preferred, least and one-line widths of every column.
    QList<double> pref(n), least(n);
    const QFont hf = headerFont();
    for (int c = 0; c < n; ++c) {
        const StatisticTableColumn &col = cols[c];
        double widest = 0, word = 0;
        const StatisticTableCellData *longest = nullptr;
        for (const QList<StatisticTableCellData> &row : table.rows) {
            // A row may have fewer cells than there are columns.
            if (c >= row.size()) continue;
            const QFont f = cellFont(row[c]);
            const double w = lineWidth(row[c].text, f);
            if (w > widest) widest = w, longest = &row[c];
            word = std::max(word, widestWord(row[c].text, f));
        }
        // The padding on both sides and one pixel against rounding, 13 in all.
        const double pad = 2 * kCellPadH + 1;
        const double title = lineWidth(col.title, hf) + pad;
        if (keptWhole(col)) {
            // The values may not wrap, but the title may, down to its widest word. With values 60
            // wide, a title 90 wide and its longest word 50, the least width is max(73, 63) = 73
            // while the preferred one is at least 103.
            least[c] = std::max(widest + pad, std::min(title, widestWord(col.title, hf) + pad));
            pref[c] = std::max({col.width, widest + pad, title});
        } else {
            // Never more than the column's own width: a long note wraps further rather than turn
            // a roomy table into blocks. A name keeps to its two lines, taking the width they need.
            const bool name = col.kind == StatisticColumnKind::name;
            const double own = std::max(col.width, title);
            const double fewLines =
                longest ? widthForLines(longest->text, cellFont(*longest), name ? kMaxNameLines : kMaxTableLines) + pad : 0.0;
            // Take a column whose own width is 100 and whose longest text needs 140 for its lines:
            // a note is held at 100 and wraps further, a name gets the 140. `kMinTextColumn` is 4
            // * 12 + 2 * 6 = 60, lowered to the column's own width if that is smaller. A column
            // with "日期" in its title also keeps its widest word whole, so a date is not broken in
            // the middle.
            least[c] = std::max({std::min({kMinTextColumn, own}), name ? fewLines : std::min(fewLines, own),
                                 word > 0 && col.title.contains(QStringLiteral("日期")) ? word + pad : 0.0});
            // Including `least` keeps the preferred width from falling below it, which the sharing
            // out further down relies on.
            pref[c] = std::max({col.width, title, least[c]});
        }
    }
    double sumPref = 0, sumLeast = 0;
    for (int c = 0; c < n; ++c) sumPref += pref[c], sumLeast += least[c];
    // Half a pixel of tolerance keeps rounding in the sums from turning a table that just fits
    // into blocks.
    if (sumLeast > width + 0.5) {
        g.stacked = true;
    } else if (sumPref <= width) {
        // Room to spare goes to the text columns.
        QList<StatisticTableColumn> sized = cols;
        for (int c = 0; c < n; ++c) sized[c].width = pref[c];
        sized = fitStatisticTableColumns(sized, true, width);
        for (int c = 0; c < n; ++c) g.widths << sized[c].width;
    } else {
        // Each column between its least and preferred width, in proportion to its room.
        const double share = (width - sumLeast) / std::max(1e-9, sumPref - sumLeast);
        // With least widths 60 and 100, preferred 100 and 200 and a width of 230, the share is 70
        // / 140 = 0.5 and the columns become 80 and 150. The small divisor limit above avoids a
        // division by zero when both sums are equal.
        for (int c = 0; c < n; ++c) g.widths << least[c] + (pref[c] - least[c]) * share;
    }

    if (!g.stacked) {
        double header = 0;
        for (int c = 0; c < n; ++c)
            header = std::max(header, textHeight(cols[c].title, hf, g.widths[c] - 2 * kCellPadH));
        g.headerHeight = header + 2 * kCellPadV;
        g.height = g.headerHeight;
        for (const QList<StatisticTableCellData> &row : table.rows) {
            // Starting from one line keeps a row visible even if it has no cells.
            double h = lineHeight(docFont(kCellPx, 500));
            for (int c = 0; c < n && c < row.size(); ++c)
                h = std::max(h, textHeight(row[c].text, cellFont(row[c]), g.widths[c] - 2 * kCellPadH));
            // The height of the tallest cell sets the row; the padding comes on top once, above
            // and below.
            g.rowHeights << h + 2 * kCellPadV;
            g.height += g.rowHeights.last();
        }
    } else {
        for (const QList<StatisticTableCellData> &row : table.rows) {
            const double badge = badgeWidth(indexText(cols, row));
            double h = 0;
            // This width must equal that of `content` in `paintStackedForm`, or the pairs would
            // flow into other lines than the height allows for. The badge is measured for each
            // row, so a wider index leaves less room to its pairs.
            flowPairs(pairsOf(cols, row), width - 2 * kBlockPad - badge, &h);
            g.rowHeights << std::max(h, lineHeight(docFont(kCellPx, 500))) + 2 * kBlockPad;
            g.height += g.rowHeights.last();
        }
    }
    if (table.rows.isEmpty()) {
        // One entry without a row behind it, which holds the place for `emptyText`. `rowHeights`
        // is therefore longer than `rows` in an empty table, and loops over rows have to check
        // `rows` as well.
        g.rowHeights << lineHeight(docFont(kCellPx, 400)) + 4 * kCellPadV;
        g.height += g.rowHeights.last();
    }
    return g;
}

// Gives the texts as the stacked form shows them, with the same cells left out. A row outside the
// table gives an empty list.
QList<std::pair<QString, QString>> ShareDocument::blockPairs(const Table &table, int row) {
    QList<std::pair<QString, QString>> out;
    if (row < 0 || row >= table.rows.size()) return out;
    for (const Pair &p : pairsOf(table.columns, table.rows[row])) out << std::pair(p.title, p.cell->text);
    return out;
}

// ---- the document -----------------------------------------------------------------------------

ShareDocument::ShareDocument(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shareDocument"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts to ask `heightForWidth`, since narrower text needs more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ShareDocument::changed() {
    // No real width is -1, so the next `laidFor` computes everything anew. A setter that skipped
    // this would keep painting with rectangles of the old content.
    m_laid.width = -1;
    // Reaches the holder as a layout request, on which `ShareDocumentFrame` places the document
    // again.
    updateGeometry();
    update();
}

void ShareDocument::setHeading(QList<ShareDocText> lines) {
    m_heading = std::move(lines);
    changed();
}

void ShareDocument::setInfo(QList<ShareDocText> lines, QList<ShareDocPart> parts, bool boxed) {
    m_infoLines = std::move(lines);
    m_parts = std::move(parts);
    m_boxed = boxed;
    changed();
}

void ShareDocument::setTable(Table table) {
    m_table = std::move(table);
    changed();
}

// Counts only the columns, each at its own width or its title's if that is wider, plus the outer
// padding. Headings, information lines and cell texts do not widen the document; they wrap.
int ShareDocument::naturalWidth() const {
    double w = 0;
    const QFont hf = headerFont();
    for (int c = 0; c < m_table.columns.size(); ++c)
        w += std::max(m_table.columns[c].width, lineWidth(m_table.columns[c].title, hf) + 2 * kCellPadH + 1);
    return int(std::ceil(w)) + 2 * kPad;
}

// Keeps the layout of one width only. The reference points to `m_laid` itself, so a call with
// another width changes what an earlier caller still holds.
const ShareDocument::Laid &ShareDocument::laidFor(int width) const {
    if (m_laid.width == width) return m_laid;
    Laid l;
    l.width = width;
    const double inner = std::max(1, width - 2 * kPad);
    double y = kPad;
    for (int i = 0; i < m_heading.size(); ++i) {
        const ShareDocText &t = m_heading[i];
        // Four pixels separate heading lines; none follow the last, where the gap of 10 below
        // takes over.
        y += textHeight(t.text, docFont(t.px, t.weight), inner) + (i + 1 < m_heading.size() ? 4 : 0);
    }
    l.headingHeight = y - kPad;
    if (!m_heading.isEmpty()) y += 10;
    // The box takes 12 at each side and 8 above and below; `paintEvent` uses the same numbers for
    // its content rectangle.
    const double boxPad = m_boxed ? 12 : 0;
    const double boxInner = std::max(1.0, inner - 2 * boxPad);
    double lines = 0;
    // Here the gap of 4 also follows the last line, since parts may come directly below.
    for (const ShareDocText &t : m_infoLines) lines += textHeight(t.text, docFont(t.px, t.weight), boxInner) + 4;
    l.infoLinesHeight = lines;
    double partsH = 0;
    // The rectangles are relative to the first line of parts, so painting shifts them by the box's
    // content corner and the information lines.
    l.partRects = flowParts(m_parts, boxInner, &partsH);
    if (!m_infoLines.isEmpty() || !m_parts.isEmpty()) {
        l.infoHeight = lines + partsH + 2 * (m_boxed ? 8 : 0);
        y += l.infoHeight + 12;
    }
    l.table = layoutTable(m_table, inner);
    double top = 0;
    for (double h : l.table.rowHeights) {
        // Measured from the top of the table, header included: a header of 30 and rows of 28 and
        // 40 give tops 30 and 58. The tops ascend, which `firstRowAt` needs for its search.
        l.rowTops << l.table.headerHeight + top;
        top += h;
    }
    y += l.table.height + kPad;
    l.height = y;
    m_laid = l;
    return m_laid;
}

ShareTableGeometry ShareDocument::tableGeometry() const { return laidFor(width()).table; }

// Reports sizes as drawn, raised to `kMinPx` in the same way as `docFont` does it, not as they
// were set.
qreal ShareDocument::smallestPx() const {
    qreal px = kCellPx;
    for (const ShareDocText &t : m_heading + m_infoLines) px = std::min(px, std::max(t.px, kMinPx));
    for (const ShareDocPart &p : m_parts) px = std::min({px, std::max(p.label.px, kMinPx), std::max(p.value.px, kMinPx)});
    return px;
}

// Rounded up, so a fraction of a pixel does not cut off the bottom edge.
int ShareDocument::heightForWidth(int width) const { return int(std::ceil(laidFor(width).height)); }

QSize ShareDocument::sizeHint() const {
    const int w = naturalWidth();
    // Asking for the height at this width also replaces the cached layout; a paint at another
    // width computes its own again.
    return {w, heightForWidth(w)};
}

QSize ShareDocument::minimumSizeHint() const { return {0, 0}; }

// Another width moves nearly everything, so the whole document is painted again and not just the
// newly exposed strip.
void ShareDocument::resizeEvent(QResizeEvent *) { update(); }

QColor ShareDocument::ink(const ShareDocText &t, const QColor &ground) const {
    // A money colour comes as the light theme gives it; on a dark document it is lifted until it reads.
    if (t.color) return KitInk::readable(*t.color, ground);
    const EntityThemePalette pal = entityPalette(this);
    switch (t.role) {
    case ShareDocText::Role::strong:
        return pal.strongText;
    case ShareDocText::Role::muted:
        return pal.mutedText;
    case ShareDocText::Role::body:
        break;
    }
    return pal.bodyText;
}

void ShareDocument::paintEvent(QPaintEvent *e) {
    // Has to come first: `paintTableForm`, `paintStackedForm` and `firstRowAt` read `m_laid`
    // directly and count on it being laid out for the present width.
    const Laid &l = laidFor(width());
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const double inner = std::max(1, width() - 2 * kPad);
    double y = kPad;
    for (int i = 0; i < m_heading.size(); ++i) {
        const ShareDocText &t = m_heading[i];
        const QFont f = docFont(t.px, t.weight);
        const double h = textHeight(t.text, f, inner);
        p.setFont(f);
        p.setPen(ink(t, pal.surface));
        p.drawText(QRectF(kPad, y, inner, h), t.text, wrapOption(Qt::AlignHCenter));
        y += h + 4;
    }
    // The loop added a gap after the last line as well, which the layout does not count, so the
    // position is taken from the measured height.
    if (!m_heading.isEmpty()) y = kPad + l.headingHeight + 10;
    if (!m_infoLines.isEmpty() || !m_parts.isEmpty()) {
        const QRectF box(kPad, y, inner, l.infoHeight);
        if (m_boxed) {
            p.setPen(QPen(pal.outline, 1));
            p.setBrush(pal.softBackground);
            p.drawRoundedRect(box, 10, 10);
        }
        // The colour actually seen behind the text once the fill lies over the surface. `ink`
        // judges contrast against it.
        const QColor boxGround = m_boxed ? KitColors::over(pal.softBackground, pal.surface) : pal.surface;
        const double boxPad = m_boxed ? 12 : 0;
        const QRectF content = box.adjusted(boxPad, m_boxed ? 8 : 0, -boxPad, -(m_boxed ? 8 : 0));
        double ly = content.top();
        for (const ShareDocText &t : m_infoLines) {
            const QFont f = docFont(t.px, t.weight);
            const double h = textHeight(t.text, f, content.width());
            p.setFont(f);
            p.setPen(ink(t, boxGround));
            p.drawText(QRectF(content.left(), ly, content.width(), h), t.text, wrapOption(Qt::AlignLeft));
            ly += h + 4;
        }
        for (int i = 0; i < m_parts.size() && i < l.partRects.size(); ++i) {
            const ShareDocPart &part = m_parts[i];
            const QRectF r = l.partRects[i].translated(content.left(), ly);
            const QFont lf = docFont(part.label.px, part.label.weight);
            const QFont vf = docFont(part.value.px, part.value.weight);
            const double lw = lineWidth(part.label.text, lf);
            // True for exactly those parts that `flowParts` wrapped: the others have a rectangle
            // as wide as this sum.
            if (lw + lineWidth(part.value.text, vf) + 1 > r.width()) {
                // Too long for a line: label and value wrap together in the value's look.
                p.setFont(vf);
                p.setPen(ink(part.value, boxGround));
                p.drawText(r, part.label.text + part.value.text, wrapOption(Qt::AlignLeft));
                continue;
            }
            p.setFont(lf);
            p.setPen(ink(part.label, boxGround));
            // The spare pixel keeps rounding from cutting the label's last character; the value
            // still starts at `lw`.
            p.drawText(QRectF(r.left(), r.top(), lw + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, part.label.text);
            p.setFont(vf);
            p.setPen(ink(part.value, boxGround));
            p.drawText(QRectF(r.left() + lw, r.top(), r.width() - lw, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       part.value.text);
        }
        y += l.infoHeight + 12;
    }
    const QRectF tableBox(kPad, y, inner, l.table.height);
    // Without columns there is nothing to frame, and `emptyText` is not shown either.
    if (m_table.columns.isEmpty()) return;
    // Both forms are drawn inside one rounded box with the outline over them.
    QPainterPath shape;
    shape.addRoundedRect(tableBox, kRadius, kRadius);
    p.save();
    // Keeps header fill and stripes inside the rounded corners. The clip is lifted before the
    // outline is drawn, which would otherwise lose its outer half.
    p.setClipPath(shape);
    p.fillRect(tableBox, pal.surface);
    if (l.table.stacked) paintStackedForm(p, tableBox, e->rect());
    else paintTableForm(p, tableBox, e->rect());
    p.restore();
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

int ShareDocument::firstRowAt(double y) const {
    // The rows the paint reaches start at the last one that begins above `y`.
    const auto first = std::upper_bound(m_laid.rowTops.cbegin(), m_laid.rowTops.cend(), y);
    // With row tops 30, 58 and 98, a `y` of 60 gives row 1, which starts at 58 and reaches into
    // the area. A `y` above the first row would give -1 and is raised to 0.
    return int(std::max<qsizetype>(0, (first - m_laid.rowTops.cbegin()) - 1));
}

void ShareDocument::paintTableForm(QPainter &p, const QRectF &box, const QRect &exposed) const {
    const Laid &l = m_laid;
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    const QList<StatisticTableColumn> &cols = m_table.columns;
    const QColor headerGround = KitColors::over(KitMetrics::withAlpha(pal.softBackground, 0.85), pal.surface);
    const QColor stripe = KitMetrics::withAlpha(pal.softBackground, dark ? 0.3 : 0.45);
    // The stripe is translucent; this is the solid colour it makes on the surface, used to pick
    // readable text colours and not for filling.
    const QColor stripeGround = KitColors::over(stripe, pal.surface);
    // Draws one row, header or body, from the same column widths. The header passes no cells and
    // takes the column titles; a body row with too few cells gets empty ones, so its column lines
    // still run through.
    const auto paintCells = [&](double top, double h, const QList<StatisticTableCellData> *cells, bool header,
                                const QColor &ground) {
        double x = box.left();
        for (int c = 0; c < cols.size(); ++c) {
            const double w = l.table.widths.value(c);
            const QRectF cell(x, top, w, h);
            x += w;
            StatisticTableCellData data;
            if (header) data = {cols[c].title, {}, 700, {}};
            else if (cells && c < cells->size()) data = (*cells)[c];
            const QFont f = header ? headerFont() : cellFont(data);
            p.setFont(f);
            p.setPen(data.color ? KitInk::readable(*data.color, ground) : header ? pal.strongText : pal.bodyText);
            // Header and index cells are centred whatever their column says; numeric columns go to
            // the right even without a right alignment of their own.
            const Qt::Alignment align = header || isIndex(cols[c])                         ? Qt::AlignHCenter
                                        : cols[c].numeric || (cols[c].alignment & Qt::AlignRight) ? Qt::AlignRight
                                                                                                : Qt::AlignLeft;
            const QRectF text = cell.adjusted(kCellPadH, kCellPadV, -kCellPadH, -kCellPadV);
            // If the row's content is 40 high and this text 16, it starts 12 below the padding.
            // The tallest cell of the row has no room left over and starts right at it.
            const double th = textHeight(data.text, f, text.width());
            // One line centred in the row; a wrapped text from the row's top padding.
            const QRectF placed(text.left(), text.top() + std::max(0.0, (text.height() - th) / 2), text.width(), th);
            p.drawText(placed, data.text, wrapOption(align | Qt::AlignTop));
            // Lines stand only between columns; the outline closes the last one.
            if (c + 1 < cols.size()) {
                p.setPen(QPen(KitMetrics::withAlpha(pal.outline, header ? 0.45 : 0.28), 1));
                p.drawLine(QPointF(cell.right() - 0.5, top), QPointF(cell.right() - 0.5, top + h));
            }
        }
    };
    p.fillRect(QRectF(box.left(), box.top(), box.width(), l.table.headerHeight), headerGround);
    paintCells(box.top(), l.table.headerHeight, nullptr, true, headerGround);
    p.setPen(QPen(pal.outline, 1));
    p.drawLine(QPointF(box.left(), box.top() + l.table.headerHeight - 0.5),
               QPointF(box.right(), box.top() + l.table.headerHeight - 0.5));
    if (m_table.rows.isEmpty()) {
        p.setPen(pal.mutedText);
        p.setFont(docFont(kCellPx, 400));
        p.drawText(QRectF(box.left(), box.top() + l.table.headerHeight, box.width(), l.table.rowHeights.value(0)),
                   Qt::AlignCenter, m_table.emptyText);
    }
    // Only the rows the paint reaches.
    const double toY = exposed.bottom() + 1 - box.top();
    // `exposed` is in the widget's coordinates and `rowTops` in the table's, hence the
    // subtraction. The loop stops at the first row below the exposed area, so scrolling a long
    // table does not draw every row.
    int i = firstRowAt(exposed.top() - box.top());
    for (; i < m_table.rows.size() && i < l.rowTops.size() && l.rowTops[i] < toY; ++i) {
        const double top = box.top() + l.rowTops[i];
        const double h = l.table.rowHeights[i];
        if (i % 2 == 1) p.fillRect(QRectF(box.left(), top, box.width(), h), stripe);
        // The cells get the solid ground that matches the stripe just painted, so coloured figures
        // stay readable on both kinds of row.
        paintCells(top, h, &m_table.rows[i], false, i % 2 == 1 ? stripeGround : pal.surface);
        p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.25), 1));
        p.drawLine(QPointF(box.left(), top + h - 0.5), QPointF(box.right(), top + h - 0.5));
    }
}

void ShareDocument::paintStackedForm(QPainter &p, const QRectF &box, const QRect &exposed) const {
    const Laid &l = m_laid;
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    const QList<StatisticTableColumn> &cols = m_table.columns;
    if (m_table.rows.isEmpty()) {
        p.setPen(pal.mutedText);
        p.setFont(docFont(kCellPx, 400));
        p.drawText(box, Qt::AlignCenter, m_table.emptyText);
    }
    // `QRect::bottom()` is the last row of pixels inside the rectangle, so one is added to get its
    // lower edge.
    const double toY = exposed.bottom() + 1 - box.top();
    int i = firstRowAt(exposed.top() - box.top());
    for (; i < m_table.rows.size() && i < l.rowTops.size() && l.rowTops[i] < toY; ++i) {
        const QList<StatisticTableCellData> &row = m_table.rows[i];
        const QRectF block(box.left(), box.top() + l.rowTops[i], box.width(), l.table.rowHeights[i]);
        const QColor stripe = KitMetrics::withAlpha(pal.softBackground, dark ? 0.3 : 0.45);
        if (i % 2 == 1) p.fillRect(block, stripe);
        // The same mix as seen on screen, for the contrast of coloured values.
        const QColor ground = i % 2 == 1 ? KitColors::over(stripe, pal.surface) : pal.surface;
        const auto valueInk = [&](const StatisticTableCellData &cell) {
            return cell.color ? KitInk::readable(*cell.color, ground) : pal.bodyText;
        };
        const QString index = indexText(cols, row);
        const double badge = badgeWidth(index);
        if (!index.isEmpty()) {
            // The 8 taken off is the gap that `badgeWidth` includes after the pill.
            const QRectF b(block.left() + kBlockPad, block.top() + kBlockPad, badge - 8, lineHeight(docFont(kCellPx, 700)));
            p.setPen(Qt::NoPen);
            p.setBrush(KitMetrics::withAlpha(pal.softBackground, 1.0));
            p.drawRoundedRect(b, 6, 6);
            p.setFont(docFont(kCellPx, 700));
            p.setPen(pal.mutedText);
            p.drawText(b, Qt::AlignCenter, index);
        }
        const QList<Pair> pairs = pairsOf(cols, row);
        // Without an index the badge width is 0 and the pairs start at the block's padding.
        const QRectF content = block.adjusted(kBlockPad + badge, kBlockPad, -kBlockPad, -kBlockPad);
        // The layout stores only the height of each block, so the rectangles are computed again
        // here, for visible rows alone.
        const QList<QRectF> rects = flowPairs(pairs, content.width(), nullptr);
        for (int k = 0; k < pairs.size() && k < rects.size(); ++k) {
            const QRectF r = rects[k].translated(content.topLeft());
            const QString title = pairs[k].title + u' ';
            const StatisticTableCellData &cell = *pairs[k].cell;
            const QFont tf = docFont(kCellPx, 400);
            const QFont vf = cellFont(cell);
            const double tw = lineWidth(title, tf);
            // The same test as in the flow: a pair too long for the line is drawn as one wrapped
            // text in the value's font and colour.
            if (tw + lineWidth(cell.text, vf) + 1 > r.width()) {
                p.setFont(vf);
                p.setPen(valueInk(cell));
                p.drawText(r, title + cell.text, wrapOption(Qt::AlignLeft));
                continue;
            }
            p.setFont(tf);
            p.setPen(pal.mutedText);
            p.drawText(QRectF(r.left(), r.top(), tw + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
            p.setFont(vf);
            p.setPen(valueInk(cell));
            p.drawText(QRectF(r.left() + tw, r.top(), r.width() - tw, r.height()), Qt::AlignLeft | Qt::AlignVCenter, cell.text);
        }
        p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.35), 1));
        p.drawLine(QPointF(block.left(), block.bottom() - 0.5), QPointF(block.right(), block.bottom() - 0.5));
    }
}

// ---- the frame --------------------------------------------------------------------------------

ShareDocumentFrame::ShareDocumentFrame(ShareDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sharePreviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // `place` sizes the holder itself; the scroll area must not stretch it to the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The document is drawn at its own sizes, whatever the user's text size.
    TextScaleScope::makeTransparent(m_scroll);
    m_holder = new QWidget;
    m_holder->setAutoFillBackground(false);
    // The document becomes the holder's child and `setWidget` gives the holder to the scroll area,
    // so the frame's destruction takes the document with it.
    document->setParent(m_holder);
    m_scroll->setWidget(m_holder);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The viewport also changes when the frame does not, as when a vertical scroll bar appears and
    // takes some of its width.
    m_scroll->viewport()->installEventFilter(this);
    // A document whose content changed asks its holder for a new layout.
    m_holder->installEventFilter(this);
    lay->addWidget(m_scroll);
}

void ShareDocumentFrame::setPadding(const QMargins &padding) {
    if (padding == m_padding) return;
    m_padding = padding;
    place();
}

void ShareDocumentFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    place();
}

bool ShareDocumentFrame::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_scroll->viewport() && event->type() == QEvent::Resize) ||
        (watched == m_holder && event->type() == QEvent::LayoutRequest))
        place();
    // The events are only watched, not consumed; viewport and holder still handle them.
    return QWidget::eventFilter(watched, event);
}

void ShareDocumentFrame::place() {
    // The document's width follows the window: never wider than the viewport, never wider than it
    // asks for; its height follows its width.
    const int viewport = m_scroll->viewport()->width();
    // Padding wider than the viewport leaves a room of 0, not a negative width.
    const int room = std::max(0, viewport - m_padding.left() - m_padding.right());
    const int w = std::min(room, m_document->naturalWidth());
    // Lays the document out at the width it gets in the next line, so its first paint finds the
    // layout ready.
    const int h = m_document->heightForWidth(w);
    // Room not used is split between both sides. A viewport of 400 with padding 16 leaves 368; a
    // document asking for 300 starts at 16 + 34 = 50, one asking for 500 gets 368 and starts at
    // 16.
    m_document->setGeometry(m_padding.left() + (room - w) / 2, m_padding.top(), w, h);
    // As wide as the viewport, so nothing is left to scroll sideways, and high enough to include
    // the bottom padding in the scrolled area.
    m_holder->resize(viewport, h + m_padding.top() + m_padding.bottom());
}
