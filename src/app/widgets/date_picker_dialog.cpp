/*
 * Shows a month calendar in a dialog and hands the chosen day back to a coroutine.
 * openDatePicker() resolves the range, presents the dialog and waits for its layer to close with a
 * value or without one. In the calendar, clicks and arrow keys go through select(), while the
 * wheel, page keys and header arrows go through showMonth(), so the range and predicate are
 * checked in one place. Both report changes by signal, and the dialog answers each signal by
 * refreshing its title, arrows and confirm button.
 */
#include "widgets/date_picker_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "common/clock.h"
#include "widgets/kit_hooks.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"

namespace {

QDate firstOfMonth(QDate d) { return QDate(d.year(), d.month(), 1); }

// Sunday-first column of a day: Qt numbers Monday 1 .. Sunday 7.
int columnOf(QDate d) { return d.dayOfWeek() % 7; }

}  // namespace

// ---- CalendarMonthView

CalendarMonthView::CalendarMonthView(QDate first, QDate last, std::function<bool(QDate)> selectable,
                                     QWidget *parent)
    : QWidget(parent), m_first(first), m_last(last), m_selectable(std::move(selectable)) {
    setFocusPolicy(Qt::StrongFocus);
    // Set directly, without a signal; from here on m_month is kept as the first day of a month,
    // which cellRect(), dayAt() and the paging tests rely on.
    m_month = firstOfMonth(first);
}

bool CalendarMonthView::isSelectable(QDate day) const {
    // Both ends of the range can be chosen. Invalid dates are refused here, so callers may pass on
    // the empty result of dayAt() or nextSelectable() unchecked.
    if (!day.isValid() || day < m_first || day > m_last) return false;
    return !m_selectable || m_selectable(day);
}

bool CalendarMonthView::select(QDate day) {
    if (!isSelectable(day)) return false;
    // The month moves first, so a monthChanged handler still sees the old selection;
    // selectedDateChanged follows once the new day is stored.
    showMonth(day);
    if (day != m_selected) {
        m_selected = day;
        update();
        Q_EMIT selectedDateChanged(day);
    }
    // Choosing the selected day again also succeeds, only without a signal.
    return true;
}

void CalendarMonthView::showMonth(QDate anyDay) {
    if (!anyDay.isValid()) return;
    QDate m = firstOfMonth(anyDay);
    // Paging past either end stays on the last reachable month and, if that is already shown,
    // emits nothing. std::clamp needs m_first to be no later than m_last.
    m = std::clamp(m, firstOfMonth(m_first), firstOfMonth(m_last));
    if (m == m_month) return;
    m_month = m;
    update();
    Q_EMIT monthChanged(m);
}

bool CalendarMonthView::canShowPrevious() const { return m_month > firstOfMonth(m_first); }
bool CalendarMonthView::canShowNext() const { return m_month < firstOfMonth(m_last); }

int CalendarMonthView::cellHeight() const { return int(std::round(38 * KitHooks::fontScale())); }
int CalendarMonthView::headerHeight() const { return int(std::round(28 * KitHooks::fontScale())); }

// Six rows cover the longest case, a month of 31 days that starts on a Saturday: its last day has
// index 6 + 30 = 36, in the sixth row. The height therefore stays the same from month to month.
QSize CalendarMonthView::sizeHint() const { return QSize(7 * 44, headerHeight() + 6 * cellHeight()); }

QRect CalendarMonthView::cellRect(QDate day) const {
    if (!day.isValid() || firstOfMonth(day) != m_month) return {};
    // Counts cells from the top left. If the 1st is a Wednesday, column 3, the 5th has index 7 and
    // opens the second row.
    const int index = columnOf(m_month) + day.day() - 1;
    const qreal w = width() / 7.0;
    const int x = int(std::round((index % 7) * w));
    // The right edge is rounded like the next cell's left edge, so cells meet without gaps or
    // overlaps. At a width of 300 they are 42 or 43 wide.
    const int x2 = int(std::round((index % 7 + 1) * w));
    return QRect(x, headerHeight() + (index / 7) * cellHeight(), x2 - x, cellHeight());
}

QDate CalendarMonthView::dayAt(const QPoint &pos) const {
    if (pos.y() < headerHeight() || width() <= 0) return {};
    const int col = std::clamp(int(pos.x() / (width() / 7.0)), 0, 6);
    const int row = (pos.y() - headerHeight()) / cellHeight();
    // The inverse of cellRect(): with the 1st in column 3, row 1 and column 0 give 7 + 0 - 3 + 1 =
    // 5. Blank cells before or after the month fall outside 1 to daysInMonth() and give an invalid
    // date.
    const int day = row * 7 + col - columnOf(m_month) + 1;
    if (row > 5 || day < 1 || day > m_month.daysInMonth()) return {};
    return m_month.addDays(day - 1);
}

