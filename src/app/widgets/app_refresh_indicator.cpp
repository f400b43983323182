/*
 * Wraps a scroll area so that a pull at its top edge, upward wheel turns or a key press start a
 * refresh. The event filter on the child's viewport turns mouse and wheel input into a pull
 * distance, from which setPull places and shows the spinner; past the threshold it calls
 * triggerRefresh, as the shortcuts do directly. refreshStep then hands the action to the throttle
 * and maps what comes back to a Result, a toast and refreshFinished. Both halves share
 * m_refreshing and m_pull, which decide where the spinner sits and what it draws.
 */
#include "widgets/app_refresh_indicator.h"

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

#include "common/clock.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"

// Keeps no drawing state of its own: each paint reads the owner's m_refreshing, m_phase and
// m_pull, so the owner has to call update() after changing them.
class RefreshSpinner : public QWidget {
public:
    explicit RefreshSpinner(AppRefreshIndicator *owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(entityPalette(this).surface);
        p.drawEllipse(QRectF(2, 2, 36, 36));
        p.setPen(QPen(entityPalette(this).outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 35, 35));
        const QColor c = m_owner->m_color.value_or(KitTheme::current().primary);
        if (m_owner->m_refreshing) {
            KitSpinner::paintArc(&p, QRectF(11, 11, 18, 18), 2.5, c, m_owner->m_phase);
        } else {
            // While pulling, the arc grows with the distance pulled.
            const qreal f = std::clamp(m_owner->m_pull / AppRefreshIndicator::kPullThreshold, 0.0, 1.0);
            // Qt counts arc angles in sixteenths of a degree: the arc starts at twelve o'clock and
            // the negative span runs clockwise. A pull of 32 out of 64 gives f = 0.5, so alpha 0.7
            // and an arc of 150 degrees.
            p.setPen(QPen(KitMetrics::withAlpha(c, 0.4 + 0.6 * f), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(QRectF(12.25, 12.25, 15.5, 15.5), 90 * 16, -int(300 * 16 * f));
        }
    }

private:
    AppRefreshIndicator *m_owner;
};

namespace {

// An Action returns no value, so a reload that ended in false is reported as an exception instead.
struct ReloadFailed : std::exception {
    const char *what() const noexcept override { return "reload failed"; }
};

// The outcome is a parameter, so it lives in the coroutine's own frame.
QCoro::Task<void> runOutcome(AppRefreshIndicator::OutcomeAction outcome) {
    // An empty function returns normally, so it counts as a reload that succeeded.
    if (!outcome) co_return;
    QCoro::Task<bool> running = outcome();
    const bool ok = co_await std::move(running);
    if (!ok) throw ReloadFailed();
}

}  // namespace

AppRefreshIndicator::Action AppRefreshIndicator::fromOutcome(OutcomeAction outcome) {
    // Copied rather than moved on each call, because the returned Action can run many times.
    return [outcome = std::move(outcome)]() { return runOutcome(outcome); };
}

AppRefreshIndicator::AppRefreshIndicator(Action onRefresh, QAbstractScrollArea *child,
                                         std::optional<QString> successMessage, std::optional<QColor> color,
                                         int displacement, QWidget *parent)
    : QWidget(parent), m_onRefresh(std::move(onRefresh)), m_child(child), m_successMessage(std::move(successMessage)),
      m_color(color), m_displacement(displacement) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(child);
    // Only the directly wrapped list starts a pull.
    child->viewport()->installEventFilter(this);
    // Kept out of the layout so that setPull can move it freely over the list.
    m_spinner = new RefreshSpinner(this);
    m_spinner->hide();
    // The keyboard's pull: F5 or Ctrl+R while the list is shown on the layer that takes the keys.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *refresh = new QShortcut(keys, this);
        // Window context lets the keys work wherever the focus is in this window, not just inside
        // the list.
        refresh->setContext(Qt::WindowShortcut);
        LayerStack::runsWithTwins(refresh);
        connect(refresh, &QShortcut::activated, this, [this] { triggerRefresh(); });
    }
}

// A list too short to scroll has its value at the minimum, so it counts as being at the top and
// can be pulled.
bool AppRefreshIndicator::atTop() const { return m_child->verticalScrollBar()->value() <= m_child->verticalScrollBar()->minimum(); }

// The one place that moves, shows or hides the spinner, so it is also called after m_refreshing
// changes. The spinner is 40 high, hence a pull of 0 puts it just above the top edge. With a
// displacement of 40, a pull of 64 is capped at 60 and gives y = 20, which is also the resting
// place during a refresh, so it does not jump when one starts there.
void AppRefreshIndicator::setPull(qreal d) {
    m_pull = std::max<qreal>(0, d);
    const int maxTravel = m_displacement + 20;
    const int y = int(std::min<qreal>(m_pull, maxTravel)) - 40;
    m_spinner->move((width() - m_spinner->width()) / 2, m_refreshing ? m_displacement - 20 : y);
    m_spinner->setVisible(m_refreshing || m_pull > 0);
    m_spinner->raise();
    m_spinner->update();
}

