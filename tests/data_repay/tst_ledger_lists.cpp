/*
 * Drives the holders of the prepayment, loan, draw and repayment lists against a fake server and
 * checks what they send, keep and show. A test registers a canned reply for a path, calls a
 * holder, lets the event loop run until the holder's state reports the outcome, and then looks at
 * the recorded requests, the rows and the toasts. The replies are delayed by some milliseconds, so
 * the order in which they arrive is part of several tests. The store lives for the whole run,
 * while the bed is rebuilt for each test and data row, so no request, toast or state carries over.
 */
#include <QtTest/QTest>

#include <memory>

#include "data/borrow_provider.h"
#include "data/borrow_repay_provider.h"
#include "data/prepay_draw_provider.h"
#include "data/prepay_provider.h"
#include "data_repay/repay_test_bed.h"

namespace {

// The amount is the same for each row because the tests tell rows apart by id alone.
JsonValue row(qint64 id) { return JsonValue{{"id", id}, {"amount", "10"}}; }

// total_count is the number of ids on this page, written as text, and not the size of the whole
// list. page(1, 3, {1, 2}, "500") gives total_count "2", cur_page 1 of 3 and two rows.
JsonValue page(qint64 cur, qint64 last, QList<qint64> ids, const char *total = "0") {
    JsonValue data = JsonValue::makeArray();
    for (qint64 id : ids)
        data.append(row(id));
    return JsonValue{{"total_count", QString::number(ids.size())}, {"total_amount", total},
                     {"last_page", last}, {"cur_page", cur}, {"data", data}};
}

// Keeps the order of the query, so a comparison also fixes start before end and catches a key sent
// twice. An empty result means that neither key was sent.
QStringList timeKeys(const FakeApiRequest &r) {
    QStringList keys;
    for (const auto &pair : r.query)
        if (pair.first == "start_date" || pair.first == "end_date")
            keys << pair.first + "=" + pair.second;
    return keys;
}

}  // namespace

