/*
 * Checks the refresh throttle on its own and then behind the pull-to-refresh indicator. A fixed
 * clock is moved by hand, so the five-second wait is tested without real waiting. The actions are
 * coroutines that succeed, throw or stay pending, and their counters show whether the throttle
 * really called them. Each throttle test builds its own instance, so no success time passes from
 * one to the next.
 */
#include <QtTest/QTest>
#include <QAbstractScrollArea>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/refresh_throttle.h"
#include "widgets/app_refresh_indicator.h"
#include "util/toast.h"
#include "widgets/kit_hooks.h"

namespace {

// The counter goes up only when the body runs, which tells a refused call from one that ran. It is
// held by pointer, so it must outlive the run.
RefreshThrottle::Action succeeding(int *runs) {
    return [runs]() -> QCoro::Task<void> {
        ++*runs;
        co_return;
    };
}

RefreshThrottle::Action failing(int *runs) {
    return [runs]() -> QCoro::Task<void> {
        ++*runs;
        throw std::runtime_error("reload failed");
        // Never reached, but it makes the lambda a coroutine: the exception is then kept in the
        // task and rethrown to whoever awaits it, instead of leaving the call directly.
        co_return;
    };
}

// Finishes when `release` is called; lets a test hold a run in flight.
struct HeldAction {
    std::shared_ptr<bool> released = std::make_shared<bool>(false);
    RefreshThrottle::Action action() const {
        // The lambda shares ownership of the flag rather than capturing this, so a pending run
        // does not depend on the HeldAction still existing.
        auto flag = released;
        return [flag]() -> QCoro::Task<void> {
            // Looks at the flag every 5 ms. Awaiting the timer hands control back to the event
            // loop, so the test can go on while the run is pending.
            while (!*flag) {
                QTimer timer;
                timer.start(5);
                co_await timer;
            }
        };
    }
};

}  // namespace

