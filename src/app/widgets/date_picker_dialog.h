#pragma once

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/base_dialog.h"

class KitText;
class OverlayLayer;
class StyledButton;

// The days of one month in a 7 × 6 grid (weeks start on Sunday). Days outside [first, last] or
// refused by the predicate are drawn faded and cannot be chosen by click or keyboard.
class CalendarMonthView : public QWidget {
    Q_OBJECT
public:
    CalendarMonthView(QDate first, QDate last, std::function<bool(QDate)> selectable,
                      QWidget *parent = nullptr);

    bool isSelectable(QDate day) const;
    QDate selectedDate() const { return m_selected; }
    // Selects `day` when it is selectable (and shows its month); returns whether it did.
    bool select(QDate day);
    QDate month() const { return m_month; }  // the 1st of the shown month
    void showMonth(QDate anyDay);            // limited to the months of [first, last]
    bool canShowPrevious() const;
    bool canShowNext() const;
    QRect cellRect(QDate day) const;         // empty when the day is not in the shown month

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectedDateChanged(QDate day);
    void monthChanged(QDate month);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QDate dayAt(const QPoint &pos) const;
    // The nearest selectable day from `from` (exclusive) going `step` days at a time, or none.
    QDate nextSelectable(QDate from, int step) const;
    int cellHeight() const;
    int headerHeight() const;

    QDate m_first;
    QDate m_last;
    std::function<bool(QDate)> m_selectable;
    QDate m_selected;
    QDate m_month;
    int m_wheelRemainder = 0;
};

// The calendar date picker: a month header with previous/next arrows above the month grid, and
// "取消"/"确定". Confirm closes the layer with the chosen day (see resultFor).
class DatePickerDialog : public BaseDialog {
    Q_OBJECT
public:
    struct Dates {
        QDateTime initial;
        QDateTime first;
        QDateTime last;
    };

    // Fills the defaults (initial now; first 1 January of initial's year − 100; last 1 January of
    // initial's year + 10) and moves an initial outside [first, last] to first. Throws
    // std::invalid_argument("firstDate 不能晚于 lastDate") when first is later than last.
    static Dates resolve(std::optional<QDateTime> initial, std::optional<QDateTime> first,
                         std::optional<QDateTime> last, const QDateTime &now);
    // The chosen day today: `now` with its time of day; any other day: its local midnight.
    static QDateTime resultFor(QDate chosen, const QDateTime &now);

    DatePickerDialog(const Dates &dates, std::function<bool(QDate)> selectableDayPredicate,
                     QWidget *parent = nullptr);

    static OverlayLayer *present(QWidget *context, const Dates &dates,
                                 std::function<bool(QDate)> selectableDayPredicate);

    CalendarMonthView *monthView() const { return m_view; }
    KitText *monthTitle() const { return m_monthTitle; }
    StyledButton *previousButton() const { return m_prev; }
    StyledButton *nextButton() const { return m_next; }

private:
    void syncHeader();

    CalendarMonthView *m_view;
    KitText *m_monthTitle;
    StyledButton *m_prev;
    StyledButton *m_next;
};

namespace MoDateUtils {

// The calendar picker for a single day; nothing when the user cancels. Throws
// std::invalid_argument when `firstDate` is later than `lastDate`.
QCoro::Task<std::optional<QDateTime>> openDatePicker(
    QWidget *context, std::optional<QDateTime> initialDate = std::nullopt,
    std::optional<QDateTime> firstDate = std::nullopt, std::optional<QDateTime> lastDate = std::nullopt,
    std::function<bool(QDate)> selectableDayPredicate = {});

}  // namespace MoDateUtils
