/*
 * Paints one month of daily debts and repayments as a single control and wraps it in a report card
 * with month arrows. setMonth stores the figures and derives the grid; painting, hit testing and
 * heightForWidth then take their positions from the same band tops and cell geometry, so the drawn
 * and the clicked cells agree. Clicks and keys both end in tapDay, which toggles the selection,
 * starts the fade and asks for a new height, because the detail band comes and goes with it. The
 * card hands each month to the body and reads its title back from the body's grid.
 */
#include "home/page/statistic/vip_month_calendar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "util/money_text.h"
#include "widgets/kit_metrics.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_text.h"
#include "widgets/line_icon.h"
#include "widgets/tap_area.h"
#include "widgets/text_scale_scope.h"

using namespace VipReportLook;
namespace geo = VipChartGeometry;

namespace {

QFont lookFont(double px, int weight) { return VipPaint::font(px, weight); }
double lineOf(double px, int weight) { return VipPaint::lineHeight(px, weight); }

QString money(const QString &text) { return MoneyText::yuan(text); }

// Index 0 is Monday, matching the grid's `lead`, so names and day columns line up.
const QStringList &weekdays() {
    static const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                   QStringLiteral("日")};
    return names;
}

// A chevron button of the month navigation: a 20-size symbol with 4 of space round it.
class NavButton : public TapArea {
public:
    NavButton(bool forward, std::function<void()> onTap, QWidget *parent)
        : TapArea(std::move(onTap), parent), m_forward(forward) {
        setObjectName(forward ? QStringLiteral("vipNextMonth") : QStringLiteral("vipPreviousMonth"));
        setAccessibleName(forward ? QStringLiteral("下个月") : QStringLiteral("上个月"));
        // 20 for the symbol plus 4 on each side; paintEvent relies on this size for its box.
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(kBright, 0x22));
            p.drawEllipse(QRectF(rect()).adjusted(0, 0, 0, 0));
        }
        const QRectF box(4, 4, 20, 20);
        if (m_forward) {
            LineIcon::paint(&p, box, LineIcon::Kind::forward, kBright);
        } else {
            // Back is the forward symbol mirrored about the box's centre, x = 14: a point at x = 4
            // lands on 24 and the other way round.
            p.translate(box.center());
            p.scale(-1, 1);
            p.translate(-box.center());
            LineIcon::paint(&p, box, LineIcon::Kind::forward, kBright);
        }
    }
    QRectF focusRingRect() const override { return QRectF(rect()).adjusted(1, 1, -1, -1); }

private:
    bool m_forward;
};

}  // namespace

// ---- VipCalendarBody

