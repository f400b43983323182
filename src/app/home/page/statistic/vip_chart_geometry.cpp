/*
 * Works out chart geometry and label text for a two-series bar chart with its value axis, a
 * ranking, a donut, a block of metric tiles and a month calendar, without painting anything. The
 * functions keep no state, so a result has to be handed from one call to the next. The layout from
 * trendBars supplies the slots for trendSlotAt and the baseline and usable height that trendAxisY
 * takes; bars and ticks line up only when both work from the same top value. The calendar helpers
 * likewise take the grid built by calendarGrid and must share one width and cell height, or hit
 * testing drifts from the cell rectangles.
 */
#include "home/page/statistic/vip_chart_geometry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "net/json_utils.h"
#include "util/money_text.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

QColor VipReportLook::alpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

QColor VipReportLook::mix(const QColor &a, const QColor &b, double t) { return KitColors::mix(a, b, t); }

QString vipCompactAmount(double x) {
    const Decimal d = Decimal::fromDouble(x);
    return MoneyText::compact(d.isValid() ? d : Decimal());
}

namespace VipChartGeometry {

TrendLayout trendBars(const QList<double> &sales, const QList<double> &repays, QSizeF size,
                      std::optional<double> scaleMax, double labelRoom) {
    TrendLayout out;
    // The longer list sets the slot count; the shorter one is padded with zeros, which become
    // empty boxes.
    const qsizetype n = std::max(sales.size(), repays.size());
    if (n == 0)
        return out;
    double max = 0;
    for (double v : sales)
        max = std::max(max, v);
    for (double v : repays)
        max = std::max(max, v);
    out.max = max;
    out.slot = size.width() / double(n);
    // A slot 40 wide gives bars of 11.2; from a slot of 50 on, the cap of 14 holds.
    out.barWidth = std::min(0.28 * out.slot, 14.0);
    out.baseline = size.height() - labelRoom;
    out.usable = out.baseline - 8;
    const double b = out.barWidth;
    // Without a positive scaleMax the tallest bar fills the usable height. Values above a given
    // scale are cut to it, so a bar cannot rise past the 8 px kept free at the top.
    const double scale = scaleMax && *scaleMax > 0 ? *scaleMax : max;
    const auto height = [&](double v) { return scale > 0 ? std::min(v, scale) / scale * out.usable : 0.0; };
    const auto bar = [&](double left, double h) {
        // A negative or zero height leaves no visible bar: an empty box on the baseline.
        return h > 0 ? QRectF(left, out.baseline - h, b, h) : QRectF(left, out.baseline, b, 0);
    };
    for (qsizetype i = 0; i < n; ++i) {
        TrendBar t;
        t.centre = double(i) * out.slot + out.slot / 2;
        t.sale = bar(t.centre - 2 - b, height(i < sales.size() ? sales[i] : 0));
        t.repay = bar(t.centre + 2, height(i < repays.size() ? repays[i] : 0));
        t.label = QRectF(t.centre - out.slot / 2, out.baseline + 6, out.slot, std::max(0.0, size.height() - out.baseline - 6));
        out.bars << t;
    }
    return out;
}

QString trendLabelText(const QString &label) { return label.size() >= 7 ? label.mid(5) : label; }

// Returns one text per label, blank where no year is to be shown. Years appear only if some
// label's year differs from the first label's, and then only where the year changes: "2023-12",
// "2024-01", "2024-02" give "2023", "2024", "".
QStringList trendYearTexts(const QStringList &labels) {
    QStringList years;
    for (const QString &l : labels)
        years << (l.size() >= 7 && l.at(4) == u'-' ? l.left(4) : QString());
    bool crosses = false;
    for (const QString &y : years)
        crosses = crosses || (!y.isEmpty() && !years.first().isEmpty() && y != years.first());
    QStringList out;
    QString previous;
    for (const QString &y : years) {
        out << (crosses && !y.isEmpty() && y != previous ? y : QString());
        if (!y.isEmpty())
            previous = y;
    }
    return out;
}

bool trendIsEmpty(const QList<double> &sales, const QList<double> &repays) {
    for (const QList<double> *list : {&sales, &repays})
        for (double v : *list)
            if (v > 0)
                return false;
    return true;
}

TrendAxis trendAxis(double max, int maxSteps) {
    TrendAxis axis;
    // Written as !(max > 0) so that NaN is turned away too.
    if (!(max > 0) || !std::isfinite(max) || maxSteps < 1)
        return axis;
    // The smallest round step (1, 2, 2.5 or 5 times a power of ten) that reaches `max` in at
    // most `maxSteps` steps.
    const double raw = max / maxSteps;
    // For max 870 and 4 steps, raw is 217.5 and magnitude 100; 2.5 is the first factor that
    // reaches it, so the step is 250, the top 1000 and the ticks 0 to 1000.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // The small tolerance keeps floating-point noise from pushing an exact fit up to the next
        // larger step.
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    }
    // A step below one yuan only for amounts below one yuan.
    const int steps = int(std::ceil(max / step - 1e-9));
    axis.step = step;
    axis.top = step * steps;
    for (int i = 0; i <= steps; ++i)
        axis.ticks << step * i;
    return axis;
}

QString trendAxisLabel(double value) {
    const auto trimmed = [](double v) {
        // At most one decimal, none when it is zero.
        const double r = std::round(v * 10) / 10;
        return QString::number(r, 'f', r == std::floor(r) ? 0 : 1);
    };
    const double a = std::abs(value);
    if (a >= 100000000)
        return trimmed(value / 100000000) + u"亿";
    if (a >= 10000)
        return trimmed(value / 10000) + u"万";
    if (a >= 1 || a == 0)
        return QString::number(std::round(value), 'f', 0);
    return QString::number(value, 'g', 2);
}

