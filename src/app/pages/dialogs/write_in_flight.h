#pragma once

#include <functional>
#include <utility>

#include "state/liveness_token.h"

// One submit of a page, from the press until its outcome, and the reset of the holder it went
// through while it runs (no answer comes then).
class WriteInFlight {
public:
    bool isRunning() const { return m_running; }
    // `holderAlive`: the sending holder's token; `onReset` runs once if it dies first.
    void begin(LivenessToken holderAlive, std::function<void()> onReset) {
        m_running = true;
        m_alive = std::move(holderAlive);
        m_onReset = std::move(onReset);
    }
    // The outcome arrived (or nothing was sent).
    void end() {
        m_running = false;
        m_onReset = {};
    }
    // Call whenever the sending holder notifies: a reset shows here.
    void holderChanged() {
        if (!m_running || m_alive)
            return;
        auto onReset = std::move(m_onReset);
        end();
        if (onReset)
            onReset();
    }

private:
    bool m_running = false;
    LivenessToken m_alive;
    std::function<void()> m_onReset;
};