VipCalendarBody::VipCalendarBody(QWidget *parent) : VipPaintedChart(parent), m_fadeAnim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("vipCalendarBody"));
    m_fadeAnim->setDuration(160);
    // The fade runs from 0 to 1 and each value goes to m_fade, from which paintCell mixes both the
    // cell being selected and the one being left.
    m_fadeAnim->setStartValue(0.0);
    m_fadeAnim->setEndValue(1.0);
    connect(m_fadeAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toDouble();
        update();
    });
    setAccessibleName(QStringLiteral("每日欠款 / 回款"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Gives grid() and the height a valid month before the first setMonth: with no month text the
    // grid falls back to today's.
    m_grid = geo::calendarGrid(m_month.month, Clock::now().date());
}

// Selection, fading day and cursor are day numbers, so they are dropped when the month text
// differs; new figures for the same month keep them.
void VipCalendarBody::setMonth(const VipCalendarMonth &month) {
    if (month.month != m_month.month) {
        m_selected.reset();
        m_previous.reset();
        m_cursor = 1;
    }
    m_month = month;
    m_grid = geo::calendarGrid(m_month.month, Clock::now().date());
    // Needs the new m_grid. The upper bound is held to at least 1 because std::clamp is undefined
    // when its bounds cross, as they would with a dayCount of 0.
    m_cursor = std::clamp(m_cursor, 1, std::max(1, m_grid.dayCount));
    // Months differ in their number of rows, and the selected day may gain or lose its entry, so
    // the height can change.
    updateGeometry();
    update();
}

// Toggles `day`; numbers outside the month are ignored. The cursor follows, so arrow keys go on
// from the day last clicked.
void VipCalendarBody::tapDay(int day) {
    if (day < 1 || day > m_grid.dayCount)
        return;
    m_cursor = day;
    // Must be taken before m_selected changes. Tapping 5 and then 9 fades 5 out while 9 fades in;
    // tapping 9 again leaves 9 in m_previous alone, so it only fades out.
    m_previous = m_selected;
    if (m_selected == day)
        m_selected.reset();
    else
        m_selected = day;
    // A hidden control skips the fade and leaves m_fade as it is; it starts at 1, so a day
    // selected before the first show appears fully selected.
    if (isVisible()) {
        m_fade = 0;
        m_fadeAnim->stop();
        m_fadeAnim->start();
    }
    updateGeometry();
    update();
}

// Returns the first entry with that day number, so a later duplicate is ignored. The pointer leads
// into m_month.days and must not be kept across setMonth.
const VipCalendarDay *VipCalendarBody::entry(int day) const {
    for (const VipCalendarDay &d : m_month.days)
        if (d.day == day)
            return &d;
    return nullptr;
}

// A selected day without an entry has no detail: its cell looks selected, but no detail band is
// added to the height.
std::optional<VipCalendarDay> VipCalendarBody::detailDay() const {
    if (!m_selected)
        return std::nullopt;
    const VipCalendarDay *d = entry(*m_selected);
    return d ? std::optional<VipCalendarDay>(*d) : std::nullopt;
}

// Follows the window's width and not this control's, so the grid's height does not depend on the
// width passed to heightForWidth.
int VipCalendarBody::cellHeight() const { return geo::calendarCellHeight(KitMetrics::windowSize(this).width()); }

bool VipCalendarBody::isToday(int day) const {
    const QDate today = Clock::now().date();
    // The month is compared as text, so m_month.month has to be written just as
    // VipReportMonth::format writes it.
    return m_month.month == VipReportMonth::format(today.year(), today.month()) && day == today.day();
}

// Gives none, one or two lines. paintCell colours them by position and relies on debt coming
// first.
QStringList VipCalendarBody::dayLines(int day) const {
    QStringList lines;
    if (const VipCalendarDay *d = entry(day)) {
        if (d->hasDebt())
            lines << MoneyText::compact(MoneyText::centsOf(d->debt_amount));
        if (d->hasRepay())
            lines << MoneyText::compact(MoneyText::centsOf(d->repay_amount));
    }
    return lines;
}

// Stacks the bands from top to bottom, each top built from the one before. The heights repeat the
// paddings and line heights that paintEvent and paintDetail use, so a changed gap there must be
// changed here too.
VipCalendarBody::Bands VipCalendarBody::bands(int width) const {
    Q_UNUSED(width);
    const double s = scale();
    Bands b{};
    b.statsHeight = 8 + lineOf(11 * s, 400) + 4 + lineOf(16 * s, 800) + 8;
    b.headerHeight = lineOf(11 * s, 600);
    b.gridHeight = geo::calendarGridHeight(m_grid, cellHeight());
    // At least 8, the side of the legend's squares.
    b.legendHeight = std::max(8.0, lineOf(11 * s, 400));
    // Padding 10, title, 8, label, 4, value, padding 10: the steps paintDetail walks through. It
    // is 0 without a detail.
    b.detailHeight = detailDay() ? 10 + lineOf(13 * s, 700) + 8 + lineOf(11 * s, 400) + 4 + lineOf(15 * s, 700) + 10 : 0;
    b.stats = 0;
    b.header = b.statsHeight + 12;
    b.grid = b.header + b.headerHeight + 6;
    b.legend = b.grid + b.gridHeight + 10;
    // The gap of 12 is added only with a detail, so without one this is the legend's lower edge
    // and the control ends there.
    b.detail = b.legend + b.legendHeight + (b.detailHeight > 0 ? 12 : 0);
    return b;
}

int VipCalendarBody::heightForWidth(int width) const {
    const Bands b = bands(width);
    // Rounded up because line heights are fractional; cutting the fraction off would clip the last
    // band.
    return int(std::ceil(b.detail + b.detailHeight));
}

QRectF VipCalendarBody::dayRect(int day) const {
    const int cell = geo::calendarCellOf(m_grid, day);
    if (cell < 0)
        return {};
    // calendarCellRect counts from the grid's own corner; the shift by the grid band's top turns
    // that into control coordinates.
    return geo::calendarCellRect(cell, width(), cellHeight()).translated(0, bands(width()).grid);
}

// Works down the bands in order, with the days drawn cell by cell through paintCell.
void VipCalendarBody::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    const double w = width();
    const Bands b = bands(width());

    // Month totals: two tiles, 10 apart.
    const double tileW = (w - 10) / 2;
    const QString labels[2] = {QStringLiteral("本月欠款"), QStringLiteral("本月回款")};
    const QString values[2] = {money(m_month.debtAmount), money(m_month.repayAmount)};
    const QColor colors[2] = {kDebt, kRepay};
    for (int i = 0; i < 2; ++i) {
        const QRectF tile(i * (tileW + 10), b.stats, tileW, b.statsHeight);
        p.setPen(QPen(alpha(kAccent, 0x22), 1));
        p.setBrush(QColor::fromRgba(0x14FFFFFF));
        // The inset of half a pixel puts the 1-wide outline on whole pixels and keeps it inside
        // the tile.
        p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRectF inner = tile.adjusted(10, 8, -10, -8);
        const double lh = lineOf(11 * s, 400);
        VipPaint::text(&p, QRectF(inner.left(), inner.top(), inner.width(), lh), labels[i], 11 * s, 400, kMuted);
        VipPaint::text(&p, QRectF(inner.left(), inner.top() + lh + 4, inner.width(), lineOf(16 * s, 800)), values[i], 16 * s,
                 800, colors[i]);
    }

    // Weekdays, Monday first.
    for (int i = 0; i < 7; ++i)
        VipPaint::text(&p, QRectF(i * w / 7, b.header, w / 7, b.headerHeight), weekdays()[i], 11 * s, 600, kMuted,
                 Qt::AlignCenter);

    // Days.
    const int cells = m_grid.rows * 7;
    for (int cell = 0; cell < cells; ++cell) {
        const int day = geo::calendarDayAt(m_grid, cell);
        if (day == 0)
            continue;
        paintCell(&p, geo::calendarCellRect(cell, w, cellHeight()).translated(0, b.grid), day);
    }

    // Legend.
    double x = 0;
    const QString words[2] = {QStringLiteral("欠款"), QStringLiteral("回款")};
    const QColor marks[2] = {kDebt, kRepay};
    for (int i = 0; i < 2; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(marks[i]);
        p.drawRoundedRect(QRectF(x, b.legend + (b.legendHeight - 8) / 2, 8, 8), 2, 2);
        x += 8 + 6;
        // The extra 1 keeps rounding from making VipPaint::text shorten the word, since it elides
        // whatever is wider than its rectangle.
        const double tw = QFontMetricsF(lookFont(11 * s, 400)).horizontalAdvance(words[i]) + 1;
        VipPaint::text(&p, QRectF(x, b.legend, tw, b.legendHeight), words[i], 11 * s, 400, kMuted);
        x += tw + 12;
    }

    if (const std::optional<VipCalendarDay> day = detailDay())
        paintDetail(&p, QRectF(0, b.detail, w, b.detailHeight), *day);
}