// Setting the same pull again recentres the spinner for the new width.
void AppRefreshIndicator::resizeEvent(QResizeEvent *) { setPull(m_pull); }

void AppRefreshIndicator::timerEvent(QTimerEvent *) {
    m_phase = (m_phase + 1) % 30;
    m_spinner->update();
}

// Returning true keeps an event from the list; returning false lets the list handle it as usual.
bool AppRefreshIndicator::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_child->viewport() || !m_pullEnabled) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_pulling = false;
            m_pressPos = e->position().toPoint();
        }
        // The list still gets the press, because only the moves that follow tell whether it
        // becomes a pull.
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton)) return false;
        const int dy = e->position().toPoint().y() - m_pressPos.y();
        // A pull begins after more than 6 px downwards, and more down than sideways. It then lasts
        // until the release: dragging back up shrinks it to 0 instead of scrolling the list.
        if (!m_pulling && dy > 6 && atTop() && std::abs(dy) > std::abs(e->position().toPoint().x() - m_pressPos.x())) m_pulling = true;
        if (m_pulling) {
            // The damping means a drag of about 107 px is needed to reach the threshold of 64.
            setPull(dy * 0.6);
            return true;  // the list does not see the pull
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        m_pressed = false;
        if (!m_pulling) return false;
        m_pulling = false;
        // Read before setPull(0) clears the distance.
        const bool fire = m_pull >= kPullThreshold;
        setPull(0);
        if (fire) triggerRefresh();
        return true;
    }
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        const int dy = e->angleDelta().y();
        // Sideways scrolling (shift or a horizontal wheel) never pulls.
        if ((e->modifiers() & Qt::ShiftModifier) || std::abs(e->angleDelta().x()) > std::abs(dy)) {
            m_wheelAccum = 0;
            return false;
        }
        const qint64 now = Clock::nowMs();
        // A pause of more than half a second starts a new count. Within it, a first notch of 120
        // shows a pull of 32 and a second one reaches 240 and fires.
        if (now - m_lastWheelMs > 500) m_wheelAccum = 0;
        m_lastWheelMs = now;
        if (dy > 0 && atTop()) {
            m_wheelAccum += dy;
            setPull(double(m_wheelAccum) / kWheelThreshold * kPullThreshold);
            if (m_wheelAccum >= kWheelThreshold) {
                m_wheelAccum = 0;
                setPull(0);
                triggerRefresh();
            }
            return true;
        }
        m_wheelAccum = 0;
        if (m_pull > 0) setPull(0);
        return false;
    }
    default:
        return false;
    }
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void AppRefreshIndicator::triggerRefresh() { refreshStep(); }

QCoro::Task<void> AppRefreshIndicator::refreshStep() {
    // The widget can be destroyed while the coroutine is suspended, so members are touched after
    // the await only once this pointer has been checked.
    QPointer<AppRefreshIndicator> self(this);
    // A copy: the action must outlive this widget if the widget goes first.
    Action action = m_onRefresh;
    // The busy state is set inside the throttled action, so the early returns below have no
    // spinner or timer to undo.
    RefreshThrottle::Action started = [self, action]() -> QCoro::Task<void> {
        if (self) {
            self->m_refreshing = true;
            self->m_timer = self->startTimer(33);
            self->setPull(0);
        }
        if (action) {
            auto running = action();
            co_await std::move(running);
        }
    };
    // Stays empty when the action throws, which is how a failure is told from a run further down.
    std::optional<RefreshThrottleResult> outcome;
    try {
        auto throttled = m_throttle.run(std::move(started));
        outcome = co_await std::move(throttled);
    } catch (...) {
        // The owner's state holder reports its own errors; a failed refresh does not count.
    }
    if (!self) co_return;
    // The refresh already running owns the spinner and the timer, so both are left as they are.
    if (outcome == RefreshThrottleResult::inFlight) {
        m_lastResult = Result::InFlight;
        Q_EMIT refreshFinished(Result::InFlight);
        co_return;
    }
    if (outcome == RefreshThrottleResult::throttled) {
        m_lastResult = Result::Throttled;
        KitHooks::showToast(QStringLiteral("刷新过于频繁，请稍后再试"));
        Q_EMIT refreshFinished(Result::Throttled);
        co_return;
    }
    const bool ok = outcome.has_value();
    // Must be cleared before setPull(0), which would otherwise keep the spinner visible at its
    // resting place.
    m_refreshing = false;
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
    setPull(0);
    if (ok && m_successMessage && !m_successMessage->trimmed().isEmpty()) KitHooks::showToast(*m_successMessage);
    m_lastResult = ok ? Result::Ran : Result::Failed;
    Q_EMIT refreshFinished(*m_lastResult);
}
