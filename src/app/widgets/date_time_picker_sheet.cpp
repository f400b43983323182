/*
 * Offers a date and time on five wheels in a bottom sheet and returns the choice through the
 * layer's result. For each wheel a value list and a current value are kept side by side, and a
 * wheel index means a position in its list. Turning the year rebuilds months and then days,
 * turning the month rebuilds days, and values that no longer fit are clamped before the wheels are
 * moved onto them. Layout numbers come from applyMetrics and are shared with sizeHint and
 * paintEvent, which draws the card and the highlight behind the wheels. openDateTimePicker wraps
 * it all in a coroutine that waits for the layer to close.
 */
#include "widgets/date_time_picker_sheet.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

#include "common/clock.h"
#include "widgets/kit_hooks.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/wheel_picker.h"

namespace {

// Both ends are included, and from greater than to gives an empty list.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int v = from; v <= to; ++v) out << v;
    return out;
}

// With twoDigits a value is padded with zeros, so 5 becomes 05 before the suffix; without it the
// number is written as it is.
QStringList labels(const QList<int> &values, const QString &suffix, bool twoDigits) {
    QStringList out;
    out.reserve(values.size());
    for (int v : values)
        out << (twoDigits ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v)) + suffix;
    return out;
}

// A value missing from the list maps to the first position, so the wheel is not handed -1.
int positionOf(const QList<int> &list, int value) {
    const qsizetype i = list.indexOf(value);
    return i < 0 ? 0 : int(i);
}

}  // namespace

// The limits are whole years around now: for a day in 2024 they run from 2014-01-01 00:00 to
// 2039-12-31 23:59.
QDateTime DateTimePickerSheet::rangeFirst(const QDateTime &now) {
    return QDateTime(QDate(now.date().year() - 10, 1, 1), QTime(0, 0));
}

QDateTime DateTimePickerSheet::rangeLast(const QDateTime &now) {
    return QDateTime(QDate(now.date().year() + 15, 12, 31), QTime(23, 59));
}

// A missing initial means now. An invalid one, or one outside the limits on either side, falls
// back to the first limit and not to the nearest. Seconds are dropped because the wheels stop at
// minutes: 14:05:37 becomes 14:05.
QDateTime DateTimePickerSheet::startValue(const std::optional<QDateTime> &initial, const QDateTime &now) {
    const QDateTime first = rangeFirst(now);
    const QDateTime last = rangeLast(now);
    QDateTime start = initial.value_or(now);
    if (!start.isValid() || start < first || start > last) start = first;
    const QTime t = start.time();
    return QDateTime(start.date(), QTime(t.hour(), t.minute()));
}

// Only the boundary years are cut. With limits 2020-03-10 and 2022-05-20, 2020 offers 3 to 12,
// 2021 offers 1 to 12 and 2022 offers 1 to 5. The std::max keeps at least one entry in the list.
QList<int> DateTimePickerSheet::monthsFor(int year, const QDateTime &first, const QDateTime &last) {
    const int from = year == first.date().year() ? first.date().month() : 1;
    const int to = year == last.date().year() ? last.date().month() : 12;
    return range(from, std::max(from, to));
}

// The month's real length applies first, then the limits cut the boundary months. With limits
// 2020-03-10 and 2022-05-20, March 2020 offers 10 to 31, May 2022 offers 1 to 20 and February 2021
// offers 1 to 28.
QList<int> DateTimePickerSheet::daysFor(int year, int month, const QDateTime &first, const QDateTime &last) {
    int from = 1;
    int to = QDate(year, month, 1).daysInMonth();
    if (year == first.date().year() && month == first.date().month()) from = first.date().day();
    if (year == last.date().year() && month == last.date().month()) to = std::min(to, last.date().day());
    return range(from, std::max(from, to));
}

// Relies on the list being ascending without gaps, as range builds it, so a missing value lies
// either below the first entry or above the last. An empty list leaves the value unchanged.
int DateTimePickerSheet::clampInto(int value, const QList<int> &list) {
    if (list.isEmpty() || list.contains(value)) return value;
    return value < list.first() ? list.first() : list.last();
}

