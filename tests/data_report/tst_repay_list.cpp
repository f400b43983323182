/*
 * Checks how repayment lists, their totals and pay methods are read from JSON, and how the list
 * notifier loads pages under a filter and a time range. The model tests compare parsed literals
 * with expected text. The holder tests script the fake server's replies, pass a caller-owned
 * parameter map to fetchData and then reqMoreData, and poll the container's state until loading
 * ends. Reply delays set the order in which competing loads finish, and waits longer than those
 * delays show that superseded or signed-out loads leave no trace.
 */
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "common/session_data_reset.h"
#include "data/repay_provider.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/other_utils.h"

#include "data_report/report_test_support.h"
#include "support/rows.h"

using report_test::parsed;

namespace {

// A page of repayments with the given ids; `extra` adds keys such as totals.
JsonValue repayPage(const QList<int> &ids, int curPage, int lastPage, const JsonValue &extra = JsonValue::makeObject()) {
    JsonValue rows = JsonValue::makeArray();
    for (int id : ids) {
        JsonValue row = JsonValue::makeObject();
        row.insert(QStringLiteral("id"), id);
        // The amount follows from the id, as text: id 4 gives "4.5".
        row.insert(QStringLiteral("amount"), QString(QString::number(id) + QStringLiteral(".5")));
        rows.append(row);
    }
    JsonValue page = JsonValue::makeObject();
    page.insert(QStringLiteral("data"), rows);
    page.insert(QStringLiteral("cur_page"), curPage);
    page.insert(QStringLiteral("last_page"), lastPage);
    // Extra keys go on the top level beside data, which is where the totals are read from.
    for (const auto &[key, value] : extra.toObject())
        page.insert(key, value);
    return page;
}

}  // namespace

