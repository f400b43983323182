/*
 * Lays out, paints and drives a table whose rows come from callbacks, and frames it in a bordered
 * shell with pull-to-refresh. New arguments, a changed window or a show go through rebuild(),
 * which picks the mode and text scale, measures texts into a maximum per column and ends in
 * relayout(), where those maxima become resolved widths and scroll ranges. Painting, hit tests and
 * tooltips read the resolved widths and a lazily filled cache of built rows, so a change to the
 * shown texts has to drop cached rows. Long lists are measured in pieces between frames.
 */
#include "widgets/statistic_spreadsheet_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QSemaphore>
#include <QStaticText>
#include <QThreadPool>
#include <QToolTip>
#include <QHelpEvent>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "widgets/text_scale_scope.h"
#include "util/mo_date_utils.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/my_scroll_view.h"
#include "widgets/load_more_footer.h"
#include "widgets/overlay_host.h"
#include "widgets/stored_callback.h"

namespace {

const QColor kMarkLight(0xFF9FD4B4);
const QColor kMarkGreen(0xFF2E7D57);
const QColor kStripeLight(0xFFF4F7F5);
// The inset of a header cell's painted part.
constexpr qreal kHeaderRendererPad = 4;

// Goes by the title alone, whatever kind the column was given. The answer is kept per column in
// m_dateColumns and decides whether a text has a short form with a two-figure year; the date kind,
// used in measureCells(), is a separate matter.
bool isDateTitle(const QString &title) { return title.contains(QStringLiteral("日期")); }

// An empty text counts as blank too, since all_of over no characters is true; both then show as
// "-".
bool isBlank(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

QFont styledFont(const StatisticTextStyle &s) {
    QFont f = KitMetrics::font(s.px, s.weight);
    if (s.letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing);
    return f;
}

// Where `r` is drawn in `box`, placed by `align`. It keeps its own size: scaled down, its texts
// and marks would fall below what can be read (its column is made wide enough for it; a renderer
// taller than its row stands centred on it).
QRectF placeRenderer(const StatisticCellRenderer &r, const QRectF &box, Qt::Alignment align) {
    const QSizeF size = r.naturalSize();
    qreal x = box.left() + (box.width() - size.width()) / 2;
    if (align & Qt::AlignLeft) x = box.left();
    else if (align & Qt::AlignRight) x = box.right() - size.width();
    qreal y = box.top() + (box.height() - size.height()) / 2;
    // Top and bottom alignment hold only while the renderer fits. One 40 px high in a 30 px box
    // keeps y = top - 5 and sticks out by 5 px above and below.
    if (size.height() <= box.height()) {
        if (align & Qt::AlignTop) y = box.top();
        else if (align & Qt::AlignBottom) y = box.bottom() - size.height();
    }
    return {QPointF(x, y), size};
}

// The renderer draws in coordinates that start at (0, 0) of its own box. Clicks are handed to it
// relative to the same placed corner, so a change to the placing must be made for painting and
// clicking alike.
void paintRenderer(QPainter &p, const StatisticCellRenderer &r, const QRectF &placed, const QWidget *ctx) {
    p.save();
    p.translate(placed.topLeft());
    r.paint(&p, QRectF(QPointF(0, 0), r.naturalSize()), ctx);
    p.restore();
}

QRegion roundedRegion(const QSize &size, int r) {
    static QHash<quint64, QRegion> cache;
    // Width, height and radius share one 64-bit key: the radius has the lowest 8 bits and the
    // height the 24 above them, so the keys stay distinct for radii below 256 and heights below
    // 2^24.
    const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 8) | quint64(r);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    if (cache.size() > 32) cache.clear();
    QRegion region(0, r, size.width(), std::max(0, size.height() - 2 * r));
    for (int y = 0; y < r; ++y) {
        // Inset of the row y pixels from the top (and bottom) edge.
        const double dy = r - y - 0.5;
        // Rounding up leaves out pixels that the arc only partly covers. With r = 4 the rows from
        // the edge inwards are inset by 3, 1, 1 and 1 pixels: for y = 0, dy is 3.5, the root of 16
        // - 12.25 is 1.94, and 4 - 1.94 rounds up to 3.
        const int inset = int(std::ceil(r - std::sqrt(std::max(0.0, double(r) * r - dy * dy))));
        region += QRect(inset, y, std::max(0, size.width() - 2 * inset), 1);
        region += QRect(inset, size.height() - 1 - y, std::max(0, size.width() - 2 * inset), 1);
    }
    cache.insert(key, region);
    return region;
}

// One entry of the row action sheet: icon and label, a tab stop that Enter and Space press.
class ActionSheetEntry : public QAbstractButton {
public:
    ActionSheetEntry(StatisticTableRowAction action, QWidget *parent) : QAbstractButton(parent), m_action(std::move(action)) {
        setText(m_action.label);
        setAccessibleName(m_action.label);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
    }
    QSize sizeHint() const override { return {240, 48}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(KitMetrics::withAlpha(pal.softBackground, 0.9));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 12, 12);
        }
        // The soft fill above marks hover and any focus; the ring is added only when focus came by
        // other means than the mouse.
        if (hasFocus() && focusReason() != Qt::MouseFocusReason) {
            p.setPen(QPen(kMarkGreen, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, -3), 12, 12);
        }
        if (m_action.icon) m_action.icon(&p, QRectF(16, (height() - 22) / 2.0, 22, 22), pal.bodyText);
        p.setFont(KitMetrics::font(15, 600));
        p.setPen(pal.strongText);
        p.drawText(QRectF(54, 0, width() - 62, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(m_action.label, Qt::ElideRight, width() - 62));
    }
    // The reason is known only while the event is handled, so it is stored for paintEvent(), which
    // needs it later to decide on the ring.
    void focusInEvent(QFocusEvent *e) override {
        m_reason = e->reason();
        QAbstractButton::focusInEvent(e);
    }
    // Return and Enter click at once here; the other keys, Space among them, are left to the base
    // button.
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
    // underMouse() is read while painting, so entering and leaving only have to ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    Qt::FocusReason focusReason() const { return m_reason; }
    StatisticTableRowAction m_action;
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
};

// The "选择操作" card of the row action sheet.
class ActionSheetCard : public QWidget {
public:
    ActionSheetCard(const QList<StatisticTableRowAction> &actions, std::function<void(int)> chosen) {
        auto *outer = new QVBoxLayout(this);
        // The painted card is inset by 12 at the sides and at the bottom (see paintEvent), so 8 of
        // each 20 is padding inside it. The top has no inset and its 10 is all padding.
        outer->setContentsMargins(12 + 8, 10, 12 + 8, 12 + 8);
        outer->setSpacing(0);
        auto *title = new QLabel(QStringLiteral("选择操作"), this);
        title->setFont(KitMetrics::font(16, 700));
        m_title = title;
        outer->addWidget(title);
        outer->addSpacing(8);
        for (int i = 0; i < actions.size(); ++i) {
            auto *entry = new ActionSheetEntry(actions[i], this);
            // Reports the entry's position in `actions`. openActionSheet() passes it on as the
            // layer's result and indexes its own copy of the same list with it, so entries must be
            // made in list order with none skipped.
            QObject::connect(entry, &QAbstractButton::clicked, this, [chosen, i] { chosen(i); });
            outer->addWidget(entry);
            m_entries << entry;
        }
        // The sheet takes the keys on its first action (opened by the menu key, Enter runs it).
        if (!m_entries.isEmpty()) setFocusProxy(m_entries.first());
    }
    QList<QAbstractButton *> entries() const { return m_entries; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        // The colour is read at each paint, so the title follows a change of theme without a
        // separate handler.
        QPalette lp = m_title->palette();
        lp.setColor(QPalette::WindowText, pal.strongText);
        m_title->setPalette(lp);
        const QRectF card = QRectF(rect()).adjusted(12, 0, -12, -12);
        p.setPen(QPen(pal.outline, 1));
        p.setBrush(pal.surface);
        p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    }
    // The tab reason is passed so that the first entry counts as reached by keyboard and draws its
    // focus ring.
    void showEvent(QShowEvent *) override {
        if (!m_entries.isEmpty()) m_entries.first()->setFocus(Qt::TabFocusReason);
    }

private:
    QLabel *m_title;
    QList<QAbstractButton *> m_entries;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and pure rules

StatisticTableColumn StatisticTableColumn::of(const QString &title, double width, bool numeric,
                                              StatisticColumnKind kind) {
    StatisticTableColumn c;
    c.title = title;
    c.width = width;
    c.numeric = numeric;
    // The centre set here matters only outside the tablet mode: there
    // statisticTableResolvedAlignment() takes the column's own alignment, while on the tablet it
    // puts texts left and index columns in the centre. Figures go right in both.
    c.alignment = numeric ? Qt::AlignRight : Qt::AlignCenter;
    c.kind = kind;
    return c;
}

// Width alone is enough: a column given 48 or less is treated as an index column whatever its
// title. It is then not flexible and its text is kept whole when the table shrinks, so lowering a
// given width past 48 changes behaviour as well as size.
bool StatisticTableColumn::isIndexColumn() const { return title == QStringLiteral("序号") || width <= 48; }

// The order of the tests matters. An index column is ruled out first, then the two named titles
// are accepted even when they are numeric, and only after that are other numeric columns refused.
// Flexible columns take the spare width in fitStatisticTableColumns() and are the only ones
// keptWhole() may let shrink below their text.
bool StatisticTableColumn::isFlexible() const {
    if (isIndexColumn()) return false;
    if (title == QStringLiteral("附加") || title == QStringLiteral("欠款")) return true;
    if (numeric) return false;
    static const QStringList fixed{QStringLiteral("日期"), QStringLiteral("销售日期"), QStringLiteral("还款日期"),
                                   QStringLiteral("状态"), QStringLiteral("类型"),    QStringLiteral("笔数"),
                                   QStringLiteral("数量"), QStringLiteral("重量")};
    return !fixed.contains(title);
}

bool StatisticTableColumn::takesTwoLines() const {
    return kind == StatisticColumnKind::note || kind == StatisticColumnKind::detail;
}

bool StatisticTableColumn::isTextKind() const {
    return kind == StatisticColumnKind::text || kind == StatisticColumnKind::name || kind == StatisticColumnKind::detail ||
           kind == StatisticColumnKind::note;
}

// Lower ranks give up text width first: notes, then details, then everything without a case of its
// own, and names last. Figures and dates share rank 2 with plain texts; what protects them is
// their floor from columnFloors(), not their rank.
int StatisticTableColumn::shrinkRank() const {
    switch (kind) {
    case StatisticColumnKind::note: return 0;
    case StatisticColumnKind::detail: return 1;
    case StatisticColumnKind::name: return 3;
    default: return 2;
    }
}

// The numbers are matched by position, so the three lists have to keep the same order of fields.
// The regular case breaks out to the return after the switch, which gives a result for every path.
StatisticTableGeometry StatisticTableGeometry::of(StatisticTableMode mode) {
    switch (mode) {
    case StatisticTableMode::landscapePhone:
        return {30, 30, 36, 10, 52, 12, 12, 6, 4, 6, 6};
    case StatisticTableMode::tablet:
        // Rows and the header band as tight as their text allows: a 1280 × 720 window shows ten
        // rows under a compact page header.
        return {40, 40, 44, 16, 64, 13, 14, 12, 8, 12, 10};
    case StatisticTableMode::regular:
        break;
    }
    return {36, 36, 50, 16, 52, 13, 13, 8, 5, 8, 8};
}

bool statisticUseTabletListLayout(const QSize &window, std::optional<double> width) {
    const double w = width.value_or(window.width());
    // NaN is tested for by name because NaN < kWideWidth is false and would let it pass as wide
    // enough.
    if (std::isnan(w) || w < KitMetrics::kWideWidth) return false;
    if (!KitMetrics::isTabletSize(window)) return false;
    return window.width() > window.height();
}

StatisticTableMode statisticTableModeFor(const QSize &window) {
    // Tested before the tablet, so a window that meets both conditions is laid out as a landscape
    // phone.
    if (KitMetrics::isLandscapePhone(window)) return StatisticTableMode::landscapePhone;
    if (statisticUseTabletListLayout(window)) return StatisticTableMode::tablet;
    return StatisticTableMode::regular;
}

Qt::Alignment statisticTableResolvedAlignment(const StatisticTableColumn &column, bool tablet) {
    // Amounts line up on their last figure at every width.
    if (column.numeric) return Qt::AlignRight | Qt::AlignVCenter;
    if (!tablet) return column.alignment;
    if (column.isIndexColumn()) return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::Alignment statisticTableTextAlign(Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight) return Qt::AlignRight;
    if (alignment & Qt::AlignLeft) return Qt::AlignLeft;
    return Qt::AlignHCenter;
}

// Only ever widens: a target within half a pixel of the total, or below it, returns the columns
// unchanged. The extra is shared in proportion to the given widths. Widths 100, 200 and 100 with
// target 500 and only the first two flexible have 100 to share, giving 133.3, 266.7 and 100.
QList<StatisticTableColumn> fitStatisticTableColumns(const QList<StatisticTableColumn> &columns, bool flexibleOnly,
                                                     double target) {
    if (columns.isEmpty() || target <= 0) return columns;
    double total = 0;
    for (const auto &c : columns) total += c.width;
    if (total <= 0 || !(target > total + 0.5)) return columns;
    QList<int> chosen;
    for (int i = 0; i < columns.size(); ++i)
        if (!flexibleOnly || columns[i].isFlexible()) chosen << i;
    // With no flexible column the whole table stretches instead, so the rows still reach the
    // target.
    if (chosen.isEmpty())
        for (int i = 0; i < columns.size(); ++i) chosen << i;
    double chosenTotal = 0;
    for (int i : chosen) chosenTotal += columns[i].width;
    if (chosenTotal <= 0) return columns;
    QList<StatisticTableColumn> out = columns;
    const double extra = target - total;
    for (int i : chosen) out[i].width = columns[i].width + columns[i].width / chosenTotal * extra;
    return out;
}

// Narrows `widths` towards `target` without passing the floors, one rank after another; no ranks
// means one common pass. Widths 200 and 100 with floors 100 and 50 and target 240 are 60 too wide
// and have 150 to spare, so each gives 60/150 of its room: 160 and 80. The result can still exceed
// the target when every column is at its floor, and the caller has to scroll then.
QList<double> shrinkStatisticTableColumns(const QList<double> &widths, const QList<double> &floors, double target,
                                          const QList<int> &ranks) {
    if (widths.isEmpty() || target <= 0) return widths;
    QList<int> order = ranks.isEmpty() ? QList<int>{0} : ranks;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    QList<double> out = widths;
    for (int rank : order) {
        double total = 0;
        for (double w : out) total += w;
        // The total is taken afresh for each rank, so a later rank gives only what the earlier
        // ones could not, and nothing once the target is met to within half a pixel.
        if (!(total > target + 0.5)) break;
        QList<double> room;
        double totalRoom = 0;
        for (int i = 0; i < out.size(); ++i) {
            const bool inRank = ranks.isEmpty() || ranks.value(i, rank) == rank;
            // A column whose floor is above its width, or that has no floor, has no room: it keeps
            // its width and is not pushed up to the floor here. The caller must raise it
            // beforehand.
            room << (inRank ? std::max(0.0, out[i] - floors.value(i, out[i])) : 0.0);
            totalRoom += room.last();
        }
        if (totalRoom <= 0) continue;
        // Each column of the rank gives up its share of the excess in proportion to what it can
        // spare; when all of it is not enough they stand at their floors and the next rank gives.
        const double take = std::min(1.0, (total - target) / totalRoom);
        for (int i = 0; i < out.size(); ++i) out[i] -= room[i] * take;
    }
    return out;
}

// The width pass measures every loaded cell, so laying each text out is too slow for long lists.
// Cell texts are plain one-line runs (names, amounts, dates), whose width is the sum of their
// characters' advances; those are cached per style. Anything that needs shaping (surrogate pairs,
// combining marks, letter spacing) is laid out as a whole.
struct StatisticAdvanceStyle {
    StatisticTextStyle style;
    std::unique_ptr<QFontMetricsF> metrics;
    // Per UTF-16 unit, in 64ths of a pixel (the fonts' own unit, so sums are exact and cheap).
    std::vector<qint32> advances;
};

class StatisticAdvanceCache {
public:
    using Style = StatisticAdvanceStyle;
    // Both markers are negative, so the hot loop in sum() needs one comparison to tell a usable
    // advance from a special case.
    static constexpr qint32 kUnknown = -1;
    static constexpr qint32 kShaped = -2;  // only measured within its whole text

