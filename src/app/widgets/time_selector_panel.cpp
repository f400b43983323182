/*
 * Lets the user choose a period (everything, a year, a month, a day or a custom range) and reports
 * it as start and end timestamps through onChanged. A kind button runs selectType, which carries
 * the date over from the previous kind; a click on the value field opens the picker of the current
 * kind, whose result replaces that kind's date. Both paths refresh the chips, redo the layout and
 * then report. The strip and the field paint themselves from the text, scale and mode that
 * applyLayout hands them.
 */
#include "widgets/time_selector_panel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTime>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "widgets/kit_hooks.h"
#include "util/mo_date_utils.h"
#include "widgets/adaptive_date_picker_sheet.h"
#include "widgets/date_range_picker_dialog.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/focus_ring.h"
#include "widgets/stored_callback.h"

namespace {

// Focus is only marked when it came from the keyboard.
bool keyboardFocus(const QWidget *w) {
    return FocusRing::shown(w);
}

QColor outlineColor(const QWidget *w) { return KitTheme::current().outline.value_or(entityPalette(w).outline); }

// The font size at which `text` fits `width`, never above `px`.
qreal fittedPx(const QString &text, qreal px, int weight, int width) {
    const int natural = QFontMetrics(KitMetrics::font(px, weight)).horizontalAdvance(text);
    // Empty text measures 0 and returns here, before it could become the divisor below.
    if (natural <= width || natural <= 0) return px;
    // Text width grows roughly with the pixel size, so one division is enough: text 200 wide at
    // size 14 in a room of 150 gets 14 * 150 / 200 = 10.5. The floor of 1 keeps the font size
    // valid when the room is zero or negative.
    return std::max(1.0, px * width / natural);
}

// Local midnight before `first` to 23:59:59 local of `last`.
std::pair<qint64, qint64> periodOfDays(QDate first, QDate last) {
    using MoDateUtils::getDateRangeTimestamps;
    // Takes only the start of the first day and the end of the last one, so a single day is the
    // same date passed twice.
    return {getDateRangeTimestamps(first.year(), first.month(), first.day()).start,
            getDateRangeTimestamps(last.year(), last.month(), last.day()).end};
}

}  // namespace

