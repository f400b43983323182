/*
 * Checks which requests the refresh helpers send to a fake API and what their queries carry. Each
 * test starts from a fresh environment in which the three list paths answer an empty page, then
 * calls a helper, waits until the expected number of requests is recorded and looks them up by
 * path. Where an earlier load matters, it is run first and the request log is cleared, so that the
 * later counts cover the refresh alone.
 */
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "common/mo_storage.h"
#include "data/buyer_detail_provider.h"
#include "data/sale_provider.h"
#include "home/provider/home_provider.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "data/data_refresh_utils.h"

namespace {

// Builds a list reply without rows. page(1, 1) makes the current page also the last one, so the
// reply points to no further page.
JsonValue page(int cur, int last) {
    JsonValue data = JsonValue::makeObject();
    data.insert(QStringLiteral("cur_page"), JsonValue(cur));
    data.insert(QStringLiteral("last_page"), JsonValue(last));
    data.insert(QStringLiteral("data"), JsonValue::makeArray());
    return data;
}

}  // namespace

// A modified sale reloads the three lists that show it, side by side, with their own queries.
class TestDataRefresh : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // setUp() comes first because m_api is dereferenced right after it. The 20 ms delay keeps the
    // replies from being instant.
    void init() {
        m_env.setUp();
        for (const char *path : {"today_sale_list", "buyer_debt_detail", "sale_list"})
            m_api->on(QString::fromLatin1(path), FakeApi::ok(page(1, 1)).withDelay(20));
    }
    void cleanup() { m_env.tearDown(); }

    void refreshAfterModifyReloadsAllThree() {
        // The sale list screen's query, saved by its first load.
        JsonValue query = JsonValue::makeObject();
        // Buyer 9 differs on purpose from the 42 passed to the refresh below, so the checks can
        // tell the saved query from the helper's argument.
        query.insert(QStringLiteral("buyer_id"), JsonValue(qint64(9)));
        m_container->notifier(SaleProvider::saleState).fetchData(query);
        QTRY_VERIFY(m_container->read(SaleProvider::isLoaded));
        // Cleared only once the load is done; otherwise its own sale_list request would count
        // towards the three awaited next.
        m_api->clearRequests();

        DataRefreshUtils::refreshAfterModify(*m_container, 42);
        QVERIFY(m_api->waitForRequests(3));
        const auto today = m_api->requestsTo(QStringLiteral("today_sale_list"));
        const auto detail = m_api->requestsTo(QStringLiteral("buyer_debt_detail"));
        const auto sales = m_api->requestsTo(QStringLiteral("sale_list"));
        QCOMPARE(today.size(), 1);
        QCOMPARE(detail.size(), 1);
        QCOMPARE(sales.size(), 1);
        QCOMPARE(detail.first().queryValue(QStringLiteral("buyer_id")), QStringLiteral("42"));
        QCOMPARE(sales.first().queryValue(QStringLiteral("buyer_id")), QStringLiteral("9"));
        // The saved query held only buyer_id, so page 1 is added on the way out.
        QCOMPARE(sales.first().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    }

    // A sale list that never loaded has no query to repeat: only the other two reload.
    void unopenedSaleListIsLeftAlone() {
        DataRefreshUtils::refreshAfterModify(*m_container, 5);
        QVERIFY(m_api->waitForRequests(2));
        // The wait above ends as soon as two requests are in. The extra 100 ms gives an unwanted
        // third one time to show up before the count is taken.
        QTest::qWait(100);
        QCOMPARE(m_api->requestsTo(QStringLiteral("sale_list")).size(), 0);
    }

    // The day list reloads the day and counterparty it shows, not an empty query; an empty one
    // only when it never loaded.
    void todayListKeepsItsQuery() {
        DataRefreshUtils::refreshTodayDebtList(*m_container);
        QVERIFY(m_api->waitForRequests(1));
        const FakeApiRequest bare = m_api->requestsTo(QStringLiteral("today_sale_list")).first();
        QCOMPARE(bare.queryValue(QStringLiteral("start_date")), QString());
        QCOMPARE(bare.queryValue(QStringLiteral("page")), QStringLiteral("1"));

        // The two times lie 86399 seconds apart, one day less a second, so the end still belongs
        // to the day.
        JsonValue day{{"start_date", qint64(1741017600)}, {"end_date", qint64(1741103999)}, {"buyer_id", qint64(12)}};
        HomeNotifier &home = m_container->notifier(HomeProvider::homeDataProvider);
        (void)home.fetchTodaySaleList(day);
        QTRY_VERIFY(m_container->holder(HomeProvider::homeDataProvider).state().todaySaleInfo.has_value());
        // Without this the earlier requests would satisfy the next wait at once, and first() would
        // return the bare one.
        m_api->clearRequests();
        DataRefreshUtils::refreshTodayDebtList(*m_container);
        QVERIFY(m_api->waitForRequests(1));
        const FakeApiRequest again = m_api->requestsTo(QStringLiteral("today_sale_list")).first();
        QCOMPARE(again.queryValue(QStringLiteral("start_date")), QStringLiteral("1741017600"));
        QCOMPARE(again.queryValue(QStringLiteral("end_date")), QStringLiteral("1741103999"));
        QCOMPARE(again.queryValue(QStringLiteral("buyer_id")), QStringLiteral("12"));
        QCOMPARE(again.queryValue(QStringLiteral("page")), QStringLiteral("1"));
    }

private:
    // Must stay above the two references, since members are initialised in order of declaration.
    // They bind to the environment's pointers, not to the objects, so they follow whatever setUp()
    // puts there.
    TestEnv m_env{{.store = true, .installContainer = false, .toasts = false}, TestEnv::Deferred{}};
    std::unique_ptr<FakeApi> &m_api = m_env.api;
    std::unique_ptr<StateContainer> &m_container = m_env.container;
};

QTEST_MAIN(TestDataRefresh)
#include "tst_data_refresh.moc"