    // A style is matched by size, weight and letter spacing, the three things styledFont() uses;
    // `tabular` makes no difference. Each style lives behind its own pointer, so its address holds
    // while m_styles grows. The width meters rely on that, as they keep pointers to a style and
    // its table.
    Style *style(const StatisticTextStyle &s) {
        for (const auto &candidate : m_styles) {
            const StatisticTextStyle &c = candidate->style;
            if (c.px == s.px && c.weight == s.weight && c.letterSpacing == s.letterSpacing) return candidate.get();
        }
        auto made = std::make_unique<Style>();
        made->style = s;
        made->metrics = std::make_unique<QFontMetricsF>(styledFont(s));
        // One entry for each UTF-16 unit: 65,536 entries of four bytes, or 256 KiB a style, in
        // exchange for a plain index per character. Styles stay for the life of the cache.
        made->advances.assign(0x10000, kUnknown);
        m_styles.push_back(std::move(made));
        return m_styles.back().get();
    }

    // The sum of the advances; false when a character needs the whole text laid out.
    static bool sum(Style *st, QStringView text, double &w) {
        // Adds to `w` only on success, so a caller that gets false finds it as it was. Three
        // characters of 7.25 px are 464 units each: 1392 units, or 21.75 px.
        qint64 units = 0;
        for (QChar c : text) {
            qint32 a = st->advances[c.unicode()];
            if (a < 0) {
                if (a == kShaped) return false;
                a = learn(st, c);
                if (a < 0) return false;
            }
            units += a;
        }
        w += units / 64.0;
        return true;
    }

    double measure(const QString &text, const StatisticTextStyle &s) {
        if (text.isEmpty()) return 0;
        Style *st = style(s);
        // With letter spacing the text is measured as a whole, since the table is not meant to
        // hold advances that depend on the run around a character.
        if (s.letterSpacing != 0) return st->metrics->horizontalAdvance(text);
        double w = 0;
        return sum(st, text, w) ? w : st->metrics->horizontalAdvance(text);
    }

private:
    // Asks the font once for each character and stores the answer, also when that answer is that
    // the character cannot be summed. An advance of 7.25 px is 464 units and is kept; 7.3 px would
    // be 467.2 units, not a whole number, and is marked kShaped. A text holding such a character
    // goes to the whole-text measurement.
    static qint32 learn(Style *st, QChar c) {
        const QChar::Category cat = c.category();
        qint32 &a = st->advances[c.unicode()];
        const double px = st->metrics->horizontalAdvance(c);
        const double units = px * 64;
        // An advance that is not a whole number of 64ths is left to the whole text, so a sum is
        // always the exact one.
        if (c.isSurrogate() || cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing ||
            cat == QChar::Mark_SpacingCombining || units != std::floor(units) || units < 0 || units > 1e9)
            a = kShaped;
        else
            a = qint32(units);
        return a;
    }

    std::vector<std::unique_ptr<Style>> m_styles;
};

namespace {
// The closure shares ownership of the cache, so a measurer copied elsewhere keeps working after
// its maker has let go of the cache.
StatisticTextMeasurer measurerOver(std::shared_ptr<StatisticAdvanceCache> cache) {
    return [cache = std::move(cache)](const QString &text, const StatisticTextStyle &s) { return cache->measure(text, s); };
}
}  // namespace

// Each call makes its own cache. In the view the painting measurer therefore has tables apart from
// those the width pass fills.
StatisticTextMeasurer statisticDefaultTextMeasurer() { return measurerOver(std::make_shared<StatisticAdvanceCache>()); }

// ---------------------------------------------------------------------------------------------
// The column meter

StatisticWidthMeter::StatisticWidthMeter(StatisticSpreadsheetView *view, int column)
    : m_view(view), m_column(column), m_style(view->measureStyle(column, StatisticTableCellData())) {
    applyStyle();
}

// Without advance tables (a custom measurer) or with letter spacing both pointers are null, and
// text goes through slowPiece(). The raw table pointer stays good because a style's table gets its
// full size when made and does not grow. A new weight means another table, hence the call from
// setWeight().
void StatisticWidthMeter::applyStyle() {
    m_advances = m_view->m_advances && m_style.letterSpacing == 0 ? m_view->m_advances->style(m_style) : nullptr;
    m_table = m_advances ? m_advances->advances.data() : nullptr;
}

void StatisticWidthMeter::setWeight(int weight) {
    if (weight == m_style.weight) return;
    m_style.weight = weight;
    applyStyle();
}

// There are three outcomes. A real width; 0 with m_deferred set, when this meter may not add to
// the shared caches and the row has to be metered again; or 0 with m_unsummed set, when the widths
// of the pieces cannot be added up and the cell has to be measured whole. A caller must look at
// the flags before it trusts a 0.
double StatisticWidthMeter::slowPiece(QStringView text) {
    if (m_readOnly) {
        m_deferred = true;
        return 0;
    }
    double w = 0;
    if (m_advances) {
        if (!StatisticAdvanceCache::sum(m_advances, text, w)) m_unsummed = true;
        return w;
    }
    // The text is wrapped without copying its characters, so the measurer may use the string only
    // during the call.
    if (!m_view->m_advances) return text.isEmpty() ? 0 : m_view->m_measurer(QString::fromRawData(text.data(), text.size()), m_style);
    m_unsummed = true;  // letter spacing: only whole texts
    return 0;
}

namespace {
// A short amount text as a number: four bits a character, none of them 0, so texts of other
// lengths differ too. Hashing these is far cheaper than hashing the texts.
std::optional<quint64> packedAmount(const QString &text) {
    // Sixteen characters of four bits fill the key. "-1.5" packs to the nibbles 12, 2, 11, 6, or
    // 0xC2B6. "0" gives 0x1 and "00" gives 0x11, so leading zeros do not collide, and the empty
    // text alone gives 0.
    if (text.size() > 16) return std::nullopt;
    quint64 key = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int nibble;
        if (u >= u'0' && u <= u'9') nibble = 1 + (u - u'0');
        else if (u == u'.') nibble = 11;
        else if (u == u'-') nibble = 12;
        else if (u == u'+') nibble = 13;
        else return std::nullopt;
        key = key << 4 | quint64(nibble);
    }
    return key;
}
}  // namespace

double StatisticWidthMeter::formatted(const QString &stored, QString (*format)(const QString &)) {
    // Size in hundredths of a pixel and weight in one number: 13.5 px at weight 600 is 1350600.
    // Weights must stay below 1000 for the two parts not to mix. The other caches by style here
    // use the same formula, so a change has to reach them all.
    const int key = int(m_style.px * 100) * 1000 + m_style.weight;
    auto &caches = m_view->m_formattedWidths;
    auto cache = std::find_if(caches.begin(), caches.end(),
                              [&](const auto &c) { return c.format == format && c.styleKey == key; });
    if (m_readOnly) {
        // The table's cache is read, never added to; what it lacks is kept by this meter.
        if (cache != caches.end()) {
            // The table's cache is consulted first. A NaN in it marks a text that cannot be summed
            // and is passed over here, so that the text is tried through this meter's own path.
            const std::optional<quint64> packed = packedAmount(stored);
            if (packed) {
                auto it = std::as_const(cache->packed).find(*packed);
                if (it != cache->packed.cend() && !std::isnan(it->second)) return it->second;
            } else {
                auto it = cache->texts.constFind(stored);
                if (it != cache->texts.constEnd() && !std::isnan(*it)) return *it;
            }
        }
        auto own = m_ownFormatted.constFind(stored);
        if (own != m_ownFormatted.constEnd()) return *own;
        // m_deferred is cleared for the one call to learn whether this very text was deferred.
        // Only a finished width is kept in m_ownFormatted; a deferred 0 stored there would pass
        // for a real width next time. The earlier flag is then merged back, as it concerns the
        // whole row.
        const bool before = m_deferred;
        m_deferred = false;
        const double w = piece(format(stored));
        if (!m_deferred) m_ownFormatted.insert(stored, w);
        m_deferred = m_deferred || before;
        return w;
    }
    if (cache == caches.end()) {
        caches.push_back({format, key, {}, {}});
        // push_back may move the entries, so the iterator is taken again from the end.
        cache = caches.end() - 1;
    }
    const std::optional<quint64> packed = packedAmount(stored);
    const auto found = [this](double w) {
        if (std::isnan(w)) m_unsummed = true;
        return std::isnan(w) ? 0.0 : w;
    };
    if (packed) {
        auto it = cache->packed.find(*packed);
        if (it != cache->packed.end()) return found(it->second);
    } else {
        auto it = cache->texts.constFind(stored);
        if (it != cache->texts.constEnd()) return found(*it);
    }
    // The same save, clear and merge as for m_deferred above: the flag has to speak for this text
    // alone when its cache entry is made, and for the whole cell afterwards.
    const bool before = m_unsummed;
    m_unsummed = false;
    const double w = piece(format(stored));
    // NaN records that the formatted text needs a whole measurement. The next cell with the same
    // stored text then gets m_unsummed from found() at once, without being formatted again.
    const double kept = m_unsummed ? std::nan("") : w;
    if (packed) cache->packed.emplace(*packed, kept);
    else cache->texts.insert(stored, kept);
    m_unsummed = m_unsummed || before;
    return w;
}

// The counterpart of measureShown() for a meter: returns the width of the short form and keeps the
// widest full date aside in m_widestFull. A blank is measured as "-" and is not treated as a date.
// A read-only meter goes through piece(), which can defer; the other one may call the measurer
// directly because it may fill the caches.
double StatisticWidthMeter::shown(const QString &text) {
    const bool date = m_view->m_dateColumns.value(m_column) && !isBlank(text);
    const QString shortForm = isBlank(text) ? QStringLiteral("-") : date ? MoDateUtils::withTwoDigitYear(text) : text;
    if (m_readOnly) {
        if (date) m_widestFull = std::max(m_widestFull, piece(text));
        return piece(shortForm);
    }
    if (date) m_widestFull = std::max(m_widestFull, m_view->m_measurer(text, m_style));
    return m_view->m_measurer(shortForm, m_style);
}

bool StatisticWidthMeter::evenFigures() {
    if (m_readOnly) {
        // A read-only meter does not measure the figures itself: a style nobody has asked about
        // yet reads as uneven, the answer that promises nothing.
        const int key = int(m_style.px * 100) * 1000 + m_style.weight;
        return std::as_const(m_view->m_evenFigures).value(key, false);
    }
    return m_view->evenFigures(m_style);
}


// ---------------------------------------------------------------------------------------------
// The view

StatisticSpreadsheetView::StatisticSpreadsheetView(QWidget *parent)
    : QAbstractScrollArea(parent), m_advances(std::make_shared<StatisticAdvanceCache>()),
      m_measurer(measurerOver(m_advances)),
      m_paintMeasurer(statisticDefaultTextMeasurer()), m_geo(StatisticTableGeometry::of(StatisticTableMode::regular)),
      m_alive(std::make_shared<bool>(true)) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Opaque inside its rounded mask: the shell's frame is not repainted under every step, and
    // scrolling moves the painted pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Needed for moves without a pressed button, which drive the hovered row and the resize
    // cursor.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The sideways bar, when shown, stays shown: it keeps its track.
    useThinScrollBar(this, true);
    // The mode depends on the window's size, which can change while this widget keeps its own and
    // gets no resize event.
    m_follower = new WindowSizeFollower(this, [this] {
        const QSize w = KitMetrics::windowSize(this);
        if (w != m_lastWindow) rebuild();
    });
}

StatisticSpreadsheetView::~StatisticSpreadsheetView() {
    *m_alive = false;
    // The closure attached to the key names this viewport, so it is taken back before the viewport
    // goes.
    if (m_args.firstRowKey) m_args.firstRowKey->detach(viewport());
}

void StatisticSpreadsheetView::setTextMeasurer(StatisticTextMeasurer measurer) {
    // m_advances is settled first, because the next line moves the measurer away and builds the
    // default one over m_advances. A custom measurer leaves m_advances null: meters then measure
    // piece by piece through it, and meterRows() stays on one thread. A null measurer brings the
    // default back.
    m_advances = measurer ? nullptr : std::make_shared<StatisticAdvanceCache>();
    m_measurer = measurer ? std::move(measurer) : measurerOver(m_advances);
    // These two caches hold results of the previous measurer and are not keyed by it, so they have
    // to go together with the column maxima.
    m_evenFigures.clear();
    m_formattedWidths.clear();
    resetMeasurements();
    rebuild();
}

