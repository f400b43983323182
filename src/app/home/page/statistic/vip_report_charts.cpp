/*
 * Builds the report's card frame and paints its metric tiles, trend bars, ranking and donut. Each
 * chart holds its data and compares new data in its setter, repainting only on a change and asking
 * for a new height where the height may differ. heightForWidth and paintEvent build on the same
 * line heights and gaps, multiplied by the text scale, so the two must be changed together.
 * Positions come from the VipChartGeometry functions and most text goes through VipPaint::text,
 * which measures, elides and sets the painter's font and pen.
 */
#include "home/page/statistic/vip_report_charts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "home/page/statistic/vip_chart_geometry.h"
#include "util/money_text.h"
#include "util/string_extension.h"
#include "util/utils.h"
#include "widgets/focus_ring.h"
#include "widgets/kept_shadow_effect.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

using namespace VipReportLook;
namespace geo = VipChartGeometry;

namespace {

// The colour is captured by value, so the label keeps it whatever the app theme is. The base size
// is registered so that the text follows the text scale.
KitText *lookText(const QString &text, qreal px, int weight, QColor color, QWidget *parent) {
    auto *t = new KitText(text, px, weight, [color](const QWidget *) { return color; }, parent);
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

QFont lookFont(double px, int weight) { return VipPaint::font(px, weight); }
double lineOf(double px, int weight) { return VipPaint::lineHeight(px, weight); }
using VipPaint::text;

// The 8 x 8 square of a legend entry.
void legendSquare(QPainter *p, const QPointF &topLeft, const QColor &color) {
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawRoundedRect(QRectF(topLeft, QSizeF(8, 8)), 2, 2);
}

}  // namespace

QFont VipPaint::font(double px, int weight) { return KitMetrics::font(px, weight); }

// The font's full height, ascent plus descent, unrounded; callers add these up and round once at
// the end.
double VipPaint::lineHeight(double px, int weight) { return QFontMetricsF(font(px, weight)).height(); }

// Text wider than `r` is cut with an ellipsis, so callers that size `r` from a measured width add
// 1 against rounding. The painter keeps this font and pen afterwards; set the pen again before
// drawing shapes.
void VipPaint::text(QPainter *p, const QRectF &r, const QString &text, double px, int weight, const QColor &color,
                    Qt::Alignment align) {
    const QFont f = font(px, weight);
    p->setFont(f);
    p->setPen(color);
    p->drawText(r, align, QFontMetricsF(f).elidedText(text, Qt::ElideRight, r.width()));
}

// ---- VipChartCard

VipChartCard::VipChartCard(const QString &title, const QString &subtitle, QWidget *content, QWidget *trailing,
                           QWidget *parent)
    : QWidget(parent), m_content(content) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 12);
    col->setSpacing(0);
    auto *heading = new QHBoxLayout;
    // Kept before setTrailing is called below, which adds to this layout; later calls use it too.
    m_heading = heading;
    heading->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = lookText(title, 15, 700, kBright, this);
    m_title->setObjectName(QStringLiteral("vipCardTitle"));
    titles->addWidget(m_title);
    m_subtitle = lookText(subtitle, 12, 400, kMuted, this);
    m_subtitle->setObjectName(QStringLiteral("vipCardSubtitle"));
    titles->addSpacing(4);
    titles->addWidget(m_subtitle);
    // An empty subtitle is hidden so that it takes no line under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
    // The stretch gives the titles all spare width and pushes a trailing widget to the right edge.
    heading->addLayout(titles, 1);
    col->addLayout(heading);
    setTrailing(trailing);
    col->addSpacing(12);
    // A card may be made without content; otherwise the card becomes its parent and owns it.
    if (content) {
        content->setParent(this);
        col->addWidget(content);
    }
    auto *shadow = new KeptShadowEffect(this);
    shadow->setColor(QColor::fromRgba(0x30130F0A));
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(18);
    // The widget takes ownership of the effect.
    setGraphicsEffect(shadow);
}

