#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// Where the business report's charts and calendar put their marks, as plain functions of the
// sizes and figures, so the drawing is tested without painting.

// The report's own dark look, the same in both app themes.
namespace VipReportLook {

inline const QColor kPage = QColor::fromRgba(0xFF0E0E10);
inline const QColor kCardTop = QColor::fromRgba(0xFF1A1714);
inline const QColor kCardBottom = QColor::fromRgba(0xFF241E16);
inline const QColor kBright = QColor::fromRgba(0xFFF3E7C3);
inline const QColor kMuted = QColor::fromRgba(0xCCDFCFA7);
inline const QColor kAccent = QColor::fromRgba(0xFFE4C98A);  // sales
inline const QColor kRepay = QColor(124, 184, 160);
inline const QColor kDebt = QColor::fromRgba(0xFFFF8A80);
inline const QColor kTrack = QColor::fromRgba(0x22FFFFFF);

// `c` with its alpha replaced (0..255).
QColor alpha(QColor c, int a);
// From `a` (t = 0) to `b` (t = 1), alpha included: the looks of a change that is animated.
QColor mix(const QColor &a, const QColor &b, double t);

}  // namespace VipReportLook

// An amount in few characters: 亿 from 100000000, 万 from 10000, else with at most one decimal.
QString vipCompactAmount(double x);

namespace VipChartGeometry {

// ---- trend bars

constexpr double kTrendLabelRoom = 24;
constexpr double kTrendYearLine = 14;

struct TrendBar {
    double centre = 0;
    QRectF sale;    // empty (no height) when the amount leaves no visible bar
    QRectF repay;
    QRectF label;   // where the label text is laid out, centred on `centre`
};

struct TrendLayout {
    double slot = 0;      // S
    double barWidth = 0;  // B
    double baseline = 0;  // y0
    double usable = 0;    // U
    double max = 0;       // M
    QList<TrendBar> bars;
};

// Bar heights are shares of `scaleMax` when given (an axis's top), else of the largest amount.
// The labels take `labelRoom` under the bars (two lines where years are shown).
TrendLayout trendBars(const QList<double> &sales, const QList<double> &repays, QSizeF size,
                      std::optional<double> scaleMax = std::nullopt, double labelRoom = kTrendLabelRoom);
// A label of 7 or more characters shows its characters from the sixth on ("2024-05" -> "05").
QString trendLabelText(const QString &label);
// The year under each label: only where the labels ("yyyy-MM") span more than one year, on the
// first label and on each one whose year differs from the label before; else empty.
QStringList trendYearTexts(const QStringList &labels);
// True when there is nothing to draw: no points, or no amount above 0.
bool trendIsEmpty(const QList<double> &sales, const QList<double> &repays);

// The value axis: round steps from 0 to the first tick at or above the largest amount.
struct TrendAxis {
    double step = 0;
    double top = 0;       // the last tick; the bars' scale
    QList<double> ticks;  // 0, step, ..., top; empty when the largest amount is not above 0
};
TrendAxis trendAxis(double max, int maxSteps = 4);
// A tick's text: whole yuan below 10000, then 万 (and 亿) with at most one decimal.
QString trendAxisLabel(double value);
// The y of `value` in a chart whose baseline is at `baseline`, `usable` high for `top`.
double trendAxisY(double value, double top, double baseline, double usable);
// The slot under x (0-based), -1 outside the slots.
int trendSlotAt(const TrendLayout &layout, double x);

// ---- ranking

// value / max held to 0..1; 0 when max is not above 0.
double rankFraction(double value, double max);
// The largest value, at least 0.
double rankMax(const QList<double> &values);
// Ranks 1 to 3 are drawn in the accent colour.
bool rankIsTop(int rank);

// ---- donut

struct DonutArc {
    double startDegrees = 0;  // clockwise from three o'clock; the top is -90
    double sweepDegrees = 0;  // clockwise
};

// The square of side min(width, height), centred, shrunk by 8 on every side: the circle the
// ring and the arcs are stroked on.
QRectF donutCircle(QSizeF area);
// One arc a value, in order from the top, clockwise, each value / total of the circle; all empty
// when the total is not above 0.
QList<DonutArc> donutArcs(const QList<double> &values);

// ---- metric grid

// Four tiles in one row from 520 wide, else two rows of two; 10 apart both ways.
QList<QRectF> metricTiles(double width, double tileHeight);
int metricRows(double width);

// ---- month calendar

struct CalendarGrid {
    int year = 0;
    int month = 0;
    int dayCount = 0;  // N
    int lead = 0;      // L: empty cells before day 1 (Monday first)
    int rows = 0;
};

// The month of a "yyyy-MM" text; a part that is missing or no number takes today's year or month.
CalendarGrid calendarGrid(const QString &month, const QDate &today);
// Cell height for the window width: 72 from 1180, 64 from 760, else 48.
int calendarCellHeight(int windowWidth);
// The day number of cell k (0-based over the grid), or 0 for an empty cell.
int calendarDayAt(const CalendarGrid &grid, int cell);
// The cell of day d, -1 when the month has no such day.
int calendarCellOf(const CalendarGrid &grid, int day);
// The rectangle of cell k in a grid `width` wide: seven equal columns, rows 2 apart; the day's
// box keeps 1.5 from its neighbours on both sides.
QRectF calendarCellRect(int cell, double width, double cellHeight);
double calendarGridHeight(const CalendarGrid &grid, double cellHeight);
// The cell under a point of the grid, -1 between or outside the cells.
int calendarCellAt(QPointF point, double width, double cellHeight, const CalendarGrid &grid);

}  // namespace VipChartGeometry
