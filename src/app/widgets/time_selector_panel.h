#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

#include "common/time_filter_type.h"

class QBoxLayout;
class OverlayLayer;
class TimeKindStrip;
class TimeValueField;

// The time filter of the list and report screens: five kind buttons beside a field that shows
// the chosen period and opens its picker. User actions report (kind, start, end) in Unix seconds;
// the owner stores them and hands them back through setParams, so the owner's state is the truth.
class TimeSelectorPanel : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(TimeFilterType type, qint64 start, qint64 end)>;
    using Range = std::pair<QDate, QDate>;

    struct Params {
        OnChanged onChanged;
        TimeFilterType initialType = TimeFilterType::all;
        qint64 startTime = 0;  // below 1: none
        qint64 endTime = 0;    // below 1: none
        bool compact = false;
    };

    // Order of the kind buttons in the strip.
    static const QList<TimeFilterType> kStripOrder;

    explicit TimeSelectorPanel(Params params, QWidget *parent = nullptr);

    // New parameters from the owner's rebuild; never calls onChanged.
    void setParams(Params params);

    // A tap on a kind button.
    void selectType(TimeFilterType type);
    // A tap on the value field: opens the picker of the kind (none while the kind is all).
    OverlayLayer *openPicker();

    TimeFilterType selectedType() const { return _selectedType; }
    QDate selectedYear() const { return _selectedYear; }
    QDate selectedMonth() const { return _selectedMonth; }
    QDate selectedDay() const { return _selectedDay; }
    std::optional<Range> customRange() const { return _customRange; }

    // The text the value field shows in the current layout.
    QString valueText() const;
    bool isCompactLayout() const;
    QWidget *kindButton(TimeFilterType type) const;
    QWidget *valueField() const;
    // The size a kind button's label is drawn at.
    qreal kindLabelPx(TimeFilterType type) const;

    static QString kindLabel(TimeFilterType type);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    // Shows the new selection and reports the period of `type`.
    void settle(TimeFilterType type);
    void notifyPeriod(TimeFilterType type);
    void report(TimeFilterType type, qint64 start, qint64 end, bool requireNonZero);
    void applyLayout();
    void syncChildren();
    double textScale() const;
    OverlayLayer *openYearSheet();
    OverlayLayer *openMonthSheet();
    OverlayLayer *openDaySheet();
    OverlayLayer *openRangePicker();

    Params m_params;
    TimeFilterType _selectedType;
    QDate _selectedYear;
    QDate _selectedMonth;
    QDate _selectedDay;
    std::optional<Range> _customRange;

    QBoxLayout *m_box;
    TimeKindStrip *m_strip;
    TimeValueField *m_field;

    QString _formatValue(bool shortYear) const;
    static std::optional<QDate> _fromTimestamp(qint64 seconds);
    static int _lastDayInMonth(int year, int month);
    static QList<int> _daysInMonth(int year, int month);
    // The date the kind `target` starts from when switching away from `old`.
    QDate _dateForType(TimeFilterType target) const;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    static QList<int> _selectableYears(const QDateTime &now);
    static int _clampToValues(int value, const QList<int> &values);
};