// Null leaves the heading as it is. A widget is added beside those already there and does not
// replace an earlier one.
void VipChartCard::setTrailing(QWidget *trailing) {
    if (!trailing)
        return;
    trailing->setParent(this);
    m_heading->addWidget(trailing, 0, Qt::AlignVCenter);
}

void VipChartCard::setTitle(const QString &title) { m_title->setText(title); }

// Shows or hides the line along with the text, so a card made without a subtitle can be given one
// later.
void VipChartCard::setSubtitle(const QString &subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString VipChartCard::title() const { return m_title->text(); }
QString VipChartCard::subtitle() const { return m_subtitle->text(); }

void VipChartCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the 1-wide border falls on whole pixels and is not cut
    // at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, kCardTop);
    fill.setColorAt(1, kCardBottom);
    p.setPen(QPen(alpha(kAccent, 0x52), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 18, 18);
}

// ---- VipPaintedChart

VipPaintedChart::VipPaintedChart(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A scale change re-sets the font, which re-lays the control out.
    TextScaleScope::setBasePixelSize(this, 12);
}

// The height depends on the width, so the current one is used; before the first layout it is 0 and
// 320 stands in for it.
QSize VipPaintedChart::sizeHint() const {
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

// Width may shrink to 0, but the height is the full height the content needs, so a layout does not
// squeeze the painted rows.
QSize VipPaintedChart::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 320)}; }

double VipPaintedChart::scale() const { return TextScaleScope::of(this); }

// Fills the width and kEmptyHintHeight, the height the charts that show a hint report when they
// have no data.
void VipPaintedChart::paintEmptyHint(QPainter *p, const QString &hint) const {
    text(p, QRectF(0, 0, width(), kEmptyHintHeight), hint, 13 * scale(), 400, kMuted, Qt::AlignCenter);
}

// ---- VipMetricGrid

VipMetricGrid::VipMetricGrid(const VipReportSummary &summary, bool isBuyer, QWidget *parent)
    : VipPaintedChart(parent), m_summary(summary), m_buyer(isBuyer) {
    setObjectName(QStringLiteral("vipMetricGrid"));
}

// Only repaints: the height follows from width and text scale, not from the figures.
void VipMetricGrid::setSummary(const VipReportSummary &summary, bool isBuyer) {
    if (summary == m_summary && isBuyer == m_buyer)
        return;
    m_summary = summary;
    m_buyer = isBuyer;
    update();
}

// Always four tiles, in the order in which paintEvent pairs them with the rectangles of
// metricTiles. Buyer or seller changes only the first label.
QList<VipMetricGrid::Tile> VipMetricGrid::tiles() const {
    const auto money = [](const QString &text) { return MoneyText::yuan(text); };
    return {
        {m_buyer ? QStringLiteral("本期买货") : QStringLiteral("本期卖货"), money(m_summary.sale_amount),
         m_summary.sale_count + QStringLiteral(" 笔")},
        {QStringLiteral("本期回款"), money(m_summary.repay_amount), QStringLiteral("含现结")},
        {QStringLiteral("当前欠款"), money(m_summary.debt_amount), QStringLiteral("未结清合计")},
        {QStringLiteral("预存余额"), money(m_summary.prepay_amount), QStringLiteral("借款 ") + money(m_summary.borrow_amount)},
    };
}

int VipMetricGrid::rows() const { return geo::metricRows(width()); }

// Padding 12, label, 6, value, 4, note, padding 10. paintEvent walks the same steps, so a gap
// changed in one place must be changed in the other.
double VipMetricGrid::tileHeight() const {
    const double s = scale();
    return 12 + lineOf(12 * s, 400) + 6 + lineOf(16 * s, 700) + 4 + lineOf(11 * s, 400) + 10;
}

int VipMetricGrid::heightForWidth(int width) const {
    const double h = tileHeight();
    // Two rows have 10 between them: tiles of 70 need 70 in one row and 150 in two.
    return int(std::ceil(geo::metricRows(width) == 1 ? h : 2 * h + 10));
}