int StatisticSpreadsheetView::actionsWidth() const { return m_args.rowActions ? m_geo.actionsWidth : 0; }
int StatisticSpreadsheetView::horizontalOffset() const { return horizontalScrollBar()->value(); }
int StatisticSpreadsheetView::verticalOffset() const { return verticalScrollBar()->value(); }
bool StatisticSpreadsheetView::horizontalScrollBarShown() const {
    return horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void StatisticSpreadsheetView::setArguments(StatisticTableArgs args, int keptRows) {
    // Columns count as the same by number, title and given width. A change of kind, alignment or
    // header alone does not reset widths or measurements.
    bool same = args.columns.size() == m_args.columns.size();
    for (int i = 0; same && i < args.columns.size(); ++i)
        same = args.columns[i].title == m_args.columns[i].title && args.columns[i].width == m_args.columns[i].width;
    const bool wasEmpty = m_args.columns.isEmpty() && m_columnWidths.isEmpty();
    // Detached only when the new arguments bring no key or another one; an equal key is attached
    // again by relayout().
    if (m_args.firstRowKey && !(args.firstRowKey && *args.firstRowKey == *m_args.firstRowKey))
        m_args.firstRowKey->detach(viewport());
    m_args = std::move(args);
    if (!same || wasEmpty || keptRows <= 0) {
        m_rows.clear();
    } else {
        // An appended page: the rows kept are the same records in the same columns, so what was
        // built and laid out for them still holds.
        m_rows.removeIf([keptRows](const auto &row) { return row.key() >= keptRows; });
    }
    m_dateColumns.clear();
    for (const auto &c : m_args.columns) m_dateColumns << isDateTitle(c.title);
    if (!same || wasEmpty) {
        // Given widths are restored only for new columns. With the same columns, widths the user
        // has dragged outlive new rows, and m_userResized keeps the automatic fitting off.
        resetColumnWidths();
        resetMeasurements();
    } else if (keptRows < m_measuredRows) {
        // A column maximum cannot be taken back row by row. With 50 rows measured and 50 kept, an
        // appended page adds only its own rows; with 40 kept, the widest text may have been among
        // the ten replaced, so measuring starts again.
        resetMeasurements();
    }
    // A highlight past the new end is dropped, while the keyboard's row moves to the last row, so
    // that the arrow keys go on from a sensible place. An empty table has neither.
    if (m_highlighted && *m_highlighted >= m_args.itemCount) m_highlighted.reset();
    if (m_focusRow && *m_focusRow >= m_args.itemCount)
        m_focusRow = m_args.itemCount > 0 ? std::optional<int>(m_args.itemCount - 1) : std::nullopt;
    m_frozen = std::clamp(m_args.frozenColumnCount, 0, int(m_args.columns.size()));
    rebuild();
}

void StatisticSpreadsheetView::resetColumnWidths() {
    m_columnWidths.clear();
    for (const auto &c : m_args.columns) m_columnWidths << c.width;
    m_userResized = false;
}

// With m_measuredRows at 0 the next measureMoreRows() starts from the first row with the larger or
// smaller piece meant for the first frame. The lists must have one entry per column, since the
// width pass writes to them by index.
void StatisticSpreadsheetView::resetMeasurements() {
    m_rowMax = QList<double>(m_args.columns.size(), 0.0);
    m_fullDates = QList<double>(m_args.columns.size(), 0.0);
    m_childMax = QList<double>(m_args.columns.size(), 0.0);
    m_measuredRows = 0;
}

void StatisticSpreadsheetView::noteChild(int column, const StatisticCellRenderer &child) {
    if (column < m_childMax.size()) m_childMax[column] = std::max(m_childMax[column], child.naturalSize().width());
}

QString StatisticSpreadsheetView::cellText(int column, const StatisticTableCellData *cell) const {
    // Null for a cell with a painted child, so that no text is laid out under it; a blank text
    // cell gives "-" instead.
    return cell && !cell->child ? shownText(column, cell->text) : QString();
}

QString StatisticSpreadsheetView::shownText(int column, const QString &text) const {
    // A blank value reads "-", never as an empty cell.
    if (isBlank(text)) return QStringLiteral("-");
    if (m_shortDates && m_dateColumns.value(column)) return MoDateUtils::withTwoDigitYear(text);
    return text;
}

// Returns the least width the text needs and, for a date column, notes the width of the full form
// in m_fullDates on the way. columnFloors() uses the first for the floor and the second for the
// width asked for when there is room.
double StatisticSpreadsheetView::measureShown(int column, const QString &text, const StatisticTextStyle &style) {
    if (isBlank(text)) return m_measurer(QStringLiteral("-"), style);
    if (!m_dateColumns.value(column)) return m_measurer(text, style);
    // The column's least is the short form; its whole form is what it asks for with room.
    if (column < m_fullDates.size()) m_fullDates[column] = std::max(m_fullDates[column], m_measurer(text, style));
    return m_measurer(MoDateUtils::withTwoDigitYear(text), style);
}

StatisticTableCellData StatisticSpreadsheetView::buildCell(int row, int column) const {
    // The cell builder is preferred because without it a whole row is built to get one cell. A row
    // shorter than the columns yields an empty cell.
    if (m_args.cellBuilder) return m_args.cellBuilder(row, column);
    return m_args.rowBuilder ? m_args.rowBuilder(row).value(column) : StatisticTableCellData();
}

// Measures at 14 px times the text scale whatever the mode; columnFloors() converts to the mode's
// body size by bodyFont / 14, so maxima stay usable when the mode changes. The default weights of
// 700 and 600 are no lighter than the 600 and 500 that paintStyle() falls back to.
StatisticTextStyle StatisticSpreadsheetView::measureStyle(int column, const StatisticTableCellData &cell) const {
    const StatisticTableColumn &col = m_args.columns[column];
    StatisticTextStyle style;
    style.px = 14 * m_scale;
    style.weight = cell.fontWeight.value_or(col.numeric || col.title == QStringLiteral("附加") ? 700 : 600);
    style.tabular = col.numeric;
    return style;
}

bool StatisticSpreadsheetView::evenFigures(const StatisticTextStyle &style) {
    const int key = int(style.px * 100) * 1000 + style.weight;
    auto it = m_evenFigures.constFind(key);
    if (it != m_evenFigures.constEnd()) return *it;
    // Exact comparison is intended. Ten zeros must be ten times one zero, which shows that figures
    // add up side by side, and each other figure must be as wide as zero. Only then may
    // measureCells() let one text stand for others of the same length.
    const double zero = m_measurer(QStringLiteral("0"), style);
    bool even = zero > 0 && m_measurer(QStringLiteral("0000000000"), style) == 10 * zero;
    for (char16_t d = u'1'; even && d <= u'9'; ++d) even = m_measurer(QString(QChar(d)), style) == zero;
    m_evenFigures.insert(key, even);
    return even;
}

// The width pass over whole rows, for tables without a cell builder.
void StatisticSpreadsheetView::measureRows(int from, int to) {
    const int n = int(m_args.columns.size());
    for (int i = from; i < to; ++i) {
        const QList<StatisticTableCellData> cells = m_args.rowBuilder(i);
        // A row may hold fewer cells than there are columns, or more: missing ones add nothing and
        // surplus ones are ignored.
        for (int c = 0; c < n && c < cells.size(); ++c) {
            const StatisticTableCellData &cell = cells[c];
            if (cell.child) {
                noteChild(c, *cell.child);
                continue;
            }
            const double w = measureShown(c, cell.text, measureStyle(c, cell));
            if (w > m_rowMax[c]) m_rowMax[c] = w;
        }
    }
}

// The width pass column by column, building only the cells it measures: an index column its
// last row, a date column each length once, where the figures are equally wide.
void StatisticSpreadsheetView::measureCells(int from, int to) {
    const int n = int(m_args.columns.size());
    // The row meter first, in one pass over the rows: columns it measures are done.
    std::vector<StatisticWidthMeter> meters;
    if (m_args.rowMeter && to > from) {
        meters.reserve(n);
        for (int c = 0; c < n; ++c) meters.push_back(StatisticWidthMeter(this, c));
        meterRows(from, to, meters);
    }
    QList<int> dateLengths;
    const StatisticTableCellData plain;
    for (int c = 0; c < n; ++c) {
        // The style of the column's cells without a weight of their own.
        const StatisticTextStyle columnStyle = measureStyle(c, plain);
        const StatisticColumnKind kind = m_args.columns[c].kind;
        // The last row has the longest number, and with equally wide figures the longest is the
        // widest: in rows numbered 1 to 120, "120" covers all the others. If the cell is painted
        // or the figures differ in width, the column falls through to the loop over every cell.
        if (kind == StatisticColumnKind::index && to > from) {
            const StatisticTableCellData cell = buildCell(to - 1, c);
            const StatisticTextStyle style = measureStyle(c, cell);
            if (!cell.child && evenFigures(style)) {
                m_rowMax[c] = std::max(m_rowMax[c], m_measurer(cellText(c, &cell), style));
                continue;
            }
        }
        // A column in which the row meter finished at least one cell is settled here. Only the
        // rows it could not sum are built and measured whole. A column the meter left alone falls
        // through to the cell loop below.
        if (c < meters.size() && meters[c].m_ended > 0) {
            double widest = std::max(m_rowMax[c], meters[c].m_widest);
            m_fullDates[c] = std::max(m_fullDates[c], meters[c].m_widestFull);
            for (int row : meters[c].m_whole) {
                const StatisticTableCellData cell = buildCell(row, c);
                if (!cell.child) widest = std::max(widest, measureShown(c, cell.text, measureStyle(c, cell)));
            }
            m_rowMax[c] = widest;
            continue;
        }
        const bool byLength = kind == StatisticColumnKind::date;
        dateLengths.clear();
        double widest = m_rowMax[c];
        for (int i = from; i < to; ++i) {
            const StatisticTableCellData cell = buildCell(i, c);
            if (cell.child) {
                noteChild(c, *cell.child);
                continue;
            }
            const QString &text = cell.text;
            if (byLength) {
                // Equally wide where both forms are as long: a year cut to two figures or kept.
                const qsizetype cutLength = m_dateColumns.value(c) ? MoDateUtils::withTwoDigitYear(text).size() : text.size();
                // Both lengths go into one number: a date of 10 characters with a short form of 8
                // gives 10008. A length is remembered only where the figures are equally wide;
                // elsewhere each date is measured.
                const int lengths = int(text.size()) * 1000 + int(cutLength);
                if (dateLengths.contains(lengths)) continue;
                const StatisticTextStyle style = measureStyle(c, cell);
                if (evenFigures(style)) dateLengths << lengths;
                widest = std::max(widest, measureShown(c, text, style));
                continue;
            }
            if (cell.fontWeight) {
                StatisticTextStyle style = columnStyle;
                style.weight = *cell.fontWeight;
                widest = std::max(widest, measureShown(c, text, style));
            } else {
                widest = std::max(widest, measureShown(c, text, columnStyle));
            }
        }
        m_rowMax[c] = widest;
    }
}

// The row meter over [from, to). A long run is metered on two threads: the first rows alone,
// so the caches hold what the rows commonly need, then the rest in two halves, the second on a
// pool thread, neither adding to the caches; cells that needed to are metered again here after.
void StatisticSpreadsheetView::meterRows(int from, int to, std::vector<StatisticWidthMeter> &meters) {
    constexpr int kWarmRows = 512;
    constexpr int kTwoThreadsFrom = 4000;
    // A null table means that a meter depends on the custom measurer or on letter spacing. Such a
    // run stays on this thread, as does a short one.
    const bool summed = std::all_of(meters.begin(), meters.end(), [](const auto &m) { return m.m_table; });
    if (to - from < kTwoThreadsFrom || !summed) {
        m_args.rowMeter(from, to, meters);
        return;
    }
    const int warmEnd = from + kWarmRows;
    m_args.rowMeter(from, warmEnd, meters);
    // For 10,000 rows from 0, the first 512 are metered alone, which leaves 9,488: this thread
    // takes rows 512 to 5255 and the pool thread 5256 to 9999.
    const int mid = warmEnd + (to - warmEnd) / 2;
    std::vector<StatisticWidthMeter> other;
    other.reserve(meters.size());
    // The second set of meters is made on this thread, as making one looks up its style in the
    // shared cache. Both sets are turned read-only before the task starts.
    for (int c = 0; c < int(meters.size()); ++c) {
        other.push_back(StatisticWidthMeter(this, c));
        other.back().m_readOnly = true;
        meters[c].m_readOnly = true;
    }
    QSemaphore done;
    const bool started = QThreadPool::globalInstance()->tryStart([&] {
        m_args.rowMeter(mid, to, other);
        done.release();
    });
    // tryStart() refuses when the pool has no thread free. The flags are lifted then and this
    // thread meters everything after the warm rows.
    if (started) m_args.rowMeter(warmEnd, mid, meters);
    for (StatisticWidthMeter &m : meters) m.m_readOnly = false;
    if (!started) {
        m_args.rowMeter(warmEnd, to, meters);
        return;
    }
    // The task refers to `other` and `done` on this stack, so the function may not return before
    // it ends. Nothing may add to the shared caches before this point either, which is why the
    // deferred rows wait until below.
    done.acquire();
    QList<int> again;
    for (size_t c = 0; c < meters.size(); ++c) {
        StatisticWidthMeter &m = meters[c];
        const StatisticWidthMeter &o = other[c];
        m.m_ended += o.m_ended;
        m.m_widest = std::max(m.m_widest, o.m_widest);
        m.m_widestFull = std::max(m.m_widestFull, o.m_widestFull);
        m.m_whole += o.m_whole;
        again += m.m_deferredRows;
        again += o.m_deferredRows;
        m.m_deferredRows.clear();
    }
    // Several columns, in either half, can defer the same row, so repeats are removed. A deferred
    // row is metered again for all columns; that cannot change a maximum already found, and
    // measureCells() tests m_ended only for being above 0.
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    for (int row : again) m_args.rowMeter(row, row + 1, meters);
}

void StatisticSpreadsheetView::measureColumns() {
    const int n = int(m_args.columns.size());
    // Maxima taken at another text scale, or for another number of columns, say nothing about the
    // current one. Otherwise only rows not yet measured are added.
    if (m_rowMax.size() != n || m_measuredScale != m_scale) {
        resetMeasurements();
        m_measuredScale = m_scale;
    }
    measureMoreRows();
}

// Only rows not yet measured: an appended page costs its own rows. A long list has its first
// rows measured before the frame and the rest in pieces after it, a piece after each frame, the
// columns widening as a wider text turns up.
void StatisticSpreadsheetView::measureMoreRows() {
    // m_measuredRows is both the progress mark and the sign of a fresh start: 0 selects the piece
    // that precedes the first frame. It also moves on when there is no builder at all, so the pass
    // ends in that case too.
    const int piece = m_measuredRows == 0 ? kRowsBeforeFirstFrame : kRowsPerLaterPiece;
    const int to = std::min(m_args.itemCount, m_measuredRows + piece);
    if (m_args.cellBuilder || m_args.rowMeter) measureCells(m_measuredRows, to);
    else if (m_args.rowBuilder) measureRows(m_measuredRows, to);
    m_measuredRows = to;
    if (m_measuredRows >= m_args.itemCount || m_widthPassQueued) return;
    // One piece is under way at a time. Further calls, say from a rebuild in between, measure
    // their own piece and leave the queued one to carry on from the new mark.
    m_widthPassQueued = true;
    // A queued call would run before the window's paint (posted at low priority): the frame would
    // wait for the piece. So the call only posts the piece at that low priority, behind the paint
    // asked for meanwhile.
    QTimer::singleShot(0, this, [this] {
        QCoreApplication::postEvent(viewport(), new QEvent(widthPassEvent()), Qt::LowEventPriority);
    });
}

// The number is registered on first use and shared by all views, so viewportEvent() can recognise
// the event.
QEvent::Type StatisticSpreadsheetView::widthPassEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void StatisticSpreadsheetView::measureNextPiece() {
    // Cleared before the checks, for two reasons: measureMoreRows() queues a next piece only when
    // none is marked as queued, and an early return must not leave the mark set and stop the pass
    // for good.
    m_widthPassQueued = false;
    // The table may have changed since the event was posted. Dragged widths make measuring
    // pointless, and a different number of columns or another scale means the maxima no longer
    // fit; the next rebuild sorts those out.
    if (m_userResized || m_args.columns.isEmpty() || m_rowMax.size() != m_args.columns.size() ||
        m_measuredScale != m_scale || m_measuredRows >= m_args.itemCount)
        return;
    measureMoreRows();
    if (m_mode == StatisticTableMode::tablet) syncTabletContentWidths();
    relayout();
}

// Measured at 13 px and scaled to the mode's header size by columnFloors(). The 0.2 letter spacing
// is what the tablet paints; the other modes paint without it, so their titles get slightly more
// than they use.
double StatisticSpreadsheetView::titleWidth(int column) const {
    const StatisticTableColumn &col = m_args.columns[column];
    if (col.title.isEmpty()) return 0;
    StatisticTextStyle title;
    title.px = 13 * m_scale;
    title.weight = 700;
    title.letterSpacing = 0.2;
    return m_measurer(col.title, title);
}

// What remains shrinkable is a flexible text column that is neither numeric nor an index and has
// no painted header. Every other column keeps its widest measured text as its floor.
bool StatisticSpreadsheetView::keptWhole(int column) const {
    const StatisticTableColumn &col = m_args.columns[column];
    return col.numeric || col.isIndexColumn() || !col.isTextKind() || !col.isFlexible() || col.header;
}

double StatisticSpreadsheetView::leastTextWidth() const {
    // CJK characters are the widest a text holds; bold, the heaviest its cells take.
    StatisticTextStyle style;
    style.px = 14 * m_scale;
    // The sample is kLeastCharacters wide characters and an ellipsis. The result includes the
    // current m_padH, so it has to be taken again once relayout() tightens the padding.
    style.weight = 700;
    return m_measurer(QString(kLeastCharacters, QChar(u'国')) + QChar(0x2026), style) * (m_geo.bodyFont / 14.0) +
           2 * m_padH + 2;
}

QList<double> StatisticSpreadsheetView::columnFloors(QList<double> *uncut, QList<double> *shortened) const {
    // The least a column may be given: figures, dates (with two-figure years) and numbers whole
    // (the widest measured text at this mode's body size), even above their given width; any
    // text its first six characters, also above its given width; the title whole in every
    // column. `uncut`: the width at which the column's widest text is whole, a date with its
    // four-figure year. `shortened`: the width at which it is whole in its short form: a date
    // with a two-figure year, a note or an account line on two lines.
    const int n = int(m_args.columns.size());
    QList<double> floors;
    if (uncut) uncut->clear();
    if (shortened) shortened->clear();
    const double bodyRatio = m_geo.bodyFont / 14.0;
    const double headerRatio = m_geo.headerFont / 13.0;
    const double least = leastTextWidth();
    const bool tablet = m_mode == StatisticTableMode::tablet;
    for (int c = 0; c < n; ++c) {
        const StatisticTableColumn &col = m_args.columns[c];
        const double title = titleWidth(c) * headerRatio + 2 * m_geo.headerPadH + 2;
        // A widest text of 140 px at 14 px becomes 130 at a body size of 13; with a padding of 8
        // the column needs 130 + 16 + 2 = 148. The last 2 leave room for the border and for
        // rounding.
        const double text = m_rowMax.value(c) * bodyRatio;
        const double measured = text + 2 * m_padH + 2;
        // The tablet always writes two-figure years; elsewhere they are cut only for room.
        const double whole = !tablet && m_dateColumns.value(c) && m_fullDates.value(c) > 0
                                 ? std::max(measured, m_fullDates.value(c) * bodyRatio + 2 * m_padH + 2)
                                 : measured;
        // Painted parts keep their size: the column holds the widest of them.
        double painted = m_childMax.value(c) > 0 ? m_childMax.value(c) + 2 * m_padH : 0;
        if (col.header) painted = std::max(painted, col.header->naturalSize().width() + 2 * kHeaderRendererPad);
        const double wholeWidth = std::max({title, whole, painted});
        if (uncut) *uncut << wholeWidth;
        if (keptWhole(c)) {
            floors << std::max({title, measured, painted});
        } else {
            // A short text is its own floor and a long one stops at `least`. With a title of 60
            // and a least of 110, a text needing 80 gets a floor of 80 and one needing 300 gets
            // 110. Title and painted parts can raise either.
            floors << std::max({painted, title, std::min(measured, least)});
        }
        if (!shortened) continue;
        // A text of 200 px in a two-line column at 13 px with padding 8 asks for 100 + 26 + 16 + 2
        // = 144 instead of 218. The final clamp keeps floor <= shortened <= uncut, an order the
        // successive passes in relayout() depend on.
        double twoLines = wholeWidth;
        StatisticTextStyle style;
        style.px = m_geo.bodyFont * m_scale;
        if (col.takesTwoLines() && !keptWhole(c) && twoLineStyle(style)) {
            // Half the text and a character or two that a line break may leave at a line's end.
            twoLines = std::max({title, painted, text / 2 + 2 * style.px + 2 * m_padH + 2});
        }
        *shortened << std::clamp(std::min(twoLines, std::max({title, measured, painted})), floors.last(), wholeWidth);
    }
    return floors;
}

// Gives each tablet column 12% and 36 px over its widest text or title, capped at 1600 but not
// below its given width. A widest text of 100 in a column given 90 yields 148. A numeric column
// starts from at least 112: with a widest figure of 50 the content width is 92, so it gets 112.
void StatisticSpreadsheetView::syncTabletContentWidths() {
    const int n = int(m_args.columns.size());
    for (int c = 0; c < n; ++c) {
        const StatisticTableColumn &col = m_args.columns[c];
        const double widest = std::max(titleWidth(c), m_rowMax[c]);
        const double base = col.numeric ? std::max(col.width, 112.0) : col.width;
        const double content = std::max(std::min(widest * 1.12 + 36, 1600.0), col.width);
        m_columnWidths[c] = std::max(base, content);
    }
}

// The order of the steps matters. The mode picks the geometry, the geometry sets the padding and
// the mask's radius, and the text scale must be known before anything is measured. relayout()
// comes last because it reads all of them.
void StatisticSpreadsheetView::rebuild() {
    m_paintFonts.clear();
    m_lastWindow = KitMetrics::windowSize(this);
    const StatisticTableMode mode = statisticTableModeFor(m_lastWindow);
    if (mode != m_mode) m_rows.clear();  // their shown texts depend on the mode
    m_mode = mode;
    m_geo = StatisticTableGeometry::of(m_mode);
    m_padH = m_geo.padH;
    updateMask();
    const double ambient = TextScaleScope::of(this);
    // Row heights come from the geometry and do not grow with the text scale. In the landscape
    // phone mode the scale is held between 0.8 and 1.12, so an ambient scale of 1.5 acts as 1.12.
    m_scale = m_mode == StatisticTableMode::landscapePhone ? std::clamp(ambient, 0.8, 1.12) : ambient;
    // After the user has dragged a column the widths are taken as they stand, and measuring would
    // serve nothing.
    if (!m_userResized && !m_args.columns.isEmpty()) {
        // Measured in every mode: a table narrower than its columns shrinks its texts first.
        measureColumns();
        if (m_mode == StatisticTableMode::tablet) syncTabletContentWidths();
    }
    relayout();
}

// Turns the wanted widths into m_resolved for the present viewport, then sets everything that
// hangs on them: the date form, the pinned and scrolled extents, the scroll ranges and the
// first-row anchor. It measures no new rows, so it is enough on its own when only the viewport
// changed.
void StatisticSpreadsheetView::relayout() {
    const int n = int(m_args.columns.size());
    const double W = viewport()->width();
    const double A = actionsWidth();
    m_resolved = m_columnWidths;
    if (m_resolved.size() != n) m_resolved = QList<double>(n, 0.0);
    // In every mode the rows span the area: a narrower table is widened, a wider one gives up
    // text width (long texts elided, with their whole text as a tooltip) before it scrolls.
    const bool measured = m_rowMax.size() == n && !m_userResized;
    QList<double> uncut, shortened;
    m_padH = m_geo.padH;
    QList<double> floors = measured ? columnFloors(&uncut, &shortened) : QList<double>();
    // A table that cannot show every text whole, even with short dates and texts on two lines,
    // narrows the room inside its cells before it cuts one.
    const double tightPad = std::min(m_geo.padH, std::max(4, m_geo.padH / 2));
    if (measured && W - A > 0 && std::accumulate(shortened.cbegin(), shortened.cend(), 0.0) > W - A + 0.5 &&
        tightPad < m_padH) {
        m_padH = tightPad;
        // Padding is part of every floor, so all three lists are worked out again with the tighter
        // value.
        floors = columnFloors(&uncut, &shortened);
    }
    // Figures, dates and numbers are never cut while the table has room for them; every text is
    // asked for whole, so a column given more than its text lends that room before anything is cut.
    for (int i = 0; i < floors.size(); ++i) {
        // Lifts each column to the width at which its widest text is whole, even above its given
        // width. This comes before the comparison with the room available, so the passes below
        // always start at or above the uncut widths.
        uncut[i] = std::max(uncut[i], floors[i]);
        m_resolved[i] = std::max(m_resolved[i], uncut[i]);
    }
    if (n > 0) {
        const double available = W - A;
        double sum = 0;
        for (double w : m_resolved) sum += w;
        // Half a pixel of tolerance on either side keeps rounding from widening and narrowing a
        // table that already fits.
        if (available > 0 && sum < available - 0.5) {
            if (!m_userResized) {
                QList<StatisticTableColumn> cols = m_args.columns;
                for (int i = 0; i < n; ++i) cols[i].width = m_resolved[i];
                cols = fitStatisticTableColumns(cols, true, available);
                for (int i = 0; i < n; ++i) m_resolved[i] = cols[i].width;
            } else {
                // After a drag only the last column fills the gap, so the other columns stay
                // exactly as wide as the user left them.
                m_resolved[n - 1] += available - sum;
            }
        } else if (available > 0 && sum > available + 0.5 && measured) {
            // First the room around each column's widest text, which cuts nothing; then the
            // short forms, which cut nothing either: dates take two-figure years, then notes and
            // account lines a second line; then text width, by rank: notes, account lines,
            // other texts, names.
            m_resolved = shrinkStatisticTableColumns(m_resolved, uncut, available);
            // Two sets of ranks for two passes. For the short forms dates go first, then notes,
            // then the rest; for real cutting the columns' own shrink ranks apply.
            QList<int> shortening, ranks;
            for (int i = 0; i < n; ++i) {
                const StatisticTableColumn &c = m_args.columns[i];
                shortening << (m_dateColumns.value(i) ? 0 : c.kind == StatisticColumnKind::note ? 1 : 2);
                ranks << c.shrinkRank();
            }
            // Take two columns of 300 for 500 px, a plain text uncut at 280 and a note uncut at
            // 250 and shortened at 210. The first pass ends at 280 and 250, still 30 too wide.
            // This pass takes 30 of the note's 40, giving 280 and 220, and the last pass finds
            // nothing left to cut.
            m_resolved = shrinkStatisticTableColumns(m_resolved, shortened, available, shortening);
            m_resolved = shrinkStatisticTableColumns(m_resolved, floors, available, ranks);
        }
    }
    // The tablet writes dates short; elsewhere a date column narrower than its whole dates.
    bool shortDates = m_mode == StatisticTableMode::tablet;
    // One date column below its uncut width switches the whole table to short dates, so that date
    // columns do not differ from each other.
    for (int i = 0; !shortDates && i < uncut.size(); ++i)
        shortDates = m_dateColumns.value(i) && m_resolved[i] < uncut[i] - 0.5;
    // Cached rows hold their texts in the old date form and have to be built again. Nothing is
    // dropped when the form stays, which keeps a plain resize cheap.
    if (shortDates != m_shortDates) {
        m_shortDates = shortDates;
        m_rows.clear();  // their shown texts
    }
    m_frozen = std::clamp(m_args.frozenColumnCount, 0, n);
    m_pinnedWidth = 0;
    for (int i = 0; i < m_frozen; ++i) m_pinnedWidth += m_resolved[i];
    double total = 0;
    for (double w : m_resolved) total += w;
    bool overflow;
    int range;
    if (m_frozen == 0) {
        m_scrolledWidth = total + A;
        m_contentWidth = m_mode == StatisticTableMode::tablet ? std::max(m_scrolledWidth, W) : m_scrolledWidth;
        overflow = m_scrolledWidth > W + 0.5;
        // Half a pixel of overhang is forgiven: content of 500.4 px in 500 gives a range of 0,
        // while 501 gives 1.
        range = std::max(0, int(std::ceil(m_contentWidth - W - 0.5)));
    } else {
        // With pinned columns only the rest scrolls, inside what the pinned ones leave free, so
        // both the overflow test and the range go by that smaller window.
        m_scrolledWidth = total - m_pinnedWidth + A;
        m_contentWidth = m_pinnedWidth + m_scrolledWidth;
        overflow = m_scrolledWidth > W - m_pinnedWidth + 0.5;
        range = std::max(0, int(std::ceil(m_scrolledWidth - (W - m_pinnedWidth) - 0.5)));
    }
    // Set before the vertical range is worked out, since showing the sideways bar can take height
    // from the viewport that is read below. Only the tablet shows the bar; the other modes still
    // scroll by wheel and keys.
    setHorizontalScrollBarPolicy(m_mode == StatisticTableMode::tablet && overflow ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAlwaysOff);
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, range);
    h->setPageStep(std::max(1, int(W - m_pinnedWidth)));
    h->setSingleStep(40);
    QScrollBar *v = verticalScrollBar();
    const int bodyH = std::max(0, viewport()->height() - m_geo.headerHeight);
    const int contentH = m_args.itemCount * m_geo.rowHeight + m_geo.footerHeight;
    v->setRange(0, std::max(0, contentH - bodyH));
    v->setPageStep(std::max(1, bodyH));
    v->setSingleStep(m_geo.rowHeight);

    // The closure works out the rectangle when it is asked, so it reflects the widths and offsets
    // of that moment. It gives nothing once the view is gone or the table is empty.
    if (m_args.firstRowKey) {
        QPointer<StatisticSpreadsheetView> self(this);
        m_args.firstRowKey->attach(viewport(), [self]() -> std::optional<QRect> {
            if (!self || self->m_args.itemCount == 0) return std::nullopt;
            if (self->m_frozen > 0)
                return QRect(0, self->m_geo.headerHeight, self->viewport()->width(), self->m_geo.rowHeight);
            return self->rowPartRect(0, true).toAlignedRect();
        });
    }
    viewport()->update();
    // The footer may already be in view after a layout, for example when the first page is shorter
    // than the window, and no scroll would come to ask for more.
    maybeScheduleLoadMore();
}