class TestRefreshThrottle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The limit is exact to the millisecond: 4999 ms after a success is refused, 5000 ms runs.
    void waitsFiveSecondsAfterSuccess_data() {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4.9 s") << 4900 << "RefreshThrottleResult.throttled";
        QTest::newRow("4.999 s") << 4999 << "RefreshThrottleResult.throttled";
        QTest::newRow("5.0 s") << 5000 << "RefreshThrottleResult.ran";
        QTest::newRow("60 s") << 60000 << "RefreshThrottleResult.ran";
    }
    void waitsFiveSecondsAfterSuccess() {
        QFETCH(int, afterMs);
        QFETCH(QString, expected);
        const QDateTime t0 = localTime(2026, 3, 1, 9, 0, 0);
        FixedClock clock(t0);
        RefreshThrottle throttle;
        int runs = 0;
        QCOMPARE(waitTask(throttle.run(succeeding(&runs))), RefreshThrottleResult::ran);
        clock.set(t0.addMSecs(afterMs));
        const RefreshThrottleResult second = waitTask(throttle.run(succeeding(&runs)));
        QCOMPARE(refreshThrottleResultText(second), expected);
        // Ties the result to the real calls: a refused second run leaves the counter at 1.
        QCOMPARE(runs, second == RefreshThrottleResult::ran ? 2 : 1);
    }

    void countsFromCompletionNotStart() {
        const QDateTime t0 = localTime(2026, 3, 1, 9, 0, 0);
        FixedClock clock(t0);
        RefreshThrottle throttle;
        auto slow = [&clock, t0]() -> QCoro::Task<void> {
            // The action moves the clock itself, so the run starts at t0 and completes at t0 + 3
            // s.
            clock.set(t0.addSecs(3));  // the reload takes 3 s
            co_return;
        };
        QCOMPARE(waitTask(throttle.run(slow)), RefreshThrottleResult::ran);
        clock.set(t0.addMSecs(7000));  // 7 s after the start, 4 s after the end
        int runs = 0;
        QCOMPARE(waitTask(throttle.run(succeeding(&runs))), RefreshThrottleResult::throttled);
        QCOMPARE(runs, 0);
    }

    void failureDoesNotCount() {
        const QDateTime t0 = localTime(2026, 3, 1, 9, 0, 0);
        FixedClock clock(t0);
        RefreshThrottle throttle;
        int runs = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(throttle.run(failing(&runs))));
        QVERIFY(!throttle.lastSuccessMs());
        // The mark has to be cleared on the throwing path too, or later runs would be refused as
        // in flight.
        QVERIFY(!throttle.isInFlight());
        // Right after the failure a new pull runs.
        QCOMPARE(waitTask(throttle.run(succeeding(&runs))), RefreshThrottleResult::ran);
        // A failure 1 s later neither runs past the throttle nor moves the success time.
        clock.set(t0.addSecs(1));
        QCOMPARE(waitTask(throttle.run(failing(&runs))), RefreshThrottleResult::throttled);
        // One call that threw and one that succeeded; the throttled action was not called.
        QCOMPARE(runs, 2);
        clock.set(t0.addSecs(5));
        // Five seconds after the success the action is called again and throws, yet the success
        // time stays at t0.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(throttle.run(failing(&runs))));
        QCOMPARE(*throttle.lastSuccessMs(), t0.toMSecsSinceEpoch());
    }

    void overlappingRunGivesInFlight() {
        FixedClock clock(localTime(2026, 3, 1, 9, 0, 0));
        RefreshThrottle throttle;
        HeldAction held;
        // A QCoro task starts at once and runs to its first suspension, so the run is already in
        // flight when run() returns, without being awaited.
        auto first = throttle.run(held.action());
        QVERIFY(throttle.isInFlight());
        int runs = 0;
        // No success is recorded yet, so the refusal can only come from the pending run.
        QCOMPARE(waitTask(throttle.run(succeeding(&runs))), RefreshThrottleResult::inFlight);
        QCOMPARE(runs, 0);
        *held.released = true;
        QCOMPARE(waitTask(std::move(first)), RefreshThrottleResult::ran);
        QVERIFY(!throttle.isInFlight());
    }

    // The kit's pull-to-refresh runs through the throttle: the toasts follow the outcome.
    void indicatorToastsOnlyAfterSuccess() {
        const QDateTime t0 = localTime(2026, 3, 1, 9, 0, 0);
        FixedClock clock(t0);
        RecordingToast recorder;
        QStringList &toasts = recorder.shown;
        Toast::setPresenter(&recorder);
        bool fail = true;
        auto *list = new QAbstractScrollArea;  // the indicator takes it over
        AppRefreshIndicator indicator([&fail]() -> QCoro::Task<void> {
            if (fail)
                throw std::runtime_error("offline");
            co_return;
        }, list);
        QSignalSpy finished(&indicator, &AppRefreshIndicator::refreshFinished);

        indicator.triggerRefresh();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(indicator.lastResult(), AppRefreshIndicator::Result::Failed);
        // The failed pull shows no toast and starts no waiting time, so the next pull runs
        // although the clock has not moved.
        QVERIFY(toasts.isEmpty());

        fail = false;
        indicator.triggerRefresh();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(toasts, QStringList{QStringLiteral("刷新成功")});

        clock.set(t0.addMSecs(4900));
        indicator.triggerRefresh();
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(indicator.lastResult(), AppRefreshIndicator::Result::Throttled);
        QCOMPARE(toasts.last(), QStringLiteral("刷新过于频繁，请稍后再试"));

        clock.set(t0.addMSecs(5000));
        indicator.triggerRefresh();
        QTRY_COMPARE(finished.size(), 4);
        QCOMPARE(indicator.lastResult(), AppRefreshIndicator::Result::Ran);
        // One toast each for the success, the refusal and the second success; none for the
        // failure.
        QCOMPARE(toasts.size(), 3);
        // The recorder lives in this function, so the presenter is unset before it is destroyed.
        Toast::setPresenter(nullptr);
    }
};

// The indicator test needs a QApplication, which QTEST_MAIN creates when the target is built with
// Qt Widgets.
QTEST_MAIN(TestRefreshThrottle)
#include "tst_refresh_throttle.moc"