void VipMetricGrid::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    const QList<QRectF> rects = geo::metricTiles(width(), tileHeight());
    const QList<Tile> all = tiles();
    // Stops at the shorter list, so neither is read past its end.
    for (int i = 0; i < rects.size() && i < all.size(); ++i) {
        const QRectF r = rects[i];
        p.setPen(QPen(alpha(kAccent, 0x33), 1));
        p.setBrush(alpha(kAccent, 0x22));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        const QRectF inner = r.adjusted(12, 12, -12, -10);
        double y = inner.top();
        const double labelH = lineOf(12 * s, 400), valueH = lineOf(16 * s, 700), noteH = lineOf(11 * s, 400);
        text(&p, QRectF(inner.left(), y, inner.width(), labelH), all[i].label, 12 * s, 400, kMuted);
        y += labelH + 6;
        text(&p, QRectF(inner.left(), y, inner.width(), valueH), all[i].value, 16 * s, 700, kBright);
        y += valueH + 4;
        // The note a step fainter than the label, but read on the tile like any text.
        text(&p, QRectF(inner.left(), y, inner.width(), noteH), all[i].note, 11 * s, 400,
             KitInk::markInk(alpha(kMuted, 0x99), alpha(kAccent, 0x22), kCardBottom));
    }
}

// ---- VipTrendChart