// Expects initial to lie within first and last, which present ensures through startValue. The year
// and month must be set before the month and day lists are built from them.
DateTimePickerSheet::DateTimePickerSheet(const QString &title, const QDateTime &initial,
                                         const QDateTime &first, const QDateTime &last, QWidget *parent)
    : QWidget(parent), m_title(title), m_first(first), m_last(last) {
    _year = initial.date().year();
    _month = initial.date().month();
    _day = initial.date().day();
    _hour = initial.time().hour();
    _minute = initial.time().minute();
    _years = range(first.date().year(), last.date().year());
    _hours = range(0, 23);
    _minutes = range(0, 59);
    _months = monthsFor(_year, first, last);
    _days = daysFor(_year, _month, first, last);
    _day = clampInto(_day, _days);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);

    m_header = new QWidget;
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(0, 0, 0, 0);
    auto textButton = [](const QString &text, bool confirm, std::function<void()> pressed) {
        // confirm is captured by value because the style function is kept by the button after this
        // helper has returned.
        auto *b = new StyledButton(text, [confirm](const QWidget *self) {
            ButtonStyle s = EntityControlStyles::sheetTextButton();
            if (!confirm) s.foreground = entityPalette(self).mutedText;
            else s.foreground = KitTheme::current().primary;
            s.minWidth = 64;
            s.fontPx = 15 * KitHooks::fontScale();
            return s;
        }, std::move(pressed));
        return b;
    };
    // The empty braces make an invalid QVariant, which openDateTimePicker reads as no result.
    m_cancel = textButton(QStringLiteral("取消"), false, [this] { close({}); });
    m_cancel->setObjectName(QStringLiteral("sheetCancel"));
    m_confirm = textButton(QStringLiteral("确定"), true, [this] { close(selectedDateTime()); });
    m_confirm->setObjectName(QStringLiteral("sheetConfirm"));
    m_titleText = new KitText(title, 17 * KitHooks::fontScale(), 700,
                              [](const QWidget *w) { return entityPalette(w).strongText; });
    m_titleText->setAlignment(Qt::AlignCenter);
    head->addWidget(m_cancel);
    head->addWidget(m_titleText, 1);
    head->addWidget(m_confirm);
    column->addWidget(m_header);

    // This widget only reserves a one-pixel row in the layout; paintEvent draws a line there
    // across the full width of the card.
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("sheetDivider"));
    column->addWidget(divider);

    m_wheelArea = new QWidget;
    auto *wheels = new QHBoxLayout(m_wheelArea);
    wheels->setContentsMargins(0, 0, 0, 0);
    wheels->setSpacing(0);
    auto makeWheel = [&](const char *name, int stretch) {
        auto *w = new WheelPicker;
        w->setObjectName(QLatin1String(name));
        wheels->addWidget(w, stretch);
        return w;
    };
    // The year labels are the longest, so that wheel gets a larger share: of 540 pixels about 140
    // go to the year and 100 to each other wheel.
    _yearController = makeWheel("yearWheel", 14);
    _monthController = makeWheel("monthWheel", 10);
    _dayController = makeWheel("dayWheel", 10);
    _hourController = makeWheel("hourWheel", 10);
    _minuteController = makeWheel("minuteWheel", 10);
    column->addWidget(m_wheelArea);

    _yearController->setItems(labels(_years, QStringLiteral("年"), false));
    _monthController->setItems(labels(_months, QStringLiteral("月"), false));
    _dayController->setItems(labels(_days, QStringLiteral("日"), false));
    _hourController->setItems(labels(_hours, QStringLiteral("时"), true));
    _minuteController->setItems(labels(_minutes, QStringLiteral("分"), true));
    // The wheels are positioned before the signals are connected, so the starting values do not
    // run the turn handlers.
    _yearController->setCurrentIndex(positionOf(_years, _year));
    _monthController->setCurrentIndex(positionOf(_months, _month));
    _dayController->setCurrentIndex(positionOf(_days, _day));
    _hourController->setCurrentIndex(positionOf(_hours, _hour));
    _minuteController->setCurrentIndex(positionOf(_minutes, _minute));

    connect(_yearController, &WheelPicker::currentIndexChanged, this, &DateTimePickerSheet::onYearTurned);
    connect(_monthController, &WheelPicker::currentIndexChanged, this, &DateTimePickerSheet::onMonthTurned);
    // An index outside the list keeps the previous value, which is passed as the fallback; the
    // hour and minute handlers work the same way.
    connect(_dayController, &WheelPicker::currentIndexChanged, this, [this](int i) { _day = _days.value(i, _day); });
    connect(_hourController, &WheelPicker::currentIndexChanged, this, [this](int i) { _hour = _hours.value(i, _hour); });
    connect(_minuteController, &WheelPicker::currentIndexChanged, this, [this](int i) { _minute = _minutes.value(i, _minute); });

    new WindowSizeFollower(this, [this] { applyMetrics(); });
    // The direct call gives m_areaHeight and m_rowHeight their values before sizeHint and
    // paintEvent read them.
    applyMetrics();
}

