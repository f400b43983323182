/*
 * Drives the home screen's state holder against a fake API and checks its totals, its staleness
 * rule, its reset behaviour and its paged day list. A test registers a canned reply by endpoint
 * name, starts a load on the container's notifier, lets the event loop run, then compares the
 * state. The replies carry delays, so a test can look at the state or start another load while the
 * first is still out. The container, the API and the toast recorder live in one fixture, rebuilt
 * for each test function and each data row.
 */
#include <QtTest/QTest>

#include <atomic>

#include "common/session_data_reset.h"
#include "home/provider/home_provider.h"
#include "list_fixture.h"
#include "support/test_env.h"
#include "support/rows.h"

namespace {

// Mixes numbers and texts on purpose: debt_count is the number 3 here but the text "2" inside
// today, and both must parse. Without withToday the key is absent, not null.
JsonValue totalsJson(const QString &debtAmount, bool withToday) {
    JsonValue t = JsonValue::makeObject();
    t.insert("debt_count", 3);
    t.insert("debt_amount", debtAmount);
    t.insert("prepay_amount", QStringLiteral("12.50"));
    if (withToday) {
        JsonValue today = JsonValue::makeObject();
        today.insert("debt_count", QStringLiteral("2"));
        today.insert("debt_amount", QStringLiteral("88.80"));
        today.insert("repay_amount", 10);
        t.insert("today", today);
    }
    return t;
}

JsonValue todayPage(int cur, int last, const QList<int> &ids, const QString &count) {
    JsonValue page = pageOf(cur, last, ids);
    page.insert("count", count);
    page.insert("debt_amount", QStringLiteral("100"));
    return page;
}

// A load started and left running; the test polls its result.
struct Started {
    // Shared with the running coroutine, so copies of Started see the same result and the
    // coroutine can still write after they are gone. Empty means still running.
    std::shared_ptr<std::optional<bool>> value = std::make_shared<std::optional<bool>>();
    bool isFinished() const { return value->has_value(); }
    // Gives false for a running load as well as a failed one, so check isFinished() first.
    bool result() const { return value->value_or(false); }
};

// Runs the task up to its first suspension before returning, so state set at the start of a load
// is visible at once. The lambda takes the task and the result pointer as parameters because those
// are kept in the coroutine frame; captures would die with the temporary lambda. Dropping the
// returned task does not stop the coroutine.
Started start(QCoro::Task<bool> task) {
    Started started;
    (void)[](QCoro::Task<bool> t, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await std::move(t);
    }(std::move(task), started.value);
    return started;
}

}  // namespace

class TestHomeState : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ListFixture> f;
    // Both accessors go through f, so they are valid only between init() and cleanup().
    HomeNotifier &home() { return f->container->notifier(HomeProvider::homeDataProvider); }
    const HomeState &state() { return home().state(); }