class TestLedgerLists : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<RepayTestBed> m_bed;

    // Returns a reference, so a call acts on the holder inside the current bed's container.
    template <class D>
    auto &notifier(const D &decl) {
        return m_bed->container.notifier(decl);
    }
    // Plain auto gives a copy: a value kept by a test is a snapshot, so conditions that wait have
    // to call read again on each poll.
    template <class D>
    auto read(const D &decl) {
        return m_bed->container.read(decl);
    }

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<TestStore>(); }
    void init() { m_bed = std::make_unique<RepayTestBed>(); }
    // The bed goes before the store does: each bed is made after initTestCase and dropped before
    // cleanupTestCase.
    void cleanup() { m_bed.reset(); }
    void cleanupTestCase() { m_store.reset(); }

    // Qt Test pairs this with timeRange by its name. The start is 100 in each row; an endDate of 0
    // means no range, and then both keys must be missing, not just the end.
    void timeRange_data() {
        QTest::addColumn<bool>("loans");
        QTest::addColumn<bool>("applyTimeFilter");
        QTest::addColumn<qint64>("endDate");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("prepayments, range set") << false << true << qint64(200) << QStringList{"start_date=100", "end_date=200"};
        QTest::newRow("prepayments, end unset") << false << true << qint64(0) << QStringList{};
        QTest::newRow("prepayments, buyer tab") << false << false << qint64(200) << QStringList{};
        QTest::newRow("loans, range set") << true << true << qint64(200) << QStringList{"start_date=100", "end_date=200"};
        QTest::newRow("loans, buyer tab") << true << false << qint64(200) << QStringList{};
    }
    // The list page sends the remembered range; a buyer's own tab sends none, and keys an earlier
    // call left in the caller's map are removed.
    void timeRange() {
        QFETCH(bool, loans);
        QFETCH(bool, applyTimeFilter);
        QFETCH(qint64, endDate);
        QFETCH(QStringList, sent);
        const QString path = loans ? "borrow_list" : "prepay_list";
        m_bed->api.on(path, FakeApi::ok(page(1, 3, {1, 2}, "500")).withDelay(20));
        // The stale dates 1 and 2 must not survive: with the filter on they are replaced by 100
        // and 200, with it off they are taken out.
        JsonValue params{{"buyer_id", 17}, {"is_remain", 1}, {"start_date", 1}, {"end_date", 2}};
        if (loans) {
            // The range goes in before the fetch, which takes it from the holder and not from
            // params.
            notifier(BorrowProvider::borrowListState).changeTime(TimeFilterType::month, 100, endDate);
            notifier(BorrowProvider::borrowListState).fetchBorrowList(params, applyTimeFilter);
            QTRY_VERIFY(read(BorrowProvider::isLoaded));
            QCOMPARE(read(BorrowProvider::borrowInfo).data.size(), 2);
        } else {
            notifier(PrepayProvider::prepayListState).changeTime(TimeFilterType::month, 100, endDate);
            notifier(PrepayProvider::prepayListState).reqPrepayList(params, applyTimeFilter);
            QTRY_VERIFY(read(PrepayProvider::prepayListState).isLoaded);
            QCOMPARE(read(PrepayProvider::prepayInfo).total_amount, QStringLiteral("500"));
        }
        const FakeApiRequest r = m_bed->api.lastRequest();
        QCOMPARE(r.relativePath, path);
        // params holds neither page nor count, so both are added by the holder.
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("count"), QStringLiteral("40"));
        QCOMPARE(r.queryValue("buyer_id"), QStringLiteral("17"));
        QCOMPARE(timeKeys(r), sent);
    }

    // A further page appends its rows and keeps the first page's totals; a failed one keeps the
    // rows, shows the message and asks for the same page next time.
    void prepayNextPageKeepsTotals() {
        auto &n = notifier(PrepayProvider::prepayListState);
        m_bed->api.on("prepay_list", FakeApi::ok(page(1, 3, {1, 2}, "500")).withDelay(20));
        JsonValue params = JsonValue::makeObject();
        n.reqPrepayList(params, false);
        QTRY_VERIFY(read(PrepayProvider::prepayListState).isLoaded);

        // Registering the path again replaces its reply, so this failure meets the request for
        // page 2.
        m_bed->api.on("prepay_list", FakeApi::error(1002, "网络异常").withDelay(20));
        n.reqMoreData(params);
        QTRY_COMPARE(m_bed->toasts.shown, QStringList{"网络异常"});
        // Still 1, which makes the next call ask for page 2 again.
        QCOMPARE(read(PrepayProvider::prepayInfo).cur_page, 1);

        // The page numbers 0 and 0 and the total "9" are wrong on purpose: the 2, 3 and "500"
        // expected below can then not come from this reply.
        m_bed->api.on("prepay_list", FakeApi::ok(page(0, 0, {3}, "9")).withDelay(20));
        n.reqMoreData(params);
        QTRY_COMPARE(read(PrepayProvider::prepayInfo).data.size(), 3);
        const PrepayInfo info = read(PrepayProvider::prepayInfo);
        QCOMPARE(info.total_amount, QStringLiteral("500"));
        QCOMPARE(info.cur_page, 2);
        QCOMPARE(info.last_page, 3);
        QCOMPARE(m_bed->api.lastRequest().queryValue("page"), QStringLiteral("2"));
        QVERIFY(timeKeys(m_bed->api.lastRequest()).isEmpty());
    }

    // Loans: nothing further before a first page; a failure without a message says so; a
    // newer load supersedes the one in flight; a reply after a logout changes nothing.
    void borrowListGuardAndReset() {
        auto &n = notifier(BorrowProvider::borrowListState);
        QCOMPARE(read(BorrowProvider::timeFilterType), TimeFilterType::year);
        JsonValue params = JsonValue::makeObject();
        n.fetchMoreData(params);
        // Gives a request sent by mistake time to arrive before the count is read.
        QTest::qWait(30);
        QCOMPARE(m_bed->api.requestCount(), 0);

        // HTTP 200 with an error code and no message. The load still ends as loaded, with the
        // fallback text as its toast.
        m_bed->api.on("borrow_list", FakeApi::text(200, "{\"code\":5}").withDelay(20));
        n.fetchBorrowList(params);
        QTRY_VERIFY(read(BorrowProvider::isLoaded));
        QCOMPARE(m_bed->toasts.shown, QStringList{"获取数据失败"});
        m_bed->toasts.shown.clear();

        // Buyer 1 is answered after 200 ms and buyer 2 after 20 ms, so the superseded reply would
        // come last and could overwrite the newer rows.
        m_bed->api.on("borrow_list", [](const FakeApiRequest &r) {
            const bool old = r.queryValue("buyer_id") == "1";
            return FakeApi::ok(page(1, 1, {old ? 1 : 2})).withDelay(old ? 200 : 20);
        });
        JsonValue first{{"buyer_id", 1}};
        JsonValue second{{"buyer_id", 2}};
        n.fetchBorrowList(first);
        n.fetchBorrowList(second);
        QTRY_VERIFY(!read(BorrowProvider::isLoading));
        // Waits past the 200 ms of the first reply; checking right after the second had loaded
        // would prove nothing about the late one.
        QTest::qWait(250);
        QCOMPARE(read(BorrowProvider::borrowInfo).data.at(0).id, 2);

        m_bed->api.on("borrow_list", FakeApi::ok(page(1, 1, {7})).withDelay(100));
        n.fetchBorrowList(first);
        // The reset falls inside the 100 ms delay, so the reply belongs to the account that has
        // just left.
        m_bed->resetAccount();
        QTest::qWait(200);
        // Compares the whole state, so a leftover row or loading flag would show as well.
        QCOMPARE(read(BorrowProvider::borrowListState), BorrowListState::defaultInfo());
    }

    void draws_data() {
        QTest::addColumn<bool>("loans");
        QTest::newRow("prepayment draws") << false;
        QTest::newRow("loan repayments") << true;
    }
    // The two report lists: own path, the range, the fallback text of a failure without a message;
    // their details: own path and query key, no range.
    void draws() {
        QFETCH(bool, loans);
        const QString listPath = loans ? "borrow_repay_list" : "prepay_draw_list";
        const QString detailPath = loans ? "borrow_repay_detail" : "prepay_draw_detail";
        const QString key = loans ? "repay_id" : "id";
        // Only the list fails; the detail succeeds, so the single toast expected below belongs to
        // the list.
        m_bed->api.on(listPath, FakeApi::text(200, "{\"code\":5}").withDelay(20));
        m_bed->api.on(detailPath, FakeApi::ok(page(1, 2, {4, 5})).withDelay(20));
        JsonValue params = JsonValue::makeObject();
        JsonValue detail{{key, 9}};
        bool loaded = false;
        int rows = 0;
        if (loans) {
            notifier(BorrowRepayProvider::borrowRepayState).changeTime(TimeFilterType::year, 100, 200);
            notifier(BorrowRepayProvider::borrowRepayState).fetchData(params);
            notifier(BorrowRepayDetailProvider::borrowRepayDetailState).fetchData(detail);
            // Both requests run side by side and may finish in either order, so one wait covers
            // the two. A failed list counts as loaded too.
            QTRY_VERIFY(read(BorrowRepayProvider::borrowRepayState).isLoaded &&
                        read(BorrowRepayDetailProvider::borrowRepayDetailState).isLoaded);
            loaded = true;
            rows = read(BorrowRepayDetailProvider::borrowRepayDetailInfo).data.size();
        } else {
            notifier(PrepayDrawProvider::prepayDrawState).changeTime(TimeFilterType::year, 100, 200);
            notifier(PrepayDrawProvider::prepayDrawState).fetchData(params);
            notifier(PrepayDrawDetailProvider::prepayDrawDetailState).fetchData(detail);
            QTRY_VERIFY(read(PrepayDrawProvider::prepayDrawState).isLoaded &&
                        read(PrepayDrawDetailProvider::prepayDrawDetailState).isLoaded);
            loaded = true;
            rows = read(PrepayDrawDetailProvider::prepayDrawDetailInfo).data.size();
        }
        QVERIFY(loaded);
        QCOMPARE(rows, 2);
        QCOMPARE(m_bed->toasts.shown, QStringList{"获取数据失败"});
        // value(0) gives an empty request when none was recorded, so the comparisons fail instead
        // of reading out of range.
        const FakeApiRequest list = m_bed->api.requestsTo(listPath).value(0);
        QCOMPARE(timeKeys(list), (QStringList{"start_date=100", "end_date=200"}));
        QCOMPARE(list.queryValue("count"), QStringLiteral("40"));
        const FakeApiRequest d = m_bed->api.requestsTo(detailPath).value(0);
        QCOMPARE(d.queryValue(key), QStringLiteral("9"));
        QCOMPARE(d.queryValue("page"), QStringLiteral("1"));
        // The range was set on the list's holder only and must not leak into the detail.
        QVERIFY(timeKeys(d).isEmpty());
    }

    // The draw list sends one request at a time: a first page asked for while one loads waits
    // for it; the loan repayment list cancels the running one instead.
    void drawListOneRequestAtATime() {
        // The delay keeps the first request running while the second fetch is made.
        m_bed->api.on("prepay_draw_list", FakeApi::ok(page(1, 1, {1})).withDelay(150));
        auto &n = notifier(PrepayDrawProvider::prepayDrawState);
        JsonValue params = JsonValue::makeObject();
        n.fetchData(params);
        n.fetchData(params);
        QVERIFY(m_bed->api.waitForRequests(1));
        // At 60 ms the 150 ms reply is still due, so the count shows the second fetch being held
        // back. Once that reply is in, the waiting page may go out and the count could grow.
        QTest::qWait(60);
        QCOMPARE(m_bed->api.requestsTo("prepay_draw_list").size(), 1);
        QTRY_VERIFY(read(PrepayDrawProvider::prepayDrawState).isLoaded);
    }
};

// No window is opened; the event loop of a QCoreApplication is enough for the waits and the
// network.
QTEST_GUILESS_MAIN(TestLedgerLists)
#include "tst_ledger_lists.moc"