// Draws the box first, then the focus ring, the day number and the amounts.
void VipCalendarBody::paintCell(QPainter *p, const QRectF &box, int day) const {
    const double s = scale();
    const bool selected = m_selected == day;
    const bool today = isToday(day);
    const QStringList lines = dayLines(day);
    const VipCalendarDay *d = entry(day);
    const bool active = d && (d->hasDebt() || d->hasRepay());
    // How selected the cell looks: the selection fades in, the one before fades out.
    const double t = selected ? m_fade : m_previous == day ? 1 - m_fade : 0;
    const QColor fill = active ? QColor::fromRgba(0x18FFFFFF) : QColor::fromRgba(0x0AFFFFFF);
    const QColor outline = today ? alpha(kAccent, 0x66) : alpha(kAccent, 0x18);
    p->setBrush(mix(fill, QColor::fromRgba(0x33E4C98A), t));
    p->setPen(QPen(mix(outline, kAccent, t), 1));
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (FocusRing::shown(this) && day == m_cursor) {
        p->setPen(QPen(kBright, 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box.adjusted(-1, -1, 1, 1), 9, 9);
    }
    const QRectF inner = box.adjusted(2, 3, -2, -3);
    // The same fit amountPixelSize reports from, so the size it gives is the size drawn.
    const AmountFit fit = amountFit(box, day);
    VipPaint::text(p, QRectF(inner.left(), inner.top(), inner.width(), fit.numberHeight), QString::number(day), 12 * s,
                   700, selected || today ? kBright : kMuted, Qt::AlignHCenter | Qt::AlignTop);
    if (!active || lines.isEmpty() || fit.scale <= 0)
        return;
    // The amounts, bottom centre, scaled down together until they fit.
    const double k = fit.scale, lineH = fit.lineHeight, widest = fit.widest;
    const QRectF room = fit.room;
    const double total = lineH * lines.size();
    p->save();
    // The origin moves to the bottom centre of the room before scaling, so the lines shrink
    // towards that point and stay centred on the lower edge. Lines are then placed upwards from
    // it, starting at -total in unscaled units.
    p->translate(room.center().x(), room.bottom());
    p->scale(k, k);
    p->setFont(fit.font);
    double y = -total;
    const bool debtFirst = d->hasDebt();
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first line can be a debt, and only when the day has one; a day with repayments
        // alone gets its single line in the repayment colour.
        p->setPen(i == 0 && debtFirst ? kDebt : kRepay);
        p->drawText(QRectF(-widest / 2 - 2, y, widest + 4, lineH), Qt::AlignCenter, lines[i]);
        y += lineH;
    }
    p->restore();
}