QDate CalendarMonthView::nextSelectable(QDate from, int step) const {
    // Refused days are skipped in strides of step, so Up and Down keep the weekday where they can;
    // the search ends at the first date outside the range.
    for (QDate d = from.addDays(step); d >= m_first && d <= m_last; d = d.addDays(step))
        if (isSelectable(d)) return d;
    // A week step that runs off the range may still find a day a single step away.
    if (std::abs(step) > 1) return nextSelectable(from, step > 0 ? 1 : -1);
    return {};
}

void CalendarMonthView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    const double scale = KitHooks::fontScale();

    static const QStringList weekdays = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                         QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                         QStringLiteral("六")};
    p.setFont(KitMetrics::font(12 * scale, 500));
    p.setPen(pal.mutedText);
    const qreal w = width() / 7.0;
    for (int c = 0; c < 7; ++c)
        p.drawText(QRectF(c * w, 0, w, headerHeight()), Qt::AlignCenter, weekdays[c]);

    const QDate today = Clock::now().date();
    const QFont dayFont = KitMetrics::font(14 * scale, 500);
    const QFont selectedFont = KitMetrics::font(14 * scale, 700);
    for (int d = 1; d <= m_month.daysInMonth(); ++d) {
        const QDate day = m_month.addDays(d - 1);
        const QRect cell = cellRect(day);
        // The 4 pixels leave room for the focus ring, which is drawn 2 pixels outside the circle.
        const qreal diameter = std::min(cell.width(), cell.height()) - 4;
        // QRect::center() is in whole pixels; the added half moves it to the middle of that pixel.
        const QRectF circle(cell.center().x() + 0.5 - diameter / 2, cell.center().y() + 0.5 - diameter / 2,
                            diameter, diameter);
        const bool enabled = isSelectable(day);
        const bool selected = day == m_selected;
        // The selection comes first, so a selected today gets the filled circle and not the
        // outline.
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawEllipse(circle);
        } else if (day == today) {
            p.setPen(QPen(enabled ? primary : KitMetrics::withAlpha(primary, 0.4), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
        }
        if (selected && hasFocus()) {
            p.setPen(QPen(KitMetrics::withAlpha(primary, 0.5), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
        }
        QColor text = selected ? QColor(Qt::white) : (day == today ? primary : pal.strongText);
        if (!enabled) text = KitMetrics::withAlpha(pal.mutedText, 0.45);
        p.setPen(text);
        p.setFont(selected ? selectedFont : dayFont);
        p.drawText(cell, Qt::AlignCenter, QString::number(d));
    }
}

void CalendarMonthView::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) select(dayAt(e->position().toPoint()));
    e->accept();
}

void CalendarMonthView::wheelEvent(QWheelEvent *e) {
    e->accept();
    // One wheel notch is 120 units, but touchpads send less, so the rest is carried over. Three
    // events of 50 make 150: one month is turned and 30 remain. Division truncates toward zero, so
    // the other direction works the same way.
    m_wheelRemainder += e->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    if (steps == 0) return;
    m_wheelRemainder -= steps * 120;
    // Turning the wheel up gives positive steps and goes to earlier months.
    showMonth(m_month.addMonths(-steps));
}

void CalendarMonthView::keyPressEvent(QKeyEvent *e) {
    int step = 0;
    switch (e->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    // The page keys move only the shown month; the selection stays where it was, possibly out of
    // view.
    case Qt::Key_PageUp: showMonth(m_month.addMonths(-1)); e->accept(); return;
    case Qt::Key_PageDown: showMonth(m_month.addMonths(1)); e->accept(); return;
    default: QWidget::keyPressEvent(e); return;
    }
    // With nothing selected yet, start from the edge of the shown month.
    const QDate from = m_selected.isValid() ? m_selected
                       : step > 0           ? m_month.addDays(-1)
                                            : m_month.addDays(m_month.daysInMonth());
    // When no day is found the date is invalid and select() refuses it, so the selection does not
    // move.
    select(nextSelectable(from, step));
    e->accept();
}

// ---- DatePickerDialog

DatePickerDialog::Dates DatePickerDialog::resolve(std::optional<QDateTime> initial, std::optional<QDateTime> first,
                                                  std::optional<QDateTime> last, const QDateTime &now) {
    Dates d;
    d.initial = initial.value_or(now);
    // The default range is built around the initial date's year, not today's: an initial day in
    // 2024 gives 1 January 1924 to 1 January 2034.
    const int year = d.initial.date().year();
    d.first = first.value_or(QDateTime(QDate(year - 100, 1, 1), QTime(0, 0)));
    d.last = last.value_or(QDateTime(QDate(year + 10, 1, 1), QTime(0, 0)));
    if (d.first > d.last) throw std::invalid_argument("firstDate 不能晚于 lastDate");
    // An initial time past either end falls back to the first date, even when it was too late. The
    // range was checked just before, so the result lies within it.
    if (d.initial < d.first || d.initial > d.last) d.initial = d.first;
    return d;
}

