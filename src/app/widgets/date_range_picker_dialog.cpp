/*
 * Lets the user mark a span of days in a month grid and hands it back as the dialog result. Mouse
 * taps and the base class's keyboard selections both end in pick, which updates m_start and m_end,
 * shows the month and emits rangeChanged. The dialog answers that signal and monthChanged with
 * syncHeader, so the title, arrows, range text and confirm button follow the grid. A valid m_start
 * with an invalid m_end is a half-picked range, which painting, text and confirming treat as a
 * single day. rangeOf turns the closing value back into a pair.
 */
#include "widgets/date_range_picker_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "widgets/kit_hooks.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"

// ---- DateRangeMonthView

DateRangeMonthView::DateRangeMonthView(QDate first, QDate last, QWidget *parent)
    : CalendarMonthView(first, last, {}, parent) {
    // Keyboard moves go through the base selection; treat each as a tap.
    connect(this, &CalendarMonthView::selectedDateChanged, this, [this](QDate day) { pick(day); });
}

// An unselectable start drops the whole range. An unselectable end, or one before the start, drops
// only the end and leaves a half-picked range.
void DateRangeMonthView::setRange(QDate start, QDate end) {
    if (!isSelectable(start)) {
        m_start = m_end = QDate();
    } else {
        m_start = start;
        m_end = isSelectable(end) && end >= start ? end : QDate();
        showMonth(start);
    }
    update();
    Q_EMIT rangeChanged();
}

// Taps on 10, 15 and 12 give 10 alone, then 10 to 15, then 12 alone, since a complete range
// restarts. Tapping the start again while the end is open makes a one-day range, because only an
// earlier day moves the start.
bool DateRangeMonthView::pick(QDate day) {
    if (!isSelectable(day)) return false;
    if (!m_start.isValid() || m_end.isValid() || day < m_start) {
        m_start = day;
        m_end = QDate();
    } else {
        m_end = day;
    }
    showMonth(day);
    update();
    Q_EMIT rangeChanged();
    return true;
}

// The base handler is not called, so a click reaches pick once, directly, and not through the base
// selection. Other buttons are accepted too but change nothing.
void DateRangeMonthView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    for (QDate d = month(); d.month() == month().month(); d = d.addDays(1)) {
        if (cellRect(d).contains(pos)) {
            pick(d);
            return;
        }
    }
}

// The range is painted before the base class paints, so the day numbers end up on top. The painter
// lives inside the if block and is gone before the base call, because a widget can have only one
// active painter at a time.
void DateRangeMonthView::paintEvent(QPaintEvent *e) {
    if (m_start.isValid()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = KitTheme::current().primary;
        const QDate last = m_end.isValid() ? m_end : m_start;
        p.setPen(Qt::NoPen);
        for (QDate d = month(); d.month() == month().month(); d = d.addDays(1)) {
            if (d < m_start || d > last) continue;
            const QRect cell = cellRect(d);
            const qreal diameter = std::min(cell.width(), cell.height()) - 4;
            const QRectF circle(cell.center().x() + 0.5 - diameter / 2, cell.center().y() + 0.5 - diameter / 2,
                                diameter, diameter);
            // A one-day range has no neighbours to join, so it gets the circle without a band.
            if (d != last || d != m_start) {
                // The band joins the days of the range; it stops at the circles' centres.
                const qreal left = d == m_start ? circle.center().x() : cell.left();
                // QRect::right() is the last column inside the cell, so the + 1 makes neighbouring
                // bands touch: a cell at x 40 that is 40 wide ends at 80, where the next one
                // begins.
                const qreal right = d == last ? circle.center().x() : cell.right() + 1;
                p.setBrush(KitMetrics::withAlpha(primary, 0.14));
                p.drawRect(QRectF(left, circle.top(), right - left, circle.height()));
            }
            if (d == m_start || d == last) {
                p.setBrush(KitMetrics::withAlpha(primary, 0.38));
                p.drawEllipse(circle);
            }
        }
    }
    CalendarMonthView::paintEvent(e);
}

// ---- DateRangePickerDialog