// Measures the amounts at full size and finds one factor that fits all of them under the day
// number. Without amounts the scale stays 0, which callers read as nothing to draw.
VipCalendarBody::AmountFit VipCalendarBody::amountFit(const QRectF &box, int day) const {
    const double s = scale();
    AmountFit fit;
    const QRectF inner = box.adjusted(2, 3, -2, -3);
    const QFont numberFont = lookFont(12 * s, 700);
    fit.numberHeight = QFontMetricsF(numberFont).ascent() + QFontMetricsF(numberFont).descent();
    const QStringList lines = dayLines(day);
    if (lines.isEmpty())
        return fit;
    fit.font = lookFont(12 * s, 800);
    // Set before the metrics are made, so the measured widths include the tighter spacing.
    fit.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    const QFontMetricsF fm(fit.font);
    fit.lineHeight = fm.height() * 1.05;
    for (const QString &l : lines)
        fit.widest = std::max(fit.widest, fm.horizontalAdvance(l));
    fit.room = QRectF(inner.left(), inner.top() + fit.numberHeight, inner.width(),
                      std::max(0.0, inner.height() - fit.numberHeight));
    const double total = fit.lineHeight * lines.size();
    // The tightest of three limits, never enlarging. With a room 27 high and two lines of 18, the
    // height gives 27 / 36 = 0.75, used unless the width asks for less. A number as tall as the
    // cell leaves a room of height 0 and so a scale of 0.
    fit.scale = std::min({1.0, fit.widest > 0 ? fit.room.width() / fit.widest : 1.0,
                          total > 0 ? fit.room.height() / total : 1.0});
    return fit;
}

double VipCalendarBody::amountPixelSize(int day) const {
    const QRectF box = dayRect(day);
    if (box.isEmpty())
        return 0;
    const AmountFit fit = amountFit(box, day);
    return fit.scale > 0 ? fit.font.pixelSize() * fit.scale : 0;
}