VipTrendChart::VipTrendChart(const QList<VipTrendPoint> &points, bool isBuyer, QWidget *parent)
    : VipPaintedChart(parent), m_points(points), m_buyer(isBuyer) {
    setObjectName(QStringLiteral("vipTrendChart"));
    setAccessibleName(QStringLiteral("经营趋势"));
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // change the figures shown.
    setMouseTracking(true);
    // An empty chart has no point to move to, so Tab passes it by. setPoints repeats this choice
    // for new data.
    setFocusPolicy(isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

// Replaces the data, keeps the selected index where it still exists and asks for a new layout only
// when the height can change.
void VipTrendChart::setPoints(const QList<VipTrendPoint> &points, bool isBuyer) {
    if (points == m_points && isBuyer == m_buyer)
        return;
    const bool wasEmpty = isEmpty();
    // Worked out before m_points is replaced, to compare the year line of the old labels with that
    // of the new ones.
    const QStringList oldYears = [&] {
        QStringList labels;
        for (const VipTrendPoint &pt : m_points)
            labels << pt.label;
        return geo::trendYearTexts(labels);
    }();
    m_points = points;
    m_buyer = isBuyer;
    // The hovered index belonged to the old points; the next mouse move finds it again.
    m_hovered = -1;
    if (m_selected >= m_points.size())
        m_selected = -1;
    setFocusPolicy(isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    QStringList labels;
    for (const VipTrendPoint &pt : m_points)
        labels << pt.label;
    const auto hasYear = [](const QStringList &years) {
        return std::any_of(years.cbegin(), years.cend(), [](const QString &y) { return !y.isEmpty(); });
    };
    // The height changes when the chart turns empty or stops being so, and when the year line
    // comes or goes: "2023-12" followed by "2024-01" shows years, "2024-01" followed by "2024-02"
    // does not.
    if (wasEmpty != isEmpty() || hasYear(oldYears) != hasYear(geo::trendYearTexts(labels)))
        updateGeometry();
    update();
}

QStringList VipTrendChart::legend() const {
    return {m_buyer ? QStringLiteral("买货") : QStringLiteral("卖货"), QStringLiteral("回款")};
}

// One number for each point in the same order, so an index means the same in m_points, here and in
// the laid-out bars.
QList<double> VipTrendChart::sales() const {
    QList<double> out;
    for (const VipTrendPoint &pt : m_points)
        out << Utils::getDouble(pt.sale_amount);
    return out;
}

QList<double> VipTrendChart::repays() const {
    QList<double> out;
    for (const VipTrendPoint &pt : m_points)
        out << Utils::getDouble(pt.repay_amount);
    return out;
}

bool VipTrendChart::isEmpty() const { return geo::trendIsEmpty(sales(), repays()); }

// At least 8, so that the legend's squares fit when the text is small.
double VipTrendChart::legendHeight() const { return std::max(8.0, lineOf(12 * scale(), 400)); }

double VipTrendChart::readoutHeight() const { return lineOf(12 * scale(), 700); }

// Adds the room for a second label line only when at least one label shows its year. paintEvent
// compares this height with kChartHeight to tell the two cases apart.
double VipTrendChart::chartHeight() const {
    QStringList labels;
    for (const VipTrendPoint &pt : m_points)
        labels << pt.label;
    const QStringList years = geo::trendYearTexts(labels);
    const bool withYears = std::any_of(years.cbegin(), years.cend(), [](const QString &y) { return !y.isEmpty(); });
    return kChartHeight + (withYears ? geo::kTrendYearLine : 0);
}

// Below the legend, a gap of 4, the figures and a gap of 8. heightForWidth adds up the same parts.
QRectF VipTrendChart::chartRect() const {
    return QRectF(0, legendHeight() + 4 + readoutHeight() + 8, width(), chartHeight());
}

// The widest tick label plus 8. If that is 31.4 wide, the gutter is 32 + 8 = 40; painting leaves 6
// of it free beside the plot, so the label has 34 and is not elided.
double VipTrendChart::axisGutter() const {
    const geo::TrendAxis axis = geo::trendAxis(geo::rankMax(sales() + repays()));
    const QFontMetricsF fm(lookFont(11 * scale(), 400));
    double widest = 0;
    for (double t : axis.ticks)
        widest = std::max(widest, fm.horizontalAdvance(geo::trendAxisLabel(t)));
    return std::ceil(widest) + 8;
}

// The chart without the gutter, held to a width of at least 0 when the control is narrower than
// the gutter.
QRectF VipTrendChart::plotRect() const {
    const QRectF c = chartRect();
    const double gutter = axisGutter();
    return QRectF(c.left() + gutter, c.top(), std::max(0.0, c.width() - gutter), c.height());
}

int VipTrendChart::heightForWidth(int) const {
    // All amounts at 0 count as empty too, so such a chart shrinks to the hint.
    if (isEmpty())
        return kEmptyHintHeight;
    return int(std::ceil(legendHeight() + 4 + readoutHeight() + 8 + chartHeight()));
}

// The hovered month wins over the selected one, and without either the last is shown. An empty
// chart gives -1, for which readout returns nothing.
int VipTrendChart::shownPoint() const {
    if (isEmpty())
        return -1;
    if (m_hovered >= 0)
        return m_hovered;
    if (m_selected >= 0)
        return m_selected;
    return int(m_points.size()) - 1;
}

// Held to the existing points, so moving left from the first or right from the last stays there.
// The check for no points comes first because std::clamp must not get an upper bound of -1.
void VipTrendChart::selectPoint(int index) {
    if (m_points.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_points.size()) - 1);
    if (index == m_selected)
        return;
    m_selected = index;
    update();
}

// Label, sales and repayments, in the order in which paintEvent picks their colours. An index
// outside the points gives an empty list.
QStringList VipTrendChart::readout(int index) const {
    if (index < 0 || index >= m_points.size())
        return {};
    const VipTrendPoint &pt = m_points[index];
    const QStringList words = legend();
    return {pt.label, words[0] + u' ' + StringExtension::formatCurrency(pt.sale_amount),
            words[1] + u' ' + StringExtension::formatCurrency(pt.repay_amount)};
}

// Gives the index of the point under `pos`, or -1 outside the plot, the gutter included. x is made
// relative to the plot, because the layout's slots start at 0.
int VipTrendChart::slotAt(QPointF pos) const {
    const QRectF plot = plotRect();
    if (!plot.contains(pos))
        return -1;
    // Only the slots across the width are needed, so the axis top and label room that shape the
    // bars' heights are left out.
    const geo::TrendLayout layout = geo::trendBars(sales(), repays(), plot.size());
    return geo::trendSlotAt(layout, pos.x() - plot.left());
}

void VipTrendChart::mouseMoveEvent(QMouseEvent *e) {
    const int slot = slotAt(e->position());
    // Repaints only when another slot is entered, not on every move within the same one.
    if (slot != m_hovered) {
        m_hovered = slot;
        update();
    }
}

void VipTrendChart::mousePressEvent(QMouseEvent *e) {
    FocusRing::pointerPressed(this);
    const int slot = slotAt(e->position());
    // A press beside the plot keeps the selection.
    if (slot >= 0)
        selectPoint(slot);
    e->accept();
}

void VipTrendChart::leaveEvent(QEvent *) {
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
}

// Left, right, Home and End move the selection; other keys go to the base class.
void VipTrendChart::keyPressEvent(QKeyEvent *e) {
    const int n = int(m_points.size());
    // Without a selection, moves start at the last point, the one shown by default: with 12 points
    // the first press of Left selects index 10.
    const int current = m_selected >= 0 ? m_selected : n - 1;
    switch (e->key()) {
    case Qt::Key_Left:
        selectPoint(current - 1);
        return;
    case Qt::Key_Right:
        selectPoint(current + 1);
        return;
    case Qt::Key_Home:
        selectPoint(0);
        return;
    case Qt::Key_End:
        selectPoint(n - 1);
        return;
    default:
        break;
    }
    VipPaintedChart::keyPressEvent(e);
}

// The ring depends on the focus, so gaining and losing it both need a repaint.
void VipTrendChart::focusInEvent(QFocusEvent *e) {
    VipPaintedChart::focusInEvent(e);
    update();
}

void VipTrendChart::focusOutEvent(QFocusEvent *e) {
    VipPaintedChart::focusOutEvent(e);
    update();
}

void VipTrendChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEmpty()) {
        // No points, or months that all read 0: an empty axis says nothing.
        paintEmptyHint(&p, QStringLiteral("暂无趋势数据"));
        return;
    }
    const double s = scale();
    // Legend: two dots, 12 apart.
    const double lh = legendHeight();
    const QFont lf = lookFont(12 * s, 400);
    double x = 0;
    const QStringList words = legend();
    const QColor colors[2] = {kAccent, kRepay};
    for (int i = 0; i < 2; ++i) {
        legendSquare(&p, QPointF(x, (lh - 8) / 2), colors[i]);
        x += 8 + 6;
        const double w = QFontMetricsF(lf).horizontalAdvance(words[i]);
        // One wider than measured, so that rounding does not elide the word.
        text(&p, QRectF(x, 0, w + 1, lh), words[i], 12 * s, 400, kMuted);
        x += w + 12;
    }

    // The figures of the month shown: its label, then each amount in its bar's colour.
    const int shown = shownPoint();
    const QStringList figures = readout(shown);
    const double rh = readoutHeight();
    const double ry = lh + 4;
    x = 0;
    for (int i = 0; i < figures.size(); ++i) {
        const QColor ink = i == 0 ? kMuted : i == 1 ? kAccent : kRepay;
        const int weight = i == 0 ? 400 : 700;
        const double w = QFontMetricsF(lookFont(12 * s, weight)).horizontalAdvance(figures[i]);
        // Figures get no more than the width left, and VipPaint::text elides the rest: at x = 250
        // of 300, a text 80 wide is given 50. Past the right edge the width is 0.
        text(&p, QRectF(x, ry, std::min(w + 1, std::max(0.0, width() - x)), rh), figures[i], 12 * s, weight, ink);
        x += w + 14;
    }

    const QRectF area = chartRect();
    const QRectF plot = plotRect();
    const QList<double> sale = sales();
    const QList<double> repay = repays();
    // The same axis that axisGutter measured. Its top is passed on as the bars' scale, so that a
    // bar's height can be read against the gridlines.
    const geo::TrendAxis axis = geo::trendAxis(geo::rankMax(sale + repay));
    QStringList labels;
    for (const VipTrendPoint &pt : m_points)
        labels << pt.label;
    const QStringList years = geo::trendYearTexts(labels);
    // Has to match the height chartHeight added, so that the bars keep their height when a year
    // line is shown.
    const double labelRoom = geo::kTrendLabelRoom + (area.height() > kChartHeight ? geo::kTrendYearLine : 0);
    const geo::TrendLayout layout = geo::trendBars(sale, repay, plot.size(), axis.top, labelRoom);

    // Axis labels right-aligned in the gutter, gridlines across the plot.
    for (double tick : axis.ticks) {
        // trendAxisY counts from the chart's top and the painter is not shifted yet, so area.top()
        // is added.
        const double y = area.top() + geo::trendAxisY(tick, axis.top, layout.baseline, layout.usable);
        const double th = lineOf(11 * s, 400);
        text(&p, QRectF(area.left(), y - th / 2, plot.left() - area.left() - 6, th), geo::trendAxisLabel(tick), 11 * s, 400,
             kMuted, Qt::AlignRight | Qt::AlignVCenter);
        // Tick 0 gets no gridline here: the stronger baseline is drawn for it below.
        if (tick > 0)
            p.fillRect(QRectF(plot.left(), std::round(y), plot.width(), 1), alpha(kAccent, 0x1C));
    }

    // The layout's coordinates start at the plot's corner, so everything up to resetTransform is
    // drawn relative to it.
    p.translate(plot.topLeft());
    p.fillRect(QRectF(0, layout.baseline, plot.width(), 1), alpha(kAccent, 0x33));
    p.setPen(Qt::NoPen);
    if (shown >= 0 && shown < layout.bars.size()) {
        // The month shown: a faint band behind its pair.
        const geo::TrendBar &bar = layout.bars[shown];
        p.setBrush(QColor::fromRgba(0x12FFFFFF));
        // As wide as the bars ask for, but at least 2 clear of the slot's edges: bars of 10 in a
        // slot of 80 give 56, in a slot of 40 they give 36.
        const double w = std::min(layout.slot - 4, 4 * layout.barWidth + 16);
        p.drawRoundedRect(QRectF(bar.centre - w / 2, 2, w, layout.baseline - 2), 6, 6);
    }
    for (const geo::TrendBar &bar : layout.bars) {
        for (const auto &[rect, color] : {std::pair{bar.sale, kAccent}, std::pair{bar.repay, kRepay}}) {
            // An amount too small for a visible bar has a rectangle without height, and it is
            // skipped.
            if (rect.height() <= 0)
                continue;
            p.setBrush(color);
            // The radius is at most half the shorter side, so a bar 3 high gets 1.5 and not 4.
            const double r = std::min({4.0, rect.width() / 2, rect.height() / 2});
            p.drawRoundedRect(rect, r, r);
        }
    }
    const double monthH = lineOf(11 * s, 400);
    for (int i = 0; i < layout.bars.size(); ++i) {
        const geo::TrendBar &bar = layout.bars[i];
        const QColor ink = i == shown ? kBright : kMuted;
        text(&p, bar.label, geo::trendLabelText(m_points[i].label), 11 * s, 400, ink, Qt::AlignHCenter | Qt::AlignTop);
        // value(i) gives an empty string past the end of the list, so years[i] is read only where
        // it exists. The year sits one text line below the month in the same label box.
        if (!years.value(i).isEmpty())
            text(&p, bar.label.adjusted(0, monthH, 0, 0), years[i], 11 * s, 400, ink, Qt::AlignHCenter | Qt::AlignTop);
    }
    // The focus ring goes round the whole control, so it is drawn in the control's coordinates
    // again.
    p.resetTransform();
    if (FocusRing::shown(this)) {
        p.setPen(QPen(kAccent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

// ---- VipRankBars

VipRankBars::VipRankBars(const QList<VipRankItem> &items, const QColor &color, const QString &prefix,
                         const QString &emptyText, QWidget *parent)
    : VipPaintedChart(parent), m_items(items), m_color(color), m_prefix(prefix), m_emptyText(emptyText) {
    setObjectName(QStringLiteral("vipRankBars"));
}

void VipRankBars::setItems(const QList<VipRankItem> &items) {
    if (items == m_items)
        return;
    // The height depends on the number of items alone, so new names or values need only a repaint.
    const bool resized = items.size() != m_items.size();
    m_items = items;
    if (resized)
        updateGeometry();
    update();
}

// Items are numbered in the order given and not sorted here. Each bar is a share of the largest
// value: with 200 as the largest, 50 fills a quarter of the track.
QList<VipRankBars::Row> VipRankBars::rows() const {
    QList<double> values;
    for (const VipRankItem &item : m_items)
        values << Utils::getDouble(item.value);
    const double max = geo::rankMax(values);
    QList<Row> out;
    for (int i = 0; i < m_items.size(); ++i)
        out << Row{i + 1, m_items[i].name, m_prefix + MoneyText::compact(MoneyText::centsOf(m_items[i].value)),
                   geo::rankFraction(values[i], max),
                   geo::rankIsTop(i + 1)};
    return out;
}

double VipRankBars::lineHeight() const { return std::max(lineOf(13 * scale(), 700), 18.0); }

int VipRankBars::heightForWidth(int) const {
    if (m_items.isEmpty())
        return kEmptyHintHeight;
    // A text line, a gap of 6 and a track 7 high, with 10 between items: three items with lines of
    // 18 need 3 * 31 + 20 = 113. The empty case has returned already, so the count of gaps is not
    // negative.
    const double row = lineHeight() + 6 + 7;
    return int(std::ceil(m_items.size() * row + (m_items.size() - 1) * 10));
}

void VipRankBars::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_items.isEmpty()) {
        paintEmptyHint(&p, m_emptyText);
        return;
    }
    const double s = scale();
    const double lh = lineHeight();
    double y = 0;
    for (const Row &row : rows()) {
        text(&p, QRectF(0, y, 22, lh), QString::number(row.rank), 13 * s, 700, row.top ? kAccent : kMuted);
        const QFont vf = lookFont(12 * s, 700);
        // The value is measured first and keeps its full width; the name gets what is left and is
        // elided. In a width of 300 with a value 60 wide that is 300 - 22 - 60 - 8 = 210.
        const double vw = QFontMetricsF(vf).horizontalAdvance(row.value) + 1;
        text(&p, QRectF(width() - vw, y, vw, lh), row.value, 12 * s, 700, kBright, Qt::AlignRight | Qt::AlignVCenter);
        text(&p, QRectF(22, y, std::max(0.0, width() - 22 - vw - 8), lh), row.name, 13 * s, 600, kBright);
        y += lh + 6;
        const QRectF track(0, y, width(), 7);
        p.setPen(Qt::NoPen);
        p.setBrush(kTrack);
        p.drawRoundedRect(track, 3.5, 3.5);
        // A value of 0 shows the bare track.
        if (row.fraction > 0) {
            p.setBrush(m_color);
            p.drawRoundedRect(QRectF(0, y, width() * row.fraction, 7), 3.5, 3.5);
        }
        y += 7 + 10;
    }
}

// ---- VipDonutChart

VipDonutChart::VipDonutChart(const QList<VipStructureSlice> &slices, QWidget *parent)
    : VipPaintedChart(parent), m_slices(slices) {
    setObjectName(QStringLiteral("vipDonutChart"));
}

void VipDonutChart::setSlices(const QList<VipStructureSlice> &slices) {
    if (slices == m_slices)
        return;
    m_slices = slices;
    // The legend has one row for each slice, so the height may change with the data.
    updateGeometry();
    update();
}

// Added up as Decimal from the slices' own values; doubles are used only for the arcs.
Decimal VipDonutChart::total() const {
    Decimal t;
    for (const VipStructureSlice &s : m_slices)
        t += s.value;
    return t;
}

double VipDonutChart::legendRowHeight() const { return std::max(8.0, lineOf(12 * scale(), 600)); }

int VipDonutChart::heightForWidth(int) const {
    if (m_slices.isEmpty())
        return kEmptyHintHeight;
    // Counts a gap of 8 after every row, the last included: five rows of 16 ask for 120. The
    // ring's side is the least height.
    const double legend = m_slices.size() * (legendRowHeight() + 8);
    return int(std::ceil(std::max<double>(kDonutSide, legend)));
}

void VipDonutChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_slices.isEmpty()) {
        paintEmptyHint(&p, QStringLiteral("本期暂无资金流入"));
        return;
    }
    const double s = scale();
    const double top = (height() - kDonutSide) / 2.0;
    const QRectF square(0, top, kDonutSide, kDonutSide);
    // donutCircle shrinks the square by 8, half of the 16-wide pen, so the stroke's outer edge
    // just touches the square.
    const QRectF circle = geo::donutCircle(square.size()).translated(square.topLeft());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kTrack, 16));
    p.drawEllipse(circle);
    QList<double> values;
    for (const VipStructureSlice &slice : m_slices)
        values << slice.value.toDouble();
    // Arcs come back one for each value in the same order, so index i also finds the slice's
    // colour.
    const QList<geo::DonutArc> arcs = geo::donutArcs(values);
    for (int i = 0; i < arcs.size(); ++i) {
        if (arcs[i].sweepDegrees <= 0)
            continue;
        // Flat caps end each arc exactly at its angle; others would reach into the neighbour.
        // Start and sweep change sign for Qt: a start of -90 becomes 1440, the top, and a sweep of
        // 90 becomes -1440, a quarter turn clockwise.
        p.setPen(QPen(m_slices[i].color, 16, Qt::SolidLine, Qt::FlatCap));
        // Qt counts angles anticlockwise in sixteenths of a degree.
        p.drawArc(circle, int(std::lround(-arcs[i].startDegrees * 16)), int(std::lround(-arcs[i].sweepDegrees * 16)));
    }
    const double sumH = lineOf(11 * s, 400), totalH = lineOf(13 * s, 700);
    // Caption and total are centred in the ring as one block.
    const double textTop = square.center().y() - (sumH + totalH) / 2;
    text(&p, QRectF(square.left(), textTop, kDonutSide, sumH), QStringLiteral("合计"), 11 * s, 400, kMuted,
             Qt::AlignCenter);
    // The ring covers the outer 16 of the square, so 18 off each side leaves 2 between it and the
    // total.
    text(&p, QRectF(square.left() + 18, textTop + sumH, kDonutSide - 36, totalH), MoneyText::compact(total()), 13 * s,
             700, kBright, Qt::AlignCenter);

    const double left = kDonutSide + 12;
    const double rowH = legendRowHeight();
    // Centres the rows; the + 8 takes off the gap after the last one. In a height of 120, three
    // rows of 16 start at (120 - 72 + 8) / 2 = 28 and end 28 above the bottom.
    double y = (height() - m_slices.size() * (rowH + 8) + 8) / 2;
    for (const VipStructureSlice &slice : m_slices) {
        legendSquare(&p, QPointF(left, y + (rowH - 8) / 2), slice.color);
        const QString value = MoneyText::yuan(slice.value);
        // The amount keeps its full width at the right edge; the label gets the rest, less 6
        // between them, and is elided when too long.
        const double vw = QFontMetricsF(lookFont(12 * s, 600)).horizontalAdvance(value) + 1;
        text(&p, QRectF(width() - vw, y, vw, rowH), value, 12 * s, 600, kBright, Qt::AlignRight | Qt::AlignVCenter);
        text(&p, QRectF(left + 16, y, std::max(0.0, width() - left - 16 - vw - 6), rowH), slice.label, 12 * s, 400,
                 kMuted);
        y += rowH + 8;
    }
}
