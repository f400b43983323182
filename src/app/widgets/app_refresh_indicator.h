#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "util/refresh_throttle.h"

#include <functional>
#include <optional>

class QAbstractScrollArea;

// Pull-to-refresh around a scrollable list: a drag down with the mouse, or wheel turns upwards,
// at the top edge start a refresh, and so do F5 and Ctrl+R while the list is shown (also where
// the pull itself is off). Refreshes are throttled: one within 5 s of the last successful
// refresh only toasts "刷新过于频繁，请稍后再试"; one asked for while another runs does nothing.
class AppRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Result { Ran, Throttled, InFlight, Failed };
    using Action = std::function<QCoro::Task<void>()>;
    // A reload that tells whether it succeeded: false counts as a failed refresh (no success
    // toast, and the throttle does not start).
    using OutcomeAction = std::function<QCoro::Task<bool>()>;
    static Action fromOutcome(OutcomeAction outcome);

    static constexpr qint64 kMinIntervalMs = RefreshThrottle::kMinIntervalMs;
    static constexpr int kPullThreshold = 64;
    static constexpr int kWheelThreshold = 240;  // two notches of a standard wheel

    AppRefreshIndicator(Action onRefresh, QAbstractScrollArea *child,
                        std::optional<QString> successMessage = QStringLiteral("刷新成功"),
                        std::optional<QColor> color = {}, int displacement = 40, QWidget *parent = nullptr);

    QAbstractScrollArea *child() const { return m_child; }
    bool isRefreshing() const { return m_refreshing; }
    qreal pullDistance() const { return m_pull; }
    std::optional<Result> lastResult() const { return m_lastResult; }

    // Runs the refresh step as a completed pull does.
    void triggerRefresh();
    // Off: the mouse and the wheel no longer pull; the keys still refresh.
    void setPullEnabled(bool enabled) { m_pullEnabled = enabled; }
    bool isPullEnabled() const { return m_pullEnabled; }

Q_SIGNALS:
    void refreshFinished(AppRefreshIndicator::Result result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void timerEvent(QTimerEvent *) override;

private:
    friend class RefreshSpinner;
    QCoro::Task<void> refreshStep();
    bool atTop() const;
    void setPull(qreal d);

    Action m_onRefresh;
    QAbstractScrollArea *m_child;
    std::optional<QString> m_successMessage;
    std::optional<QColor> m_color;
    int m_displacement;
    QWidget *m_spinner;
    RefreshThrottle m_throttle;
    bool m_refreshing = false;
    bool m_pullEnabled = true;
    std::optional<Result> m_lastResult;
    // Gesture state.
    bool m_pressed = false;
    bool m_pulling = false;
    QPoint m_pressPos;
    qreal m_pull = 0;
    int m_wheelAccum = 0;
    qint64 m_lastWheelMs = 0;
    int m_phase = 0;
    int m_timer = 0;
};