// ---------------------------------------------------------------------------------------------
// Geometry

double StatisticSpreadsheetView::columnLeft(int column) const {
    double x = 0;
    if (column < m_frozen) {
        for (int i = 0; i < column; ++i) x += m_resolved[i];
        return m_frozen == 0 ? x - horizontalOffset() : x;
    }
    const int start = m_frozen;
    for (int i = start; i < column; ++i) x += m_resolved[i];
    if (m_frozen == 0) return x - horizontalOffset();
    return m_pinnedWidth + x - horizontalOffset();
}

QRectF StatisticSpreadsheetView::headerCellRect(int column) const {
    if (column < 0 || column >= m_resolved.size()) return {};
    return {columnLeft(column), 0, m_resolved[column], double(m_geo.headerHeight)};
}

// Without pinned columns the row is one part and `leading` makes no difference. With them the
// leading part stays at x = 0 and the other one, which ends with the action cell, slides with the
// offset. A row 40 px high under a 40 px header, as row 3 at an offset of 50, starts at y = 110.
QRectF StatisticSpreadsheetView::rowPartRect(int row, bool leading) const {
    const double y = m_geo.headerHeight + double(row) * m_geo.rowHeight - verticalOffset();
    if (m_frozen == 0) return {double(-horizontalOffset()), y, m_scrolledWidth, double(m_geo.rowHeight)};
    if (leading) return {0, y, m_pinnedWidth, double(m_geo.rowHeight)};
    return {m_pinnedWidth - horizontalOffset(), y, m_scrolledWidth, double(m_geo.rowHeight)};
}

