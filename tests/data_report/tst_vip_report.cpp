/*
 * Checks the VIP report in two layers. The JSON tests feed literal documents to the fromJson
 * readers and compare the months, amounts, chart slices and rankings that come out. The holder
 * tests drive the notifier against a fake server: a route is registered, a call puts the state
 * into loading at once, the event loop delivers the delayed reply, and the test then reads the
 * state, the recorded requests and the toasts. Both layers depend on the clock fixed in init,
 * because a missing or unreadable month falls back to March 2025.
 */
#include <QtTest/QTest>

#include <QRegularExpression>

#include <memory>
#include <optional>

#include "common/session_data_reset.h"
#include "data/vip_report_notifier.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/other_utils.h"
#include "util/toast.h"

#include "data_report/report_test_support.h"

using report_test::parsed;

namespace {

// Answers like the server for a well-formed month: the calendar of the month asked for.
FakeApiReply echoMonth(const FakeApiRequest &request) {
    // The pattern tests shape, not range, so "2024-13" would be echoed while "abc-03" and
    // "2024-01-05" get error 40010. The 30 ms delay on both answers leaves a span in which a test
    // can see isLoading and queue further calls.
    const QString month = request.queryValue(QStringLiteral("calendar_month"));
    static const QRegularExpression wellFormed(QStringLiteral("^\\d{4}-\\d{2}$"));
    if (!wellFormed.match(month).hasMatch())
        return FakeApi::error(40010, QStringLiteral("月份格式错误")).withDelay(30);
    JsonValue calendar = JsonValue::makeObject();
    calendar.insert(QStringLiteral("month"), month);
    JsonValue data = JsonValue::makeObject();
    data.insert(QStringLiteral("calendar"), calendar);
    return FakeApi::ok(data).withDelay(30);
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, and around each data row of the
// data-driven ones, so a row starts from what init sets up and not from the row before it.
class TestVipReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The clock is fixed before the holder is first used, since the initial calendar month comes
    // from it: 10 March 2025 gives the "2025-03" that initialState and the fallback rows expect.
    void init() {
        m_clock.emplace(localTime(2025, 3, 10, 9, 30));
        m_fixture.start();
        // The report page's watch: keeps the auto-dispose holder alive for the test.
        m_watch = m_container->subscribe(VipReportProvider::reportState, nullptr, [] {});
    }
    // The fixture stops while the clock is still fixed, the reverse of the order in init.
    void cleanup() {
        m_fixture.stop();
        m_clock.reset();
    }

    // ---- calendar month --------------------------------------------------------------------

    void calendarMonth_data() {
        // dayCount pins that the day list is filled up to the length of the month whatever the
        // JSON holds. Amounts are compared as text because the model keeps them as decimal
        // strings.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<QString>("debtAmount");
        QTest::addColumn<QString>("repayAmount");
        QTest::newRow("leap February without days") << QByteArray("{\"month\":\"2024-02\"}") << "2024-02" << 29 << "0" << "0";
        // An out-of-range month is not clamped to December or January; the whole value is dropped,
        // year included, so 2024-13 becomes 2025-03 with its 31 days.
        QTest::newRow("month 13 falls back to now") << QByteArray("{\"month\":\"2024-13\"}") << "2025-03" << 31 << "0" << "0";
        QTest::newRow("month 0 falls back to now") << QByteArray("{\"month\":\"2024-00\"}") << "2025-03" << 31 << "0" << "0";
        // The day part is ignored and the month is padded, so "2024-2-15" becomes "2024-02".
        // shiftCalendarMonth is stricter and leaves a three-part month alone.
        QTest::newRow("three parts read as year and month") << QByteArray("{\"month\":\"2024-2-15\"}") << "2024-02" << 29 << "0" << "0";
        QTest::newRow("one part falls back") << QByteArray("{\"month\":\"202402\"}") << "2025-03" << 31 << "0" << "0";
        QTest::newRow("missing month") << QByteArray("{}") << "2025-03" << 31 << "0" << "0";
        // 0.1 + 0.2 has to come out as "0.3"; adding binary doubles would give
        // 0.30000000000000004. The unreadable "abc" counts as zero, which leaves a repayment total
        // of 3.
        QTest::newRow("sums of the days, exact")
            << QByteArray("{\"month\":\"2023-04\",\"days\":[{\"day\":1,\"debt_amount\":\"0.1\",\"repay_amount\":\"3\"},"
                          "{\"day\":2,\"debt_amount\":\"0.2\",\"repay_amount\":\"abc\"}]}")
            << "2023-04" << 30 << "0.3" << "3";
        QTest::newRow("server totals win")
            << QByteArray("{\"month\":\"2023-04\",\"debt_amount\":\"88\",\"repay_amount\":7,"
                          "\"days\":[{\"day\":1,\"debt_amount\":\"5\"}]}")
            << "2023-04" << 30 << "88" << "7";
        // An empty total counts as missing, not as zero, so the 5 from day 1 is used. The
        // repayment total has neither a server value nor a day amount and reads "0".
        QTest::newRow("empty totals are summed")
            << QByteArray("{\"month\":\"2023-04\",\"debt_amount\":\"\",\"days\":[{\"day\":1,\"debt_amount\":\"5\"}]}")
            << "2023-04" << 30 << "5" << "0";
    }
    void calendarMonth() {
        QFETCH(QByteArray, json);
        QFETCH(QString, month);
        QFETCH(int, dayCount);
        QFETCH(QString, debtAmount);
        QFETCH(QString, repayAmount);
        const VipCalendarMonth m = VipCalendarMonth::fromJson(parsed(json));
        QCOMPARE(m.month, month);
        QCOMPARE(m.days.size(), dayCount);
        for (int d = 1; d <= dayCount; ++d)
            QCOMPARE(m.days.at(d - 1).day, d);
        QCOMPARE(m.debtAmount, debtAmount);
        QCOMPARE(m.repayAmount, repayAmount);
    }

    // Given days land on their own day; filler days carry the month's date and zero amounts.
    void calendarDaysFiledByNumber() {
        // April has 30 days, so day 31 and day 0 have no slot, and the entries 5 and null are not
        // objects. Day 3 comes twice and is replaced rather than added up, so the debt total is 2
        // and not 3.
        const VipCalendarMonth m = VipCalendarMonth::fromJson(parsed(
            "{\"month\":\"2024-04\",\"days\":["
            "{\"day\":31,\"date\":\"2024-04-31\",\"debt_amount\":\"9\"},"
            "{\"day\":3,\"date\":\"x\",\"debt_amount\":\"1\"},"
            "{\"day\":3,\"date\":\"2024-04-03\",\"debt_amount\":\"2\",\"repay_amount\":\"-1\"},"
            "{\"day\":0,\"debt_amount\":\"4\"}, 5, null]}"));
        QCOMPARE(m.days.size(), 30);
        QCOMPARE(m.days.at(0).date, QStringLiteral("2024-04-01"));
        QCOMPARE(m.days.at(29).date, QStringLiteral("2024-04-30"));
        QCOMPARE(m.days.at(0).debt_amount, QStringLiteral("0"));
        QCOMPARE(m.days.at(0).repay_amount, QStringLiteral("0"));
        const VipCalendarDay &third = m.days.at(2);
        QCOMPARE(third.date, QStringLiteral("2024-04-03"));  // the later entry wins
        QCOMPARE(third.debt_amount, QStringLiteral("2"));
        QVERIFY(third.hasDebt());
        // The repayment of day 3 is "-1": a negative amount does not count as having a repayment,
        // although it still enters the month's total checked at the end.
        QVERIFY(!third.hasRepay());
        QVERIFY(!m.days.at(0).hasDebt());
        QCOMPARE(m.debtAmount, QStringLiteral("2"));  // day 31 and day 0 ignored

        // A day without a date gets one built from the month and its own number, just as the
        // filler days do.
        const VipCalendarMonth undated = VipCalendarMonth::fromJson(
            parsed("{\"month\":\"2024-04\",\"days\":[{\"day\":5,\"debt_amount\":\"7\"}]}"));
        QCOMPARE(undated.days.at(4).date, QStringLiteral("2024-04-05"));
        QCOMPARE(undated.days.at(4).debt_amount, QStringLiteral("7"));
        QCOMPARE(m.repayAmount, QStringLiteral("-1"));
    }

    // ---- figures -----------------------------------------------------------------------------

    void structureSlices_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("values");
        // Repaid and received money share one slice: 10 + 5.5 = 15.5. The zero prepayment and the
        // unreadable "abc" give no slice instead of an empty one.
        QTest::newRow("only goods payments")
            << QByteArray("{\"repay_amount\":\"10\",\"received_amount\":\"5.5\",\"prepay_in\":0,\"borrow_in\":\"abc\"}")
            << QStringList{"货款回笼"} << QList<double>{15.5};
        QTest::newRow("all zero") << QByteArray("{\"repay_amount\":\"0\",\"prepay_in\":\"0.00\"}") << QStringList{}
                                  << QList<double>{};
        // The slices come in a fixed order, whatever the order of the keys in the JSON: goods
        // payments, prepayment, loan.
        QTest::newRow("all three, in order")
            << QByteArray("{\"borrow_in\":\"3\",\"prepay_in\":\"2\",\"received_amount\":1}")
            << QStringList{"货款回笼", "预存流入", "借款流入"} << QList<double>{1, 2, 3};
        QTest::newRow("exact sum") << QByteArray("{\"repay_amount\":\"0.1\",\"received_amount\":\"0.2\"}")
                                   << QStringList{"货款回笼"} << QList<double>{0.3};
        // A sum of -4 gives no slice. Exponent notation is read as a number, so "1e2" becomes 100.
        QTest::newRow("negative left out") << QByteArray("{\"repay_amount\":\"-4\",\"borrow_in\":\"1e2\"}")
                                           << QStringList{"借款流入"} << QList<double>{100};
    }
    void structureSlices() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, values);
        const QList<VipStructureSlice> slices = VipStructure::fromJson(parsed(json)).slices();
        QStringList gotLabels;
        QList<double> gotValues;
        for (const VipStructureSlice &s : slices) {
            gotLabels << s.label;
            gotValues << s.value.toDouble();
            QCOMPARE(s.color.alpha(), 255);
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, values);
    }

    void structureSliceColours() {
        // With all three sources above zero, each position has its fixed colour, so a change in
        // order or palette shows up here.
        const QList<VipStructureSlice> slices =
            VipStructure::fromJson(parsed("{\"repay_amount\":1,\"prepay_in\":1,\"borrow_in\":1}")).slices();
        QCOMPARE(slices.size(), 3);
        QCOMPARE(slices.at(0).color, QColor(228, 201, 138));
        QCOMPARE(slices.at(1).color, QColor(124, 184, 160));
        QCOMPARE(slices.at(2).color, QColor(176, 138, 212));
    }

    // Missing and malformed parts read as their defaults; rankings read their own value keys.
    void reportDefaults() {
        // Wrong shapes are mixed in on purpose: an object where trend wants a list, and a list and
        // a string where structure and calendar want objects. Goods are ranked by "amount" and
        // buyers by "debt", so the other key in the first entry of each list must be ignored.
        const VipReportData r = VipReportData::fromJson(parsed(
            "{\"summary\":{\"sale_amount\":12.5,\"debt_amount\":null},\"trend\":{\"label\":\"x\"},"
            "\"top_goods\":[{\"name\":\"白菜\",\"amount\":\"300\",\"debt\":\"1\"},{}],"
            "\"top_buyers\":[{\"debt\":\"45.6\",\"amount\":\"9\"}, 3],"
            "\"structure\":[1,2],\"calendar\":\"2024-02\"}"));
        QCOMPARE(r.summary.sale_amount, QStringLiteral("12.5"));
        QCOMPARE(r.summary.debt_amount, QStringLiteral("0"));
        QCOMPARE(r.summary.sale_count, QStringLiteral("0"));
        QVERIFY(r.trend.isEmpty());
        QCOMPARE(r.topGoods.size(), 2);
        QCOMPARE(r.topGoods.at(0).name, QStringLiteral("白菜"));
        QCOMPARE(r.topGoods.at(0).value, QStringLiteral("300"));
        QCOMPARE(r.topGoods.at(1).name, QStringLiteral("-"));
        QCOMPARE(r.topGoods.at(1).value, QStringLiteral("0"));
        // The bare 3 stays in the ranking as a default entry, unlike the calendar days, where
        // entries that are not objects are skipped.
        QCOMPARE(r.topBuyers.size(), 2);
        QCOMPARE(r.topBuyers.at(0).name, QStringLiteral("-"));
        QCOMPARE(r.topBuyers.at(0).value, QStringLiteral("45.6"));
        QCOMPARE(r.topBuyers.at(1).value, QStringLiteral("0"));  // not a map: all defaults
        QCOMPARE(r.structure, VipStructure());
        QCOMPARE(r.calendar.month, QStringLiteral("2025-03"));  // calendar not an object
        QCOMPARE(r.calendar.days.size(), 31);

        const VipReportData trend = VipReportData::fromJson(
            parsed("{\"trend\":[{\"label\":\"1月\",\"sale_amount\":\"5\"},{\"repay_amount\":2}]}"));
        QCOMPARE(trend.trend.size(), 2);
        QCOMPARE(trend.trend.at(0).label, QStringLiteral("1月"));
        QCOMPARE(trend.trend.at(0).repay_amount, QStringLiteral("0"));
        // A trend point without a label has an empty one, whereas a ranking entry without a name
        // shows "-".
        QCOMPARE(trend.trend.at(1).label, QString());
        QCOMPARE(trend.trend.at(1).repay_amount, QStringLiteral("2"));
    }

    // ---- the holder --------------------------------------------------------------------------

    void initialState() {
        const VipReportState s = m_container->read(VipReportProvider::reportState);
        QVERIFY(!s.data);
        QVERIFY(!s.isLoading);
        QVERIFY(!s.isLoaded);
        QCOMPARE(s.months, 6);
        QCOMPARE(s.calendarMonth, QStringLiteral("2025-03"));
        QCOMPARE(s.errorMsg, QString());
    }

    // The query carries the span and month; the reply's normalised month replaces the one asked.
    void fetchAppliesReply() {
        m_api->on("vip_report", [](const FakeApiRequest &) {
            return FakeApi::ok(parsed("{\"summary\":{\"sale_amount\":\"100\"},"
                                      "\"calendar\":{\"month\":\"2024-2-15\",\"days\":[]}}"))
                .withDelay(30);
        });
        VipReportNotifier &n = notifier();
        // Passing nullopt for the span keeps the current one, so the request carries months=6 next
        // to the month given here.
        n.fetch(std::nullopt, QStringLiteral("2024-02"));
        QVERIFY(state().isLoading);
        QTRY_VERIFY(!state().isLoading);
        const FakeApiRequest request = m_api->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.queryValue("months"), QStringLiteral("6"));
        QCOMPARE(request.queryValue("calendar_month"), QStringLiteral("2024-02"));
        QVERIFY(request.signatureOk);
        const VipReportState s = state();
        QVERIFY(s.isLoaded);
        QVERIFY(s.data);
        QCOMPARE(s.data->summary.sale_amount, QStringLiteral("100"));
        QCOMPARE(s.data->calendar.days.size(), 29);
        QCOMPARE(s.calendarMonth, QStringLiteral("2024-02"));
        QVERIFY(m_toast.shown.isEmpty());
    }

    // One request at a time, and none lost: what is asked while a load runs is shown at once in
    // the state, the newest span and month run when the running load ends, and the running reply
    // is not shown.
    void loadsWhileLoadingRunNewestNext() {
        m_api->on("vip_report", echoMonth);
        VipReportNotifier &n = notifier();
        QStringList shownMonths;
        // Records the month each time a change leaves a report in the state. A March entry in this
        // list would mean that the outdated first reply had been shown.
        Subscription seen = m_container->subscribe(VipReportProvider::reportState, nullptr, [&] {
            if (state().data)
                shownMonths << state().data->calendar.month;
        });
        // This sends the first request, for 6 months and 2025-03. The four calls after it run
        // before the event loop turns, so they find it still loading and merge into one follow-up
        // request for 12 months and 2025-05.
        auto first = n.fetch();
        n.changeMonths(3);
        n.changeMonths(12);
        n.shiftCalendarMonth(1);
        n.shiftCalendarMonth(1);  // two presses, two months
        QCOMPARE(state().months, 12);
        QCOMPARE(state().calendarMonth, QStringLiteral("2025-05"));
        QVERIFY(waitTask(std::move(first)));  // answered by the newest load
        QVERIFY(!state().isLoading);
        // Waits longer than the 30 ms reply delay, so that a surplus request would have gone out
        // and be counted.
        QTest::qWait(60);
        QCOMPARE(m_api->requestCount(), 2);
        QCOMPARE(m_api->lastRequest().queryValue("months"), QStringLiteral("12"));
        QCOMPARE(m_api->lastRequest().queryValue("calendar_month"), QStringLiteral("2025-05"));
        QCOMPARE(shownMonths, QStringList{QStringLiteral("2025-05")});
        seen.unsubscribe();

        // Asking again for what runs already adds no request; the span shown sends nothing.
        n.changeMonths(12);
        QVERIFY(!state().isLoading);
        // 6 starts a load, 3 asks for another, and the second 6 matches what is already running,
        // so the follow-up is no longer needed. The total goes from 2 requests to 3.
        n.changeMonths(6);
        n.changeMonths(3);
        n.changeMonths(6);
        QCOMPARE(state().months, 6);
        QTRY_VERIFY(!state().isLoading);
        QTest::qWait(60);
        QCOMPARE(m_api->requestCount(), 3);
        QCOMPARE(m_api->lastRequest().queryValue("months"), QStringLiteral("6"));
    }

    // The outcome of a fetch: true only when its report arrived; a failure settles false.
    void fetchTellsItsOutcome() {
        m_api->on("vip_report", echoMonth);
        QVERIFY(waitTask(notifier().fetch()));
        // Registering the route again replaces its answer, so the second fetch fails while the
        // report of the first is still held.
        m_api->on("vip_report", FakeApi::error(50001, QStringLiteral("报表服务繁忙")).withDelay(30));
        QVERIFY(!waitTask(notifier().fetch()));
        QCOMPARE(m_toast.shown, QStringList{QStringLiteral("报表服务繁忙")});
        QVERIFY(state().data);  // the report held stays
    }

    void shiftCalendarMonth_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("asked");  // empty: nothing is sent
        QTest::newRow("back over the year") << "2024-01" << -1 << "2023-12";
        QTest::newRow("forward over the year") << "2023-12" << 1 << "2024-01";
        QTest::newRow("thirteen months") << "2024-12" << 13 << "2026-01";
        // 27 months back from 2024-03 is two years to 2022-03 and three more months to 2021-12, so
        // the year has to be borrowed more than once.
        QTest::newRow("back two years") << "2024-03" << -27 << "2021-12";
        QTest::newRow("three parts left alone") << "2024-01-05" << 1 << "";
        // Each unreadable part is replaced on its own from the fixed clock: "abc-03" counts as
        // 2025-03 and moves to 2025-04, and "2020-x" counts as 2020-03 and moves to 2020-02.
        QTest::newRow("unreadable year is this year") << "abc-03" << 1 << "2025-04";
        QTest::newRow("unreadable month is this month") << "2020-x" << -1 << "2020-02";
        QTest::newRow("small year padded") << "0099-01" << -1 << "0098-12";
    }
    void shiftCalendarMonth() {
        QFETCH(QString, start);
        QFETCH(int, n);
        QFETCH(QString, asked);
        m_api->on("vip_report", echoMonth);
        VipReportNotifier &n0 = notifier();
        // A malformed month stays in the state when the server refuses it.
        n0.changeCalendarMonth(start);
        QTRY_VERIFY(!state().isLoading);
        QCOMPARE(state().calendarMonth, start);
        m_api->clearRequests();
        m_toast.shown.clear();

        n0.shiftCalendarMonth(n);
        if (asked.isEmpty()) {
            QVERIFY(!state().isLoading);
            QTest::qWait(60);
            QCOMPARE(m_api->requestCount(), 0);
            return;
        }
        QTRY_VERIFY(!state().isLoading);
        QCOMPARE(m_api->requestCount(), 1);
        QCOMPARE(m_api->lastRequest().queryValue("calendar_month"), asked);
    }

    void failureKeepsReport_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << "报表服务繁忙";
        QTest::newRow("empty message falls back") << "";
    }
    void failureKeepsReport() {
        QFETCH(QString, message);
        m_api->on("vip_report", echoMonth);
        VipReportNotifier &n = notifier();
        n.fetch();
        QTRY_VERIFY(state().isLoaded);
        const std::optional<VipReportData> before = state().data;
        QVERIFY(before);

        m_api->on("vip_report", FakeApi::error(50001, message).withDelay(30));
        n.changeMonths(3);
        QTRY_VERIFY(!state().isLoading);
        const VipReportState s = state();
        QCOMPARE(s.data, before);
        QVERIFY(s.isLoaded);
        // The state keeps the server's message as it came, even when empty; the fallback text goes
        // to the toast alone. The span asked for also stays, so months is 3 beside a report loaded
        // for 6.
        QCOMPARE(s.errorMsg, message);
        QCOMPARE(s.months, 3);
        QCOMPARE(m_toast.shown, QStringList{message.isEmpty() ? QStringLiteral("获取报表失败") : message});

        // The next success clears the error.
        m_api->on("vip_report", echoMonth);
        n.fetch();
        QTRY_VERIFY(!state().isLoading);
        QCOMPARE(state().errorMsg, QString());
    }

    // A reply that arrives after the account was signed out or changed is not shown.
    void replyAfterAccountChangeIsDropped() {
        m_api->on("vip_report", [](const FakeApiRequest &r) { return echoMonth(r).withDelay(150); });
        VipReportNotifier &n = notifier();
        n.fetch();
        // The request must be out before the group is invalidated; otherwise there would be no old
        // reply left to drop.
        QVERIFY(m_api->waitForRequests(1));
        m_container->invalidateGroup(QString::fromLatin1(SessionDataReset::kGroup));
        QTRY_VERIFY(!state().isLoading);
        QTest::qWait(50);
        QVERIFY(!state().data);
        QVERIFY(!state().isLoaded);
        QVERIFY(m_toast.shown.isEmpty());
        n.fetch();  // not stuck
        QTRY_VERIFY(state().isLoaded);
        QVERIFY(state().data);
    }

    // Released with its last watcher: a reply for the old page is dropped, the next visit starts
    // from the initial state.
    void releasedWithThePage() {
        // The route answers with an error because a failure would raise a toast, which makes a
        // reply that outlives its page visible. The later wait of 250 ms covers its 100 ms delay.
        m_api->on("vip_report", [](const FakeApiRequest &) {
            return FakeApi::error(50001, QStringLiteral("失败")).withDelay(100);
        });
        notifier().changeMonths(12);
        QVERIFY(state().isLoading);
        QVERIFY(m_api->waitForRequests(1));
        m_watch.unsubscribe();
        QVERIFY(!m_container->isAlive(VipReportProvider::reportState));
        QTest::qWait(250);
        QVERIFY(m_toast.shown.isEmpty());

        // Subscribing again builds a new holder, so the span is back at 6 although 12 was asked
        // for before the release.
        m_watch = m_container->subscribe(VipReportProvider::reportState, nullptr, [] {});
        const VipReportState s = state();
        QCOMPARE(s.months, 6);
        QVERIFY(!s.isLoading);
        QVERIFY(!s.isLoaded);
    }

private:
    VipReportNotifier &notifier() { return m_container->notifier(VipReportProvider::reportState); }
    // Returns a copy, so a state kept in a local is a snapshot that later changes do not touch.
    VipReportState state() { return m_container->read(VipReportProvider::reportState); }

    std::optional<FixedClock> m_clock;
    report_test::HolderFixture m_fixture;
    // These are references to the fixture's own pointers, so they follow whatever object the
    // fixture holds at the moment. They are bound at construction, which requires m_fixture to be
    // declared above them.
    std::unique_ptr<FakeApi> &m_api = m_fixture.api;
    std::unique_ptr<StateContainer> &m_container = m_fixture.container;
    RecordingToast &m_toast = m_fixture.toast;
    // Declared last and therefore destroyed first, before the container it is subscribed to.
    Subscription m_watch;
};

// Runs with a QCoreApplication, which supplies the event loop for the delayed replies without a
// display. The moc include below is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestVipReport)
#include "tst_vip_report.moc"
