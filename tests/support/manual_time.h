#pragma once

#include <QCoreApplication>
#include <QList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <coroutine>
#include <limits>
#include <vector>

#include "common/clock.h"

// Time for Clock::singleShot that moves only when the test says so: advance(ms) wakes every wait
// that falls due, in order, letting each woken sequence ask for its next wait.
class ManualTime {
public:
    ManualTime() {
        Clock::setSleeper([this](int ms) { return sleep(ms); });
    }
    // Time runs out with the fixture: every sequence still waiting is woken and runs to its end
    // (its further waits end at once), so none is left hanging with its frame.
    ~ManualTime() {
        m_ending = true;
        while (wakeNext(std::numeric_limits<qint64>::max())) {
        }
        Clock::setSleeper({});
    }
    ManualTime(const ManualTime &) = delete;
    ManualTime &operator=(const ManualTime &) = delete;

    qint64 now() const { return m_now; }
    // The waits asked for so far, in order.
    QList<int> asked() const { return m_asked; }
    int pending() const { return int(m_waits.size()); }

    void advance(int ms) {
        const qint64 target = m_now + ms;
        while (wakeNext(target))
            QCoreApplication::processEvents();
        m_now = target;
    }

private:
    struct Wait {
        qint64 due;
        std::coroutine_handle<> waiter;
    };
    struct Due {
        ManualTime *time;
        qint64 due;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { time->m_waits.push_back({due, waiter}); }
        void await_resume() const noexcept {}
    };

    // Wakes the earliest wait due by `until`; false when there is none.
    bool wakeNext(qint64 until) {
        auto next = std::min_element(m_waits.begin(), m_waits.end(),
                                     [](const Wait &a, const Wait &b) { return a.due < b.due; });
        if (next == m_waits.end() || next->due > until)
            return false;
        if (!m_ending)
            m_now = next->due;
        const std::coroutine_handle<> waiter = next->waiter;
        m_waits.erase(next);
        waiter.resume();
        return true;
    }

    QCoro::Task<void> sleep(int ms) {
        m_asked << ms;
        if (m_ending)
            co_return;
        Due due{this, m_now + ms};
        co_await due;
    }

    qint64 m_now = 0;
    bool m_ending = false;
    QList<int> m_asked;
    std::vector<Wait> m_waits;
};
