#pragma once

#include <QObject>
#include <QTimer>
#include <QtTest/QTest>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/clock.h"
#include "pickers/picker_fixture.h"
#include "routers/route_navigator.h"

// Time for Clock::sleep that moves only when the test says so: advance(ms) wakes every wait
// that falls due, in order, letting each woken sequence ask for its next wait.
class ManualTime {
public:
    ManualTime() {
        Clock::setSleeper([this](int ms) { return sleep(ms); });
    }
    ~ManualTime() {
        Clock::setSleeper({});
        for (Wait &w : m_waits) delete w.timer;
    }
    ManualTime(const ManualTime &) = delete;
    ManualTime &operator=(const ManualTime &) = delete;

    qint64 now() const { return m_now; }
    // The waits asked for so far, in order.
    QList<int> asked() const { return m_asked; }
    int pending() const { return int(m_waits.size()); }

    void advance(int ms) {
        const qint64 target = m_now + ms;
        for (;;) {
            auto next = std::min_element(m_waits.begin(), m_waits.end(),
                                         [](const Wait &a, const Wait &b) { return a.due < b.due; });
            if (next == m_waits.end() || next->due > target) break;
            m_now = next->due;
            QTimer *timer = next->timer;
            m_waits.erase(next);
            bool fired = false;
            QObject::connect(timer, &QTimer::timeout, [&fired] { fired = true; });
            timer->start(0);
            for (int i = 0; i < 100 && !fired; ++i) QCoreApplication::processEvents();
            timer->deleteLater();
            QCoreApplication::processEvents();
        }
        m_now = target;
    }

private:
    struct Wait {
        qint64 due;
        QTimer *timer;
    };

    QCoro::Task<void> sleep(int ms) {
        m_asked << ms;
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        m_waits.push_back({m_now + ms, timer});
        auto woken = qCoro(timer, &QTimer::timeout);
        co_await std::move(woken);
    }

    qint64 m_now = 0;
    QList<int> m_asked;
    std::vector<Wait> m_waits;
};

template <class Page>
Page *openPage(Navigator *nav, const QString &path, NavigatorUtils::PushOptions options = {}) {
    NavigatorUtils::push(nav, path, std::move(options));
    auto *page = qobject_cast<Page *>(nav->topPage());
    QCoreApplication::processEvents();
    return page;
}