void VipCalendarBody::paintDetail(QPainter *p, const QRectF &box, const VipCalendarDay &day) const {
    const double s = scale();
    p->setPen(QPen(alpha(kAccent, 0x33), 1));
    p->setBrush(alpha(kAccent, 0x22));
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF inner = box.adjusted(12, 10, -12, -10);
    const double titleH = lineOf(13 * s, 700);
    VipPaint::text(p, QRectF(inner.left(), inner.top(), inner.width(), titleH), day.date + QStringLiteral(" 明细"), 13 * s, 700,
             kBright);
    // Two columns with 10 between them, debt left and repayment right.
    const double colW = (inner.width() - 10) / 2;
    const double top = inner.top() + titleH + 8;
    const QString labels[2] = {QStringLiteral("当日欠款"), QStringLiteral("当日回款")};
    const QString values[2] = {money(day.debt_amount), money(day.repay_amount)};
    const QColor colors[2] = {kDebt, kRepay};
    for (int i = 0; i < 2; ++i) {
        const double left = inner.left() + i * (colW + 10);
        const double lh = lineOf(11 * s, 400);
        VipPaint::text(p, QRectF(left, top, colW, lh), labels[i], 11 * s, 400, kMuted);
        // Has to follow the label, since VipPaint::text leaves its own colour in the pen and
        // drawFitted is given none.
        p->setPen(colors[i]);
        KitMetrics::drawFitted(p, QRectF(left, top + lh + 4, colW, lineOf(15 * s, 700)), values[i], 15 * s, 700,
                               Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// Only remembers the cell; the tap happens on release. The grid band's top is subtracted because
// calendarCellAt counts from the grid's corner.
void VipCalendarBody::mousePressEvent(QMouseEvent *e) {
    FocusRing::pointerPressed(this);
    const QPointF at = e->position() - QPointF(0, bands(width()).grid);
    m_pressedCell = geo::calendarCellAt(at, width(), cellHeight(), m_grid);
    update();
}

void VipCalendarBody::mouseReleaseEvent(QMouseEvent *e) {
    const QPointF at = e->position() - QPointF(0, bands(width()).grid);
    const int cell = geo::calendarCellAt(at, width(), cellHeight(), m_grid);
    // Cleared on every release, so a press that was dragged away cannot pair with a later one.
    const int pressed = std::exchange(m_pressedCell, -1);
    // Both are -1 when press and release miss the cells, hence the test for cell >= 0. A match on
    // a blank cell is stopped below by its day number of 0.
    if (cell >= 0 && cell == pressed) {
        const int day = geo::calendarDayAt(m_grid, cell);
        if (day > 0)
            tapDay(day);
    }
}

// Left and right move a day, up and down a week, which is one row of the grid. Moving the cursor
// does not select; Enter or Space does.
void VipCalendarBody::keyPressEvent(QKeyEvent *e) {
    int step = 0;
    switch (e->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapDay(m_cursor);
        return;
    default:
        VipPaintedChart::keyPressEvent(e);
        return;
    }
    // Held to the month: up from day 3 gives -4 and ends on 1, down from 28 in a month of 31 gives
    // 35 and ends on 31.
    m_cursor = std::clamp(m_cursor + step, 1, std::max(1, m_grid.dayCount));
    update();
}

void VipCalendarBody::focusInEvent(QFocusEvent *e) {
    // Only arriving by Tab or Shift+Tab places the cursor; a click sets it through tapDay.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
        // The cursor starts on the selected day, else today in this month, else the first.
        const QDate today = Clock::now().date();
        if (m_selected)
            m_cursor = *m_selected;
        else if (isToday(today.day()))
            m_cursor = today.day();
    }
    update();
}

void VipCalendarBody::focusOutEvent(QFocusEvent *) { update(); }

// ---- VipMonthCalendar

namespace {

// Builds the row of back arrow, title and forward arrow and hands its parts out through the
// reference parameters. The returned widget has no parent; setTrailing gives it one.
QWidget *navigation(std::function<void(int)> shift, TapArea *&back, TapArea *&forward, KitText *&title) {
    auto *nav = new QWidget;
    auto *row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Both arrows hold their own copy of `shift`, and an empty function makes a tap do nothing.
    back = new NavButton(false, [shift] { if (shift) shift(-1); }, nav);
    forward = new NavButton(true, [shift] { if (shift) shift(1); }, nav);
    title = new KitText(QString(), 13, 700, [](const QWidget *) { return kBright; }, nav);
    title->setObjectName(QStringLiteral("vipCalendarMonth"));
    title->setAlignment(Qt::AlignCenter);
    TextScaleScope::setBasePixelSize(title, 13);
    row->addWidget(back);
    row->addWidget(title);
    row->addWidget(forward);
    return nav;
}

}  // namespace

VipMonthCalendar::VipMonthCalendar(const VipCalendarMonth &month, std::function<void(int)> onShiftMonth,
                                   QWidget *parent)
    : VipChartCard(QStringLiteral("每日欠款 / 回款"), QStringLiteral("点击日期查看当天明细"), new VipCalendarBody,
                   nullptr, parent) {
    setObjectName(QStringLiteral("VipMonthCalendar"));
    // Done here and not through the base constructor's argument: the base runs before this class's
    // members are initialised, and their nullptr initialisers would wipe the pointers written
    // here.
    setTrailing(navigation(std::move(onShiftMonth), m_back, m_forward, m_monthTitle));
    // The cast holds because the content given to the base is the VipCalendarBody created above.
    // It must come before setMonth, which uses m_body.
    m_body = static_cast<VipCalendarBody *>(content());
    setMonth(month);
}

void VipMonthCalendar::setMonth(const VipCalendarMonth &month) {
    m_body->setMonth(month);
    syncTitle();
}

// Reads the body's grid and not the month text, so when the text falls back to today's month the
// title names the month drawn. Runs after the body's setMonth; "2024-05" gives 2024年5月.
void VipMonthCalendar::syncTitle() {
    const geo::CalendarGrid g = m_body->grid();
    m_monthTitle->setText(QStringLiteral("%1年%2月").arg(g.year).arg(g.month));
}

QString VipMonthCalendar::monthTitle() const { return m_monthTitle->text(); }
QWidget *VipMonthCalendar::backButton() const { return m_back; }
QWidget *VipMonthCalendar::forwardButton() const { return m_forward; }
