/*
 * Guards a refresh action with two checks, a run in progress and then the time since the last
 * success. run() marks the shared state with its run number, awaits the action, clears the mark
 * and only then records the time or passes the error on.
 */
#include "util/refresh_throttle.h"

#include <exception>

#include "common/clock.h"

QString refreshThrottleResultText(RefreshThrottleResult result) {
    switch (result) {
    case RefreshThrottleResult::ran:
        return QStringLiteral("RefreshThrottleResult.ran");
    case RefreshThrottleResult::throttled:
        return QStringLiteral("RefreshThrottleResult.throttled");
    case RefreshThrottleResult::inFlight:
        return QStringLiteral("RefreshThrottleResult.inFlight");
    }
    return {};
}

RefreshThrottle::RefreshThrottle() : m_state(std::make_shared<State>()) {}

bool RefreshThrottle::isInFlight() const { return m_state->inFlightRun != 0; }

std::optional<qint64> RefreshThrottle::lastSuccessMs() const { return m_state->lastSuccessMs; }

QCoro::Task<RefreshThrottleResult> RefreshThrottle::run(Action action) {
    // The state is shared with this frame so a throttle destroyed mid-run is not touched.
    std::shared_ptr<State> state = m_state;
    if (state->inFlightRun != 0)
        co_return RefreshThrottleResult::inFlight;
    // After a success at 10000 ms, a call at 14999 is throttled and one at 15000 runs.
    if (state->lastSuccessMs && Clock::nowMs() - *state->lastSuccessMs < kMinIntervalMs)
        co_return RefreshThrottleResult::throttled;
    const quint64 id = state->nextRun++;
    state->inFlightRun = id;
    std::exception_ptr failure;
    // The error is held until the mark is cleared; otherwise a failed run would leave later calls
    // answered with inFlight.
    try {
        if (action) {
            auto running = action();
            co_await std::move(running);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (state->inFlightRun == id)
        state->inFlightRun = 0;
    // Leaving here skips the time stamp, so a failure starts no waiting period.
    if (failure)
        std::rethrow_exception(failure);
    // The completion time counts, not the start.
    state->lastSuccessMs = Clock::nowMs();
    co_return RefreshThrottleResult::ran;
}
