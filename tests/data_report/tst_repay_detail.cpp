/*
 * Checks how a repayment's detail is read from JSON and how its notifier loads, pages and resets
 * it against a fake server. The model tests parse literals directly; the holder tests register a
 * reply for the path first, then drive the notifier and poll the state read back from the
 * container. Replies are delayed so that the loading phase can be observed. Fixed waits that
 * follow give a surplus request or a late reply time to arrive before counts and ids are compared.
 */
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "common/session_data_reset.h"
#include "data/repay_detail_provider.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/other_utils.h"

#include "data_report/report_test_support.h"

using report_test::parsed;

namespace {

// One page of the sales settled by repayment `repayId`; sale ids are repayId * 100 + n.
JsonValue detailPage(int repayId, const QList<int> &sales, int curPage, int lastPage) {
    JsonValue rows = JsonValue::makeArray();
    for (int n : sales) {
        JsonValue row = JsonValue::makeObject();
        // The repayment can be read off the sale id, so a row from the wrong one fails a
        // comparison: repayment 3 with n = 1 gives 301, repayment 1 gives 101.
        row.insert(QStringLiteral("id"), repayId * 100 + n);
        row.insert(QStringLiteral("repay_amount"), QStringLiteral("10"));
        rows.append(row);
    }
    JsonValue page = JsonValue::makeObject();
    page.insert(QStringLiteral("id"), repayId);
    // Text, not a number: id 7 gives "700", the value pagesAppendSales expects to survive the
    // second page.
    page.insert(QStringLiteral("amount"), QString(QString::number(repayId) + QStringLiteral("00")));
    page.insert(QStringLiteral("buyer_name"), QString(QStringLiteral("买家") + QString::number(repayId)));
    page.insert(QStringLiteral("sales"), rows);
    page.insert(QStringLiteral("cur_page"), curPage);
    page.insert(QStringLiteral("last_page"), lastPage);
    return page;
}

// Keeps the list order, so comparing the result checks where pages were appended as well as what
// they held.
QList<qint64> saleIds(const RepayDetailInfo &info) {
    QList<qint64> ids;
    for (const RepayDetailItem &sale : info.sales)
        ids << sale.id;
    return ids;
}

JsonValue repayQuery(int id) {
    JsonValue params = JsonValue::makeObject();
    params.insert(QStringLiteral("repay_id"), id);
    return params;
}

}  // namespace

class TestRepayDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test also runs this before each row of a data-driven test, so request counts and toasts
    // do not carry over between rows.
    void init() { m_fixture.start(); }
    void cleanup() { m_fixture.stop(); }

    // ---- model -------------------------------------------------------------------------------

    void detailModel_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("sales");
        QTest::addColumn<qint64>("curPage");
        QTest::addColumn<qint64>("payMethod");
        // With both lists present, sales wins over data.
        QTest::newRow("sales") << QByteArray("{\"sales\":[{\"id\":1}],\"data\":[{\"id\":2}],\"cur_page\":2,\"pay_method\":1}")
                               << QList<qint64>{1} << qint64(2) << qint64(1);
        // A null sales falls through to data, and a missing cur_page reads as 1.
        QTest::newRow("sales null, data list") << QByteArray("{\"sales\":null,\"data\":[{\"id\":2},{\"id\":3}]}")
                                               << QList<qint64>{2, 3} << qint64(1) << qint64(0);
        // Without pay_method the value comes from pay_type, here 3.
        QTest::newRow("sales missing") << QByteArray("{\"data\":[{\"id\":4}],\"pay_type\":3}") << QList<qint64>{4}
                                       << qint64(1) << qint64(3);
        // A sales of the wrong type does not fall through to data, unlike null; the list is simply
        // empty.
        QTest::newRow("sales not a list") << QByteArray("{\"sales\":\"x\",\"data\":[{\"id\":4}]}") << QList<qint64>{}
                                          << qint64(1) << qint64(0);
        // For the pay method a null does count as present: pay_type 2 is ignored and the result is
        // 0. This is the opposite of how a null sales behaves.
        QTest::newRow("neither") << QByteArray("{\"pay_method\":null,\"pay_type\":2}") << QList<qint64>{} << qint64(1)
                                 << qint64(0);
    }
    void detailModel() {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, sales);
        QFETCH(qint64, curPage);
        QFETCH(qint64, payMethod);
        const RepayDetailInfo info = RepayDetailInfo::fromJson(parsed(json));
        QCOMPARE(saleIds(info), sales);
        QCOMPARE(info.cur_page, curPage);
        // None of the rows carries last_page, so this checks its default, which is 0 although
        // cur_page defaults to 1.
        QCOMPARE(info.last_page, 0);
        QCOMPARE(info.pay_method, payMethod);
    }

    void detailFieldsAndDefaults() {
        // Ids are accepted as text or number (buyer_id "3", oper_id 4), while amounts stay text so
        // that no digits are lost.
        const RepayDetailInfo info = RepayDetailInfo::fromJson(parsed(
            "{\"id\":9,\"amount\":\"150.5\",\"buyer_id\":\"3\",\"oper_id\":4,\"date\":1709280000,\"note\":\"n\","
            "\"buyer_name\":\"王五\",\"operator_name\":\"小李\",\"last_page\":2,"
            "\"sales\":[{\"id\":1,\"repay_amount\":\"50\",\"debt_before_repay\":\"80\",\"goods_name\":\"白菜\"}]}"));
        QCOMPARE(info.id, 9);
        QCOMPARE(info.amount, QStringLiteral("150.5"));
        QCOMPARE(info.buyer_id, 3);
        QCOMPARE(info.oper_id, 4);
        QCOMPARE(info.date, 1709280000);
        QCOMPARE(info.operator_name, QStringLiteral("小李"));
        QCOMPARE(info.last_page, 2);
        QCOMPARE(info.sales.at(0).repay_amount, QStringLiteral("50"));
        QCOMPARE(info.sales.at(0).debt_before_repay, QStringLiteral("80"));
        QCOMPARE(info.sales.at(0).goods_name, QStringLiteral("白菜"));

        // The default record starts at page 0, whereas a parsed reply without cur_page starts at
        // page 1.
        const RepayDetailInfo empty = RepayDetailInfo::defaultInfo();
        QCOMPARE(empty.cur_page, 0);
        QCOMPARE(empty.last_page, 0);
        QCOMPARE(empty.id, 0);
        QVERIFY(empty.sales.isEmpty());

        // copyWith replaces the page and the sales and keeps the other fields. The last page is
        // optional: left out it stays 2, given as 5 it becomes 5.
        const RepayDetailInfo copy = info.copyWith(2, {});
        QCOMPARE(copy.cur_page, 2);
        QCOMPARE(copy.last_page, 2);
        QVERIFY(copy.sales.isEmpty());
        QCOMPARE(copy.amount, info.amount);
        QCOMPARE(info.copyWith(1, info.sales, 5).last_page, 5);
    }

    // ---- the holder --------------------------------------------------------------------------

    // Pages on with the caller's map; later pages append sales and keep the repayment's fields.
    void pagesAppendSales() {
        m_api->on("sale_repay_detail", [](const FakeApiRequest &r) {
            if (r.queryValue("page") == u"1")
                return FakeApi::ok(detailPage(7, {1, 2}, 1, 3)).withDelay(30);
            // The second page reports 0 for both page numbers and a different amount. The holder
            // has to count on to page 2 itself, keep last page 3 and keep amount "700" instead of
            // "1".
            JsonValue later = detailPage(7, {3}, 0, 0);
            later.insert(QStringLiteral("amount"), QStringLiteral("1"));
            return FakeApi::ok(later).withDelay(30);
        });
        RepayDetailStateNotifier &n = notifier();
        JsonValue params = repayQuery(7);
        n.fetchDetail(params);
        QTRY_VERIFY(state().isLoaded);
        FakeApiRequest first = m_api->lastRequest();
        QCOMPARE(first.queryValue("repay_id"), QStringLiteral("7"));
        QCOMPARE(first.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(first.queryValue("count"), QStringLiteral("40"));
        // The detail query has no time range, unlike the repayment list.
        QVERIFY(!first.hasQuery("start_date"));

        // Two calls in a row must lead to one request; otherwise page 2 would be fetched twice and
        // sale 703 could be appended twice.
        n.reqMoreData(params);
        n.reqMoreData(params);
        QTRY_VERIFY(m_api->requestCount() == 2 && !state().isLoading);
        // The condition above can hold before a surplus request goes out, so the count is checked
        // again after a pause.
        QTest::qWait(50);
        QCOMPARE(m_api->requestCount(), 2);
        QCOMPARE(m_api->lastRequest().queryValue("page"), QStringLiteral("2"));
        QCOMPARE(m_api->lastRequest().queryValue("repay_id"), QStringLiteral("7"));
        const RepayDetailInfo info = state().info;
        QCOMPARE(saleIds(info), (QList<qint64>{701, 702, 703}));
        QCOMPARE(info.cur_page, 2);
        QCOMPARE(info.last_page, 3);
        QCOMPARE(info.amount, QStringLiteral("700"));
        QCOMPARE(m_container->read(RepayDetailProvider::repayDetailInfo), info);
    }

    // Opening another repayment shows the loading view, never the previous one's sales, and a
    // late reply for the previous one is not shown either.
    void neverShowsAnotherRecord() {
        m_api->on("sale_repay_detail", [](const FakeApiRequest &r) {
            const int id = r.queryValue("repay_id").toInt();
            // Repayment 1 answers after 250 ms and the others after 30 ms, so its reply would land
            // after that of repayment 3, which is asked for later.
            return FakeApi::ok(detailPage(id, {1}, 1, 1)).withDelay(id == 1 ? 250 : 30);
        });
        RepayDetailStateNotifier &n = notifier();
        JsonValue first = repayQuery(2);
        n.fetchDetail(first);
        QTRY_VERIFY(state().isLoaded);
        QCOMPARE(state().info.id, 2);

        JsonValue slow = repayQuery(1);
        n.fetchDetail(slow);
        // Checked without returning to the event loop: fetchDetail itself must drop the old
        // record, not the reply.
        QVERIFY(!state().isLoaded);
        QVERIFY(state().info.sales.isEmpty());
        // Makes sure the slow request has really reached the server before it is superseded. The
        // count is 2 because repayment 2 was fetched first.
        QVERIFY(m_api->waitForRequests(2));
        JsonValue again = repayQuery(3);
        n.fetchDetail(again);
        QTRY_VERIFY(state().isLoaded);
        // Outlasts the 250 ms reply, so a late overwrite by repayment 1 would be seen below.
        QTest::qWait(350);
        QCOMPARE(state().info.id, 3);
        QCOMPARE(saleIds(state().info), QList<qint64>{301});
    }

    void failureShowsMessage_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("server message") << "记录不存在" << QStringList{"记录不存在"};
        // An empty server message is replaced by a general text, so the user still sees something.
        QTest::newRow("empty message") << "" << QStringList{"获取数据失败"};
    }
    void failureShowsMessage() {
        QFETCH(QString, message);
        QFETCH(QStringList, toasts);
        // Page 1 of 2, so that there is a next page for reqMoreData to ask for and fail on.
        m_api->on("sale_repay_detail", FakeApi::ok(detailPage(5, {1}, 1, 2)).withDelay(20));
        RepayDetailStateNotifier &n = notifier();
        JsonValue params = repayQuery(5);
        n.fetchDetail(params);
        QTRY_VERIFY(state().isLoaded);
        m_api->on("sale_repay_detail", FakeApi::error(50001, message).withDelay(20));
        n.reqMoreData(params);
        QTRY_VERIFY(m_api->requestCount() == 2 && !state().isLoading);
        QCOMPARE(saleIds(state().info), QList<qint64>{501});
        // The page number must not move on after a failure, or the next attempt would skip page 2.
        QCOMPARE(state().info.cur_page, 1);
        QCOMPARE(m_toast.shown, toasts);
    }

    // A repayment not seen yet whose first page fails keeps its loading view (isLoaded stays
    // false); one shown before stays shown.
    void failedFirstPageKeepsLoadingView() {
        m_api->on("sale_repay_detail", FakeApi::error(50001, QStringLiteral("记录不存在")).withDelay(20));
        JsonValue params = repayQuery(6);
        notifier().fetchDetail(params);
        QVERIFY(m_api->waitForRequests(1));
        // Loading ends on failure while isLoaded stays false; the two flags have to be read
        // separately.
        QTRY_VERIFY(!state().isLoading);
        QVERIFY(!state().isLoaded);
        QCOMPARE(m_toast.shown, QStringList{"记录不存在"});

        m_api->on("sale_repay_detail", FakeApi::ok(detailPage(6, {1}, 1, 1)).withDelay(20));
        notifier().fetchDetail(params);
        QTRY_VERIFY(state().isLoaded);
        m_api->on("sale_repay_detail", FakeApi::error(50001, QStringLiteral("记录不存在")).withDelay(20));
        notifier().fetchDetail(params);
        // Waits for the second toast because isLoaded may already be true before the failing reply
        // is handled.
        QTRY_COMPARE(m_toast.shown.size(), 2);
        QVERIFY(state().isLoaded);
        QCOMPARE(saleIds(state().info), QList<qint64>{601});
    }

    // Signed out while the detail loads: the reply changes nothing.
    void replyAfterLogoutChangesNothing() {
        m_api->on("sale_repay_detail", FakeApi::ok(detailPage(5, {1}, 1, 1)).withDelay(150));
        JsonValue params = repayQuery(5);
        notifier().fetchDetail(params);
        QVERIFY(m_api->waitForRequests(1));
        // Invalidates the session group while the request is in flight; exactly one provider is
        // expected to be affected.
        QCOMPARE(m_container->invalidateGroup(QString::fromLatin1(SessionDataReset::kGroup)), 1);
        // Twice the reply delay of 150 ms, so the reply has had its chance to change the state or
        // raise a toast.
        QTest::qWait(300);
        QCOMPARE(state(), RepayDetailState());
        QVERIFY(m_toast.shown.isEmpty());
    }

    void requestDetailById_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << true << 0 << "";
        QTest::newRow("server error") << false << 20001 << "还款记录不存在";
        QTest::newRow("error without message") << false << 20002 << "";
    }
    // This call bypasses the notifier: it returns the first page or throws MoException, and the
    // same body checks both outcomes.
    void requestDetailById() {
        QFETCH(bool, succeeds);
        QFETCH(int, code);
        QFETCH(QString, message);
        m_api->on("sale_repay_detail", succeeds ? FakeApi::ok(detailPage(8, {1, 2}, 1, 4)).withDelay(20)
                                                : FakeApi::error(code, message).withDelay(20));
        try {
            const RepayDetailInfo info = waitTask(RepayDetailProvider::requestDetailById(8));
            // Reaching this point in a failing row means that no exception was thrown, which must
            // fail the test.
            QVERIFY(succeeds);
            QCOMPARE(info.id, 8);
            QCOMPARE(info.last_page, 4);
            QCOMPARE(saleIds(info), (QList<qint64>{801, 802}));
        } catch (const MoException &e) {
            QVERIFY(!succeeds);
            QCOMPARE(e.code(), code);
            // The message is passed on as received, even when empty; the general text is added by
            // the holder, not here.
            QCOMPARE(e.msg(), message);
        }
        const FakeApiRequest request = m_api->lastRequest();
        QCOMPARE(request.queryValue("repay_id"), QStringLiteral("8"));
        QCOMPARE(request.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(request.queryValue("count"), QStringLiteral("40"));
        QVERIFY(m_toast.shown.isEmpty());  // failures are the caller's to show
    }

private:
    RepayDetailStateNotifier &notifier() { return m_container->notifier(RepayDetailProvider::repayDetailState); }
    // Returns a copy read at the time of the call, so each poll in QTRY_VERIFY sees the current
    // state.
    RepayDetailState state() { return m_container->read(RepayDetailProvider::repayDetailState); }

    report_test::HolderFixture m_fixture;
    // References to the fixture's pointers, not to the objects behind them, so they stay valid
    // when start() creates new ones. They must be declared after m_fixture, as members are
    // initialised in declaration order.
    std::unique_ptr<FakeApi> &m_api = m_fixture.api;
    std::unique_ptr<StateContainer> &m_container = m_fixture.container;
    RecordingToast &m_toast = m_fixture.toast;
};

// Runs on a QCoreApplication without a display; the event loop is still needed for the delayed
// replies.
QTEST_GUILESS_MAIN(TestRepayDetail)
#include "tst_repay_detail.moc"