QRectF StatisticSpreadsheetView::actionsCellRect(int row) const {
    if (!m_args.rowActions) return {};
    const QRectF part = rowPartRect(row, m_frozen == 0);
    return {part.right() - actionsWidth(), part.top(), double(actionsWidth()), part.height()};
}

QRectF StatisticSpreadsheetView::footerRect() const {
    const double y = dataBottom();
    // With pinned columns the footer spans the area and stays put when the columns scroll.
    if (m_frozen > 0) return {0, y, double(viewport()->width()), double(m_geo.footerHeight)};
    return {double(-horizontalOffset()), y, m_scrolledWidth, double(m_geo.footerHeight)};
}

double StatisticSpreadsheetView::dataBottom() const {
    return m_geo.headerHeight + double(m_args.itemCount) * m_geo.rowHeight - verticalOffset();
}

std::optional<int> StatisticSpreadsheetView::rowAtPoint(const QPointF &pos) const {
    if (pos.y() < m_geo.headerHeight) return std::nullopt;
    const double y = pos.y() - m_geo.headerHeight + verticalOffset();
    const int row = int(std::floor(y / m_geo.rowHeight));
    if (row < 0 || row >= m_args.itemCount) return std::nullopt;
    const QRectF lead = rowPartRect(row, true);
    // Answered before the scrolled part is looked at, because that part's rectangle can reach
    // under the pinned columns or be scrolled away from them. To the right of the last column
    // there is no row.
    if (m_frozen > 0 && pos.x() < m_pinnedWidth) return row;
    const QRectF part = m_frozen == 0 ? lead : rowPartRect(row, false);
    if (pos.x() < part.left() || pos.x() >= part.right()) return std::nullopt;
    return row;
}

// First and last row touched by the body, widened by `extent` pixels at either end. With rows of
// 40 px, an offset of 100, a body of 200 px and no extent this is rows 2 to 7. For an empty table
// `last` is -1, so loops from first to last do not run.
std::pair<int, int> StatisticSpreadsheetView::rowsInView(int extent) const {
    const int bodyTop = verticalOffset() - extent;
    const int bodyBottom = verticalOffset() + std::max(0, viewport()->height() - m_geo.headerHeight) + extent;
    const int first = std::max(0, bodyTop / m_geo.rowHeight);
    const int last = std::min(m_args.itemCount - 1, bodyBottom / m_geo.rowHeight);
    return {first, last};
}

std::optional<int> StatisticSpreadsheetView::handleAt(const QPointF &pos) const {
    if (pos.y() < 0 || pos.y() >= m_geo.headerHeight) return std::nullopt;
    // Searched from the right, so where two handles overlap the right-hand column is taken. The
    // grip is uneven: for a cell that ends at 200 it reaches from 193 to 203.
    for (int c = int(m_resolved.size()) - 1; c >= 0; --c) {
        const QRectF cell = headerCellRect(c);
        // A scrolled column's handle does not reach over the pinned part.
        if (m_frozen > 0 && c >= m_frozen && pos.x() < m_pinnedWidth) continue;
        if (pos.x() >= cell.right() - 7 && pos.x() <= cell.right() + 3) return c;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Rows

const StatisticSpreadsheetView::BuiltRow &StatisticSpreadsheetView::builtRow(int row) const {
    // Built on first need and kept until the row leaves the neighbourhood of the view or the
    // arguments, mode or date form change. The result refers into m_rows, so it must not be used
    // after a call that may add or remove rows there.
    auto it = m_rows.find(row);
    if (it != m_rows.end()) return *it;
    BuiltRow b;
    if (m_args.rowBuilder) b.cells = m_args.rowBuilder(row);
    b.texts.reserve(b.cells.size());
    for (int c = 0; c < b.cells.size(); ++c) b.texts << cellText(c, &b.cells[c]);
    b.laid.resize(b.cells.size());
    if (m_args.rowActions) b.actions = m_args.rowActions(row);
    // A tap on the row means, in this order: what rowTapBuilder returns, even if that is empty;
    // the handler of a sole action; or a sheet listing several actions. The sheet's closure holds
    // its own copy of the list, as the cached row may be gone when it runs.
    if (m_args.rowTapBuilder) {
        b.ownTap = m_args.rowTapBuilder(row);
    } else if (b.actions && b.actions->size() == 1) {
        b.ownTap = b.actions->first().onTap;
    } else if (b.actions && b.actions->size() > 1) {
        QPointer<StatisticSpreadsheetView> self(const_cast<StatisticSpreadsheetView *>(this));
        const QList<StatisticTableRowAction> actions = *b.actions;
        b.ownTap = [self, actions] {
            if (self) self->openActionSheet(actions);
        };
    }
    return *m_rows.insert(row, std::move(b));
}

void StatisticSpreadsheetView::trimRowCache() const {
    // Small caches are left alone, which saves a sweep on every paint; beyond that, rows outside
    // the view and its margin are dropped.
    if (m_rows.size() < 64) return;
    const auto [first, last] = rowsInView(kCacheExtent);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key() < first || it.key() > last) it = m_rows.erase(it);
        else ++it;
    }
}

void StatisticSpreadsheetView::maybeScheduleLoadMore() {
    if (!m_args.hasMore || m_loadMoreScheduled) return;
    const double footerTop = m_geo.headerHeight + double(m_args.itemCount) * m_geo.rowHeight - verticalOffset();
    // Asks once the footer comes within kCacheExtent of the bottom edge, so the next page can be
    // on its way before the user sees the footer.
    if (footerTop > viewport()->height() + kCacheExtent) return;
    m_loadMoreScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    // Put off to the event loop because this is called from the middle of layouts and scrolls, and
    // the callback may replace the arguments they are working with. The flag folds repeated calls
    // into one request.
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        // Cleared before the callback, so that a callback which sets new rows at once can get the
        // following page scheduled too. hasMore is read again, as it may have changed while the
        // timer was pending.
        m_loadMoreScheduled = false;
        if (m_args.hasMore) callStored(m_args.onLoadMore);
    });
}

void StatisticSpreadsheetView::clearHighlight() {
    if (!m_highlighted) return;
    m_highlighted.reset();
    viewport()->update();
}

void StatisticSpreadsheetView::activateRow(int row) {
    if (row < 0 || row >= m_args.itemCount) return;
    QPointer<StatisticSpreadsheetView> self(this);
    if (m_mode == StatisticTableMode::tablet && m_highlighted != row) {
        m_highlighted = row;
        viewport()->update();
    }
    // A copy, since the handler may set new arguments and clear the row cache that holds the
    // original while it is still running.
    const std::function<void()> tap = builtRow(row).ownTap;
    if (tap) tap();
    Q_UNUSED(self);
}

void StatisticSpreadsheetView::openActionSheet(const QList<StatisticTableRowAction> &actions) {
    OverlayHost *host = OverlayHost::of(this);
    if (!host) return;
    // The card needs a way to close a layer that exists only after the card is shown, so both
    // share a holder that is filled in afterwards. Until then a choice does nothing.
    auto layerHolder = std::make_shared<QPointer<OverlayLayer>>();
    auto *card = new ActionSheetCard(actions, [layerHolder](int i) {
        if (*layerHolder) (*layerHolder)->close(i);
    });
    OverlayLayer *layer = host->showBottomSheet(card, true);
    *layerHolder = layer;
    // The chosen action runs from here, after the layer has closed, and not from the entry's
    // click. An invalid result means that the sheet was dismissed without a choice. The list is
    // copied into the closure because the caller's may belong to a cached row.
    layer->onClosed([actions](const QVariant &result) {
        if (!result.isValid()) return;
        const int i = result.toInt();
        if (i >= 0 && i < actions.size() && actions[i].onTap) actions[i].onTap();
    });
}

// Scrolls by as little as possible, and not at all when the row is in full view. With rows of 40
// px, a body of 200 and an offset of 0, row 7 ends at 320 and the offset becomes 120.
void StatisticSpreadsheetView::ensureRowVisible(int row) {
    const int top = row * m_geo.rowHeight;
    const int bodyH = std::max(0, viewport()->height() - m_geo.headerHeight);
    QScrollBar *v = verticalScrollBar();
    if (top < v->value()) v->setValue(top);
    else if (top + m_geo.rowHeight > v->value() + bodyH) v->setValue(top + m_geo.rowHeight - bodyH);
}

void StatisticSpreadsheetView::onColumnResize(int index, double delta) {
    if (index < 0 || index >= m_columnWidths.size()) return;
    if (delta == 0 || std::abs(delta) < 0.5) return;
    const double current = m_columnWidths[index];
    // Works on the asked width and not on the resolved one, within the fixed limits. At a limit
    // `next` equals `current`, and the drag has no further effect.
    const double next = std::clamp(current + delta, kMinColumnWidth, kMaxColumnWidth);
    if (std::abs(next - current) < 0.5) return;
    m_columnWidths[index] = next;
    // From here on the widths belong to the user: rebuild() stops measuring and relayout() stops
    // fitting until the columns themselves change.
    m_userResized = true;
    rebuild();
}

void StatisticSpreadsheetView::clickAt(const QPointF &pos) {
    if (pos.y() < m_geo.headerHeight) {
        // Only columns with a painted header react to a click. The search ends at the one under
        // the pointer, whether or not its renderer takes the click.
        for (int c = 0; c < m_resolved.size(); ++c) {
            const StatisticTableColumn &col = m_args.columns[c];
            if (!col.header) continue;
            const QRectF cell = headerCellRect(c);
            if (m_frozen > 0 && c >= m_frozen && pos.x() < m_pinnedWidth) continue;
            if (!cell.contains(pos)) continue;
            const QRectF placed = placeRenderer(*col.header, cell.adjusted(kHeaderRendererPad, kHeaderRendererPad,
                                                                          -kHeaderRendererPad, -kHeaderRendererPad),
                                                statisticTableResolvedAlignment(col, m_mode == StatisticTableMode::tablet));
            if (placed.contains(pos) && col.header->click(pos - placed.topLeft())) viewport()->update();
            return;
        }
        return;
    }
    const std::optional<int> row = rowAtPoint(pos);
    if (!row) return;
    // A control in a cell has first claim on a click, then the action button, then the row itself;
    // whichever takes it, the others do not see it.
    if (clickCellChild(*row, pos)) return;
    if (m_args.rowActions) {
        const QRectF cell = actionsCellRect(*row);
        // The same sizes as in paintActionsCell(): 30 px on the tablet and 26 elsewhere. They have
        // to change together, or the button would be drawn in one place and react in another.
        const int side = m_mode == StatisticTableMode::tablet ? 30 : 26;
        const QRectF button(cell.center().x() - side / 2.0, cell.center().y() - side / 2.0, side, side);
        // The button runs the first action, the one whose icon it shows, even when the row has
        // several. A click inside it ends here in any case, so a row without actions does not get
        // its tap from there.
        if (button.contains(pos) && (m_frozen == 0 || pos.x() >= m_pinnedWidth)) {
            const BuiltRow &b = builtRow(*row);
            if (b.actions && !b.actions->isEmpty() && b.actions->first().onTap) {
                const std::function<void()> tap = b.actions->first().onTap;
                tap();
            }
            return;
        }
    }
    activateRow(*row);
}

