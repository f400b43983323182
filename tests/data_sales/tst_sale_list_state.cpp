#include <QtTest/QTest>

#include <atomic>

#include "common/session_data_reset.h"
#include "data/sale_provider.h"
#include "list_fixture.h"
#include "support/rows.h"

namespace {

// sale_list answering page N with ids N*10+1, N*10+2 after `delayMs`.
void servePages(FakeApi &api, int lastPage, int delayMs = 30) {
    api.on("sale_list", [lastPage, delayMs](const FakeApiRequest &req) {
        const int page = req.queryValue(QStringLiteral("page")).toInt();
        return FakeApi::ok(pageOf(page, lastPage, {page * 10 + 1, page * 10 + 2})).withDelay(delayMs);
    });
}

}  // namespace

class TestSaleListState : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ListFixture> f;
    SaleListStateNotifier &notifier() { return f->container->notifier(SaleProvider::saleState); }
    const SaleListState &state() { return notifier().state(); }
    void waitIdle() { QTRY_VERIFY(!state().isLoading); }

private Q_SLOTS:
    void init() { f = std::make_unique<ListFixture>(); }
    void cleanup() { f.reset(); }

    void initialStateAndViews() {
        QCOMPARE(state(), SaleListState::defaultInfo());
        QCOMPARE(state().saleInfo, SaleInfo::defaultInfo());
        QCOMPARE(state().timeFilterType, TimeFilterType::year);
        notifier().changeTime(TimeFilterType::month, 100, 200);
        QCOMPARE(f->container->read(SaleProvider::startDate), qint64(100));
        QCOMPARE(f->container->read(SaleProvider::endDate), qint64(200));
        QCOMPARE(f->container->read(SaleProvider::timeFilterType), TimeFilterType::month);
        QCOMPARE(f->api->requestCount(), 0);  // changeTime loads nothing
    }

    // The keys written into the caller's map and sent: the caller's own, page, count, and the
    // range only when both ends are set; stale range keys are removed.
    void queryKeys_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("sendsRange");
        QTest::newRow("both set") << qint64(1700000000) << qint64(1700086399) << true;
        QTest::newRow("start only") << qint64(1700000000) << qint64(0) << false;
        QTest::newRow("end only") << qint64(0) << qint64(1700086399) << false;
        QTest::newRow("none") << qint64(0) << qint64(0) << false;
    }
    void queryKeys() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, sendsRange);
        servePages(*f->api, 1);
        JsonValue params = paramsOf({{"buyer_id", 9}, {"start_date", 5}, {"end_date", 6}});
        notifier().changeTime(TimeFilterType::custom, start, end);
        notifier().fetchData(params);
        QCOMPARE(params.value("page"), JsonValue(1));
        QCOMPARE(params.value("count"), JsonValue(40));
        QCOMPARE(params.contains("start_date"), sendsRange);
        QVERIFY(f->api->waitForRequests(1));
        const FakeApiRequest req = f->api->lastRequest();
        QCOMPARE(req.relativePath, QStringLiteral("sale_list"));
        QCOMPARE(req.queryValue("buyer_id"), QStringLiteral("9"));
        QCOMPARE(req.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(req.queryValue("count"), QStringLiteral("40"));
        QCOMPARE(req.hasQuery("start_date"), sendsRange);
        QCOMPARE(req.hasQuery("end_date"), sendsRange);
        if (sendsRange) {
            QCOMPARE(req.queryValue("start_date"), QString::number(start));
            QCOMPARE(req.queryValue("end_date"), QString::number(end));
        }
        waitIdle();
        QVERIFY(state().isLoaded);
    }

    // First page then one more: the merge rules for the reply's page numbers.
    void pageMerge_data() {
        QTest::addColumn<int>("replyCur");
        QTest::addColumn<int>("replyLast");
        QTest::addColumn<qint64>("expectCur");
        QTest::addColumn<qint64>("expectLast");
        QTest::newRow("page numbers given") << 2 << 3 << qint64(2) << qint64(3);
        QTest::newRow("cur_page 0 advances by one") << 0 << 3 << qint64(2) << qint64(3);
        QTest::newRow("last_page 0 keeps the previous") << 2 << 0 << qint64(2) << qint64(5);
    }
    void pageMerge() {
        QFETCH(int, replyCur);
        QFETCH(int, replyLast);
        QFETCH(qint64, expectCur);
        QFETCH(qint64, expectLast);
        f->api->on("sale_list", [=](const FakeApiRequest &req) {
            if (req.queryValue("page") == QStringLiteral("1"))
                return FakeApi::ok(pageOf(1, 5, {1, 2})).withDelay(20);
            return FakeApi::ok(pageOf(replyCur, replyLast, {3})).withDelay(20);
        });
        JsonValue params = JsonValue::makeObject();
        notifier().fetchData(params);
        waitIdle();
        notifier().reqMoreData(params);
        QCOMPARE(params.value("page"), JsonValue(2));
        QTRY_COMPARE(f->api->requestCount(), 2);
        waitIdle();
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("2"));
        QCOMPARE(idsOf(state().saleInfo.data), (QList<qint64>{1, 2, 3}));
        QCOMPARE(state().saleInfo.cur_page, expectCur);
        QCOMPARE(state().saleInfo.last_page, expectLast);
    }

    // A first page without last_page reads 0: no further page is ever asked for.
    void missingLastPageStopsPaging() {
        f->api->on("sale_list", FakeApi::ok(pageOf(1, -1, {1})).withDelay(20));
        JsonValue params = JsonValue::makeObject();
        notifier().fetchData(params);
        waitIdle();
        QCOMPARE(state().saleInfo.last_page, qint64(0));
        notifier().reqMoreData(params);
        settle(150);
        QCOMPARE(f->api->requestCount(), 1);
    }

    // The next page waits one turn; two quick calls send one request; none while a first page
    // is in flight, and nothing is queued for later.
    void loadMoreDeferredAndDeduplicated() {
        servePages(*f->api, 3, 60);
        JsonValue params = JsonValue::makeObject();
        notifier().fetchData(params);
        notifier().reqMoreData(params);  // first page in flight: nothing
        waitIdle();
        settle(150);
        QCOMPARE(f->api->requestCount(), 1);

        notifier().reqMoreData(params);
        notifier().reqMoreData(params);
        QVERIFY(!state().isLoading);  // deferred, not started within the call
        // The deferred request has not started yet, so waiting for "not loading" proves nothing.
        QTRY_COMPARE(state().saleInfo.data.size(), 4);
        settle(150);
        QCOMPARE(f->api->requestCount(), 2);
        QCOMPARE(idsOf(state().saleInfo.data), (QList<qint64>{11, 12, 21, 22}));
        QCOMPARE(state().saleInfo.cur_page, qint64(2));
    }

    // The newest first page wins: an older first page or a next page in flight is cancelled and
    // its reply or error is never applied or shown.
    void supersededRepliesDropped_data() {
        QTest::addColumn<bool>("olderFails");
        QTest::newRow("older succeeds") << false;
        QTest::newRow("older fails") << true;
    }
    void supersededRepliesDropped() {
        QFETCH(bool, olderFails);
        f->api->on("sale_list", [olderFails](const FakeApiRequest &req) {
            if (req.queryValue("buyer_id") == QStringLiteral("1"))
                return (olderFails ? FakeApi::error(500, QStringLiteral("旧请求失败"))
                                   : FakeApi::ok(pageOf(1, 1, {100})))
                    .withDelay(300);
            return FakeApi::ok(pageOf(1, 1, {200})).withDelay(20);
        });
        JsonValue params = paramsOf({{"buyer_id", 1}});
        notifier().fetchData(params);
        QVERIFY(f->api->waitForRequests(1));
        params.insert("buyer_id", 2);  // the screen changes its filter during the load
        notifier().fetchData(params);
        waitIdle();
        settle(450);
        QCOMPARE(idsOf(state().saleInfo.data), QList<qint64>{200});
        QVERIFY(f->toast.shown.isEmpty());
        QCOMPARE(f->api->requestCount(), 2);
    }

    void firstPageCancelsNextPage() {
        f->api->on("sale_list", [](const FakeApiRequest &req) {
            if (req.queryValue("page") == QStringLiteral("2"))
                return FakeApi::ok(pageOf(2, 3, {99})).withDelay(300);
            return FakeApi::ok(pageOf(1, 3, {1})).withDelay(20);
        });
        JsonValue params = JsonValue::makeObject();
        notifier().fetchData(params);
        waitIdle();
        notifier().reqMoreData(params);
        QTRY_VERIFY(state().isLoading);
        notifier().fetchData(params);
        waitIdle();
        settle(450);
        QCOMPARE(idsOf(state().saleInfo.data), QList<qint64>{1});
        QCOMPARE(state().saleInfo.cur_page, qint64(1));
    }

    // A failed load keeps the rows and shows the message, the fallback when there is none or
    // it is blank; a failed next page leaves cur_page so the same page is asked again.
    void failures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("server message") << QByteArray("{\"code\":500,\"msg\":\"服务器忙\"}") << QStringList{"服务器忙"};
        QTest::newRow("no message") << QByteArray("{\"code\":500}") << QStringList{"获取数据失败"};
        QTest::newRow("empty message") << QByteArray("{\"code\":500,\"msg\":\"\"}") << QStringList{"获取数据失败"};
        QTest::newRow("no page object") << QByteArray("{\"code\":0,\"msg\":\"ok\"}") << QStringList{"数据解析错误"};
    }
    void failures() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, toasts);
        std::atomic<int> calls{0};
        f->api->on("sale_list", [&calls, body](const FakeApiRequest &) {
            if (calls++ == 0)
                return FakeApi::ok(pageOf(1, 3, {1, 2})).withDelay(20);
            return FakeApi::text(200, body).withDelay(20);
        });
        JsonValue params = JsonValue::makeObject();
        notifier().fetchData(params);
        waitIdle();
        notifier().fetchData(params);
        QTRY_COMPARE(calls.load(), 2);
        waitIdle();
        QCOMPARE(idsOf(state().saleInfo.data), (QList<qint64>{1, 2}));
        QVERIFY(state().isLoaded);
        QCOMPARE(f->toast.shown, toasts);

        notifier().reqMoreData(params);
        QTRY_COMPARE(calls.load(), 3);
        waitIdle();
        QCOMPARE(state().saleInfo.cur_page, qint64(1));
        notifier().reqMoreData(params);
        QTRY_COMPARE(calls.load(), 4);
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("2"));
        waitIdle();
    }

    // A reply that arrives after the account's data was reset changes nothing and shows nothing;
    // a next page queued before the reset never goes out.
    void replyAfterResetDropped() {
        std::atomic<int> calls{0};
        f->api->on("sale_list", [&calls](const FakeApiRequest &) {
            ++calls;
            return FakeApi::ok(pageOf(1, 3, {1})).withDelay(200);
        });
        JsonValue params = JsonValue::makeObject();
        notifier().fetchData(params);
        QVERIFY(f->api->waitForRequests(1));
        SessionDataReset::clear(*f->container);
        settle(400);
        QCOMPARE(state(), SaleListState::defaultInfo());
        QVERIFY(f->toast.shown.isEmpty());

        f->api->on("sale_list", FakeApi::ok(pageOf(1, 3, {1})).withDelay(10));
        notifier().fetchData(params);
        waitIdle();
        notifier().reqMoreData(params);
        SessionDataReset::clear(*f->container);  // before the deferred next page runs
        settle(150);
        QCOMPARE(f->api->requestCount(), 2);
        QCOMPARE(state(), SaleListState::defaultInfo());
    }

    // refresh: nothing before the first answer; after it the saved query with page 1 and the
    // current range, the screen's map untouched.
    void refreshUsesSavedQuery() {
        servePages(*f->api, 1, 200);
        JsonValue params = paramsOf({{"buyer_id", 4}});
        notifier().fetchData(params);
        notifier().refresh();
        waitIdle();
        QCOMPARE(f->api->requestCount(), 1);

        notifier().changeTime(TimeFilterType::day, 1000, 2000);
        const JsonValue before = params;
        notifier().refresh();
        QVERIFY(f->api->waitForRequests(2));
        const FakeApiRequest req = f->api->lastRequest();
        QCOMPARE(req.queryValue("buyer_id"), QStringLiteral("4"));
        QCOMPARE(req.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(req.queryValue("start_date"), QStringLiteral("1000"));
        QCOMPARE(req.queryValue("end_date"), QStringLiteral("2000"));
        QCOMPARE(params, before);
        waitIdle();
    }
};

QTEST_GUILESS_MAIN(TestSaleListState)
#include "tst_sale_list_state.moc"
