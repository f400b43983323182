#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

#include "data/borrow_provider.h"
#include "data/sale_provider.h"
#include "data_sales/list_fixture.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "state/holders.h"
#include "support/test_env.h"
#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"

namespace {

// sale_list pages 1..lastPage with two rows each.
void serveSales(FakeApi &api, int lastPage) {
    api.on("sale_list", [lastPage](const FakeApiRequest &req) {
        const int page = req.queryValue("page").toInt();
        return FakeApi::ok(pageOf(page, lastPage, {page * 10 + 1, page * 10 + 2})).withDelay(20);
    });
}

// Two rows shown of the sale holder's page, as a search would keep them.
const DerivedHolder<QPair<int, bool>> kTwoShown{
    [](DerivedReader &r) {
        const SaleListState &s = r.watch(SaleProvider::saleState);
        return qMakePair(s.isLoaded ? 2 : 0, s.isLoaded);
    },
    {.name = QStringLiteral("twoSalesShown")}};

}  // namespace

class TestListSource : public QObject {
    Q_OBJECT

    std::unique_ptr<ListFixture> f;
    QPointer<AppListView> m_list;

    std::unique_ptr<PagedListBinding> bind(PagedListSource source) {
        m_list = new AppListView();
        m_list->setRowPainter([](QPainter *, const QRect &, int, const AppListView::RowState &) {});
        auto binding = std::make_unique<PagedListBinding>(std::move(source), PagedListView::of(m_list),
                                                          PagedListBinding::Options{});
        binding->resize(360, 480);
        return binding;
    }
    QList<int> pagesAsked() {
        QList<int> pages;
        for (const FakeApiRequest &r : f->api->requestsTo("sale_list"))
            pages << r.queryValue("page").toInt();
        return pages;
    }
    SaleListStateNotifier &sales() { return f->container->notifier(SaleProvider::saleState); }
    // The footer's next page, then the pull; both have answered when this returns.
    void nextPageThenPull(PagedListBinding &binding) {
        binding.show();
        QTRY_COMPARE(m_list->itemCount(), 4);
        QSignalSpy finished(binding.refreshIndicator(), &AppRefreshIndicator::refreshFinished);
        binding.refreshIndicator()->triggerRefresh();
        QTRY_COMPARE(finished.size(), 1);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ListFixture>(); }
    void cleanup() { f.reset(); }

    // The page's own query goes with the first page, the next one and the pull; without one the
    // binding's params do, and a pull is the holder's refresh of its saved query.
    void queryGoesWithEveryLoad_data() {
        QTest::addColumn<bool>("pageQuery");
        QTest::newRow("page's query") << true;
        QTest::newRow("binding's params") << false;
    }
    void queryGoesWithEveryLoad() {
        QFETCH(bool, pageQuery);
        serveSales(*f->api, 2);
        auto query = std::make_shared<JsonValue>(paramsOf({{"buyer_id", 7}}));
        ListSourceOptions options;
        if (pageQuery)
            options.query = [query]() -> JsonValue & { return *query; };
        auto binding = bind(ListSource::of(SaleProvider::saleState, {}, *f->container).bind(options));
        if (!pageQuery)
            binding->params().insert("buyer_id", 7);
        QVERIFY(waitTask(binding->load()));
        nextPageThenPull(*binding);
        // The short list fills itself again after the pull.
        QTRY_COMPARE(pagesAsked(), (QList<int>{1, 2, 1, 2}));
        for (const FakeApiRequest &r : f->api->requestsTo("sale_list"))
            QCOMPARE(r.queryValue("buyer_id"), QStringLiteral("7"));
        QCOMPARE(query->contains(QStringLiteral("page")), pageQuery);  // the query sent is the page's own map
    }

    // A page's first page runs for the first load and for the pull alike.
    void firstPageRunsForLoadAndPull() {
        serveSales(*f->api, 1);
        int runs = 0;
        auto binding = bind(ListSource::of(SaleProvider::saleState, {}, *f->container).bind({.firstPage = [this, &runs] {
            ++runs;
            return sales().fetchData(paramsOf({{"buyer_id", 3}}));
        }}));
        binding->show();
        QVERIFY(waitTask(binding->load()));
        QSignalSpy finished(binding->refreshIndicator(), &AppRefreshIndicator::refreshFinished);
        binding->refreshIndicator()->triggerRefresh();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(runs, 2);
        QCOMPARE(f->api->requestsTo("sale_list").size(), 2);
        QCOMPARE(f->api->lastRequest().queryValue("buyer_id"), QStringLiteral("3"));
    }