bool DateTimePickerSheet::isWide() const { return KitMetrics::isWide(this); }

// Heights grow with the font scale while margins stay fixed: at 1.25 a narrow sheet gets a wheel
// area of 290 and rows of 50. The layout cast holds because the constructor installs a
// QVBoxLayout.
void DateTimePickerSheet::applyMetrics() {
    const bool wide = isWide();
    const double scale = KitHooks::fontScale();
    m_sideMargin = wide ? 24 : 10;
    m_areaHeight = int(std::round((wide ? 260 : 232) * scale));
    m_rowHeight = int(std::round(40 * scale));
    const qreal textPx = (wide ? 20 : 16) * scale;
    // Narrow sheets float 10 in from the window edges; wide ones keep 24 inside the card.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->setContentsMargins(m_sideMargin, 0, m_sideMargin, wide ? 12 : 10);
    m_header->setContentsMargins(wide ? 0 : 8, 4, wide ? 0 : 8, 4);
    m_wheelArea->setContentsMargins(wide ? 0 : 8, 0, wide ? 0 : 8, 0);
    m_wheelArea->setFixedHeight(m_areaHeight);
    for (WheelPicker *w : {_yearController, _monthController, _dayController, _hourController, _minuteController}) {
        // paintEvent sizes the highlight band from the same m_rowHeight, so the two must change
        // together.
        w->setRowHeight(m_rowHeight);
        w->setTextPixelSize(textPx);
    }
    // sizeHint depends on m_areaHeight, so the parent layout has to be told to ask again.
    updateGeometry();
}

// Adds up the header, the one-pixel divider, the wheel area and the wide bottom margin of 12.
QSize DateTimePickerSheet::sizeHint() const {
    const int headerH = m_header->sizeHint().height();
    return QSize(640, headerH + 1 + m_areaHeight + 12);
}

void DateTimePickerSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const bool wide = isWide();
    // The sheet itself is transparent; the card is inset on narrow windows.
    const QRectF card = wide ? QRectF(rect()) : QRectF(rect()).adjusted(10, 0, -10, 0);
    QPainterPath path;
    const qreal r = 16;
    // Only the top corners are rounded, each by a curve whose control point is the corner itself.
    // The lower edge stays square.
    path.moveTo(card.left(), card.bottom() + 1);
    path.lineTo(card.left(), card.top() + r);
    path.quadTo(card.left(), card.top(), card.left() + r, card.top());
    path.lineTo(card.right() + 1 - r, card.top());
    path.quadTo(card.right() + 1, card.top(), card.right() + 1, card.top() + r);
    path.lineTo(card.right() + 1, card.bottom() + 1);
    path.closeSubpath();
    paintDialogSurface(&p, path, this);

    const QRect header = m_header->geometry();
    // QRect::bottom() is the last row inside the header, so the + 1 lands on the row the divider
    // widget occupies.
    p.fillRect(QRectF(card.left(), header.bottom() + 1, card.width(), 1),
               KitMetrics::withAlpha(pal.outline, 0.18));

    const QRect area = m_wheelArea->geometry();
    // The band is centred on the wheel area: with a top of 45, a height of 232 and rows of 40, the
    // middle is 161 and the band runs from 141 to 181. The sheet paints before its child widgets,
    // so the wheels' text appears over it.
    const qreal mid = area.top() + area.height() / 2.0;
    const QRectF band(area.left() + (wide ? 0 : 8), mid - m_rowHeight / 2.0,
                      area.width() - (wide ? 0 : 16), m_rowHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(KitMetrics::withAlpha(KitTheme::current().primary, KitTheme::current().dark ? 0.22 : 0.10));
    p.drawRoundedRect(band, 8, 8);
}