// One kind button; the selected one is filled and outlined, the change fades over 180 ms.
class TimeKindChip : public QAbstractButton {
public:
    TimeKindChip(const QString &text, QWidget *parent) : QAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Tab focus only, so a mouse click does not pull the keyboard focus onto the chip.
        setFocusPolicy(Qt::TabFocus);
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(180);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            update();
        });
    }

    // The flag changes at once and with it the label's weight; fill, border and text colour follow
    // m_progress, which the fade moves between 0 and 1.
    void setSelected(bool selected, bool animated) {
        if (selected == m_selected) return;
        m_selected = selected;
        m_fade->stop();
        // A chip that is not on screen jumps to its end state. The panel's constructor depends on
        // this, since syncChildren asks for animation before anything is shown.
        if (!animated || !isVisible()) {
            m_progress = selected ? 1 : 0;
            update();
            return;
        }
        // Starts from the present progress rather than from 0 or 1, so a chip deselected at 0.4
        // fades back from 0.4 without a jump.
        m_fade->setStartValue(m_progress);
        m_fade->setEndValue(selected ? 1.0 : 0.0);
        m_fade->start();
    }
    bool isSelectedKind() const { return m_selected; }

    void setMetrics(qreal scale) {
        m_scale = scale;
        // Forgets a shrunken label size that belonged to the old scale; the strip's next place()
        // decides again whether the labels must shrink.
        m_labelPx = 0;
        updateGeometry();
        update();
    }
    // The strip draws every label at one size: a row too narrow for its labels shrinks them all.
    void setLabelPx(qreal px) {
        if (px == m_labelPx) return;
        m_labelPx = px;
        update();
    }
    qreal fontPx() const { return 14 * m_scale; }
    qreal labelPx() const { return m_labelPx > 0 ? m_labelPx : fontPx(); }
    // Measured at the full size and in the bold weight of a selected chip. The result therefore
    // does not depend on the selection or on an earlier shrink, and place() gets the same input
    // each time it runs.
    int labelWidth() const {
        return int(std::ceil(QFontMetricsF(KitMetrics::font(fontPx(), 700)).horizontalAdvance(text())));
    }
    int chipHeight() const { return int(std::round(32 * m_scale)); }

    // The 28 units are the room around the label, so at scale 1 a label 28 wide gives a chip of 56
    // by 32. place() uses the same 28 for its natural row.
    QSize sizeHint() const override { return QSize(labelWidth() + int(std::round(28 * m_scale)), chipHeight()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        const qreal t = m_progress;
        // The half-pixel inset puts the centre of the 1 px border on pixel centres, which keeps
        // the line sharp and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = pal.surface;
        fill.setAlphaF(t);
        QColor border = outlineColor(this);
        border.setAlphaF(t);
        p.setPen(t > 0 ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 8, 8);
        const int weight = m_selected ? 700 : 500;
        p.setFont(KitMetrics::font(labelPx(), weight));
        p.setPen(KitColors::mix(pal.mutedText, pal.strongText, t));
        p.drawText(rect(), Qt::AlignCenter, text());
        if (keyboardFocus(this)) {
            p.setPen(QPen(KitMetrics::withAlpha(KitTheme::current().primary, 0.6), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
        }
    }

private:
    QVariantAnimation *m_fade;
    bool m_selected = false;
    qreal m_progress = 0;
    qreal m_scale = 1;
    qreal m_labelPx = 0;  // 0: the full size
};

// The five kind buttons in one row, all labels at one size: compact, the row fills the width
// (equal buttons where the widest label fits one, else each as wide as its label and an equal
// share of the rest) and shrinks every label alike when even that is too narrow; otherwise the
// buttons keep their own width and wrap only when the labels do not fit one row.
class TimeKindStrip : public QWidget {
public:
    explicit TimeKindStrip(QWidget *parent = nullptr) : QWidget(parent) {
        // The chips follow kStripOrder, and the panel finds them by their index in that same list,
        // so position and kind must stay in step.
        for (TimeFilterType t : TimeSelectorPanel::kStripOrder) m_chips << new TimeKindChip(TimeSelectorPanel::kindLabel(t), this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // QList::value returns null for an index out of range, including the -1 of a failed indexOf.
    TimeKindChip *chip(int i) const { return m_chips.value(i); }
    const QList<TimeKindChip *> &chips() const { return m_chips; }

    void setMode(bool equalRow, qreal scale) {
        m_equal = equalRow;
        m_scale = scale;
        // The chips take the new scale first, because the row height and the label widths used by
        // relayout() are read back from them.
        for (TimeKindChip *c : m_chips) c->setMetrics(scale);
        QSizePolicy sp = sizePolicy();
        // Only the wrapping arrangement has a height that depends on its width; the compact one
        // stays on a single row.
        sp.setHeightForWidth(!equalRow);
        setSizePolicy(sp);
        updateGeometry();
        relayout();
    }

    QSize sizeHint() const override {
        // The width of one unwrapped row with each chip at its own width, plus the gaps and the
        // padding on both sides.
        int w = 2 * pad();
        for (TimeKindChip *c : m_chips) w += c->sizeHint().width();
        w += gap() * int(m_chips.size() - 1);
        return QSize(w, rowHeight() + 2 * pad());
    }
    QSize minimumSizeHint() const override {
        // A compact row can shrink its labels, so 24 px for each of the five chips is enough. A
        // wrapping row cannot go below its widest chip.
        if (m_equal) return QSize(5 * 24, rowHeight() + 2 * pad());
        int widest = 0;
        for (TimeKindChip *c : m_chips) widest = std::max(widest, c->sizeHint().width());
        return QSize(widest + 2 * pad(), rowHeight() + 2 * pad());
    }
    bool hasHeightForWidth() const override { return !m_equal; }
    int heightForWidth(int w) const override { return place(w, false); }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(entityPalette(this).softBackground);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    int pad() const { return 3; }
    int gap() const { return int(std::round(4 * m_scale)); }
    int rowHeight() const { return m_chips.first()->chipHeight(); }
    void relayout() { place(width(), true); }

    // Lays the chips out for `width` (when `apply`) and returns the height that needs.
    int place(int width, bool apply) const {
        // Measuring and positioning share this code, so the height given by heightForWidth matches
        // the layout that follows. With apply false no chip is touched.
        const int h = rowHeight();
        const int n = int(m_chips.size());
        QList<qreal> labels;
        qreal labelSum = 0, widest = 0;
        for (TimeKindChip *c : m_chips) {
            labels << c->labelWidth();
            labelSum += labels.last();
            widest = std::max(widest, labels.last());
        }
        // The room left for the chips themselves: at scale 1 a width of 400 with five chips leaves
        // 400 - 6 - 4 * 4 = 378.
        const qreal inner = width - 2 * pad() - gap() * (n - 1);
        const qreal tight = std::round(12 * m_scale);  // the least room around a label
        const qreal own = std::round(28 * m_scale);    // a button's own room around its label
        // With labels of 28, 28, 28, 28 and 42 the sum is 154, so at scale 1 the natural row needs
        // 154 + 5 * 28 = 294.
        const bool natural = !m_equal && inner >= labelSum + n * own;
        // A row that is not compact also stays on one line while each label keeps the tight room,
        // here down to 154 + 5 * 12 = 214. Below that it goes on to the wrapping code, whereas a
        // compact row never wraps.
        if (m_equal || natural || inner >= labelSum + n * tight) {
            // One row. Widths: equal, the labels' own plus an equal share, or shrunk alike.
            QList<qreal> widths;
            qreal scale = 1;
            if (natural) {
                for (qreal l : labels) widths << l + own;
            } else if (m_equal && widest + tight <= inner / n) {
                // The widest label sets the limit for equal chips: 42 + 12 = 54 fits a share of
                // 378 / 5 = 75.6, but not the share of 48 that an inner width of 240 gives.
                widths = QList<qreal>(n, inner / n);
            } else if (inner >= labelSum + n * tight) {
                // The spare room is split evenly, not the row: at an inner width of 240 each chip
                // gets its label plus (240 - 154) / 5 = 17.2, so 45.2 for the short labels and
                // 59.2 for the long one.
                for (qreal l : labels) widths << l + (inner - labelSum) / n;
            } else {
                // Shrunk alike, never under the least text size: the room around them gives way first.
                const qreal least = KitMetrics::kMinTextPx / m_chips.first()->fontPx();
                // Reached only by a compact row. At an inner width of 180 the factor is (180 - 60)
                // / 154, about 0.78, unless the least text size demands a larger one. The lower
                // bound is capped at 1 because std::clamp needs its bounds in order.
                scale = std::clamp((inner - n * tight) / labelSum, std::min(least, 1.0), 1.0);
                // When the least text size wins, this room falls below the tight value and may
                // reach zero, but it does not turn negative.
                const qreal around = std::max(0.0, inner - labelSum * scale) / n;
                for (qreal l : labels) widths << l * scale + around;
            }
            qreal x = pad();
            // Measuring skips the loop, since the height of a single row does not depend on where
            // the chips stand.
            for (int i = 0; apply && i < n; ++i) {
                const int left = int(std::round(x));
                // Both edges are rounded from the running real position, so rounding errors do not
                // add up along the row. With widths of 75.6 the first chip spans 3 to 79 and the
                // second 83 to 158.
                const int right = int(std::round(x + widths[i]));
                m_chips[i]->setGeometry(left, pad(), std::max(0, right - left), h);
                m_chips[i]->setLabelPx(scale < 1 ? m_chips[i]->fontPx() * scale : 0);
                x += widths[i] + gap();
            }
            return h + 2 * pad();
        }
        int x = pad();
        int y = pad();
        for (TimeKindChip *c : m_chips) {
            const int cw = c->sizeHint().width();
            // The first test keeps a chip wider than the strip from opening a new row when it
            // already stands at the start of one, which would leave an empty row above it.
            if (x > pad() && x + cw > width - pad()) {
                x = pad();
                y += h + gap();
            }
            if (apply) {
                c->setGeometry(x, y, cw, h);
                c->setLabelPx(0);
            }
            x += cw + gap();
        }
        // y is the top of the last row, so two rows at scale 1 need 39 + 32 + 3 = 74.
        return y + h + pad();
    }

    QList<TimeKindChip *> m_chips;
    bool m_equal = false;
    qreal m_scale = 1;
};

// Calendar icon, the period text and a drop-down arrow (not for "全部").
class TimeValueField : public QAbstractButton {
public:
    explicit TimeValueField(QWidget *parent = nullptr) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("timeValueField"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    void setState(const QString &text, bool showArrow, bool shrinkWrapped, qreal scale) {
        setText(text);
        m_arrow = showArrow;
        m_wrapped = shrinkWrapped;
        m_scale = scale;
        // The hand cursor goes with the arrow: without one the kind is "全部", for which
        // openPicker() opens nothing.
        setCursor(showArrow ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Text, arrow and scale all enter the size hint, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    bool showsArrow() const { return m_arrow; }

    QSize sizeHint() const override {
        const int text = QFontMetrics(KitMetrics::font(fontPx(), 600)).horizontalAdvance(this->text());
        return QSize(chrome() + text, fieldHeight());
    }
    QSize minimumSizeHint() const override {
        // A shrink-wrapped field must keep its full text width, because paintEvent does not reduce
        // its font. Otherwise 24 px of text room is enough, as fittedPx makes the text smaller.
        return QSize(m_wrapped ? sizeHint().width() : chrome() + 24, fieldHeight());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        const QColor primary = KitTheme::current().primary;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(keyboardFocus(this) ? primary : outlineColor(this), 1));
        p.setBrush(pal.surface);
        p.drawRoundedRect(r, 10, 10);

        const qreal s = m_scale;
        const qreal icon = 16 * s;
        const qreal left = 12 * s;
        const QRectF cal(left, (height() - icon) / 2.0, icon, icon);
        p.setPen(QPen(primary, 1.5));
        p.setBrush(Qt::NoBrush);
        // The calendar is a rounded body starting 2 units below the icon's top, a header line
        // across it, and two short rings that rise above its edge.
        p.drawRoundedRect(cal.adjusted(0, 2 * s, 0, 0), 3 * s, 3 * s);
        p.drawLine(QPointF(cal.left(), cal.top() + 6.5 * s), QPointF(cal.right(), cal.top() + 6.5 * s));
        p.drawLine(QPointF(cal.left() + 4.5 * s, cal.top()), QPointF(cal.left() + 4.5 * s, cal.top() + 4 * s));
        p.drawLine(QPointF(cal.right() - 4.5 * s, cal.top()), QPointF(cal.right() - 4.5 * s, cal.top() + 4 * s));

        const qreal textLeft = cal.right() + 8 * s;
        // The larger margin on the right keeps the text clear of the arrow, whose centre lies 18
        // units from the edge.
        const qreal textRight = width() - (m_arrow ? 30 * s : 12 * s);
        const int room = int(textRight - textLeft);
        const qreal px = m_wrapped ? fontPx() : fittedPx(text(), fontPx(), 600, room);
        p.setFont(KitMetrics::font(px, 600));
        p.setPen(pal.strongText);
        p.drawText(QRectF(textLeft, 0, std::max(0.0, textRight - textLeft), height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());

        if (m_arrow) {
            const QPointF c(width() - 18 * s, height() / 2.0 + 1);
            QPainterPath chevron;
            chevron.moveTo(c + QPointF(-4.5 * s, -2.5 * s));
            chevron.lineTo(c + QPointF(0, 2 * s));
            chevron.lineTo(c + QPointF(4.5 * s, -2.5 * s));
            p.setPen(QPen(pal.mutedText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(chevron);
        }
    }

private:
    qreal fontPx() const { return 14 * m_scale; }
    int fieldHeight() const { return int(std::round(38 * m_scale)); }
    // Everything beside the text: left margin, icon, gap and right margin, at scale 1 66 with the
    // arrow and 48 without. paintEvent places its parts by the same numbers, so a change here
    // needs the same change there.
    int chrome() const { return int(std::round((12 + 16 + 8 + (m_arrow ? 30 : 12)) * m_scale)); }

    bool m_arrow = false;
    bool m_wrapped = false;
    qreal m_scale = 1;
};

// ---- TimeSelectorPanel

const QList<TimeFilterType> TimeSelectorPanel::kStripOrder = {TimeFilterType::all, TimeFilterType::year,
                                                              TimeFilterType::month, TimeFilterType::day,
                                                              TimeFilterType::custom};

QString TimeSelectorPanel::kindLabel(TimeFilterType type) {
    switch (type) {
    case TimeFilterType::all: return QStringLiteral("全部");
    case TimeFilterType::year: return QStringLiteral("按年");
    case TimeFilterType::month: return QStringLiteral("按月");
    case TimeFilterType::day: return QStringLiteral("按日");
    case TimeFilterType::custom: return QStringLiteral("自定义");
    }
    return {};
}

std::optional<QDate> TimeSelectorPanel::_fromTimestamp(qint64 seconds) {
    // Zero and negative seconds count as no date. This matches the 0 and 0 that notifyPeriod
    // reports for the "all" kind.
    if (seconds < 1) return std::nullopt;
    // Converted in local time, so the date is the user's calendar day and not the UTC one.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
    if (!t.isValid()) return std::nullopt;
    return t.date();
}

// February 2024 gives 29. QDate reports 0 days for an invalid month, which leaves _daysInMonth
// with an empty list.
int TimeSelectorPanel::_lastDayInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

QList<int> TimeSelectorPanel::_daysInMonth(int year, int month) {
    QList<int> out;
    for (int d = 1; d <= _lastDayInMonth(year, month); ++d) out << d;
    return out;
}

QList<int> TimeSelectorPanel::_selectableYears(const QDateTime &now) {
    QList<int> out;
    // The list runs one year past the present, so with a clock in 2025 it ends at 2026. The sheets
    // build it anew each time they open.
    for (int y = 2016; y <= now.date().year() + 1; ++y) out << y;
    return out;
}

// Expects ascending values without gaps, as _selectableYears makes them: 2014 becomes 2016, and a
// year past the end becomes the last one. With an empty list the value comes back unchanged.
int TimeSelectorPanel::_clampToValues(int value, const QList<int> &values) {
    if (values.isEmpty() || values.contains(value)) return value;
    return value < values.first() ? values.first() : values.last();
}

TimeSelectorPanel::TimeSelectorPanel(Params params, QWidget *parent) : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("timeSelectorPanel"));
    const QDate now = Clock::now().date();
    _selectedType = m_params.initialType;
    const std::optional<QDate> start = _fromTimestamp(m_params.startTime);
    const QDate s = start.value_or(now);
    _selectedYear = s;
    // The start time seeds the year for any kind, but the month only for the month and day kinds,
    // and the day only for its own. Opened as a year with a start in 2020, the panel still has
    // today as its month and day.
    _selectedMonth = _selectedType == TimeFilterType::month || _selectedType == TimeFilterType::day ? s : now;
    _selectedDay = _selectedType == TimeFilterType::day ? s : now;
    const std::optional<QDate> end = _fromTimestamp(m_params.endTime);
    // Filled whatever the initial kind is, so switching to the custom kind begins with the given
    // period instead of an empty range.
    if (start && end) _customRange = Range(*start, *end);

    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_strip = new TimeKindStrip;
    m_field = new TimeValueField;
    m_box->addWidget(m_strip);
    m_box->addWidget(m_field);
    for (int i = 0; i < kStripOrder.size(); ++i) {
        TimeKindChip *chip = m_strip->chip(i);
        chip->setObjectName(QStringLiteral("timeKind%1").arg(i));
        const TimeFilterType type = kStripOrder[i];
        // The kind is captured by value, since the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, type] { selectType(type); });
    }
    connect(m_field, &QAbstractButton::clicked, this, [this] { openPicker(); });
    // applyLayout reads the window's size, which can change without the panel itself being
    // resized.
    new WindowSizeFollower(this, [this] { applyLayout(); });
    syncChildren();
    applyLayout();
}

void TimeSelectorPanel::setParams(Params params) {
    // The old values are kept for comparison: only a changed field overwrites the selection, so
    // passing the same params again does not undo what the user has picked since.
    const Params old = std::exchange(m_params, std::move(params));
    // The kind is taken over before the dates, because the branch below uses it to decide whether
    // the month or the day follows the new start.
    if (m_params.initialType != old.initialType) _selectedType = m_params.initialType;
    if (m_params.startTime != old.startTime || m_params.endTime != old.endTime) {
        const std::optional<QDate> s = _fromTimestamp(m_params.startTime);
        const std::optional<QDate> e = _fromTimestamp(m_params.endTime);
        // Without a valid start the dates already held stay as they are, ready for a later switch
        // of kind.
        if (s) {
            _selectedYear = *s;
            if (_selectedType == TimeFilterType::month) _selectedMonth = *s;
            if (_selectedType == TimeFilterType::day) _selectedDay = *s;
        }
        if (s && e) _customRange = Range(*s, *e);
    }
    // Only the display is refreshed. onChanged is not called, since the values came from the
    // caller.
    syncChildren();
    applyLayout();
}

// Reads the kind that is still selected, so it must run before _selectedType changes. From the day
// 2023-05-17 a switch to year gives 2023-01-01 and a switch to month gives 2023-05-01. Coming from
// all, custom or the same kind, the target keeps the date it had.
QDate TimeSelectorPanel::_dateForType(TimeFilterType target) const {
    const QDate now = Clock::now().date();
    const TimeFilterType old = _selectedType;
    auto dayClamped = [&](int year, int month) {
        // Today's day number is moved into the given month and cut to its length: on the 31st,
        // April gives the 30th. Without the cut QDate would be invalid.
        return QDate(year, month, std::clamp(now.day(), 1, _lastDayInMonth(year, month)));
    };
    switch (target) {
    case TimeFilterType::year:
        if (old == TimeFilterType::day) return QDate(_selectedDay.year(), 1, 1);
        if (old == TimeFilterType::month) return QDate(_selectedMonth.year(), 1, 1);
        return _selectedYear;
    case TimeFilterType::month:
        if (old == TimeFilterType::day) return QDate(_selectedDay.year(), _selectedDay.month(), 1);
        // A year says nothing about the month, so the present month is used within the selected
        // year.
        if (old == TimeFilterType::year) return QDate(_selectedYear.year(), now.month(), 1);
        return _selectedMonth;
    case TimeFilterType::day:
        if (old == TimeFilterType::month) return dayClamped(_selectedMonth.year(), _selectedMonth.month());
        if (old == TimeFilterType::year) return dayClamped(_selectedYear.year(), now.month());
        return _selectedDay;
    case TimeFilterType::all:
    case TimeFilterType::custom:
        break;
    }
    // These two kinds have no single date; selectType ignores the null date they get.
    return {};
}

void TimeSelectorPanel::selectType(TimeFilterType type) {
    // Clicking the kind that is already selected carries its own date over unchanged and reports
    // the period again.
    const QDate carried = _dateForType(type);
    _selectedType = type;
    if (type == TimeFilterType::year) _selectedYear = carried;
    else if (type == TimeFilterType::month) _selectedMonth = carried;
    else if (type == TimeFilterType::day) _selectedDay = carried;
    settle(type);
}

// Reports last, when the chips and the field already show the new period, so code run by onChanged
// meets a finished state.
void TimeSelectorPanel::settle(TimeFilterType type) {
    syncChildren();
    applyLayout();
    notifyPeriod(type);
}

void TimeSelectorPanel::notifyPeriod(TimeFilterType type) {
    using MoDateUtils::getDateRangeTimestamps;
    switch (type) {
    case TimeFilterType::all:
        // Zero for both ends is the intended value here, so the non-zero check is switched off.
        report(type, 0, 0, false);
        return;
    case TimeFilterType::custom: {
        // Without a range the field asks for one and nothing is reported yet.
        if (!_customRange) return;
        const auto [start, end] = periodOfDays(_customRange->first, _customRange->second);
        report(type, start, end, true);
        return;
    }
    case TimeFilterType::day: {
        // Start and end come from the same day, which makes the period one whole local day.
        const auto [start, end] = periodOfDays(_selectedDay, _selectedDay);
        report(type, start, end, true);
        return;
    }
    case TimeFilterType::month: {
        const auto r = getDateRangeTimestamps(_selectedMonth.year(), _selectedMonth.month());
        report(type, r.start, r.end, true);
        return;
    }
    case TimeFilterType::year: {
        const auto r = getDateRangeTimestamps(_selectedYear.year());
        report(type, r.start, r.end, true);
        return;
    }
    }
}

void TimeSelectorPanel::report(TimeFilterType type, qint64 start, qint64 end, bool requireNonZero) {
    // A bound of 0 drops the report, so a kind with dates does not send the zeros that belong to
    // "all".
    if (requireNonZero && (start == 0 || end == 0)) return;
    callStored(m_params.onChanged, type, start, end);
}

QString TimeSelectorPanel::_formatValue(bool shortYear) const {
    // The short form turns 2024-03-05 into 24-03-05, which saves four characters in a range.
    const QString dayPattern = shortYear ? QStringLiteral("yy-MM-dd") : QStringLiteral("yyyy-MM-dd");
    switch (_selectedType) {
    case TimeFilterType::all: return QStringLiteral("全部时间");
    case TimeFilterType::day: return _selectedDay.toString(dayPattern);
    case TimeFilterType::month: return _selectedMonth.toString(QStringLiteral("yyyy年MM月"));
    case TimeFilterType::year: return QString::number(_selectedYear.year()) + QStringLiteral("年");
    case TimeFilterType::custom:
        if (!_customRange) return QStringLiteral("选择时间范围");
        return _customRange->first.toString(dayPattern) + QStringLiteral(" ~ ") + _customRange->second.toString(dayPattern);
    }
    return {};
}

bool TimeSelectorPanel::isCompactLayout() const {
    // A landscape phone gets the compact row even when the params do not ask for it.
    return m_params.compact || KitMetrics::isLandscapePhone(KitMetrics::windowSize(this));
}

QString TimeSelectorPanel::valueText() const {
    const bool tablet = KitMetrics::isTabletSize(KitMetrics::windowSize(this));
    // Only a custom range in the compact tablet row is shortened. There the field is as wide as
    // its text, and each character takes width from the strip.
    return _formatValue(isCompactLayout() && tablet && _selectedType == TimeFilterType::custom);
}

QWidget *TimeSelectorPanel::kindButton(TimeFilterType type) const {
    return m_strip->chip(int(kStripOrder.indexOf(type)));
}

QWidget *TimeSelectorPanel::valueField() const { return m_field; }

qreal TimeSelectorPanel::kindLabelPx(TimeFilterType type) const {
    const TimeKindChip *chip = m_strip->chip(int(kStripOrder.indexOf(type)));
    // Gives 0 for a kind that has no chip.
    return chip ? chip->labelPx() : 0;
}

double TimeSelectorPanel::textScale() const {
    const double scale = KitHooks::fontScale();
    // The user's font option is held within narrow limits on a landscape phone, so 1.5 becomes
    // 1.12; other windows use it as it is.
    if (KitMetrics::isLandscapePhone(KitMetrics::windowSize(this))) return std::clamp(scale, 0.8, 1.12);
    return scale;
}

void TimeSelectorPanel::syncChildren() {
    const auto &chips = m_strip->chips();
    // setSelected ignores an unchanged state, so calling this repeatedly does not restart a fade.
    for (int i = 0; i < chips.size(); ++i) chips[i]->setSelected(kStripOrder[i] == _selectedType, true);
}

// Derives the whole arrangement from the window size, the panel's width, the kind and the font
// scale. Each branch sets direction, size policies and stretch factors for both children, because
// values left from the previous arrangement would otherwise stay in force.
void TimeSelectorPanel::applyLayout() {
    const bool tablet = KitMetrics::isTabletSize(KitMetrics::windowSize(this));
    const bool compact = isCompactLayout();
    const bool custom = _selectedType == TimeFilterType::custom;
    const qreal scale = textScale();
    const bool wrapped = compact && tablet;
    // Comes before the size policies below: setMode edits the strip's present policy, and the
    // branches then replace it.
    m_strip->setMode(compact, scale);
    m_field->setState(valueText(), _selectedType != TimeFilterType::all, wrapped, scale);

    m_box->setSpacing(int(std::round(8 * scale)));
    if (compact) {
        m_box->setDirection(QBoxLayout::LeftToRight);
        m_strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // On a phone the strip and the field share the row 6 to 4, or 4 to 6 for a custom range
        // with its longer text. Of 400 px the field thus gets about 240 instead of 160. On a
        // tablet the field keeps its text's width and the strip takes the rest.
        m_box->setStretchFactor(m_strip, tablet ? 1 : (custom ? 4 : 6));
        m_field->setSizePolicy(tablet ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_box->setStretchFactor(m_field, tablet ? 0 : (custom ? 6 : 4));
    } else if (width() >= 560) {
        m_box->setDirection(QBoxLayout::LeftToRight);
        // In a wide panel the strip keeps the width of its unwrapped row and the field takes what
        // is left.
        m_strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_box->setStretchFactor(m_strip, 0);
        m_field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_box->setStretchFactor(m_field, 1);
    } else {
        m_box->setDirection(QBoxLayout::TopToBottom);
        QSizePolicy sp(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // In the stacked arrangement the strip may wrap, so the layout has to ask for its height
        // at the given width; without this flag further rows would get no space.
        sp.setHeightForWidth(true);
        m_strip->setSizePolicy(sp);
        m_box->setStretchFactor(m_strip, 0);
        m_field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_box->setStretchFactor(m_field, 0);
    }
    m_box->setAlignment(m_field, Qt::AlignVCenter);
    m_box->setAlignment(m_strip, Qt::AlignVCenter);
    updateGeometry();
}

void TimeSelectorPanel::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The one-row / two-row switch follows the panel's own width.
    const bool row = m_box->direction() == QBoxLayout::LeftToRight;
    // Compares the present direction with the one the width asks for, so applyLayout runs when the
    // width crosses 560, say from 600 to 550, and not at each step of a resize. The compact row
    // does not depend on this limit.
    if (!isCompactLayout() && row != (width() >= 560)) applyLayout();
}

OverlayLayer *TimeSelectorPanel::openPicker() {
    switch (_selectedType) {
    // There is no date to pick for "all", so callers must be ready for null.
    case TimeFilterType::all: return nullptr;
    case TimeFilterType::year: return openYearSheet();
    case TimeFilterType::month: return openMonthSheet();
    case TimeFilterType::day: return openDaySheet();
    case TimeFilterType::custom: return openRangePicker();
    }
    return nullptr;
}

namespace {

std::function<QString(int)> suffixLabel(const QString &suffix) {
    // The suffix is captured by value because the returned function outlives this call.
    return [suffix](int v) -> QString { return QString::number(v) + suffix; };
}

// `initial` is one of `years` (the panel clamps its year to them).
PickerColumnConfig yearColumn(const QList<int> &years, int initial) {
    PickerColumnConfig c;
    c.values = years;
    c.initialValue = initial;
    c.labelBuilder = suffixLabel(QStringLiteral("年"));
    return c;
}

PickerColumnConfig monthColumn(int month) {
    PickerColumnConfig c;
    for (int m = 1; m <= 12; ++m) c.values << m;
    c.initialValue = month;
    c.labelBuilder = suffixLabel(QStringLiteral("月"));
    return c;
}

// Runs `fn` with the result of `layer` while `panel` lives; nothing for a cancelled picker.
void onResult(OverlayLayer *layer, TimeSelectorPanel *panel, std::function<void(const QVariant &)> fn) {
    // The layer may close after the panel is gone, and the callers' functions hold a raw pointer
    // to the panel. The guard is therefore tested before fn runs.
    QPointer<TimeSelectorPanel> guard(panel);
    layer->onClosed([guard, fn = std::move(fn)](const QVariant &result) {
        if (!guard || !result.isValid()) return;
        fn(result);
    });
}

}  // namespace

OverlayLayer *TimeSelectorPanel::openYearSheet() {
    const QList<int> years = _selectableYears(Clock::now());
    // A stored year outside the list, such as 2014 from an old start time, opens the sheet at
    // 2016. _selectedYear itself changes only when a result arrives.
    OverlayLayer *layer = AdaptiveDatePickerSheet::present(this, QStringLiteral("选择年份"),
                                                           {yearColumn(years, _clampToValues(_selectedYear.year(), years))});
    onResult(layer, this, [this](const QVariant &result) {
        // Only the year of this date is used, so month and day are fixed at 1, as in _dateForType.
        _selectedYear = QDate(result.toInt(), 1, 1);
        settle(TimeFilterType::year);
    });
    return layer;
}

OverlayLayer *TimeSelectorPanel::openMonthSheet() {
    const QList<int> years = _selectableYears(Clock::now());
    // The last argument packs the column values as year and month; the handler below reads them by
    // the same positions, so the column order must not change on one side alone.
    OverlayLayer *layer = AdaptiveDatePickerSheet::present(
        this, QStringLiteral("选择月份"),
        {yearColumn(years, _clampToValues(_selectedMonth.year(), years)), monthColumn(_selectedMonth.month())},
        [](const QList<int> &v) { return QVariant(QVariantList{v.value(0), v.value(1)}); });
    onResult(layer, this, [this](const QVariant &result) {
        const QVariantList v = result.toList();
        _selectedMonth = QDate(v.value(0).toInt(), v.value(1).toInt(), 1);
        settle(TimeFilterType::month);
    });
    return layer;
}

OverlayLayer *TimeSelectorPanel::openDaySheet() {
    const QList<int> years = _selectableYears(Clock::now());
    const QDate fallback = _selectedDay;
    PickerColumnConfig days;
    // The first day list belongs to the month selected now; valuesBuilder makes the lists for
    // other months.
    days.values = _daysInMonth(_selectedDay.year(), _selectedDay.month());
    days.initialValue = _selectedDay.day();
    days.labelBuilder = suffixLabel(QStringLiteral("日"));
    // Columns 0 and 1 are the year and the month, whose values decide how many days there are: 29
    // for February 2024, 28 for February 2023.
    days.dependsOn = {0, 1};
    // Works on a copy of the date instead of the panel, so it does not depend on the panel's
    // lifetime. A missing year, or a missing or impossible month, is replaced by the one selected
    // when the sheet opened.
    days.valuesBuilder = [fallback](const QList<int> &selected) {
        const int year = selected.size() > 0 ? selected[0] : fallback.year();
        const int month = selected.size() > 1 && selected[1] >= 1 && selected[1] <= 12 ? selected[1] : fallback.month();
        return _daysInMonth(year, month);
    };
    OverlayLayer *layer = AdaptiveDatePickerSheet::present(
        this, QStringLiteral("选择日期"),
        {yearColumn(years, _clampToValues(_selectedDay.year(), years)), monthColumn(_selectedDay.month()), days},
        [](const QList<int> &v) { return QVariant(QVariantList{v.value(0), v.value(1), v.value(2)}); });
    onResult(layer, this, [this](const QVariant &result) {
        const QVariantList v = result.toList();
        const QDate day(v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt());
        // An impossible combination such as 31 April is dropped: the earlier day stays selected
        // and nothing is reported.
        if (!day.isValid()) return;
        _selectedDay = day;
        settle(TimeFilterType::day);
    });
    return layer;
}

OverlayLayer *TimeSelectorPanel::openRangePicker() {
    std::optional<std::pair<QDate, QDate>> initial;
    // Without an earlier range the dialog receives an empty initial value.
    if (_customRange) initial = *_customRange;
    OverlayLayer *layer = DateRangePickerDialog::present(this, QDate(2014, 1, 1), QDate(2100, 1, 1), initial);
    onResult(layer, this, [this](const QVariant &result) {
        const auto range = DateRangePickerDialog::rangeOf(result);
        // A result that holds no range leaves the selection and the display as they were.
        if (!range) return;
        _customRange = *range;
        syncChildren();
        applyLayout();
        const auto [start, end] = periodOfDays(range->first, range->second);
        // Follows the order of settle(), display first and report last, but with the non-zero
        // check off, so a confirmed range is reported whatever its bounds are.
        report(TimeFilterType::custom, start, end, false);
    });
    return layer;
}
