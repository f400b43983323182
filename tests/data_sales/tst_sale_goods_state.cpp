/*
 * Checks the totals per goods for a date range and the paged sales of one goods against a fake
 * server, plus the summing of rows on its own. A load test registers a delayed reply on the
 * fixture's API, calls a notifier taken from the fixture's container, then compares three things:
 * the provider state, the requests the server received and the toasts shown. The delays matter,
 * because they hold a load open long enough for a second call or a sign-out to land in the middle
 * of it.
 */
#include <QtTest/QTest>

#include <QThread>

#include <atomic>

#include "common/session_data_reset.h"
#include "data/sale_goods_provider.h"
#include "list_fixture.h"
#include "support/rows.h"

namespace {

// Gives each row a debt of "0.1", so a reply of two names has to sum to exactly 0.2 in the summary
// provider.
JsonValue goodsRows(const QStringList &names) {
    JsonValue rows = JsonValue::makeArray();
    for (const QString &name : names) {
        JsonValue row = JsonValue::makeObject();
        row.insert("goods_name", name);
        row.insert("debt", QStringLiteral("0.1"));
        rows.append(row);
    }
    return rows;
}

// Keeps the order of the rows, so comparing with a name list also checks that the reply's order
// survives.
QStringList namesOf(const QList<SaleGoodsInfo> &rows) {
    QStringList names;
    for (const SaleGoodsInfo &row : rows)
        names << row.goods_name;
    return names;
}

// Takes the amounts as text, as the rows hold them, so a test can pass an empty or non-numeric
// one.
SaleGoodsInfo row(const QString &count, const QString &weight, const QString &debt, const QString &should,
                  const QString &real) {
    SaleGoodsInfo r;
    r.count = count;
    r.weight = weight;
    r.debt = debt;
    r.should_amount = should;
    r.real_amount = real;
    return r;
}

// Dereferences the parse result unchecked, so pass only literals that are valid numbers.
Decimal dec(const char *text) { return *Decimal::parse(QString::fromLatin1(text)); }

}  // namespace