// Needs _year to be up to date. _month is clamped too, so rebuildDays can run straight after it.
void DateTimePickerSheet::rebuildMonths() {
    _months = monthsFor(_year, m_first, m_last);
    _month = clampInto(_month, _months);
    _monthController->setItems(labels(_months, QStringLiteral("月"), false));
}

// Needs both _year and _month to be up to date. Going from 31 January to February 2023 leaves _day
// at 28, and it stays 28 on the way back to January.
void DateTimePickerSheet::rebuildDays() {
    _days = daysFor(_year, _month, m_first, m_last);
    _day = clampInto(_day, _days);
    _dayController->setItems(labels(_days, QStringLiteral("日"), false));
}

// Months come before days because the day list depends on the clamped month. Turning from 29
// February 2024 to 2023 keeps the month and moves the day to 28.
void DateTimePickerSheet::onYearTurned(int index) {
    _year = _years.value(index, _year);
    rebuildMonths();
    rebuildDays();
    // Lists were rebuilt under the wheels; bring them onto the (possibly clamped) values.
    const int monthPos = positionOf(_months, _month);
    // The same month can sit at another index after a rebuild: May is at 2 in a list starting with
    // March but at 4 in a full year. A wheel already in place is left alone.
    if (_monthController->currentIndex() != monthPos) _monthController->setCurrentIndex(monthPos, true);
    const int dayPos = positionOf(_days, _day);
    if (_dayController->currentIndex() != dayPos) _dayController->setCurrentIndex(dayPos, true);
    update();
}

void DateTimePickerSheet::onMonthTurned(int index) {
    _month = _months.value(index, _month);
    rebuildDays();
    const int dayPos = positionOf(_days, _day);
    if (_dayController->currentIndex() != dayPos) _dayController->setCurrentIndex(dayPos, true);
    update();
}

// The clamping in rebuildDays keeps _day within the chosen month, so the three parts form a real
// date. Seconds are zero.
QDateTime DateTimePickerSheet::selectedDateTime() const {
    return QDateTime(QDate(_year, _month, _day), QTime(_hour, _minute));
}

// Does nothing while the sheet is not inside an overlay layer.
void DateTimePickerSheet::close(const QVariant &result) {
    if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close(result);
}

OverlayLayer *DateTimePickerSheet::present(QWidget *context, const std::optional<QDateTime> &initial,
                                           const QString &title) {
    // One reading of the clock serves the start value and both limits, so they cannot disagree
    // around the turn of a year.
    const QDateTime now = Clock::now();
    auto *sheet = new DateTimePickerSheet(title, startValue(initial, now), rangeFirst(now), rangeLast(now));
    OverlayLayer *layer = OverlayHost::of(context)->showBottomSheet(sheet, true);
    layer->setPicker(true);
    return layer;
}

namespace MoDateUtils {

// initial and title are taken by value so that they live in the coroutine's own frame while it is
// suspended.
QCoro::Task<std::optional<QDateTime>> openDateTimePicker(QWidget *context, std::optional<QDateTime> initial,
                                                         QString title) {
    OverlayLayer *layer = DateTimePickerSheet::present(context, initial, title);
    // Closing with an invalid value (cancel, tap outside) means no result.
    auto closing = OverlayLayer::result(layer);
    const QVariant result = co_await std::move(closing);
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toDateTime();
}

}  // namespace MoDateUtils