double trendAxisY(double value, double top, double baseline, double usable) {
    return top > 0 ? baseline - value / top * usable : baseline;
}

int trendSlotAt(const TrendLayout &layout, double x) {
    // Negative x must be refused before the cast, which truncates towards zero and would put -0.5
    // in slot 0.
    if (layout.slot <= 0 || x < 0)
        return -1;
    const int i = int(x / layout.slot);
    return i < layout.bars.size() ? i : -1;
}

double rankFraction(double value, double max) {
    if (!(max > 0) || !std::isfinite(value))
        return 0;
    return std::clamp(value / max, 0.0, 1.0);
}

double rankMax(const QList<double> &values) {
    double max = 0;
    for (double v : values)
        if (std::isfinite(v))
            max = std::max(max, v);
    return max;
}

bool rankIsTop(int rank) { return rank >= 1 && rank <= 3; }

QRectF donutCircle(QSizeF area) {
    const double d = std::min(area.width(), area.height());
    const QRectF square((area.width() - d) / 2, (area.height() - d) / 2, d, d);
    return square.adjusted(8, 8, -8, -8);
}

// Gives one arc per value in input order, so indexes match; a total of zero yields zero sweeps.
// Values 1 and 3 sweep 90 and 270 degrees, starting at -90 and 0.
QList<DonutArc> donutArcs(const QList<double> &values) {
    double total = 0;
    for (double v : values)
        total += v;
    QList<DonutArc> arcs;
    double start = -90;
    for (double v : values) {
        const double sweep = total > 0 ? v / total * 360.0 : 0.0;
        arcs << DonutArc{start, sweep};
        start += sweep;
    }
    return arcs;
}

int metricRows(double width) { return width >= 520 ? 1 : 2; }

QList<QRectF> metricTiles(double width, double tileHeight) {
    QList<QRectF> tiles;
    if (metricRows(width) == 1) {
        // The 30 is the three gaps of 10 between four tiles.
        const double w = std::max(0.0, (width - 30) / 4);
        for (int i = 0; i < 4; ++i)
            tiles << QRectF(i * (w + 10), 0, w, tileHeight);
        return tiles;
    }
    const double w = std::max(0.0, (width - 10) / 2);
    for (int i = 0; i < 4; ++i)
        tiles << QRectF((i % 2) * (w + 10), (i / 2) * (tileHeight + 10), w, tileHeight);
    return tiles;
}

CalendarGrid calendarGrid(const QString &month, const QDate &today) {
    const QStringList parts = month.split(u'-');
    const auto part = [&](int i, int fallback) -> int {
        if (i >= parts.size())
            return fallback;
        const std::optional<qint64> v = JsonUtils::parseInt(parts.at(i));
        // The range is checked on the 64-bit value, before narrowing to int.
        return v && *v >= 1 && *v <= 9999 ? int(*v) : fallback;
    };
    CalendarGrid g;
    g.year = part(0, today.year());
    g.month = part(1, today.month());
    // The shared check lets numbers up to 9999 through, so the month needs its own upper limit to
    // keep the date valid.
    if (g.month > 12)
        g.month = today.month();
    const QDate first(g.year, g.month, 1);
    g.dayCount = first.daysInMonth();
    // Qt counts Monday as 1, so lead is the number of blank cells in a week starting on Monday.
    // February 2024 starts on a Thursday: lead 3, 29 days, 5 rows.
    g.lead = first.dayOfWeek() - 1;
    g.rows = (g.lead + g.dayCount + 6) / 7;
    return g;
}

int calendarCellHeight(int windowWidth) {
    // Room for the day and two amounts at 12 px, so they need not shrink below it.
    if (KitMetrics::isExtraWide(windowWidth))
        return 76;
    if (KitMetrics::isWide(windowWidth))
        return 68;
    return 58;
}

// Inverse of calendarCellOf; blank cells before and after the month give 0. With lead 3, cell 3 is
// day 1.
int calendarDayAt(const CalendarGrid &grid, int cell) {
    const int d = cell + 1 - grid.lead;
    return d >= 1 && d <= grid.dayCount ? d : 0;
}

int calendarCellOf(const CalendarGrid &grid, int day) {
    return day >= 1 && day <= grid.dayCount ? day - 1 + grid.lead : -1;
}

QRectF calendarCellRect(int cell, double width, double cellHeight) {
    const double column = width / 7;
    const int row = cell / 7;
    const int col = cell % 7;
    return QRectF(col * column + 1.5, row * (cellHeight + 2), column - 3, cellHeight);
}

double calendarGridHeight(const CalendarGrid &grid, double cellHeight) {
    return grid.rows > 0 ? grid.rows * cellHeight + (grid.rows - 1) * 2 : 0;
}

int calendarCellAt(QPointF point, double width, double cellHeight, const CalendarGrid &grid) {
    if (width <= 0 || point.x() < 0 || point.y() < 0)
        return -1;
    const int col = int(point.x() / (width / 7));
    const int row = int(point.y() / (cellHeight + 2));
    if (col > 6 || row >= grid.rows)
        return -1;
    const int cell = row * 7 + col;
    // Points in the gaps between cells hit nothing. A blank cell still returns its index, which
    // calendarDayAt turns into 0.
    return calendarCellRect(cell, width, cellHeight).contains(point) ? cell : -1;
}

}  // namespace VipChartGeometry