// With a position only the cell under it is tried. Without one, as for the Space key, each painted
// cell is pressed at its centre from left to right until one takes the click.
bool StatisticSpreadsheetView::clickCellChild(int row, std::optional<QPointF> pos) {
    const BuiltRow &built = builtRow(row);
    const bool tablet = m_mode == StatisticTableMode::tablet;
    for (int c = 0; c < m_resolved.size() && c < built.cells.size(); ++c) {
        // A copy of the pointer rather than a reference into the cached row, which a click handler
        // could cause to be rebuilt.
        const StatisticCellRendererPtr child = built.cells[c].child;
        if (!child) continue;
        const QRectF part = rowPartRect(row, c < m_frozen || m_frozen == 0);
        const QRectF box(columnLeft(c), part.top(), m_resolved[c], part.height());
        // A scrolled cell under the pinned part is not the one clicked.
        if (pos && (!box.contains(*pos) || (m_frozen > 0 && c >= m_frozen && pos->x() < m_pinnedWidth))) continue;
        const QRectF inner = box.adjusted(m_padH, m_geo.padV, -m_padH, -m_geo.padV);
        const QRectF placed = placeRenderer(*child, inner, statisticTableResolvedAlignment(m_args.columns[c], tablet));
        const QPointF at = pos ? *pos - placed.topLeft() : QPointF(child->naturalSize().width() / 2, child->naturalSize().height() / 2);
        if (child->click(at)) {
            viewport()->update();
            return true;
        }
        if (pos) return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Painting

void StatisticSpreadsheetView::paintPinnedEdge(QPainter &p, double height) {
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    const bool tablet = m_mode == StatisticTableMode::tablet;
    const QColor bg = tablet ? KitMetrics::withAlpha(pal.softBackground, dark ? 0.55 : 0.92) : pal.surface;
    // On the tablet this tint is partly transparent and lies over the surface colour that
    // paintExposed() has filled in before.
    p.fillRect(QRectF(0, 0, m_pinnedWidth, height), bg);
}

void StatisticSpreadsheetView::paintHeaderCell(QPainter &p, int column, const QRectF &box) {
    const StatisticTableColumn &col = m_args.columns[column];
    const bool tablet = m_mode == StatisticTableMode::tablet;
    const EntityThemePalette pal = entityPalette(this);
    const Qt::Alignment align = statisticTableResolvedAlignment(col, tablet);
    p.save();
    // Intersected with the clip already set, so a cell sliding under the pinned columns does not
    // draw over them.
    p.setClipRect(box, Qt::IntersectClip);
    if (col.header) {
        const QRectF placed = placeRenderer(*col.header, box.adjusted(kHeaderRendererPad, kHeaderRendererPad,
                                                                      -kHeaderRendererPad, -kHeaderRendererPad), align);
        paintRenderer(p, *col.header, placed, this);
    } else {
        StatisticTextStyle st;
        st.px = m_geo.headerFont * m_scale;
        st.weight = 700;
        st.letterSpacing = tablet ? 0.2 : 0;
        const QFont f = styledFont(st);
        p.setFont(f);
        p.setPen(tablet ? pal.mutedText : pal.strongText);
        const QRectF inner = box.adjusted(m_geo.headerPadH, 0, -m_geo.headerPadH, 0);
        p.drawText(inner, statisticTableTextAlign(align) | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(col.title, Qt::ElideRight, std::max<qreal>(0, inner.width())));
    }
    p.restore();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(box.right() - 1, box.top(), 1, box.height()), KitMetrics::withAlpha(pal.outline, tablet ? 0.12 : 0.28));
    p.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), KitMetrics::withAlpha(pal.outline, tablet ? 0.22 : 0.4));
}

void StatisticSpreadsheetView::paintHeader(QPainter &p, int from, int to, double x0) {
    double x = x0;
    for (int c = from; c < to; ++c) {
        const QRectF box(x, 0, m_resolved[c], m_geo.headerHeight);
        x += m_resolved[c];
        // The 1 is added because QRect::right() names the last pixel inside the rectangle. `x` has
        // moved on already, so skipping a cell does not shift those after it.
        if (box.right() < m_exposed.left() || box.left() > m_exposed.right() + 1) continue;
        paintHeaderCell(p, c, box);
    }
    // The action title belongs after the last column, so it is drawn by the call for the undivided
    // table or for the scrolled part, and not by the one for the pinned columns.
    const bool endsTable = m_frozen == 0 || from == m_frozen;
    if (m_args.rowActions && endsTable) {
        const EntityThemePalette pal = entityPalette(this);
        p.setFont(KitMetrics::font(m_geo.headerFont * m_scale, 700));
        p.setPen(pal.mutedText);
        p.drawText(QRectF(x, 0, actionsWidth(), m_geo.headerHeight), Qt::AlignCenter, QStringLiteral("操作"));
    }
}

void StatisticSpreadsheetView::paintActionsCell(QPainter &p, const QRectF &box, const BuiltRow &built, bool hovered) {
    if (!built.actions || built.actions->isEmpty()) return;
    const bool tablet = m_mode == StatisticTableMode::tablet;
    const EntityThemePalette pal = entityPalette(this);
    const int side = tablet ? 30 : 26;
    const int icon = tablet ? 18 : 15;
    const QRectF button(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side);
    if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(kMarkGreen, 0.12));
        p.drawRoundedRect(button, 8, 8);
    }
    const StatisticTableRowAction &first = built.actions->first();
    if (first.icon) first.icon(&p, QRectF(button.center().x() - icon / 2.0, button.center().y() - icon / 2.0, icon, icon), pal.bodyText);
}

// Paints the columns [from, to) of one row. A table with pinned columns calls this twice for each
// row, once per part, so anything drawn across the row has to know which part it is in: the
// highlight bar belongs to the leading part and the action cell to the scrolled one.
void StatisticSpreadsheetView::paintRowPart(QPainter &p, int row, int from, int to, double x0, bool leading,
                                            bool withActions) {
    const BuiltRow &built = builtRow(row);
    const bool tablet = m_mode == StatisticTableMode::tablet;
    const bool dark = entityIsDark(this);
    const EntityThemePalette pal = entityPalette(this);
    double width = 0;
    for (int c = from; c < to; ++c) width += m_resolved[c];
    if (withActions) width += actionsWidth();
    const double y = m_geo.headerHeight + double(row) * m_geo.rowHeight - verticalOffset();
    const QRectF rowBox(x0, y, width, m_geo.rowHeight);
    const bool marked = tablet && m_highlighted == row;
    QColor bg;
    // The highlight wins over the stripes. The chosen colour is kept in `bg` because the ink of
    // the texts is later adjusted against it.
    if (marked) bg = dark ? KitMetrics::withAlpha(kMarkGreen, 0.48) : kMarkLight;
    else if (row % 2 == 0) bg = pal.surface;
    else if (tablet) bg = dark ? KitMetrics::withAlpha(pal.softBackground, 0.42) : kStripeLight;
    else bg = KitMetrics::withAlpha(pal.softBackground, dark ? 0.18 : 0.3);
    p.fillRect(rowBox, bg);
    const bool tappable = tablet || bool(built.ownTap);
    if (tablet && tappable && m_hoverRow == row && !marked) p.fillRect(rowBox, KitMetrics::withAlpha(kMarkGreen, 0.06));

    double x = x0;
    for (int c = from; c < to; ++c) {
        const double w = m_resolved[c];
        const QRectF box(x, y, w, m_geo.rowHeight);
        x += w;
        if (box.right() < m_exposed.left() || box.left() > m_exposed.right() + 1) continue;
        const StatisticTableColumn &col = m_args.columns[c];
        const Qt::Alignment align = statisticTableResolvedAlignment(col, tablet);
        // Null where the row has fewer cells than the table has columns; such a cell stays empty,
        // while a blank cell that exists shows "-".
        const StatisticTableCellData *cell = c < built.cells.size() ? &built.cells[c] : nullptr;
        const QRectF inner = box.adjusted(m_padH, m_geo.padV, -m_padH, -m_geo.padV);
        if (cell && cell->child) {
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            const QRectF placed = placeRenderer(*cell->child, inner, align);
            paintRenderer(p, *cell->child, placed, this);
            p.restore();
        } else {
            const StatisticTextStyle st = paintStyle(c, cell);
            const QString text = cell ? built.texts[c] : QString();
            if (!text.isEmpty()) {
                const QFont &f = paintFont(st);
                p.setFont(f);
                const QColor ink = cell && cell->color ? *cell->color : pal.bodyText;
                // A figure's colour comes with the page's data; on this row's ground (the tapped
                // row's green, a dark stripe) it takes the tint that stays readable.
                p.setPen(KitInk::markInk(ink, bg, pal.surface));
                const double avail = std::max<qreal>(0, inner.width());
                // Laid out once and kept with the row until the width or the font changes.
                BuiltRow::Laid &laid = built.laid[c];
                const int fontKey = int(st.px * 100) * 1000 + st.weight;
                // Eliding and shaping are the costly part, so they are redone only when the room
                // or the font has changed. Colour is not part of the key, since the pen is set at
                // each paint.
                if (laid.avail != avail || laid.fontKey != fontKey) {
                    const CellLines lines = layLines(c, text, st, avail);
                    // Two lines take the size that two lines of the row allow.
                    const QFont lineFont = lines.reduced ? styledFont(*twoLineStyle(st)) : f;
                    const auto prepared = [&lineFont](const QString &line) {
                        QStaticText t(line);
                        t.setTextFormat(Qt::PlainText);
                        t.setPerformanceHint(QStaticText::AggressiveCaching);
                        t.prepare(QTransform(), lineFont);
                        return t;
                    };
                    laid.text = prepared(lines.first);
                    laid.second = lines.second.isEmpty() ? QStaticText() : prepared(lines.second);
                    laid.reduced = lines.reduced;
                    laid.avail = avail;
                    laid.fontKey = fontKey;
                }
                const Qt::Alignment h = statisticTableTextAlign(align);
                const auto left = [&](const QStaticText &t) {
                    const double w = t.size().width();
                    return inner.left() + (h == Qt::AlignRight ? inner.width() - w : h == Qt::AlignHCenter ? (inner.width() - w) / 2 : 0);
                };
                // paintFont() may insert into its cache and so move the font that `f` refers to;
                // `f` must not be used from here on.
                if (laid.reduced) p.setFont(paintFont(*twoLineStyle(st)));
                if (laid.second.text().isEmpty()) {
                    // Placed as drawText places one line in the box.
                    const QSizeF size = laid.text.size();
                    p.drawStaticText(QPointF(left(laid.text), inner.top() + (inner.height() - size.height()) / 2), laid.text);
                } else {
                    // Two lines share the row's height, centred on it.
                    const double pitch = twoLinePitch();
                    // In a row of 40 px the pitch is 19, so the lines take the bands from 1 to 20
                    // and from 20 to 39, each text centred in its own band.
                    const double top = box.top() + (box.height() - 2 * pitch) / 2;
                    int i = 0;
                    for (const QStaticText *t : {&laid.text, &laid.second})
                        p.drawStaticText(QPointF(left(*t), top + pitch * i++ + (pitch - t->size().height()) / 2), *t);
                }
            }
        }
        p.fillRect(QRectF(box.right() - 1, box.top(), 1, box.height()), KitMetrics::withAlpha(pal.outline, tablet ? 0.12 : 0.28));
        p.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), KitMetrics::withAlpha(pal.outline, tablet ? 0.22 : 0.4));
    }
    if (withActions && built.actions) {
        const QRectF box(x, y, actionsWidth(), m_geo.rowHeight);
        paintActionsCell(p, box, built, m_hoverRow == row && m_hoverActions);
    }
    if (marked && leading) p.fillRect(QRectF(x0, y, 4, m_geo.rowHeight), kMarkGreen);
    if (m_keyboardFocus && hasFocus() && m_focusRow == row) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kMarkGreen, 2));
        p.setBrush(Qt::NoBrush);
        // With pinned columns the frame comes from two calls. Only its outer sides are drawn in by
        // 1, so that the pen of 2 px stays inside the row there.
        const bool trailing = m_frozen == 0 || !leading;
        p.drawRect(rowBox.adjusted(leading ? 1 : 0, 1, trailing ? -1 : 0, -1));
        p.restore();
    }
}

void StatisticSpreadsheetView::paintEvent(QPaintEvent *e) {
    QPainter p(viewport());
    // Part by part: after a scroll the region is a strip and a few corner squares, and its
    // bounding box would be the whole viewport.
    const QRegion region = e->region();
    // A region of many small pieces is cheaper to paint once as a whole than to run through the
    // rows for each piece.
    if (region.rectCount() > 6) {
        paintExposed(p, e->rect());
    } else {
        for (const QRect &r : region) {
            p.save();
            p.setClipRect(r);
            paintExposed(p, r);
            p.restore();
        }
    }
    // The footer's animation is started by the first paint that shows it, and timerEvent() stops
    // it again, so no timer runs for a table whose footer is out of sight.
    if (footerRect().bottom() > m_geo.headerHeight && footerRect().top() < viewport()->height() && m_args.hasMore &&
        !m_footerTimer)
        m_footerTimer = startTimer(50);
    // Done after painting, when no reference to a cached row is in use any more.
    trimRowCache();
}