namespace {

// The style is passed as a function, so the theme colours are looked up whenever it is called and
// are not fixed when the arrow is built.
StyledButton *monthArrow(const QString &glyph, std::function<void()> pressed) {
    return new StyledButton(glyph, [](const QWidget *self) {
        ButtonStyle s = EntityControlStyles::iconCompact(36);
        s.foreground = KitTheme::textTint(KitTheme::current().primary);
        s.disabledForeground = KitMetrics::withAlpha(entityPalette(self).mutedText, 0.4);
        s.fontPx = 22;
        return s;
    }, std::move(pressed));
}

QString dayText(QDate d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("—"); }

}  // namespace

DateRangePickerDialog::DateRangePickerDialog(QDate first, QDate last, std::optional<std::pair<QDate, QDate>> initial,
                                             QWidget *parent)
    : BaseDialog(new QWidget, QString(), QStringLiteral("确定"), {}, true, false, parent) {
    const double scale = KitHooks::fontScale();
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(4);

    m_rangeText = new KitText(QString(), 15 * scale, 600, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_rangeText->setAlignment(Qt::AlignCenter);
    m_rangeText->setObjectName(QStringLiteral("rangeText"));
    column->addWidget(m_rangeText);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // m_view is not created yet at this point. The lambda captures this and reads the member only
    // on a press, and showMonth keeps the step within the allowed months.
    m_prev = monthArrow(QStringLiteral("‹"), [this] { m_view->showMonth(m_view->month().addMonths(-1)); });
    m_prev->setObjectName(QStringLiteral("previousMonth"));
    m_next = monthArrow(QStringLiteral("›"), [this] { m_view->showMonth(m_view->month().addMonths(1)); });
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_monthTitle = new KitText(QString(), 16 * scale, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_monthTitle->setAlignment(Qt::AlignCenter);
    header->addWidget(m_prev);
    header->addWidget(m_monthTitle, 1);
    header->addWidget(m_next);
    column->addLayout(header);

    m_view = new DateRangeMonthView(first, last);
    column->addWidget(m_view);
    // Without an initial range the grid opens on today's month, or on the nearest limit when today
    // lies outside. std::clamp requires that first is not later than last.
    if (initial) m_view->setRange(initial->first, initial->second);
    else m_view->showMonth(std::clamp(Clock::now().date(), first, last));

    connect(m_view, &CalendarMonthView::monthChanged, this, [this] { syncHeader(); });
    connect(m_view, &DateRangeMonthView::rangeChanged, this, [this] { syncHeader(); });
    confirmButton()->setOnPressed([this] {
        const QDate start = m_view->rangeStart();
        if (!start.isValid()) return;
        const QDate end = m_view->rangeEnd().isValid() ? m_view->rangeEnd() : start;
        close(QVariantList{start, end});
    });
    // The initial range and month were set before the signals were connected, so the header has to
    // be filled once by hand.
    syncHeader();
    m_view->setFocus();
}

// An open end shows the start twice, as in 2024-03-10 ~ 2024-03-10, matching what confirming
// returns. With nothing picked both sides show a dash and confirm is disabled.
void DateRangePickerDialog::syncHeader() {
    const QDate m = m_view->month();
    m_monthTitle->setText(QStringLiteral("%1年%2月").arg(m.year()).arg(m.month()));
    m_prev->setEnabled(m_view->canShowPrevious());
    m_next->setEnabled(m_view->canShowNext());
    const QDate start = m_view->rangeStart();
    const QDate end = m_view->rangeEnd().isValid() ? m_view->rangeEnd() : start;
    m_rangeText->setText(dayText(start) + QStringLiteral(" ~ ") + dayText(end));
    confirmButton()->setEnabled(start.isValid());
}

OverlayLayer *DateRangePickerDialog::present(QWidget *context, QDate first, QDate last,
                                             std::optional<std::pair<QDate, QDate>> initial) {
    return (new DateRangePickerDialog(first, last, initial))->showOn(context);
}

// An invalid result converts to an empty list and fails the size check, which must stay ahead of
// the two index accesses.
std::optional<std::pair<QDate, QDate>> DateRangePickerDialog::rangeOf(const QVariant &result) {
    const QVariantList list = result.toList();
    if (list.size() != 2) return std::nullopt;
    const QDate start = list[0].toDate();
    const QDate end = list[1].toDate();
    if (!start.isValid() || !end.isValid()) return std::nullopt;
    return std::make_pair(start, end);
}
