#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class KitText;
class OverlayLayer;
class StyledButton;
class WheelPicker;

// The bottom sheet with five wheels (year, month, day, hour, minute) that picks a date-time to the
// minute. The month and day wheels depend on the ones before them: their lists shrink at the ends
// of the allowed range and to the length of the month, and the selection is clamped into them.
class DateTimePickerSheet : public QWidget {
    Q_OBJECT
public:
    DateTimePickerSheet(const QString &title, const QDateTime &initial, const QDateTime &first,
                        const QDateTime &last, QWidget *parent = nullptr);

    // The allowed range for "now": 1 January of now's year − 10 at 00:00 to 31 December of now's
    // year + 15 at 23:59.
    static QDateTime rangeFirst(const QDateTime &now);
    static QDateTime rangeLast(const QDateTime &now);
    // The preselected value: `initial` (default now) moved to `first` when outside [first, last]
    // and cut to the minute.
    static QDateTime startValue(const std::optional<QDateTime> &initial, const QDateTime &now);

    static QList<int> monthsFor(int year, const QDateTime &first, const QDateTime &last);
    static QList<int> daysFor(int year, int month, const QDateTime &first, const QDateTime &last);
    // Kept when listed; otherwise the first entry when smaller than it, else the last entry.
    static int clampInto(int value, const QList<int> &list);

    // Shows the sheet over `context`'s window; the layer closes with a QDateTime on confirm and
    // with no value on cancel or a tap outside.
    static OverlayLayer *present(QWidget *context, const std::optional<QDateTime> &initial,
                                 const QString &title);

    QDateTime selectedDateTime() const;
    int year() const { return _year; }
    int month() const { return _month; }
    int day() const { return _day; }
    const QList<int> &months() const { return _months; }
    const QList<int> &days() const { return _days; }

    WheelPicker *yearWheel() const { return _yearController; }
    WheelPicker *monthWheel() const { return _monthController; }
    WheelPicker *dayWheel() const { return _dayController; }
    WheelPicker *hourWheel() const { return _hourController; }
    WheelPicker *minuteWheel() const { return _minuteController; }
    StyledButton *confirmButton() const { return m_confirm; }
    StyledButton *cancelButton() const { return m_cancel; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool isWide() const;
    void applyMetrics();
    void rebuildMonths();
    void rebuildDays();
    void onYearTurned(int index);
    void onMonthTurned(int index);
    void close(const QVariant &result);

    QString m_title;
    QDateTime m_first;
    QDateTime m_last;

    int _year = 0;
    int _month = 1;
    int _day = 1;
    int _hour = 0;
    int _minute = 0;
    QList<int> _years;
    QList<int> _months;
    QList<int> _days;
    QList<int> _hours;
    QList<int> _minutes;

    WheelPicker *_yearController;
    WheelPicker *_monthController;
    WheelPicker *_dayController;
    WheelPicker *_hourController;
    WheelPicker *_minuteController;

    KitText *m_titleText;
    StyledButton *m_cancel;
    StyledButton *m_confirm;
    QWidget *m_header;
    QWidget *m_wheelArea;
    int m_sideMargin = 10;
    int m_areaHeight = 232;
    int m_rowHeight = 40;
};

namespace MoDateUtils {

// Lets the user pick a date and time to the minute in the wheel sheet; nothing when the sheet is
// cancelled or dismissed. Seconds of the result are zero.
QCoro::Task<std::optional<QDateTime>> openDateTimePicker(QWidget *context,
                                                         std::optional<QDateTime> initial,
                                                         QString title);

}  // namespace MoDateUtils