class TestRepayList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row as well, so toasts and request counts belong to one row only.
    void init() { m_fixture.start(); }
    void cleanup() { m_fixture.stop(); }

    // ---- models ------------------------------------------------------------------------------

    void totals_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasTotals");
        QTest::addColumn<QStringList>("totals");  // count, amount, cash, WeChat, Alipay
        // hasTotals tells a reply without totals from one whose totals are zero; the texts alone
        // are "0" in both cases.
        QTest::newRow("none of the keys") << QByteArray("{\"data\":[]}") << false
                                          << QStringList{"0", "0", "0", "0", "0"};
        // The WeChat amount can come under several keys, and the first one present wins:
        // weixin_amount 12 is taken, wx_amount 30 is not. The number becomes the text "12".
        QTest::newRow("weixin before wx") << QByteArray("{\"weixin_amount\":12,\"wx_amount\":30}") << true
                                          << QStringList{"0", "0", "0", "12", "0"};
        // A key that is present but null ends the search, so the result is "0" and not 30, and it
        // still counts as having totals.
        QTest::newRow("wechat null stops the search") << QByteArray("{\"wechat_amount\":null,\"wx_amount\":30}") << true
                                                      << QStringList{"0", "0", "0", "0", "0"};
        QTest::newRow("only zfb") << QByteArray("{\"zfb_amount\":\"8.5\"}") << true
                                  << QStringList{"0", "0", "0", "0", "8.5"};
        QTest::newRow("alipay before zfb") << QByteArray("{\"alipay_amount\":\"1\",\"zfb_amount\":\"2\"}") << true
                                           << QStringList{"0", "0", "0", "0", "1"};
        // Text is kept as sent, so "300.50" does not lose its trailing zero, while the number
        // 100.5 is turned into text.
        QTest::newRow("all, numbers as text")
            << QByteArray("{\"total_count\":12,\"total_amount\":\"300.50\",\"cash_amount\":100.5,"
                          "\"wechat_amount\":\"200\",\"alipay_amount\":0}")
            << true << QStringList{"12", "300.50", "100.5", "200", "0"};
        // Presence of the key is enough for hasTotals, even with no value in it.
        QTest::newRow("null count") << QByteArray("{\"total_count\":null}") << true
                                    << QStringList{"0", "0", "0", "0", "0"};
    }
    void totals() {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasTotals);
        QFETCH(QStringList, totals);
        const RepayInfo info = RepayInfo::fromJson(parsed(json));
        QCOMPARE(info.hasTotals, hasTotals);
        // Same order as noted at the totals column; a new total has to be added in both places and
        // in the rows.
        QCOMPARE((QStringList{info.total_count, info.total_amount, info.cash_amount, info.wechat_amount,
                              info.alipay_amount}),
                 totals);
    }

    void payMethod_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("text");
        QTest::newRow("wechat") << QByteArray("{\"pay_method\":1}") << qint64(1) << "微信";
        // The method is also accepted as text.
        QTest::newRow("alipay") << QByteArray("{\"pay_method\":\"2\"}") << qint64(2) << "支付宝";
        // With both keys present pay_method wins, so the result is 3 and not 1.
        QTest::newRow("cash") << QByteArray("{\"pay_method\":3,\"pay_type\":1}") << qint64(3) << "现金";
        QTest::newRow("transfer from pay_type") << QByteArray("{\"pay_type\":4}") << qint64(4) << "转账";
        // A null pay_method is not treated as missing: the method is 0 and pay_type 2 is never
        // used.
        QTest::newRow("null pay_method hides pay_type") << QByteArray("{\"pay_method\":null,\"pay_type\":2}") << qint64(0)
                                                        << "未指定";
        // An unknown method keeps its number, 7, and only the label falls back.
        QTest::newRow("unknown") << QByteArray("{\"pay_method\":7}") << qint64(7) << "未指定";
        QTest::newRow("negative") << QByteArray("{\"pay_method\":-1}") << qint64(-1) << "未指定";
        QTest::newRow("neither key") << QByteArray("{}") << qint64(0) << "未指定";
    }
    void payMethod() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, method);
        QFETCH(QString, text);
        const RepayItem item = RepayItem::fromJson(parsed(json));
        QCOMPARE(item.pay_method, method);
        QCOMPARE(item.payMethodText(), text);
    }

    void itemAndPageDefaults() {
        // Mixes forms on purpose: an id sent as text, a null name, a numeric amount, and a second
        // list element that is no object.
        const RepayInfo info = RepayInfo::fromJson(parsed(
            "{\"data\":[{\"id\":\"7\",\"buyer_name\":\"王五\",\"operator_name\":null,\"date\":1709280000,"
            "\"note\":\"月结\",\"amount\":120.5}, 3]}"));
        QCOMPARE(info.cur_page, 1);
        QCOMPARE(info.last_page, 0);
        // The element 3 is kept as a default item instead of being dropped, so the row count
        // matches the reply.
        QCOMPARE(info.data.size(), 2);
        const RepayItem &item = info.data.at(0);
        QCOMPARE(item.id, 7);
        QCOMPARE(item.buyer_name, QStringLiteral("王五"));
        QCOMPARE(item.operator_name, QString());
        QCOMPARE(item.amount, QStringLiteral("120.5"));
        // 1709280000 is 08:00 UTC on 1 March 2024, so the expected text is the time at UTC+8.
        QCOMPARE(item.getDateFromTimestamp(), QStringLiteral("24-03-01 16:00"));
        QCOMPARE(info.data.at(1), RepayItem());  // not a map: all defaults
        QCOMPARE(RepayItem().getDateFromTimestamp(), QString());  // no date, not the first day of 1970
        RepayItem farOff;
        // Far beyond any date that can be represented; the result must be empty text, as for a
        // missing date.
        farOff.date = std::numeric_limits<qint64>::max();
        QCOMPARE(farOff.getDateFromTimestamp(), QString());
        // An object where the list belongs gives no rows; it is not taken as a single item.
        QVERIFY(RepayInfo::fromJson(parsed("{\"data\":{\"id\":1}}")).data.isEmpty());

        const RepayInfo initial = RepayListState().info;
        QCOMPARE(initial.cur_page, 1);
        // Before the first load the state stands at page 1 of 1, while a parsed reply without
        // last_page gives 0.
        QCOMPARE(initial.last_page, 1);
        QVERIFY(!initial.hasTotals);
        QCOMPARE(RepayListState().timeFilterType, TimeFilterType::day);
    }

    // ---- the holder --------------------------------------------------------------------------

    // The caller's filter and the state's time range go out with every page; further pages
    // append their rows and keep the first page's totals.
    void pagesWithFilterAndTotals() {
        m_api->on("repay_list", [](const FakeApiRequest &r) {
            if (r.queryValue("page") == u"1")
                return FakeApi::ok(repayPage({1, 2}, 1, 3, parsed("{\"total_amount\":\"99\",\"cash_amount\":\"9\"}")))
                    .withDelay(30);
            // Page two reports 0 for both page numbers and brings totals of its own, including a
            // WeChat amount that page one lacked. None of these may replace what the first page
            // set.
            return FakeApi::ok(repayPage({3}, 0, 0, parsed("{\"total_amount\":\"5\",\"wx_amount\":\"1\"}"))).withDelay(30);
        });
        RepayListStateNotifier &n = notifier();
        // The range is January 2024 at UTC+8, from its first second to its last. Changing it sends
        // no request by itself: the count is still 1 after the fetch below.
        n.changeTime(TimeFilterType::month, 1704038400, 1706716799);
        JsonValue params = JsonValue::makeObject();
        params.insert(QStringLiteral("buyer_id"), 5);
        n.fetchData(params);
        QVERIFY(state().isLoading);
        // fetchData writes page and count into the caller's map, so the caller sees its own object
        // changed.
        QCOMPARE(params.value("page"), JsonValue(1));
        QCOMPARE(params.value("count"), JsonValue(40));
        QTRY_VERIFY(state().isLoaded);
        FakeApiRequest first = m_api->lastRequest();
        QCOMPARE(first.relativePath, QStringLiteral("repay_list"));
        QCOMPARE(first.queryValue("buyer_id"), QStringLiteral("5"));
        QCOMPARE(first.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(first.queryValue("count"), QStringLiteral("40"));
        QCOMPARE(first.queryValue("start_date"), QStringLiteral("1704038400"));
        QCOMPARE(first.queryValue("end_date"), QStringLiteral("1706716799"));
        QCOMPARE(idsOf(state().info.data), (QList<qint64>{1, 2}));

        n.reqMoreData(params);
        n.reqMoreData(params);  // the second finds the first one's load running
        QCOMPARE(m_api->requestCount(), 1);  // deferred by one event-loop turn
        // Also waits for the third row, which appears only once page two has been appended.
        QTRY_VERIFY(!state().isLoading && state().info.data.size() == 3);
        QTest::qWait(50);
        QCOMPARE(m_api->requestCount(), 2);
        const FakeApiRequest second = m_api->lastRequest();
        QCOMPARE(second.queryValue("page"), QStringLiteral("2"));
        QCOMPARE(second.queryValue("buyer_id"), QStringLiteral("5"));
        QCOMPARE(second.queryValue("start_date"), QStringLiteral("1704038400"));
        const RepayInfo info = state().info;
        QCOMPARE(idsOf(info.data), (QList<qint64>{1, 2, 3}));
        QCOMPARE(info.cur_page, 2);   // reply's 0: one further
        QCOMPARE(info.last_page, 3);  // reply's 0: kept
        QCOMPARE(info.total_amount, QStringLiteral("99"));
        QCOMPARE(info.cash_amount, QStringLiteral("9"));
        // The wx_amount "1" of page two must not fill the gap left by page one.
        QCOMPARE(info.wechat_amount, QStringLiteral("0"));
        QVERIFY(info.hasTotals);
    }

    // Nothing is asked for past the last page, nor while a first page is loading.
    void noNextPage() {
        // The reply is already the last page, 2 of 2.
        m_api->on("repay_list", FakeApi::ok(repayPage({1}, 2, 2)).withDelay(30));
        RepayListStateNotifier &n = notifier();
        JsonValue params = JsonValue::makeObject();
        n.fetchData(params);
        // Dropped because the first page is still loading.
        n.reqMoreData(params);
        QTRY_VERIFY(state().isLoaded);
        // Dropped because page 2 is the last one.
        n.reqMoreData(params);
        QTest::qWait(80);
        QCOMPARE(m_api->requestCount(), 1);
        // A refused call leaves the map alone: page is still 1 and has not become 3.
        QCOMPARE(params.value("page"), JsonValue(1));
    }

    // A changed filter supersedes the load in flight: the other buyer's rows never show.
    void newQuerySupersedesOld() {
        m_api->on("repay_list", [](const FakeApiRequest &r) {
            // Buyer 1 answers ten times slower than buyer 2, so the outdated reply would come last
            // and win if it were not discarded.
            if (r.queryValue("buyer_id") == u"1")
                return FakeApi::ok(repayPage({11}, 1, 1)).withDelay(200);
            return FakeApi::ok(repayPage({22}, 1, 1)).withDelay(20);
        });
        RepayListStateNotifier &n = notifier();
        JsonValue params = JsonValue::makeObject();
        params.insert(QStringLiteral("buyer_id"), 1);
        n.fetchData(params);
        // Without this wait the second fetch could start before the first request was sent, and no
        // load in flight would be tested.
        QVERIFY(m_api->waitForRequests(1));
        params.insert(QStringLiteral("buyer_id"), 2);
        n.fetchData(params);
        QTRY_VERIFY(state().isLoaded);
        QTest::qWait(300);
        QCOMPARE(idsOf(state().info.data), QList<qint64>{22});
        // Ending the superseded load must not leave the loading flag set.
        QVERIFY(!state().isLoading);
        QVERIFY(m_toast.shown.isEmpty());  // the cancelled one says nothing
    }

    void failureKeepsRows_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("server message") << "查询太频繁" << QStringList{"查询太频繁"};
        QTest::newRow("empty message") << "" << QStringList{"获取数据失败"};
    }
    void failureKeepsRows() {
        QFETCH(QString, message);
        QFETCH(QStringList, toasts);
        m_api->on("repay_list", FakeApi::ok(repayPage({1, 2}, 1, 2)).withDelay(20));
        RepayListStateNotifier &n = notifier();
        JsonValue params = JsonValue::makeObject();
        n.fetchData(params);
        QTRY_VERIFY(state().isLoaded);
        // Replaces the reply for the path, so later requests fail while the rows already loaded
        // stay in the state.
        m_api->on("repay_list", FakeApi::error(50001, message).withDelay(20));
        n.reqMoreData(params);
        QTRY_VERIFY(m_api->requestCount() == 2 && !state().isLoading);
        QCOMPARE(idsOf(state().info.data), (QList<qint64>{1, 2}));
        QCOMPARE(state().info.cur_page, 1);  // the same page is asked for next time
        // Fetching the first page again also fails; the old rows must not be cleared in advance
        // and lost.
        n.fetchData(params);
        QTRY_VERIFY(m_api->requestCount() == 3 && !state().isLoading);
        QCOMPARE(idsOf(state().info.data), (QList<qint64>{1, 2}));
        // Two failures, one toast each: the failed next page and the failed refetch.
        QCOMPARE(m_toast.shown, toasts + toasts);
    }

    // Signed out while a page loads: the reply changes nothing, the next use starts afresh.
    void replyAfterLogoutChangesNothing() {
        m_api->on("repay_list", FakeApi::ok(repayPage({1}, 1, 1)).withDelay(150));
        RepayListStateNotifier &n = notifier();
        // Moves the state away from its defaults, so the comparison at the end proves that the
        // time range is reset too and not just the rows.
        n.changeTime(TimeFilterType::year, 1, 2);
        JsonValue params = JsonValue::makeObject();
        n.fetchData(params);
        QVERIFY(m_api->waitForRequests(1));
        QCOMPARE(m_container->invalidateGroup(QString::fromLatin1(SessionDataReset::kGroup)), 1);
        // Longer than the 150 ms reply delay, so the reply is due well before the state is
        // compared.
        QTest::qWait(300);
        QCOMPARE(state(), RepayListState());
        QVERIFY(m_toast.shown.isEmpty());
    }

    void derivedViews() {
        m_api->on("repay_list", FakeApi::ok(repayPage({4}, 1, 1, parsed("{\"total_count\":\"1\"}"))).withDelay(20));
        notifier().changeTime(TimeFilterType::custom, 10, 20);
        // The derived providers must follow the notifier's state at once, without a load.
        QCOMPARE(m_container->read(RepayProvider::timeFilterType), TimeFilterType::custom);
        QCOMPARE(m_container->read(RepayProvider::startDate), 10);
        QCOMPARE(m_container->read(RepayProvider::endDate), 20);
        // The parameter map is optional; without one the list is loaded with no buyer filter.
        notifier().fetchData();
        QTRY_VERIFY(m_container->read(RepayProvider::isLoaded));
        QCOMPARE(m_container->read(RepayProvider::repayInfo).total_count, QStringLiteral("1"));
    }

private:
    RepayListStateNotifier &notifier() { return m_container->notifier(RepayProvider::repayState); }
    // Reads afresh and returns a copy; a stored result does not follow later changes.
    RepayListState state() { return m_container->read(RepayProvider::repayState); }

    report_test::HolderFixture m_fixture;
    // Bound to the fixture's pointer itself, so it reaches the server that start() creates for the
    // running test. m_fixture has to stay declared above it.
    std::unique_ptr<FakeApi> &m_api = m_fixture.api;
    std::unique_ptr<StateContainer> &m_container = m_fixture.container;
    RecordingToast &m_toast = m_fixture.toast;
};

QTEST_GUILESS_MAIN(TestRepayList)
#include "tst_repay_list.moc"