    // Rows another screen left in a shared holder are not the page's: no rows, no next page, the
    // loading view; they count once the guard holds.
    void ownRowsGuard() {
        serveSales(*f->api, 3);
        QVERIFY(waitTask(sales().fetchData()));  // another screen's load
        bool own = false;
        auto binding = bind(ListSource::of(SaleProvider::saleState, {}, *f->container).bind({.ownRows = [&own] { return own; }}));
        binding->show();
        binding->reread();
        QCOMPARE(binding->shown(), PagedListBinding::Shown::loading);
        QCOMPARE(m_list->itemCount(), 0);
        QVERIFY(!m_list->hasMore());
        settle(100);
        QCOMPARE(pagesAsked(), QList<int>{1});

        own = true;
        binding->reread();
        QCOMPARE(binding->shown(), PagedListBinding::Shown::list);
        QTRY_COMPARE(m_list->itemCount(), 6);  // its footer asks the next pages now
        QCOMPARE(pagesAsked(), (QList<int>{1, 2, 3}));
    }

    // A list taken whole keeps its end mark and never asks for a next page, though the holder pages.
    void wholeListAsksNoNextPage() {
        serveSales(*f->api, 3);
        auto binding = bind(ListSource::of(SaleProvider::saleState, {}, *f->container).bind({.whole = true}));
        binding->show();
        QVERIFY(waitTask(binding->load()));
        QCOMPARE(m_list->itemCount(), 2);
        m_list->viewport()->repaint();
        settle(100);
        QCOMPARE(pagesAsked(), QList<int>{1});
    }

    // Rows counted through a derived holder: its count and answer, the holder's loads.
    void countedThroughDerivedHolder() {
        serveSales(*f->api, 3);
        auto binding = bind(ListSource::counted(kTwoShown, SaleProvider::saleState, *f->container).bind());
        binding->show();
        QCOMPARE(binding->shown(), PagedListBinding::Shown::loading);
        QVERIFY(waitTask(binding->load()));
        QCOMPARE(binding->shown(), PagedListBinding::Shown::list);
        QCOMPARE(m_list->itemCount(), 2);
        QVERIFY(!m_list->hasMore());
        m_list->viewport()->repaint();
        settle(100);
        QCOMPARE(pagesAsked(), QList<int>{1});
    }

    // Totals and rows of a page that carries the server's totals; an amount that is no number is 0.
    void totalsAndRows_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount") << "1234.50" << "1234.5";
        QTest::newRow("no number") << "abc" << "0";
    }
    void totalsAndRows() {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        f->api->on("borrow_list", [amount](const FakeApiRequest &) {
            JsonValue page = pageOf(1, 2, {4, 5});
            page.insert(QStringLiteral("total_count"), QStringLiteral("9"));
            page.insert(QStringLiteral("total_amount"), amount);
            return FakeApi::ok(page);
        });
        const ListSource source = ListSource::of(BorrowProvider::borrowListState, {}, *f->container);
        QCOMPARE(source.totals().count, QStringLiteral("0"));
        QVERIFY(waitTask(f->container->notifier(BorrowProvider::borrowListState).fetchData()));
        const ListTotals totals = source.totals();
        QCOMPARE(totals.count, QStringLiteral("9"));
        QCOMPARE(totals.amount, Decimal::parse(expected).value());
        QCOMPARE(totals.curPage, qint64(1));
        QCOMPARE(totals.lastPage, qint64(2));
        QVERIFY(source.hasMore());
        const auto rows = ListSource::rows(BorrowProvider::borrowListState, +[](const BorrowItem &b) { return b.id; },
                                           *f->container);
        QCOMPARE(rows(), (QList<qint64>{4, 5}));
    }
};

QTEST_MAIN(TestListSource)
#include "tst_list_source.moc"