// Request counts and toasts are compared as absolute numbers, which works because each test gets
// its own fixture from init() and drops it in cleanup(). The two accessors look the notifier up on
// every call, so no reference is kept from one fixture to the next.
class TestSaleGoodsState : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ListFixture> f;
    SaleGoodsNotifier &goods() { return f->container->notifier(SaleGoodsProvider::saleGoodsState); }
    SaleGoodsDetailNotifier &detail() {
        return f->container->notifier(SaleGoodsDetailProvider::saleGoodsDetailState);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ListFixture>(); }
    void cleanup() { f.reset(); }

    // Sums are exact and a text that is not a number adds 0.
    void summary() {
        const SaleGoodsSummary none = SaleGoodsSummary::fromList({});
        QCOMPARE(none.rowCount, 0);
        QCOMPARE(none.debtTotal, Decimal());
        QCOMPARE(none.weightTotal, Decimal());

        // By column: count 3 + 2 + 0 for "abc" = 5; weight 0 for the empty text + 12.5 + 1 = 13.5;
        // real amount 0 for "x" + 5 + 0 = 5. Debt 0.1 + 0.2 must equal 0.3, which binary floating
        // point would miss. 10.10 + 20.20 is compared with 30.3, so trailing zeros must not matter
        // to equality.
        const SaleGoodsSummary s = SaleGoodsSummary::fromList(
            {row("3", "", "0.1", "10.10", "x"), row("2", "12.5", "0.2", "20.20", "5"), row("abc", "1", "", "", "")});
        QCOMPARE(s.rowCount, 3);
        QCOMPARE(s.countTotal, dec("5"));
        QCOMPARE(s.weightTotal, dec("13.5"));
        QCOMPARE(s.debtTotal, dec("0.3"));
        QCOMPARE(s.shouldAmountTotal, dec("30.3"));
        QCOMPARE(s.realAmountTotal, dec("5"));
    }

    // The range of the state goes out only when both ends are set; keys of an earlier call go.
    void perGoodsRequestAndViews() {
        f->api->on("sale_goods_list", FakeApi::ok(goodsRows({"苹果", "梨"})).withDelay(30));
        JsonValue params = paramsOf({{"start_date", 1}, {"end_date", 2}});
        goods().fetchData(params);
        // Checked with no event loop turn since the call: the old keys have to leave the caller's
        // own object before fetchData returns.
        QVERIFY(!params.contains("start_date"));
        QVERIFY(f->api->waitForRequests(1));
        QVERIFY(!f->api->lastRequest().hasQuery("start_date"));
        QVERIFY(!f->api->lastRequest().hasQuery("page"));  // unpaged
        QTRY_VERIFY(f->container->read(SaleGoodsProvider::saleGoodsState).isLoaded);
        QCOMPARE(namesOf(f->container->read(SaleGoodsProvider::saleGoodsInfo)), (QStringList{"苹果", "梨"}));
        QCOMPARE(f->container->read(SaleGoodsProvider::saleGoodsSummary).debtTotal, dec("0.2"));
        QCOMPARE(f->container->read(SaleGoodsProvider::timeFilterType), TimeFilterType::day);

        goods().changeTime(TimeFilterType::year, 1000, 2000);
        goods().fetchData(params);
        QVERIFY(f->api->waitForRequests(2));
        QCOMPARE(f->api->lastRequest().queryValue("start_date"), QStringLiteral("1000"));
        QCOMPARE(f->api->lastRequest().queryValue("end_date"), QStringLiteral("2000"));
        QTRY_VERIFY(!f->container->read(SaleGoodsProvider::saleGoodsState).isLoading);
    }

    // One request at a time; a load asked for during one is not lost: it runs when the running
    // one ends, and the state ends with its rows, never the superseded ones.
    void loadDuringLoadRunsAfterwards() {
        std::atomic<int> inFlight{0};
        std::atomic<int> maxInFlight{0};
        f->api->on("sale_goods_list", [&](const FakeApiRequest &req) {
            const int now = ++inFlight;
            maxInFlight = std::max(maxInFlight.load(), now);
            // The start date tells the loads apart. The first asks from 10 and is held 250 ms, so
            // the calls below are made while it runs; the second asks from 30 and answers after 20
            // ms under another name.
            const bool old = req.queryValue("start_date") == QStringLiteral("10");
            QThread::msleep(old ? 250 : 20);  // held on the server thread, so overlaps are counted
            --inFlight;
            return FakeApi::ok(goodsRows({old ? "旧" : "新"}));
        });
        goods().changeTime(TimeFilterType::custom, 10, 20);
        JsonValue params = JsonValue::makeObject();
        goods().fetchData(params);
        // The first load must have reached the server before the range changes, or the later calls
        // would not be meeting a running request.
        QVERIFY(f->api->waitForRequests(1));
        goods().changeTime(TimeFilterType::custom, 30, 40);
        goods().fetchData(params);
        goods().fetchData(params);  // a third ask while waiting is the same newest query
        QTRY_COMPARE(f->api->requestCount(), 2);
        QTRY_VERIFY(!f->container->read(SaleGoodsProvider::saleGoodsState).isLoading);
        // The count of 2 is already met when the second request arrives; this pause gives an
        // unwanted third one time to show before the count is checked again.
        settle(150);
        QCOMPARE(f->api->requestCount(), 2);
        QCOMPARE(maxInFlight.load(), 1);
        QCOMPARE(f->api->lastRequest().queryValue("start_date"), QStringLiteral("30"));
        QCOMPARE(namesOf(f->container->read(SaleGoodsProvider::saleGoodsInfo)), QStringList{"新"});
    }

    void failureKeepsRows() {
        std::atomic<int> calls{0};
        // The counter makes the first call succeed and later ones fail, so the failure meets a
        // state that already has rows.
        f->api->on("sale_goods_list", [&calls](const FakeApiRequest &) {
            return (calls++ == 0 ? FakeApi::ok(goodsRows({"苹果"})) : FakeApi::error(500, QStringLiteral("忙")))
                .withDelay(20);
        });
        goods().fetchData();
        QTRY_VERIFY(f->container->read(SaleGoodsProvider::saleGoodsState).isLoaded);
        goods().fetchData();
        QTRY_COMPARE(f->toast.shown, QStringList{"忙"});
        const SaleGoodsState s = f->container->read(SaleGoodsProvider::saleGoodsState);
        QVERIFY(!s.isLoading);
        QVERIFY(s.isLoaded);
        QCOMPARE(namesOf(s.data), QStringList{"苹果"});
    }

    // One goods' sales: pages merge, the next page is deferred and de-duplicated, and nothing
    // is asked for while the first page runs.
    void detailPaging() {
        f->api->on("sale_goods_detail", [](const FakeApiRequest &req) {
            const int page = req.queryValue("page").toInt();
            // Page 1 reports page 1 of 3; later pages report 0 for both numbers, so the holder has
            // to work out 1 + 1 = 2 itself and keep 3. The row id is page * 10, which gives 10 and
            // then 20.
            return FakeApi::ok(pageOf(page == 1 ? 1 : 0, page == 1 ? 3 : 0, {page * 10})).withDelay(60);
        });
        JsonValue params = paramsOf({{"goods_name", QStringLiteral("苹果")}});
        detail().fetchData(params);
        detail().fetchMoreData(params);
        QTRY_VERIFY(detail().state().isLoaded);
        // Outlasts the 60 ms reply, so a next page queued by the early call would be counted
        // below.
        settle(150);
        QCOMPARE(f->api->requestCount(), 1);
        QCOMPARE(f->api->lastRequest().queryValue("goods_name"), QStringLiteral("苹果"));
        QCOMPARE(f->api->lastRequest().queryValue("count"), QStringLiteral("40"));

        detail().fetchMoreData(params);
        detail().fetchMoreData(params);
        // The next page starts a little after the call, so wait for the flag to rise first;
        // waiting only for it to fall could pass before anything was sent.
        QTRY_VERIFY(detail().state().isLoading);
        QTRY_VERIFY(!detail().state().isLoading);
        settle(150);
        QCOMPARE(f->api->requestCount(), 2);
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("2"));
        const SaleInfo info = f->container->read(SaleGoodsDetailProvider::saleGoodsDetailInfo);
        QCOMPARE(idsOf(info.data), (QList<qint64>{10, 20}));
        QCOMPARE(info.cur_page, qint64(2));   // reply's 0: one more than before
        QCOMPARE(info.last_page, qint64(3));  // reply's 0: kept
    }

    // Opening another goods never shows the previous goods' sales; the same goods keeps them
    // while it reloads.
    void detailOfAnotherGoodsStartsEmpty() {
        f->api->on("sale_goods_detail", [](const FakeApiRequest &req) {
            const int id = req.queryValue("goods_name") == QStringLiteral("苹果") ? 1 : 2;
            return FakeApi::ok(pageOf(1, 1, {id})).withDelay(100);
        });
        JsonValue apple = paramsOf({{"goods_name", QStringLiteral("苹果")}});
        detail().fetchData(apple);
        QTRY_VERIFY(detail().state().isLoaded);
        detail().fetchData(apple);
        // The reload's reply takes 100 ms and no event loop has run, so this sees what fetchData
        // itself leaves in the state: row 1, still loaded.
        QCOMPARE(idsOf(detail().state().info.data), QList<qint64>{1});
        QVERIFY(detail().state().isLoaded);
        QTRY_VERIFY(!detail().state().isLoading);

        JsonValue pear = paramsOf({{"goods_name", QStringLiteral("梨")}});
        detail().fetchData(pear);
        // Here too the reply is still out, so the rows must have been cleared by the call itself.
        QVERIFY(detail().state().info.data.isEmpty());
        QVERIFY(!detail().state().isLoaded);
        QTRY_VERIFY(detail().state().isLoaded);
        QCOMPARE(idsOf(detail().state().info.data), QList<qint64>{2});
    }

    // Covers both outcomes, a good reply for the totals and an error for the detail. Both requests
    // must be out before the reset, and the 400 ms pause outlasts their 200 ms delay. Afterwards
    // both states must equal their defaults, and the error must not raise a toast.
    void replyAfterResetDropped() {
        f->api->on("sale_goods_list", FakeApi::ok(goodsRows({"苹果"})).withDelay(200));
        f->api->on("sale_goods_detail", FakeApi::error(500, QStringLiteral("错")).withDelay(200));
        goods().fetchData();
        detail().fetchData(paramsOf({{"goods_name", QStringLiteral("苹果")}}));
        QVERIFY(f->api->waitForRequests(2));
        SessionDataReset::clear(*f->container);
        settle(400);
        QCOMPARE(f->container->read(SaleGoodsProvider::saleGoodsState), SaleGoodsState::defaultInfo());
        QCOMPARE(f->container->read(SaleGoodsDetailProvider::saleGoodsDetailState), SaleGoodsDetailState::defaultInfo());
        QVERIFY(f->toast.shown.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, which is enough for the event loop the waits depend on
// and needs no display.
QTEST_GUILESS_MAIN(TestSaleGoodsState)
#include "tst_sale_goods_state.moc"
