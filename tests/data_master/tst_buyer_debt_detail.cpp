/*
 * Drives the buyer debt detail notifier against a fake server whose replies arrive after a delay.
 * One fetchData call loads page 1 and then a chain of further pages, appending rows and keeping
 * one selection flag per row. The tests act between two pages, by selecting, changing the filter
 * or buyer, reloading or signing out, and then check the state, the requests sent and the toasts.
 * The delays set the order of events, so they have to be changed together with the waits.
 */
#include <QtTest/QTest>

#include <atomic>
#include <functional>

#include "common/session_data_reset.h"
#include <QCoro/QCoroTask>

#include <optional>

#include "data/buyer_detail_provider.h"
#include "data/data_refresh_utils.h"
#include "master_test_env.h"

namespace {

// A page of `rows` sales numbered from (page - 1) * 100 + 1 for `buyer`, each with debt "1.5".
JsonValue debtPage(qint64 buyer, qint64 page, int rows, qint64 lastPage, const QString &goods = QString()) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i) {
        // Ids leave gaps between short pages: with 60 rows, page 1 ends at 60 and page 2 starts at
        // (2 - 1) * 100 + 0 + 1 = 101. An id therefore tells which page its row came from.
        data.append(JsonValue{{"id", (page - 1) * 100 + i + 1}, {"buyer_id", buyer}, {"goods_name", goods},
                              {"debt", "1.5"}});
    }
    // Only page 1 carries a mobile number, so a test can see whether a later page overwrote the
    // values of the first.
    return JsonValue{{"count", "300"},     {"debt_amount", "450"},   {"prepay_amount", "10"},
                     {"filter_debt_amount", QString::number(rows)}, {"mobile", page == 1 ? "138" : ""},
                     {"cur_page", page},   {"last_page", lastPage}, {"list_count", rows * lastPage},
                     {"data", data}};
}

// Gives 0 when the request has no readable page, which no test expects as a page number.
qint64 pageOf(const FakeApiRequest &r) { return r.queryValue("page").toLongLong(); }

// Pages in the order the requests were made, so a repeated or skipped page shows up as well as a
// wrong count.
QList<qint64> pagesAsked(const FakeApi &api) {
    QList<qint64> out;
    for (const FakeApiRequest &r : api.requestsTo("buyer_debt_detail"))
        out << pageOf(r);
    return out;
}

JsonValue forBuyer(qint64 id) { return JsonValue{{"buyer_id", id}}; }

}  // namespace

class TestBuyerDebtDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every data row too, so no row sees the state, requests or toasts of
    // another.
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    // Three pages of 60 load back to back with the caller's filters; isLoadingMore is true after
    // pages 1 and 2 and false after page 3; the page-1 totals stay.
    void chainLoadsEveryPage() {
        m_env.api->on("buyer_debt_detail",
                      [](const FakeApiRequest &r) { return later(debtPage(7, pageOf(r), 60, 3), 30); });
        QList<bool> loadingMore;
        QList<int> rowsSeen;
        m_env.container->subscribe(BuyerDetailProvider::debtBuyerDetailState, this, [&](const DebtBuyerDetailState &s) {
            // A state change that leaves the row count alone is skipped, so each page is recorded
            // once. The fallback of -1 lets the first loaded state through while the list is still
            // empty.
            if (s.isLoaded && rowsSeen.value(rowsSeen.size() - 1, -1) != s.buyerDebtDetail.data.size()) {
                rowsSeen << int(s.buyerDebtDetail.data.size());
                loadingMore << s.isLoadingMore;
            }
        });
        JsonValue filters{{"buyer_id", 7}, {"goods_name", "苹果"}, {"start_date", 100}, {"end_date", 200}};
        (void)detail().fetchData(filters);
        // No event has been processed yet, so the flag must be set by the call itself and not by
        // the reply.
        QVERIFY(m_env.container->read(BuyerDetailProvider::isLoading));
        QTRY_COMPARE(rowsSeen, (QList<int>{60, 120, 180}));
        QCOMPARE(loadingMore, (QList<bool>{true, true, false}));
        QCOMPARE(pagesAsked(*m_env.api), (QList<qint64>{1, 2, 3}));
        const FakeApiRequest last = m_env.api->lastRequest();
        QCOMPARE(last.queryValue("count"), QStringLiteral("60"));
        QCOMPARE(last.queryValue("goods_name"), QStringLiteral("苹果"));
        QCOMPARE(last.queryValue("start_date"), QStringLiteral("100"));
        QCOMPARE(last.queryValue("buyer_id"), QStringLiteral("7"));
        // The page number goes into the requests only; the caller's own filters stay as they were.
        QVERIFY(!filters.contains("page"));
        const BuyerDebtDetail d = m_env.container->read(BuyerDetailProvider::buyerDebtDetail);
        // cur_page follows the newest page, while mobile is still the value of page 1 although
        // pages 2 and 3 sent an empty one.
        QCOMPARE(d.cur_page, qint64(3));
        QCOMPARE(d.mobile, QStringLiteral("138"));
        QCOMPARE(d.prepay_amount, QStringLiteral("10"));
        // One flag for each of the 3 * 60 rows, whether selected or not.
        QCOMPARE(m_env.container->read(BuyerDetailProvider::selectDebtList).size(), 180);
        QCOMPARE(m_env.container->read(BuyerDetailProvider::currentBuyerId), qint64(7));
    }

    // A further page is appended to the rows where they stand: the rows already loaded are not
    // copied (a chain of 200 pages would copy them 199 times), and a reader can tell an appended
    // page from rows replaced by a reload.
    void appendedPagesKeepTheRows() {
        m_env.api->on("buyer_debt_detail",
                      [](const FakeApiRequest &r) { return later(debtPage(7, pageOf(r), 60, 3), 30); });
        QList<const SaleItem *> starts;
        QList<int> versions;
        m_env.container->subscribe(BuyerDetailProvider::debtBuyerDetailState, this, [&](const DebtBuyerDetailState &s) {
            // Takes each page once: with no entry yet it waits for 60 rows, with one for 120, with
            // two for 180. After the lists are cleared for the reload, the 180 old rows do not
            // match 60, so only the new page 1 does.
            if (s.isLoaded && s.buyerDebtDetail.data.size() == 60 * (starts.size() + 1)) {
                starts << s.buyerDebtDetail.data.constData();
                versions << s.rowsVersion;
            }
        });
        // Whoever reads the selection meanwhile holds no copy of the rows.
        m_env.container->subscribe(BuyerDetailProvider::selectAmount, this, [] {});
        (void)detail().fetchData(forBuyer(7));
        QTRY_COMPARE(starts.size(), 3);
        // The same address three times means that the rows stayed in place while the list grew
        // from 60 to 180.
        QCOMPARE(starts, QList<const SaleItem *>(3, starts.first()));
        QCOMPARE(versions, QList<int>(3, versions.first()));
        // Index 120 is the first row of page 3, whose ids start at (3 - 1) * 100 + 1 = 201.
        QCOMPARE(detail().state().buyerDebtDetail.data.at(120).id, qint64(201));

        // A reload replaces the rows. Its further pages follow 30 ms apart, so a slow check may
        // see them too: only its first page is read here.
        starts.clear();
        versions.clear();
        // Has to be read before the reload, as the new page 1 is expected to change it.
        const int before = detail().state().rowsVersion;
        (void)detail().fetchData(forBuyer(7));
        QTRY_VERIFY(!starts.isEmpty());
        QVERIFY(versions.first() != before);
        // Pages 2 and 3 of the reload arrive during this wait, while the local lists the
        // subscriber writes to still exist.
        QTRY_VERIFY(!detail().state().isLoadingMore);
    }

    void chainEnds_data() {
        QTest::addColumn<int>("rowsOnPage2");
        QTest::addColumn<qint64>("lastPage");
        QTest::addColumn<QList<qint64>>("pages");
        // The server claims nine pages, but a page without rows ends the chain, so page 3 is not
        // asked for.
        QTest::newRow("empty second page") << 0 << qint64(9) << QList<qint64>{1, 2};
        // Page 1 is full, yet a last page of 0 means that nothing follows it.
        QTest::newRow("no last page") << 60 << qint64(0) << QList<qint64>{1};
    }
    void chainEnds() {
        QFETCH(int, rowsOnPage2);
        QFETCH(qint64, lastPage);
        QFETCH(QList<qint64>, pages);
        m_env.api->on("buyer_debt_detail", [=](const FakeApiRequest &r) {
            return later(debtPage(7, pageOf(r), pageOf(r) == 1 ? 60 : rowsOnPage2, lastPage));
        });
        (void)detail().fetchData(forBuyer(7));
        QTRY_VERIFY(m_env.container->read(BuyerDetailProvider::isLoaded));
        QTRY_VERIFY(!m_env.container->read(BuyerDetailProvider::isLoadingMore));
        // Five times the reply delay, so that a request too many would have been made by the time
        // the pages are compared.
        QTest::qWait(100);
        QCOMPARE(pagesAsked(*m_env.api), pages);
    }

    // However many pages the server claims, one chain asks for at most 200.
    void chainStopsAtTwoHundredPages() {
        // One row per page makes the row count equal to the page count, and 500 claimed pages lie
        // well above the limit.
        m_env.api->on("buyer_debt_detail",
                      [](const FakeApiRequest &r) { return later(debtPage(7, pageOf(r), 1, 500), 1); });
        (void)detail().fetchData(forBuyer(7));
        // The pages load one after another, so 200 round trips need more than the usual patience.
        QTRY_VERIFY_WITH_TIMEOUT(m_env.container->read(BuyerDetailProvider::buyerDebtDetail).data.size() == 200, 3 * kPatientWaitMs);
        QTRY_VERIFY(!m_env.container->read(BuyerDetailProvider::isLoadingMore));
        QTest::qWait(100);
        QCOMPARE(m_env.api->requestsTo("buyer_debt_detail").size(), 200);
        QCOMPARE(pageOf(m_env.api->lastRequest()), qint64(200));
    }

    // What the user selected after page 1 decides the flags of the rows that arrive later.
    void selectionCarriesOver_data() {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("pageTwoSelected");
        QTest::newRow("all selected") << true << true;
        QTest::newRow("one row off") << false << false;
    }
    void selectionCarriesOver() {
        QFETCH(bool, selectAll);
        QFETCH(bool, pageTwoSelected);
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) {
            // Page 2 is held back for 300 ms so that the selection below is made while only the
            // rows of page 1 are there.
            return later(debtPage(7, pageOf(r), 60, 2), pageOf(r) == 1 ? kReplyDelayMs : 300);
        });
        (void)detail().fetchData(forBuyer(7));
        QTRY_COMPARE(m_env.container->read(BuyerDetailProvider::selectDebtList).size(), 60);
        detail().selectAll(true);
        QVERIFY(m_env.container->read(BuyerDetailProvider::isAllSelected));
        // Selecting a row that is already selected turns it off, which leaves 59 of 60 and ends
        // the "all selected" state.
        if (!selectAll)
            detail().selectDebt(3);
        QTRY_COMPARE(m_env.container->read(BuyerDetailProvider::selectDebtList).size(), 120);
        const QList<bool> flags = m_env.container->read(BuyerDetailProvider::selectDebtList);
        // Everything from index 60 on came with page 2: selected if all rows were selected before,
        // otherwise not.
        QCOMPARE(flags.mid(60), QList<bool>(60, pageTwoSelected));
        QCOMPARE(flags[3], selectAll);
        // With one row off, the 60 new rows add nothing: 60 - 1 + 0 = 59. With all selected it is
        // 60 + 60 = 120.
        QCOMPARE(m_env.container->read(BuyerDetailProvider::selectCount), selectAll ? 120 : 59);
        QCOMPARE(m_env.container->read(BuyerDetailProvider::isAllSelected), selectAll);
    }

    // Sum and rows of the selection, over the positions both lists have; the per-index holder
    // hears only of its own flag.
    void selectionValues() {
        auto &d = detail();
        // A last page of 1 keeps this to a single request. The debt "abc" is there to show what an
        // unreadable amount does to the sum.
        m_env.api->on("buyer_debt_detail", later(JsonValue{{"last_page", 1},
                                                           {"data", JsonValue(JsonValue::Array{
                                                                        JsonValue{{"id", 1}, {"debt", "10"}},
                                                                        JsonValue{{"id", 2}, {"debt", "abc"}},
                                                                        JsonValue{{"id", 3}, {"debt", "2.5"}}})}}));
        (void)d.fetchData(forBuyer(7));
        QTRY_VERIFY(m_env.container->read(BuyerDetailProvider::isLoaded));
        int firstChanges = 0;
        int thirdChanges = 0;
        m_env.container->subscribe(BuyerDetailProvider::isDebtSelectedAt(0), this, [&] { ++firstChanges; });
        m_env.container->subscribe(BuyerDetailProvider::isDebtSelectedAt(2), this, [&] { ++thirdChanges; });
        // Rows 1 and 2 are selected: "abc" adds nothing to the amount, 10 + 0 = 10, but its row
        // still counts, hence 2. The third flag was off and stays off, so its holder must not be
        // told.
        d.replaceSelectedDebtList({true, true, false});
        QCOMPARE(m_env.container->read(BuyerDetailProvider::selectAmount).toString(), QStringLiteral("10"));
        QCOMPARE(m_env.container->read(BuyerDetailProvider::selectCount), 2);
        QCOMPARE(m_env.container->read(BuyerDetailProvider::selectDebtListData).size(), 2);
        QCOMPARE(firstChanges, 1);
        QCOMPARE(thirdChanges, 0);
        // Turns the third row on, giving 10 + 0 + 2.5 = 12.5. This time only the holder of index 2
        // hears of it.
        d.selectDebt(2);
        QCOMPARE(m_env.container->read(BuyerDetailProvider::selectAmount).toString(), QStringLiteral("12.5"));
        QCOMPARE(thirdChanges, 1);
        QCOMPARE(firstChanges, 1);
        // Index 3 is one past the last row and -1 lies before the first; both read as not
        // selected.
        QVERIFY(!m_env.container->read(BuyerDetailProvider::isDebtSelectedAt(3)));
        QVERIFY(!m_env.container->read(BuyerDetailProvider::isDebtSelectedAt(-1)));

        // Calls with a wrong index or a list of another length change nothing.
        const QList<bool> before = d.state().selectedDebtList;
        d.selectDebt(3);
        d.selectDebt(-1);
        d.replaceSelectedDebtList({false});
        QCOMPARE(d.state().selectedDebtList, before);
    }

    void buyerIdReading_data() {
        QTest::addColumn<QByteArray>("filters");
        QTest::addColumn<qint64>("id");
        QTest::newRow("integer") << QByteArray("{\"buyer_id\":15}") << qint64(15);
        QTest::newRow("text") << QByteArray("{\"buyer_id\":\"15\"}") << qint64(15);
        // The fraction is cut off, not rounded, or this would be 16.
        QTest::newRow("real") << QByteArray("{\"buyer_id\":15.8}") << qint64(15);
        QTest::newRow("not a number") << QByteArray("{\"buyer_id\":\"abc\"}") << qint64(0);
        QTest::newRow("missing") << QByteArray("{}") << qint64(0);
        // true is not taken as 1, which would be a valid-looking buyer; like the other unreadable
        // ids it gives 0.
        QTest::newRow("boolean") << QByteArray("{\"buyer_id\":true}") << qint64(0);
    }
    void buyerIdReading() {
        QFETCH(QByteArray, filters);
        QFETCH(qint64, id);
        QCOMPARE(DebtBuyerDetailStateNotifier::readBuyerId(JsonValue::parse(filters)), id);
    }

    // A reload of the same buyer (or one without "buyer_id") keeps the rows until page 1 comes,
    // then clears the selection; opening another buyer clears rows at once (no other buyer's rows
    // are ever shown) and only the newest buyer's reply lands.
    void reloadAndBuyerSwitch() {
        // Buyer 9 answers after 300 ms and buyer 10 after 100, so the reply of the older request
        // comes last. A request without a buyer is answered as buyer 8, and buyer 8 has two rows
        // where the others have three.
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) {
            const qint64 buyer = r.hasQuery("buyer_id") ? r.queryValue("buyer_id").toLongLong() : 8;
            return later(debtPage(buyer, 1, buyer == 8 ? 2 : 3, 1), buyer == 9 ? 300 : 100);
        });
        auto &d = detail();
        (void)d.fetchData(forBuyer(8));
        QTRY_VERIFY(m_env.container->read(BuyerDetailProvider::isLoaded));
        d.selectAll(true);

        (void)d.fetchData(JsonValue::makeObject());
        // The state keeps the id it had, although the request itself goes out without one, as
        // checked below.
        QCOMPARE(d.state().buyerId, qint64(8));
        QCOMPARE(d.state().buyerDebtDetail.data.size(), 2);
        QCOMPARE(d.state().selectedDebtList, (QList<bool>{true, true}));
        // The rows look the same before and after the reload, so the cleared flags are the sign
        // that the new page 1 is in.
        QTRY_COMPARE(d.state().selectedDebtList, (QList<bool>{false, false}));
        QVERIFY(!m_env.api->lastRequest().hasQuery("buyer_id"));

        (void)d.fetchData(forBuyer(9));
        // These checks run before any reply can be handled, so they show what the call itself does
        // to the state of buyer 8.
        QCOMPARE(d.state().buyerId, qint64(9));
        QVERIFY(d.state().buyerDebtDetail.data.isEmpty());
        QVERIFY(d.state().selectedDebtList.isEmpty());
        QVERIFY(!d.state().isLoaded);
        // Buyers 8, none and 9: the request for 9 must have reached the fake server before 10 is
        // opened, or there would be no late reply to drop.
        QVERIFY(m_env.api->waitForRequests(3));
        (void)d.fetchData(forBuyer(10));
        QTRY_VERIFY(d.state().isLoaded);
        // Outlasts the 300 ms of buyer 9, whose reply would replace the rows if it were let in.
        QTest::qWait(400);
        QCOMPARE(d.state().buyerId, qint64(10));
        for (const SaleItem &row : d.state().buyerDebtDetail.data)
            QCOMPARE(row.buyer_id, qint64(10));
    }

    // A filter changed while the chain runs: the older chain stops and the rows are the new filter's.
    void filterChangedDuringLoad() {
        // The goods name of the request is copied into its rows, so each row shows which of the
        // two chains it came from.
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) {
            const QString goods = r.queryValue("goods_name");
            return later(debtPage(7, pageOf(r), 60, 3, goods), 80);
        });
        auto &d = detail();
        (void)d.fetchData(JsonValue{{"buyer_id", 7}, {"goods_name", "梨"}});
        // The first chain has stored page 1 and has two more to go when the filter changes.
        QTRY_COMPARE(d.state().buyerDebtDetail.data.size(), 60);
        (void)d.fetchData(JsonValue{{"buyer_id", 7}, {"goods_name", "桃"}});
        QTRY_VERIFY(d.state().buyerDebtDetail.data.size() == 180 && !d.state().isLoadingMore);
        QTest::qWait(300);
        // More than 180 rows would mean that pages of the older chain were appended as well.
        QCOMPARE(d.state().buyerDebtDetail.data.size(), 180);
        for (const SaleItem &row : d.state().buyerDebtDetail.data)
            QCOMPARE(row.goods_name, QStringLiteral("桃"));
    }

    void failures_data() {
        QTest::addColumn<qint64>("failingPage");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("errorMessage");
        QTest::addColumn<int>("rows");
        // With no message from the server, the page and the toast each fall back to a text of
        // their own.
        QTest::newRow("page 1, empty message") << qint64(1) << "" << "加载失败，请重试" << 0;
        QTest::newRow("page 1 with message") << qint64(1) << "账本不存在" << "账本不存在" << 0;
        // The rows already shown outweigh the failure: the state keeps its 60 rows and has no
        // error, and only the toast tells the user.
        QTest::newRow("page 2 ends the chain") << qint64(2) << "网络繁忙" << "" << 60;
    }
    void failures() {
        QFETCH(qint64, failingPage);
        QFETCH(QString, msg);
        QFETCH(QString, errorMessage);
        QFETCH(int, rows);
        m_env.api->on("buyer_debt_detail", [=](const FakeApiRequest &r) {
            return pageOf(r) == failingPage ? laterError(30003, msg) : later(debtPage(7, pageOf(r), 60, 3));
        });
        auto &d = detail();
        (void)d.fetchData(forBuyer(7));
        // The request count is part of the condition because the failing page must have been asked
        // for; the flags alone do not show that.
        QTRY_VERIFY(!d.state().isLoading && !d.state().isLoadingMore && m_env.api->requestCount() == failingPage);
        QTest::qWait(100);
        QCOMPARE(d.state().hasError, failingPage == 1);
        QCOMPARE(d.state().errorMessage, errorMessage);
        // After a failed page 1 nothing counts as loaded; a failed page 2 leaves the load of page
        // 1 standing.
        QCOMPARE(d.state().isLoaded, failingPage != 1);
        QCOMPARE(d.state().buyerDebtDetail.data.size(), rows);
        QCOMPARE(m_env.toast.shown, msg.isEmpty() ? QStringList{"获取数据失败"} : QStringList{msg});
        // No retry and no page after the failing one.
        QCOMPARE(m_env.api->requestCount(), int(failingPage));
    }

    // The task of a load: true once its page 1 is stored (before the later pages), false when
    // page 1 failed or a newer load took over.
    void loadOutcome_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("page 1 stored") << "ok" << true;
        QTest::newRow("page 1 failed") << "fail" << false;
        QTest::newRow("superseded") << "superseded" << false;
        QTest::newRow("signed out") << "reset" << false;
    }
    void loadOutcome() {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        m_env.api->on("buyer_debt_detail", [how](const FakeApiRequest &r) {
            if (how == "fail")
                return laterError(30003, "坏了");
            // Page 1 takes 60 ms and the later ones 400, so there is a clear gap in which the task
            // is done but the chain is not.
            return later(debtPage(7, pageOf(r), 60, 3), pageOf(r) == 1 ? 60 : 400);
        });
        // Empty until the task ends, which keeps "no result yet" apart from a result of false.
        std::optional<bool> got;
        // The lambda needs a name: the coroutine reaches its captures through the lambda object,
        // which must still exist when the co_await resumes.
        auto run = [&]() -> QCoro::Task<> { got = co_await detail().fetchData(forBuyer(7)); };
        // A QCoro task starts running at once, so the load is already under way when the lines
        // below replace it or sign out.
        auto running = run();
        if (how == "superseded")
            (void)detail().fetchData(forBuyer(7));
        if (how == "reset")
            SessionDataReset::clear(*m_env.container);
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, expected);
        // Page 2 is still on its way at this point, which proves that the task did not wait for
        // the whole chain.
        if (how == "ok")
            QVERIFY(detail().state().isLoadingMore);
    }

    // A reload for the same buyer resends the filters applied last; another buyer starts bare.
    void refreshKeepsTheFilters() {
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) { return later(debtPage(7, pageOf(r), 2, 1)); });
        (void)detail().fetchData(JsonValue{{"buyer_id", 7}, {"goods_name", " 梨"}, {"start_date", 100}, {"end_date", 200}});
        QVERIFY(m_env.api->waitForRequests(1));
        // Only the buyer is passed, so the filters in the next request can come from nowhere but
        // the last load. The leading space of the goods name must survive as well.
        DataRefreshUtils::refreshBuyerDetail(*m_env.container, 7);
        QVERIFY(m_env.api->waitForRequests(2));
        FakeApiRequest r = m_env.api->lastRequest();
        QCOMPARE(r.queryValue("goods_name"), QStringLiteral(" 梨"));
        QCOMPARE(r.queryValue("end_date"), QStringLiteral("200"));
        // A different id, so the filters of buyer 7 must not be carried along.
        DataRefreshUtils::refreshBuyerDetail(*m_env.container, 8);
        QVERIFY(m_env.api->waitForRequests(3));
        r = m_env.api->lastRequest();
        QCOMPARE(r.queryValue("buyer_id"), QStringLiteral("8"));
        QVERIFY(!r.hasQuery("goods_name") && !r.hasQuery("start_date"));
    }

    // Signed out in the middle of a chain: nothing more is asked for and nothing lands.
    void replyAfterLogoutIsDropped() {
        // The 150 ms leave time to sign out after page 2 has been asked for and before its reply
        // comes.
        m_env.api->on("buyer_debt_detail",
                      [](const FakeApiRequest &r) { return later(debtPage(7, pageOf(r), 60, 3), 150); });
        (void)detail().fetchData(forBuyer(7));
        QTRY_COMPARE(detail().state().buyerDebtDetail.data.size(), 60);
        // Makes sure that page 2 is really under way; otherwise the clearing could come before the
        // request and there would be no reply to drop.
        QVERIFY(m_env.api->waitForRequests(2));
        SessionDataReset::clear(*m_env.container);
        // Well over the 150 ms of the pending reply, so it has had its chance to land.
        QTest::qWait(400);
        QCOMPARE(detail().state(), DebtBuyerDetailState());
        // Pages 1 and 2 only: the late reply must not set off the request for page 3.
        QCOMPARE(m_env.api->requestCount(), 2);
        QCOMPARE(m_env.toast.shown.join("|"), QString());
    }

private:
    // Looked up on every call, since the container is new for each test function.
    DebtBuyerDetailStateNotifier &detail() { return m_env.container->notifier(BuyerDetailProvider::debtBuyerDetailState); }

    MasterTestEnv m_env;
};

QTEST_GUILESS_MAIN(TestBuyerDebtDetail)
#include "tst_buyer_debt_detail.moc"