void StatisticSpreadsheetView::paintExposed(QPainter &p, const QRect &exposed) {
    // Kept in a member for the painting of header and rows, which skip the columns outside it. It
    // has to be set before either runs.
    m_exposed = exposed;
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    const bool tablet = m_mode == StatisticTableMode::tablet;
    const double W = viewport()->width();
    const double H = viewport()->height();
    // The rounded corners are the viewport's mask (updateMask), not a clip of every fill.
    p.fillRect(m_exposed, pal.surface);
    const int n = int(m_args.columns.size());
    // Only the rows the exposed part reaches: a scroll step paints its new strip.
    auto [first, last] = rowsInView(0);
    // With rows and header of 36 px and an offset of 100, a strip starting at y = 108 begins with
    // row (100 + 108 - 36) / 36 = 4.
    if (m_exposed.top() > m_geo.headerHeight)
        first = std::max(first, (verticalOffset() + m_exposed.top() - m_geo.headerHeight) / m_geo.rowHeight);
    last = std::min(last, (verticalOffset() + std::max(0, m_exposed.bottom() - m_geo.headerHeight)) / m_geo.rowHeight);
    const bool pinnedExposed = m_frozen > 0 && m_exposed.left() < m_pinnedWidth;
    const bool scrolledExposed = m_frozen == 0 || m_exposed.right() + 1 > m_pinnedWidth;
    const QRectF body(0, m_geo.headerHeight, W, std::max(0.0, H - m_geo.headerHeight));
    const QRectF footer = footerRect();
    const bool footerVisible = footer.bottom() > m_geo.headerHeight && footer.top() < H;

    if (m_frozen == 0) {
        p.save();
        p.setClipRect(body, Qt::IntersectClip);
        for (int r = first; r <= last; ++r) paintRowPart(p, r, 0, n, -horizontalOffset(), true, bool(m_args.rowActions));
        if (footerVisible) LoadMoreFooter::paintFooter(&p, footer.toAlignedRect(), m_args.hasMore, this, m_footerPhase);
        p.restore();
    } else {
        if (scrolledExposed) {
            p.save();
            p.setClipRect(QRectF(m_pinnedWidth, m_geo.headerHeight, std::max(0.0, W - m_pinnedWidth), body.height()), Qt::IntersectClip);
            const double x0 = m_pinnedWidth - horizontalOffset();
            for (int r = first; r <= last; ++r) paintRowPart(p, r, m_frozen, n, x0, false, bool(m_args.rowActions));
            p.restore();
        }
        // Painted after the scrolled part. Each part has its own clip, so the scrolled rows cannot
        // show through the pinned tints, which are partly transparent.
        if (pinnedExposed) {
            p.save();
            // The pinned pane ends with the data: below it the table is one surface.
            p.setClipRect(QRectF(0, m_geo.headerHeight, m_pinnedWidth, std::max(0.0, dataBottom() - m_geo.headerHeight)),
                          Qt::IntersectClip);
            paintPinnedEdge(p, H);
            for (int r = first; r <= last; ++r) paintRowPart(p, r, 0, m_frozen, 0, true, false);
            p.restore();
        }
        if (footerVisible) {
            // Under the whole table, not under its scrolled part alone.
            p.save();
            p.setClipRect(body, Qt::IntersectClip);
            LoadMoreFooter::paintFooter(&p, footer.toAlignedRect(), m_args.hasMore, this, m_footerPhase);
            p.restore();
        }
    }

    if (m_exposed.top() < m_geo.headerHeight) {
        // Header band.
        const QColor headerBg = tablet ? KitMetrics::withAlpha(pal.softBackground, dark ? 0.72 : 1.0)
                                       : KitMetrics::withAlpha(pal.softBackground, 0.78);
        p.fillRect(QRectF(0, 0, W, m_geo.headerHeight), pal.surface);
        p.fillRect(QRectF(0, 0, W, m_geo.headerHeight), headerBg);
        if (m_frozen == 0) {
            p.save();
            p.setClipRect(QRectF(0, 0, W, m_geo.headerHeight), Qt::IntersectClip);
            paintHeader(p, 0, n, -horizontalOffset());
            p.restore();
        } else {
            p.save();
            p.setClipRect(QRectF(m_pinnedWidth, 0, std::max(0.0, W - m_pinnedWidth), m_geo.headerHeight), Qt::IntersectClip);
            paintHeader(p, m_frozen, n, m_pinnedWidth - horizontalOffset());
            p.restore();
            p.save();
            p.setClipRect(QRectF(0, 0, m_pinnedWidth, m_geo.headerHeight), Qt::IntersectClip);
            p.fillRect(QRectF(0, 0, m_pinnedWidth, m_geo.headerHeight),
                       tablet ? KitMetrics::withAlpha(pal.softBackground, dark ? 0.55 : 0.92) : pal.surface);
            p.fillRect(QRectF(0, 0, m_pinnedWidth, m_geo.headerHeight), headerBg);
            paintHeader(p, 0, m_frozen, 0);
            p.restore();
        }
        p.fillRect(QRectF(0, m_geo.headerHeight - (tablet ? 1.2 : 1.0), W, tablet ? 1.2 : 1.0),
                   KitMetrics::withAlpha(pal.outline, tablet ? 0.9 : 0.55));
    }

    if (m_frozen > 0) {
        // The pinned edge: its border and a soft shadow over the scrolled part, as far down as
        // the rows go.
        const double bw = tablet ? 1.6 : 1.2;
        const int blur = tablet ? 10 : 6;
        const double edgeH = std::min(H, dataBottom());
        const QColor shadow = KitMetrics::withAlpha(pal.shadow, dark ? 0.28 : 0.1);
        // The shadow starts at the pinned edge and fades out over 2 + blur pixels: 12 on the
        // tablet and 8 elsewhere. scrollContentsBy() repaints a strip that has to cover the wider
        // of the two.
        QLinearGradient g(m_pinnedWidth, 0, m_pinnedWidth + 2 + blur, 0);
        g.setColorAt(0, shadow);
        g.setColorAt(1, KitMetrics::withAlpha(pal.shadow, 0));
        p.fillRect(QRectF(m_pinnedWidth, 0, 2 + blur, edgeH), g);
        p.fillRect(QRectF(m_pinnedWidth - bw, 0, bw, edgeH), KitMetrics::withAlpha(pal.outline, tablet ? 0.95 : 0.85));
    }

    // Resize handles of every header cell, over their neighbours.
    if (m_exposed.top() >= m_geo.headerHeight) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KitMetrics::withAlpha(pal.outline, 0.72));
    const double barH = 0.52 * m_geo.headerHeight;
    for (int c = 0; c < n; ++c) {
        const QRectF cell = headerCellRect(c);
        // Leaves out handles hidden under the pinned part, where handleAt() does not react either.
        if (m_frozen > 0 && c >= m_frozen && cell.right() < m_pinnedWidth) continue;
        const double cx = cell.right() - 2;
        p.drawRoundedRect(QRectF(cx - 1, (m_geo.headerHeight - barH) / 2, 2, barH), 1, 1);
    }
    p.restore();
}

const QFont &StatisticSpreadsheetView::paintFont(const StatisticTextStyle &style) {
    // Letter spacing is not in the key, so a style that has some must not come through here;
    // header titles get their font from styledFont() directly.
    const int key = int(style.px * 100) * 1000 + style.weight;
    auto it = m_paintFonts.find(key);
    if (it == m_paintFonts.end()) it = m_paintFonts.insert(key, styledFont(style));
    return *it;
}

void StatisticSpreadsheetView::timerEvent(QTimerEvent *e) {
    if (e->timerId() != m_footerTimer) return QAbstractScrollArea::timerEvent(e);
    const QRectF footer = footerRect();
    // Stops itself as soon as there is nothing to animate: no further page, the footer below the
    // view, or the widget hidden. The next paint that shows the footer starts it again.
    if (!m_args.hasMore || footer.top() >= viewport()->height() || !isVisible()) {
        killTimer(m_footerTimer);
        m_footerTimer = 0;
        return;
    }
    // Thirty steps of 50 ms make a cycle of 1.5 seconds, and only the footer's rectangle is
    // repainted for each.
    m_footerPhase = (m_footerPhase + 1) % 30;
    viewport()->update(footer.toAlignedRect());
}

// ---------------------------------------------------------------------------------------------
// Events

void StatisticSpreadsheetView::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    const QSize w = KitMetrics::windowSize(this);
    // A changed window can mean another mode and so another geometry; a change of this widget
    // alone needs only new widths from the measurements at hand.
    if (w != m_lastWindow) rebuild();
    else relayout();
}

void StatisticSpreadsheetView::showEvent(QShowEvent *e) {
    QAbstractScrollArea::showEvent(e);
    // The window and the text scale are looked up from where the widget sits, and both may differ
    // from those of the last rebuild by the time it is shown.
    rebuild();
}

void StatisticSpreadsheetView::scrollContentsBy(int dx, int dy) {
    QWidget *vp = viewport();
    const int W = vp->width();
    const int H = vp->height();
    const int r = maskRadius();
    // The corners outside the mask hold the shell's pixels: a corner square is painted again
    // where it was moved to and where it was moved from. The first goes through this widget,
    // as an update of the viewport is cut to its mask and would leave the shell's part.
    const auto corner = [this, vp, r](int x, int y, int mx, int my) {
        update(QRect(vp->mapTo(this, QPoint(x, y)), QSize(r, r)));
        vp->update(QRect(x + mx, y + my, r, r));
    };
    // A move along one axis shifts the pixels already painted and paints only what is uncovered; a
    // move along both repaints everything.
    if (dy != 0 && dx == 0) {
        // Everything below the header moves with the rows.
        vp->scroll(0, dy, QRect(0, m_geo.headerHeight, W, H - m_geo.headerHeight));
        corner(0, H - r, 0, dy);
        corner(W - r, H - r, 0, dy);
    } else if (dx != 0 && dy == 0) {
        // The scrolled columns with their header move; the pinned edge's shadow over them stays.
        const int left = m_frozen > 0 ? int(std::ceil(m_pinnedWidth)) : 0;
        vp->scroll(dx, 0, QRect(left, 0, W - left, H));
        if (m_frozen > 0) {
            // Eighteen pixels around the pinned edge: 4 before it for the border and 14 after it
            // for the shadow of up to 12. The scroll has carried a copy of the shadow along, so
            // the strip is repainted where it belongs and where it was moved to.
            const QRect shadow(left - 4, 0, 4 + 2 + 10 + 2, H);
            vp->update(shadow);
            vp->update(shadow.translated(dx, 0));
            // With pinned columns the footer stays put, but the scroll has moved its pixels
            // together with the columns.
            vp->update(footerRect().toAlignedRect());
        } else {
            corner(0, 0, dx, 0);
            corner(0, H - r, dx, 0);
        }
        corner(W - r, 0, dx, 0);
        corner(W - r, H - r, dx, 0);
    } else {
        vp->update();
    }
    maybeScheduleLoadMore();
}

// One less than the shell's radius, as the viewport lies inside a border of one pixel. A radius of
// 0, set for an embedded table, stays 0 instead of going negative.
int StatisticSpreadsheetView::maskRadius() const { return std::max(0, m_cornerRadius.value_or(m_geo.radius) - 1); }

void StatisticSpreadsheetView::setCornerRadius(std::optional<int> radius) {
    m_cornerRadius = radius;
    updateMask();
    viewport()->update();
}

void StatisticSpreadsheetView::updateMask() {
    const QSize size = viewport()->size();
    const int r = maskRadius();
    // Called on each rebuild and each resize of the viewport, so an unchanged size and radius ends
    // here without setting the mask again.
    if (size == m_maskSize && r == m_maskRadius) return;
    m_maskSize = size;
    m_maskRadius = r;
    // Inside the shell's rounded border; a region of rectangles, as the shell's corners are.
    viewport()->setMask(roundedRegion(size, r));
}

StatisticTextStyle StatisticSpreadsheetView::paintStyle(int column, const StatisticTableCellData *cell) const {
    StatisticTextStyle st;
    st.px = m_geo.bodyFont * m_scale;
    st.weight = cell ? cell->fontWeight.value_or(m_mode == StatisticTableMode::tablet ? 600 : 500) : 500;
    st.tabular = m_args.columns.value(column).numeric;
    return st;
}

double StatisticSpreadsheetView::twoLinePitch() const {
    // The row's height inside its borders, shared by the two lines.
    return (m_geo.rowHeight - 2) / 2.0;
}

std::optional<StatisticTextStyle> StatisticSpreadsheetView::twoLineStyle(const StatisticTextStyle &style) const {
    // Characters a line apart need a little more than their size to stay apart: as large as the
    // row allows, a size or so below the row's own text at most.
    const int own = KitMetrics::textPx(style.px);
    // In a row of 30 px the pitch is 14, and 14 / 1.12 rounds down to 12. That serves text of 13
    // px, as 0.9 * 13 is 11.7, but not text of 14 px, which asks for 12.6. Where the size does not
    // qualify, the text stays on one line and is elided.
    const int fits = int(std::floor(twoLinePitch() / 1.12));
    if (fits < KitMetrics::kMinTextPx || fits < 0.9 * own) return std::nullopt;
    StatisticTextStyle two = style;
    two.px = std::min<qreal>(style.px, fits);
    return two;
}

StatisticSpreadsheetView::CellLines StatisticSpreadsheetView::layLines(int column, const QString &text,
                                                                       const StatisticTextStyle &style, double avail) const {
    // Decides how a text is shown in `avail` pixels: whole on one line, then on one or two lines
    // at the reduced size if the column allows that, then elided. Painting and tooltips both use
    // it, so a tooltip appears for just those texts that the painting has cut.
    CellLines out;
    // Most cells fit: only the others pay for a layout.
    if (m_paintMeasurer(text, style) <= avail - 1) {
        out.first = text;
        return out;
    }
    // Taken as cut until one of the cases below shows that the whole text fits.
    out.cut = true;
    const std::optional<StatisticTextStyle> two =
        m_args.columns.value(column).takesTwoLines() ? twoLineStyle(style) : std::nullopt;
    if (two) {
        const QFont f = styledFont(*two);
        const QFontMetricsF fm(f);
        QTextLayout layout(text, f);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // One pixel less than the room, as in the test above, to allow for rounding between
        // measuring and drawing. Only this first line is laid out; whatever is left over goes to
        // the second.
        line.setLineWidth(std::max(1.0, avail - 1));
        layout.endLayout();
        // Counts the characters the line took, including a space at the break. Without a valid
        // line it is 0, and the text falls through to plain eliding.
        const int taken = line.isValid() ? line.textLength() : 0;
        out.reduced = true;
        if (taken >= text.size()) {
            // Whole on one line at the size of two.
            out.first = text;
            out.cut = false;
            return out;
        }
        if (taken > 0) {
            out.first = text.left(taken);
            while (!out.first.isEmpty() && out.first.back().isSpace()) out.first.chop(1);
            // If "ABC DEF" breaks after the space, the first line is "ABC" with its space removed
            // and the rest is "DEF". The rest is elided only when it does not fit, and only then
            // does the cell count as cut.
            const QString rest = text.mid(taken);
            out.cut = m_paintMeasurer(rest, *two) > avail - 1;
            out.second = out.cut ? fm.elidedText(rest, Qt::ElideRight, avail) : rest;
            return out;
        }
    }
    // The last resort: one line at the full size, for columns that take no second line and rows
    // too low for two.
    out.first = QFontMetricsF(styledFont(style)).elidedText(text, Qt::ElideRight, avail);
    return out;
}