private Q_SLOTS:
    void init() { f = std::make_unique<ListFixture>(); }
    void cleanup() { f.reset(); }

    // Two loads in one turn send one request and share its result.
    void totalsSingleFlight() {
        FixedClock clock(localTime(2026, 5, 6, 10, 0, 0));
        // The 50 ms delay keeps the first request out while the second fetchData() is called.
        f->api->on("total_statistics", FakeApi::ok(totalsJson(QStringLiteral("300.5"), true)).withDelay(50));
        Started a = start(home().fetchData());
        Started b = start(home().fetchData());
        QVERIFY(state().isLoading);
        QTRY_VERIFY(a.isFinished() && b.isFinished());
        QVERIFY(a.result());
        QVERIFY(b.result());
        QCOMPARE(f->api->requestCount(), 1);
        QVERIFY(!state().isLoading);
        QCOMPARE(state().totalStatistics.debt_amount, QStringLiteral("300.5"));
        // Sent as the number 3, kept as text.
        QCOMPARE(state().totalStatistics.debt_count, QStringLiteral("3"));
        // Not in the reply, so it falls back to "0".
        QCOMPARE(state().totalStatistics.borrow_amount, QStringLiteral("0"));
        // The getter adds the sign and drops trailing zeros: "88.80" becomes "¥88.8".
        QCOMPARE(state().totalStatistics.today.getDebtAmount(), QStringLiteral("¥88.8"));
        QCOMPARE(state().totalStatistics.today.getRepayAmount(), QStringLiteral("¥10"));
        QCOMPARE(state().lastUpdatedAt, std::optional<QDateTime>(clock.now()));

        // The next call after the load is a new load.
        Started c = start(home().fetchData());
        QTRY_VERIFY(c.isFinished());
        QCOMPARE(f->api->requestCount(), 2);
    }

    void totalsWithoutToday() {
        f->api->on("total_statistics", FakeApi::ok(totalsJson(QStringLiteral("1"), false)).withDelay(10));
        Started done = start(home().fetchData());
        QTRY_VERIFY(done.isFinished());
        QCOMPARE(state().totalStatistics.today, Today::getDefault());
        QCOMPARE(state().totalStatistics.today.getPrepayAmount(), QStringLiteral("¥0"));
    }

    // A failure keeps the totals and the time of the last load, shows the message, gives false.
    void totalsFailure() {
        FixedClock clock(localTime(2026, 5, 6, 10, 0, 0));
        f->api->on("total_statistics", FakeApi::ok(totalsJson(QStringLiteral("9"), true)).withDelay(10));
        Started first = start(home().fetchData());
        QTRY_VERIFY(first.isFinished());
        // Moves the clock so that a wrongly updated load time would show. 600 s is also past the
        // 300 s limit, which makes the kept totals stale below.
        clock.advanceSecs(600);
        // Registering the endpoint again replaces the successful reply.
        f->api->on("total_statistics", FakeApi::error(500, QStringLiteral("服务器忙")).withDelay(10));
        Started second = start(home().fetchData());
        QTRY_VERIFY(second.isFinished());
        QVERIFY(!second.result());
        QVERIFY(!state().isLoading);
        QCOMPARE(state().totalStatistics.debt_amount, QStringLiteral("9"));
        QCOMPARE(state().lastUpdatedAt, std::optional<QDateTime>(localTime(2026, 5, 6, 10, 0, 0)));
        QCOMPARE(f->toast.shown, QStringList{"服务器忙"});
        QVERIFY(state().needsRefreshOnResume());
    }

    // Stale after 300 s on the same day, at once after midnight; a clock set back is not stale.
    void needsRefreshOnResume_data() {
        QTest::addColumn<QDateTime>("loadedAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("stale");
        const QDateTime noon = localTime(2026, 5, 6, 12, 0, 0);
        QTest::newRow("299 s") << noon << noon.addSecs(299) << false;
        QTest::newRow("300 s") << noon << noon.addSecs(300) << true;
        // Only 90 s apart, so the change of date alone makes it stale.
        QTest::newRow("past midnight") << localTime(2026, 5, 6, 23, 59, 0) << localTime(2026, 5, 7, 0, 0, 30) << true;
        QTest::newRow("clock set back") << noon << noon.addSecs(-3600) << false;
        // Same day number and nearly the same time of day: a check that compared only those would
        // call this fresh. The next row does the same for the year.
        QTest::newRow("same day, next month") << noon << localTime(2026, 6, 6, 12, 0, 10) << true;
        QTest::newRow("same date, next year") << noon << localTime(2027, 5, 6, 12, 0, 10) << true;
    }
    void needsRefreshOnResume() {
        QFETCH(QDateTime, loadedAt);
        QFETCH(QDateTime, now);
        QFETCH(bool, stale);
        FixedClock clock(loadedAt);
        QVERIFY(HomeState().needsRefreshOnResume());  // never loaded
        f->api->on("total_statistics", FakeApi::ok(totalsJson(QStringLiteral("1"), true)).withDelay(10));
        Started done = start(home().fetchData());
        QTRY_VERIFY(done.isFinished());
        // Fresh at age 0, so any change below comes from the clock alone.
        QVERIFY(!state().needsRefreshOnResume());
        clock.set(now);
        QCOMPARE(state().needsRefreshOnResume(), stale);
    }

    // After a logout the reply is dropped: the new account's state stays fresh and nothing shows.
    void repliesAfterResetDropped() {
        f->api->on("total_statistics", FakeApi::ok(totalsJson(QStringLiteral("77"), true)).withDelay(200));
        f->api->on("today_sale_list", FakeApi::ok(todayPage(1, 1, {1}, "1")).withDelay(200));
        // Both values differ from a fresh container's, to tell what the reset clears from what it
        // leaves.
        f->container->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        f->container->holder(HomeProvider::homeIndexProvider).setState(2);
        Started load = start(home().fetchData());
        JsonValue params = JsonValue::makeObject();
        home().fetchTodaySaleList(params);
        // Both requests must be out before the reset, so that their replies arrive after it.
        QVERIFY(f->api->waitForRequests(2));
        SessionDataReset::clear(*f->container);
        QTRY_VERIFY(load.isFinished());
        // The day list gives no task to wait on here; 300 ms outlasts its 200 ms reply.
        settle(300);
        QVERIFY(!load.result());
        QCOMPARE(state(), HomeState());
        QVERIFY(!f->container->read(HomeProvider::shouldRefreshHomeProvider));
        QCOMPARE(f->container->read(HomeProvider::homeIndexProvider), 2);  // not per account
        QVERIFY(f->toast.shown.isEmpty());
    }

    // The day list: pages append with the first page's totals and last_page; nothing before a
    // first page; a first page supersedes a next page; a next page never replaces a first page.
    void todayList() {
        // Page 1 says last_page 3 and count "5", later pages say 9 and "99", so the merged list
        // shows whose values were kept. Page p carries the id p * 10. Page 3 takes 300 ms, long
        // enough for a 60 ms first page to overtake it.
        f->api->on("today_sale_list", [](const FakeApiRequest &req) {
            const int page = req.queryValue("page").toInt();
            if (page == 1)
                return FakeApi::ok(todayPage(1, 3, {1, 2}, "5")).withDelay(60);
            return FakeApi::ok(todayPage(page, 9, {page * 10}, "99")).withDelay(page == 3 ? 300 : 30);
        });
        JsonValue params = paramsOf({{"buyer_id", 8}});
        // No first page has been loaded, so this must send nothing.
        home().fetchMoreTodaySaleList(params);
        settle(50);
        QCOMPARE(f->api->requestCount(), 0);

        home().fetchTodaySaleList(params);
        home().fetchMoreTodaySaleList(params);  // first page in flight: nothing
        QTRY_VERIFY(state().todaySaleInfo.has_value());
        settle(50);
        QCOMPARE(f->api->requestCount(), 1);
        QCOMPARE(f->api->lastRequest().queryValue("buyer_id"), QStringLiteral("8"));
        // The page size, added by the notifier: the caller passed only buyer_id. It is unrelated
        // to the count in the reply.
        QCOMPARE(f->api->lastRequest().queryValue("count"), QStringLiteral("40"));

        home().fetchMoreTodaySaleList(params);
        QTRY_COMPARE(state().todaySaleInfo->data.size(), 3);
        const TodaySaleInfo merged = *state().todaySaleInfo;
        QCOMPARE(idsOf(merged.data), (QList<qint64>{1, 2, 20}));
        QCOMPARE(merged.cur_page, qint64(2));
        QCOMPARE(merged.last_page, qint64(3));
        QCOMPARE(merged.count, QStringLiteral("5"));

        home().fetchMoreTodaySaleList(params);  // page 3, slow
        QVERIFY(f->api->waitForRequests(3));
        home().fetchTodaySaleList(params);
        // Outlasts the 300 ms of page 3, so its late reply has come and id 30 must still be
        // missing.
        settle(500);
        QCOMPARE(idsOf(state().todaySaleInfo->data), (QList<qint64>{1, 2}));
        QCOMPARE(state().todaySaleInfo->cur_page, qint64(1));
    }
};

// Runs on a QCoreApplication, which gives the delayed replies an event loop without a display. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHomeState)
#include "tst_home_state.moc"
