#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "data/vip_report_data.h"
#include "home/page/statistic/vip_chart_geometry.h"
#include "home/page/statistic/vip_report_charts.h"

class KitText;
class TapArea;

// The calendar's body: month totals, weekday header, the day grid, the legend and the detail of
// the selected day, painted as one control. A click on a day, or Enter / Space on the day the
// arrow keys moved to, selects it; the same again clears it.
class VipCalendarBody : public VipPaintedChart {
public:
    explicit VipCalendarBody(QWidget *parent = nullptr);
    void setMonth(const VipCalendarMonth &month);
    const VipCalendarMonth &month() const { return m_month; }
    VipChartGeometry::CalendarGrid grid() const { return m_grid; }

    std::optional<int> selectedDay() const { return m_selected; }
    void tapDay(int day);
    // The day under the keyboard cursor.
    int cursorDay() const { return m_cursor; }
    // The entry of the selected day that the detail shows, none when there is no detail.
    std::optional<VipCalendarDay> detailDay() const;
    int cellHeight() const;
    // Where day `day` is drawn in this control; empty when the month has no such day.
    QRectF dayRect(int day) const;
    bool isToday(int day) const;
    // The lines of amounts a day shows, as drawn: debt first, then repayments.
    QStringList dayLines(int day) const;
    // The pixel size the day's amounts are drawn at once scaled down to fit their cell; 0 without any.
    double amountPixelSize(int day) const;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    struct Bands {
        double stats, header, grid, legend, detail;  // tops
        double statsHeight, headerHeight, gridHeight, legendHeight, detailHeight;
    };
    Bands bands(int width) const;
    const VipCalendarDay *entry(int day) const;
    struct AmountFit {
        QFont font;
        double numberHeight = 0;
        double lineHeight = 0;
        double widest = 0;
        double scale = 0;  // 0: nothing to draw
        QRectF room;
    };
    AmountFit amountFit(const QRectF &box, int day) const;
    void paintCell(QPainter *p, const QRectF &box, int day) const;
    void paintDetail(QPainter *p, const QRectF &box, const VipCalendarDay &day) const;

    VipCalendarMonth m_month;
    VipChartGeometry::CalendarGrid m_grid;
    std::optional<int> m_selected;
    std::optional<int> m_previous;  // fading out while the selection fades in
    double m_fade = 1;
    class QVariantAnimation *m_fadeAnim;
    int m_cursor = 1;
    int m_pressedCell = -1;
};

// One month of daily new debt and repayments in a report card, with arrows that ask for the
// previous or next month. Its only state is the selected day, cleared when another month comes.
class VipMonthCalendar : public VipChartCard {
public:
    VipMonthCalendar(const VipCalendarMonth &month, std::function<void(int)> onShiftMonth, QWidget *parent = nullptr);
    void setMonth(const VipCalendarMonth &month);
    VipCalendarBody *body() const { return m_body; }
    // "2024年5月"
    QString monthTitle() const;
    QWidget *backButton() const;
    QWidget *forwardButton() const;

private:
    void syncTitle();
    VipCalendarBody *m_body = nullptr;
    KitText *m_monthTitle = nullptr;
    TapArea *m_back = nullptr;
    TapArea *m_forward = nullptr;
};
