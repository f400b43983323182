#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

enum class RefreshThrottleResult { ran, throttled, inFlight };

// "RefreshThrottleResult.ran" and so on.
QString refreshThrottleResultText(RefreshThrottleResult result);

// Limits user-started refreshes: one at a time, and none within 5 s after the last one that
// succeeded. A failed run does not count, so the user can retry at once.
class RefreshThrottle {
public:
    using Action = std::function<QCoro::Task<void>()>;
    static constexpr qint64 kMinIntervalMs = 5000;

    RefreshThrottle();

    // Gives inFlight or throttled without starting the action; otherwise runs it and gives ran,
    // or passes its error on. Safe to destroy the throttle while a run is awaited.
    QCoro::Task<RefreshThrottleResult> run(Action action);

    bool isInFlight() const;
    std::optional<qint64> lastSuccessMs() const;

private:
    struct State {
        std::optional<qint64> lastSuccessMs;
        quint64 inFlightRun = 0;  // 0: idle
        quint64 nextRun = 1;
    };
    std::shared_ptr<State> m_state;
};