StatisticSpreadsheetView::CellLines StatisticSpreadsheetView::cellLines(int row, int column) const {
    if (row < 0 || row >= m_args.itemCount || column < 0 || column >= m_resolved.size()) return {};
    const BuiltRow &built = builtRow(row);
    if (column >= built.cells.size() || built.cells[column].child) return {};
    // The room is figured exactly as in paintRowPart(), the resolved width less the padding on
    // both sides. A difference would make the tooltip disagree with what is painted.
    return layLines(column, built.texts[column], paintStyle(column, &built.cells[column]),
                    std::max(0.0, m_resolved[column] - 2 * m_padH));
}

QString StatisticSpreadsheetView::shownCellText(int row, int column) const {
    if (row < 0 || row >= m_args.itemCount || column < 0) return {};
    const BuiltRow &built = builtRow(row);
    return column < built.texts.size() ? built.texts[column] : QString();
}

QString StatisticSpreadsheetView::cellToolTip(const QPointF &pos) const {
    const std::optional<int> row = rowAtPoint(pos);
    if (!row) return {};
    const bool pinnedHit = m_frozen > 0 && pos.x() < m_pinnedWidth;
    for (int c = 0; c < m_resolved.size(); ++c) {
        // Scrolled columns can lie under the pinned ones, so only columns of the part that was hit
        // are considered.
        if (m_frozen > 0 && (c < m_frozen) != pinnedHit) continue;
        const double left = columnLeft(c);
        if (pos.x() < left || pos.x() >= left + m_resolved[c]) continue;
        const BuiltRow &built = builtRow(*row);
        if (c >= built.cells.size() || built.cells[c].child) return {};
        // The same lines as the painting's: what they cut shows whole here.
        return cellLines(*row, c).cut ? built.cells[c].text : QString();
    }
    return {};
}

bool StatisticSpreadsheetView::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        const QString tip = cellToolTip(help->pos());
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    // Posted by measureMoreRows() to the viewport, whose events arrive here.
    if (e->type() == widthPassEvent()) {
        measureNextPiece();
        return true;
    }
    if (e->type() == QEvent::Resize) updateMask();
    return QAbstractScrollArea::viewportEvent(e);
}

void StatisticSpreadsheetView::mousePressEvent(QMouseEvent *e) {
    // Any press ends the keyboard's frame around the focused row; the arrow keys bring it back.
    m_keyboardFocus = false;
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    const QPointF pos = e->position();
    // A resize handle comes before everything else. m_pressed stays unset, so the release after a
    // drag does not count as a click.
    if (const auto h = handleAt(pos)) {
        m_dragColumn = *h;
        m_dragLastX = pos.x();
        e->accept();
        return;
    }
    m_pressPos = pos;
    m_pressed = true;
    e->accept();
}

void StatisticSpreadsheetView::mouseMoveEvent(QMouseEvent *e) {
    const QPointF pos = e->position();
    if (m_dragColumn) {
        // The step since the last move, not since the press, because onColumnResize() adds it to a
        // width that already contains the earlier steps.
        const double delta = pos.x() - m_dragLastX;
        m_dragLastX = pos.x();
        onColumnResize(*m_dragColumn, delta);
        return;
    }
    viewport()->setCursor(handleAt(pos) ? Qt::SplitHCursor : Qt::ArrowCursor);
    const std::optional<int> row = rowAtPoint(pos);
    bool overActions = false;
    if (row && m_args.rowActions) overActions = actionsCellRect(*row).contains(pos) && (m_frozen == 0 || pos.x() >= m_pinnedWidth);
    // Moving about within the same row, off or on its action cell, repaints nothing.
    if (row != m_hoverRow || overActions != m_hoverActions) {
        m_hoverRow = row;
        m_hoverActions = overActions;
        viewport()->update();
    }
}

void StatisticSpreadsheetView::mouseReleaseEvent(QMouseEvent *e) {
    if (m_dragColumn) {
        m_dragColumn.reset();
        return;
    }
    if (!m_pressed || e->button() != Qt::LeftButton) return;
    m_pressed = false;
    const QPointF pos = e->position();
    // A click may wander by 8 px, horizontal and vertical distance added: 4 and 4 still count, 5
    // and 4 do not.
    if ((pos - m_pressPos).manhattanLength() > 8) return;
    clickAt(pos);
}

void StatisticSpreadsheetView::leaveEvent(QEvent *e) {
    QAbstractScrollArea::leaveEvent(e);
    if (m_hoverRow) {
        m_hoverRow.reset();
        viewport()->update();
    }
}

void StatisticSpreadsheetView::wheelEvent(QWheelEvent *e) {
    const QPoint angle = e->angleDelta();
    const bool sideways = (e->modifiers() & Qt::ShiftModifier) || std::abs(angle.x()) > std::abs(angle.y());
    if (sideways) {
        // With Shift a plain wheel delivers vertical movement, which is used sideways here; a
        // device that sends a larger horizontal part has that taken. One notch of 120 moves three
        // single steps, or 120 px.
        const int d = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
        QScrollBar *h = horizontalScrollBar();
        h->setValue(h->value() - qRound(d / 120.0 * 3 * h->singleStep()));
        e->accept();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    // One notch of 120 scrolls three rows, whatever their height in the current mode.
    v->setValue(v->value() - qRound(angle.y() / 120.0 * 3 * m_geo.rowHeight));
    e->accept();
}

void StatisticSpreadsheetView::keyPressEvent(QKeyEvent *e) {
    const int n = m_args.itemCount;
    // The one place where keys move the focused row. It clamps to the table, so callers may pass
    // -1 or a row past the end, and it scrolls before the repaint is asked for.
    auto moveTo = [&](int row) {
        if (n == 0) return;
        m_keyboardFocus = true;
        m_focusRow = std::clamp(row, 0, n - 1);
        ensureRowVisible(*m_focusRow);
        viewport()->update();
    };
    const int pageRows = std::max(1, (viewport()->height() - m_geo.headerHeight) / m_geo.rowHeight);
    const bool menuKey = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
    // When the focused row has no fitting action the key is not swallowed: it goes on through the
    // switch to the base class.
    if ((menuKey || (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier)) && m_focusRow &&
        *m_focusRow < n) {
        // The keyboard's way to the row's action cell: the menu key lists its actions, Delete
        // runs its deletion.
        const std::optional<QList<StatisticTableRowAction>> &actions = builtRow(*m_focusRow).actions;
        if (actions && !actions->isEmpty()) {
            if (menuKey) {
                openActionSheet(*actions);
                return;
            }
            // Runs the first deletion that has a handler. The handler is copied first, as
            // `actions` refers into the row cache, which a deletion is likely to change.
            for (const StatisticTableRowAction &a : *actions)
                if (a.isDeletion() && a.onTap) {
                    const auto run = a.onTap;
                    run();
                    return;
                }
        }
    }
    switch (e->key()) {
    case Qt::Key_Down:
        moveTo(m_focusRow ? *m_focusRow + 1 : 0);
        return;
    case Qt::Key_Up:
        moveTo(m_focusRow ? *m_focusRow - 1 : 0);
        return;
    case Qt::Key_PageDown:
        moveTo(m_focusRow.value_or(0) + pageRows);
        return;
    case Qt::Key_PageUp:
        moveTo(m_focusRow.value_or(0) - pageRows);
        return;
    case Qt::Key_Home:
        moveTo(0);
        return;
    case Qt::Key_End:
        moveTo(n - 1);
        return;
    case Qt::Key_Left:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 40);
        return;
    case Qt::Key_Right:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 40);
        return;
    case Qt::Key_Space:
        // Space presses the row's own control when a cell has one that takes clicks.
        if (m_focusRow && clickCellChild(*m_focusRow, std::nullopt)) return;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a focused row there is nothing to press, and the key goes to the base class.
        if (m_focusRow) {
            activateRow(*m_focusRow);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void StatisticSpreadsheetView::focusInEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusInEvent(e);
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
        m_keyboardFocus = true;
        // Coming in by Tab for the first time, the frame goes to the row at the top edge: at an
        // offset of 100 with rows of 40 px this is row 2. An earlier focused row is kept.
        if (!m_focusRow && m_args.itemCount > 0) m_focusRow = std::min(m_args.itemCount - 1, verticalOffset() / m_geo.rowHeight);
    }
    viewport()->update();
}

void StatisticSpreadsheetView::focusOutEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void StatisticSpreadsheetView::changeEvent(QEvent *e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// The shell

namespace {
// Room for the shell's soft shadow: it is drawn inside the widget, below and beside the box.
QMargins shellMargins(StatisticTableMode mode) {
    // Used for both the layout's margins and the painted box, which keeps the table exactly inside
    // its frame. The bottom gets most of the room because the shadow is shifted downwards.
    if (mode == StatisticTableMode::landscapePhone) return {0, 0, 0, 0};
    return {6, 2, 6, 10};
}
}  // namespace

StatisticSpreadsheetListBase::StatisticSpreadsheetListBase(QWidget *parent)
    : QWidget(parent), m_onRefresh(std::make_shared<std::function<QCoro::Task<bool>()>>()) {
    m_view = new StatisticSpreadsheetView;
    // The indicator is made once, but the refresh function comes with each set of arguments. Both
    // sides share this holder, so the indicator finds the latest function without a pointer to
    // this widget.
    auto holder = m_onRefresh;
    m_refresh = new AppRefreshIndicator(
        AppRefreshIndicator::fromOutcome([holder]() -> QCoro::Task<bool> {
            // The running refresh keeps its own copy: new table arguments during the pull replace
            // the held one, and a coroutine closure must outlive its frame.
            const std::function<QCoro::Task<bool>()> running = *holder;
            // With no refresh function set, the pull ends at once with true.
            if (!running)
                co_return true;
            co_return co_await running();
        }),
        m_view, QStringLiteral("刷新成功"), std::nullopt, 40, this);
    auto *lay = new QVBoxLayout(this);
    lay->setSpacing(0);
    lay->addWidget(m_refresh);
    updateMargins();
}

void StatisticSpreadsheetListBase::setTableArguments(StatisticTableArgs args, int keptRows) {
    *m_onRefresh = args.onRefresh;
    // The refresh function had to be copied out before `args` is moved away here. The margins
    // follow afterwards, because setting the arguments rebuilds the view and may change the mode
    // they depend on.
    m_view->setArguments(std::move(args), keptRows);
    updateMargins();
}

void StatisticSpreadsheetListBase::setEmbedded(bool embedded) {
    m_embedded = embedded;
    m_view->setCornerRadius(embedded ? std::optional<int>(0) : std::nullopt);
    // An empty key matches no look, so the frame is drawn anew when the table next stands on its
    // own.
    m_frameKey.clear();
    updateMargins();
}

void StatisticSpreadsheetListBase::updateMargins() {
    if (m_embedded) {
        layout()->setContentsMargins(0, 0, 0, 0);
        update();
        return;
    }
    const QMargins shadow = shellMargins(m_view->mode());
    // One pixel of border inside the box.
    layout()->setContentsMargins(shadow + QMargins(1, 1, 1, 1));
    update();
}

void StatisticSpreadsheetListBase::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    updateMargins();
}

void StatisticSpreadsheetListBase::paintEvent(QPaintEvent *e) {
    if (m_embedded) return;
    const StatisticTableMode mode = m_view->mode();
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    // The frame is drawn once per size and look: the corners under the table's mask are
    // painted again on every scroll step.
    const qreal dpr = devicePixelRatioF();
    // Everything the frame's look depends on must be listed here, or a change would leave the old
    // picture in place. The device pixel ratio is kept in hundredths, so 1.25 and 1.5 stay apart.
    const QList<QRgb> key{QRgb(width()), QRgb(height()), QRgb(mode), QRgb(dark), QRgb(dpr * 100), pal.shadow.rgba(),
                          pal.outline.rgba(), pal.surface.rgba()};
    if (key != m_frameKey) {
        m_frameKey = key;
        m_frame = QPixmap((QSizeF(size()) * dpr).toSize());
        m_frame.setDevicePixelRatio(dpr);
        m_frame.fill(Qt::transparent);
        QPainter p(&m_frame);
        p.setRenderHint(QPainter::Antialiasing);
        const int radius = StatisticTableGeometry::of(mode).radius;
        const QRectF box = QRectF(rect()).marginsRemoved(shellMargins(mode));
        if (mode != StatisticTableMode::landscapePhone) {
            // A few widening, fading outlines stand in for the blur.
            const int blur = dark ? 16 : 14;
            const qreal alpha = dark ? 0.1 : 0.05;
            p.setPen(Qt::NoPen);
            // Painted from the widest and faintest to the narrowest, each layer on top of those
            // before it, so the shade deepens towards the box. In the light theme the layers reach
            // from 3.5 px beyond the box at an alpha of 0.01 to 0.7 px at 0.05.
            for (int i = 5; i >= 1; --i) {
                const qreal grow = blur / 2.0 * i / 5.0;
                p.setBrush(KitMetrics::withAlpha(pal.shadow, alpha * (6 - i) / 5.0));
                p.drawRoundedRect(box.translated(0, 4).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), radius + grow / 2,
                                  radius + grow / 2);
            }
        }
        // Half a pixel inwards puts the 1 px border squarely on the pixel row instead of across
        // two.
        p.setPen(QPen(pal.outline, 1));
        p.setBrush(pal.surface);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    QPainter p(this);
    // The target is in widget coordinates and the source in the pixmap's own pixels: at a ratio of
    // 1.5 a piece at x = 10 is read from x = 15. Only the exposed pieces are copied.
    for (const QRect &r : e->region()) p.drawPixmap(r, m_frame, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}