QDateTime DatePickerDialog::resultFor(QDate chosen, const QDateTime &now) {
    // Today comes back with the current time of day, any other day as midnight.
    if (chosen == now.date()) return now;
    return QDateTime(chosen, QTime(0, 0));
}

namespace {

StyledButton *arrowButton(const QString &glyph, std::function<void()> pressed) {
    auto *b = new StyledButton(glyph, [](const QWidget *self) {
        ButtonStyle s = EntityControlStyles::iconCompact(36);
        s.foreground = KitTheme::textTint(KitTheme::current().primary);
        s.disabledForeground = KitMetrics::withAlpha(entityPalette(self).mutedText, 0.4);
        s.fontPx = 22;
        return s;
    }, std::move(pressed));
    return b;
}

}  // namespace

DatePickerDialog::DatePickerDialog(const Dates &dates, std::function<bool(QDate)> selectableDayPredicate,
                                   QWidget *parent)
    : BaseDialog(new QWidget, QString(), QStringLiteral("确定"), {}, true, false, parent) {
    QWidget *body = content();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // m_view does not exist yet; the lambda reads the member only when pressed, after the
    // constructor has set it.
    m_prev = arrowButton(QStringLiteral("‹"), [this] { m_view->showMonth(m_view->month().addMonths(-1)); });
    m_prev->setObjectName(QStringLiteral("previousMonth"));
    m_next = arrowButton(QStringLiteral("›"), [this] { m_view->showMonth(m_view->month().addMonths(1)); });
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_monthTitle = new KitText(QString(), 16 * KitHooks::fontScale(), 700,
                               [](const QWidget *w) { return entityPalette(w).strongText; });
    m_monthTitle->setAlignment(Qt::AlignCenter);
    header->addWidget(m_prev);
    header->addWidget(m_monthTitle, 1);
    header->addWidget(m_next);
    column->addLayout(header);

    m_view = new CalendarMonthView(dates.first.date(), dates.last.date(), std::move(selectableDayPredicate));
    column->addWidget(m_view);

    // An initial day the predicate refuses is shown but not selected; confirm waits for a choice.
    if (!m_view->select(dates.initial.date())) m_view->showMonth(dates.initial.date());
    // Connected after the initial selection, so its signals go unheard and the syncHeader() call
    // below sets the first state. Both signals are needed: monthChanged arrives before the new day
    // is stored, too early to enable the confirm button.
    connect(m_view, &CalendarMonthView::monthChanged, this, [this] { syncHeader(); });
    connect(m_view, &CalendarMonthView::selectedDateChanged, this, [this] { syncHeader(); });
    confirmButton()->setOnPressed([this] {
        const QDate chosen = m_view->selectedDate();
        // The clock is read on confirming, not on opening, so the returned time is current even if
        // the dialog stood open for a while.
        if (chosen.isValid()) close(resultFor(chosen, Clock::now()));
    });
    syncHeader();  // after setOnPressed, which enables the button
    m_view->setFocus();
}

void DatePickerDialog::syncHeader() {
    const QDate m = m_view->month();
    m_monthTitle->setText(QStringLiteral("%1年%2月").arg(m.year()).arg(m.month()));
    m_prev->setEnabled(m_view->canShowPrevious());
    m_next->setEnabled(m_view->canShowNext());
    confirmButton()->setEnabled(m_view->selectedDate().isValid());
}

OverlayLayer *DatePickerDialog::present(QWidget *context, const Dates &dates,
                                        std::function<bool(QDate)> selectableDayPredicate) {
    auto *dialog = new DatePickerDialog(dates, std::move(selectableDayPredicate));
    OverlayLayer *layer = dialog->showOn(context);
    layer->setPicker(true);
    return layer;
}

namespace MoDateUtils {

QCoro::Task<std::optional<QDateTime>> openDatePicker(QWidget *context, std::optional<QDateTime> initialDate,
                                                     std::optional<QDateTime> firstDate,
                                                     std::optional<QDateTime> lastDate,
                                                     std::function<bool(QDate)> selectableDayPredicate) {
    // A reversed range throws here, before any dialog is shown.
    const DatePickerDialog::Dates dates = DatePickerDialog::resolve(initialDate, firstDate, lastDate, Clock::now());
    OverlayLayer *layer = DatePickerDialog::present(context, dates, std::move(selectableDayPredicate));
    // Closing with an invalid value (cancel, tap outside) means no result.
    auto closing = OverlayLayer::result(layer);
    // The coroutine is suspended until the layer closes. The confirm button closes it with the
    // QDateTime from resultFor(), which is unpacked below.
    const QVariant result = co_await std::move(closing);
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toDateTime();
}

}  // namespace MoDateUtils
