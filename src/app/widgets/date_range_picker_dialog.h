#pragma once

#include <QDate>

#include <optional>
#include <utility>

#include "widgets/date_picker_dialog.h"
#include "widgets/base_dialog.h"

class KitText;
class OverlayLayer;
class StyledButton;

// A month grid that marks a range: the first tap picks the start, the second the end (a day
// before the start restarts the range there), a third tap starts over.
class DateRangeMonthView : public CalendarMonthView {
    Q_OBJECT
public:
    DateRangeMonthView(QDate first, QDate last, QWidget *parent = nullptr);

    QDate rangeStart() const { return m_start; }
    QDate rangeEnd() const { return m_end; }
    void setRange(QDate start, QDate end);
    // Applies one tap on `day` to the range; false for a day outside [first, last].
    bool pick(QDate day);

Q_SIGNALS:
    void rangeChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QDate m_start;
    QDate m_end;
};

// The date-range picker of the time filter: month header with arrows, the range grid and the
// chosen range in words; "确定" closes with a QVariantList of the start and end QDate (with only a
// start picked the range is that one day).
class DateRangePickerDialog : public BaseDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(QDate first, QDate last, std::optional<std::pair<QDate, QDate>> initial,
                          QWidget *parent = nullptr);

    static OverlayLayer *present(QWidget *context, QDate first, QDate last,
                                 std::optional<std::pair<QDate, QDate>> initial);
    // The range a dialog result stands for; none for no result.
    static std::optional<std::pair<QDate, QDate>> rangeOf(const QVariant &result);

    DateRangeMonthView *monthView() const { return m_view; }
    KitText *rangeText() const { return m_rangeText; }

private:
    void syncHeader();

    DateRangeMonthView *m_view;
    KitText *m_monthTitle;
    KitText *m_rangeText;
    StyledButton *m_prev;
    StyledButton *m_next;
};
