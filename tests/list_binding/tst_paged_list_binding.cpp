/*
 * Drives a PagedListBinding against a fake sale_list endpoint and checks which view it shows and
 * which pages it asks for. init() makes a new fixture and a new SaleServer for each test; the
 * handler reads that shared server on every request, so a test changes page count, row count or
 * failure midway by writing its fields. The tests then await load() and compare shown(), the item
 * count and the request log. Later pages are asked by the view's footer when it is painted, so
 * tests that expect them show the binding first.
 */
#include <QAbstractButton>
#include <QSignalSpy>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "common/clock.h"
#include "common/session_data_reset.h"
#include "data/sale_provider.h"
#include "data_sales/list_fixture.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "widgets/empty_view.h"
#include "widgets/load_error_view.h"
#include "support/test_env.h"
#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

// sale_list pages 1..lastPage with two rows each; `fail` answers an error instead.
struct SaleServer {
    // With 1 the first page is also the last, so no footer request adds to a test's request count.
    int lastPage = 1;
    // 0 still answers successfully, which leads to the empty view and not to the error view.
    int rowsPerPage = 2;
    bool fail = false;
};

// The handler holds its own shared_ptr, so a change made through m_server takes effect with the
// next request.
void serve(FakeApi &api, std::shared_ptr<SaleServer> server) {
    api.on("sale_list", [server](const FakeApiRequest &req) {
        // Checked before the rows are built, so a failing server gives no rows whatever
        // rowsPerPage says.
        if (server->fail)
            return FakeApi::error(500, QStringLiteral("失败")).withDelay(20);
        const int page = req.queryValue("page").toInt();
        QList<int> ids;
        // Page 2 with two rows gives ids 21 and 22. With 30 rows, page 1 gives 11 to 40 and page 2
        // gives 21 to 50, so such a test can count rows but not tell the pages apart by id.
        for (int i = 1; i <= server->rowsPerPage; ++i)
            ids << page * 10 + i;
        return FakeApi::ok(pageOf(page, server->lastPage, ids)).withDelay(20);
    });
}

}  // namespace

class TestPagedListBinding : public QObject {
    Q_OBJECT

    std::unique_ptr<ListFixture> f;
    std::shared_ptr<SaleServer> m_server;
    // Points at the view of the latest bind() and reads null once that view is destroyed.
    QPointer<AppListView> m_list;

    // Builds the binding without loading, so it stays in the loading view until the test calls
    // load().
    std::unique_ptr<PagedListBinding> bind(PagedListBinding::Options options = {}) {
        m_list = new AppListView();
        // Draws nothing, since the tests look at counts and states and not at pixels.
        m_list->setRowPainter([](QPainter *, const QRect &, int, const AppListView::RowState &) {});
        auto binding = std::make_unique<PagedListBinding>(
            ListSource::of(SaleProvider::saleState, {}, *f->container).bind(), PagedListView::of(m_list), options);
        // At this height pages of two rows leave the footer in view, so a shown binding goes on
        // asking until the last page without any scrolling.
        binding->resize(360, 480);
        return binding;
    }
    int pagesAsked(int page) {
        int n = 0;
        for (const FakeApiRequest &r : f->api->requestsTo("sale_list"))
            n += r.queryValue("page").toInt() == page ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init() {
        // The fixture comes first because serve() registers its handler on the fixture's api.
        f = std::make_unique<ListFixture>();
        m_server = std::make_shared<SaleServer>();
        serve(*f->api, m_server);
    }
    // The bindings are locals of the tests and are gone by now, so they drop their subscriptions
    // while the container still exists.
    void cleanup() { f.reset(); }

    // Loading until the first answer; then the rows, the empty view, or the error view.
    void viewsFollowTheHolder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("shown");
        QTest::newRow("rows") << 2 << false << int(PagedListBinding::Shown::list);
        QTest::newRow("no rows") << 0 << false << int(PagedListBinding::Shown::empty);
        // The row count of 2 is never served here; the failure decides, and the list is expected
        // to hold 0 rows.
        QTest::newRow("failure") << 2 << true << int(PagedListBinding::Shown::error);
    }
    void viewsFollowTheHolder() {
        QFETCH(int, rows);
        QFETCH(bool, fails);
        QFETCH(int, shown);
        m_server->rowsPerPage = rows;
        m_server->fail = fails;
        auto binding = bind();
        QCOMPARE(binding->shown(), PagedListBinding::Shown::loading);
        binding->params().insert("buyer_id", 5);
        // The task's result is the load's success, so the failure row expects false here.
        QCOMPARE(waitTask(binding->load()), !fails);
        QCOMPARE(int(binding->shown()), shown);
        QCOMPARE(m_list->itemCount(), fails ? 0 : rows);
        QCOMPARE(f->api->lastRequest().queryValue("buyer_id"), QStringLiteral("5"));
        QCOMPARE(binding->params().value("page"), JsonValue(1));  // the page's own map is the one sent
    }

    // A page may ask for the small empty view; others keep the full one where there is room.
    void emptyViewForm_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("badge");
        QTest::newRow("standard") << false << 116;
        QTest::newRow("compact") << true << 72;
    }
    void emptyViewForm() {
        QFETCH(bool, compact);
        QFETCH(int, badge);
        m_server->rowsPerPage = 0;
        PagedListBinding::Options options;
        options.compactEmpty = compact;
        auto binding = bind(options);
        // Showing it makes the layout run, so the empty view has its real height when it is
        // measured below.
        binding->show();
        QVERIFY(waitTask(binding->load()));
        QCOMPARE(binding->shown(), PagedListBinding::Shown::empty);
        // The standard form needs room for its 116 badge, so the height is checked before the form
        // is.
        QVERIFY(binding->emptyView()->height() >= 170);
        QCOMPARE(binding->emptyView()->isCompact(), compact);
        QCOMPARE(binding->emptyView()->badgeDiameter(), badge);
    }

    // The footer asks whenever it is painted; each page is still asked once, and the footer
    // turns into "已经到底了" on the last page.
    void footerLoadsEachPageOnce() {
        m_server->lastPage = 3;
        auto binding = bind();
        binding->show();
        QVERIFY(waitTask(binding->load()));
        QVERIFY(m_list->hasMore());
        // Three pages of two rows; pages 2 and 3 arrive with no further call from the test.
        QTRY_COMPARE(m_list->itemCount(), 6);
        QTRY_VERIFY(!m_list->hasMore());
        // Each round repaints the footer and lets events run, giving it five more chances to ask
        // again after the last page.
        for (int i = 0; i < 5; ++i) {
            m_list->viewport()->repaint();
            QTest::qWait(10);
        }
        settle(100);
        QCOMPARE(pagesAsked(1), 1);
        QCOMPARE(pagesAsked(2), 1);
        QCOMPARE(pagesAsked(3), 1);
        // The total also rules out a request for a page past the third.
        QCOMPARE(f->api->requestCount(), 3);
    }

    // A pull says "刷新成功" only after a reload that succeeded; a failed one shows its error.
    void pullToastsOnlyOnSuccess() {
        FixedClock clock(localTime(2026, 3, 1, 9));
        auto binding = bind();
        QVERIFY(waitTask(binding->load()));
        AppRefreshIndicator *pull = binding->refreshIndicator();
        // The spy is set up before the first pull and counts both, hence 1 and then 2.
        QSignalSpy finished(pull, &AppRefreshIndicator::refreshFinished);
        pull->triggerRefresh();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(pull->lastResult(), AppRefreshIndicator::Result::Ran);
        QCOMPARE(f->toast.shown, QStringList{"刷新成功"});
        QCOMPARE(f->api->requestCount(), 2);

        // The fixed clock moves only when told to; this puts ten seconds between the two pulls.
        clock.advanceSecs(10);
        m_server->fail = true;
        pull->triggerRefresh();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(pull->lastResult(), AppRefreshIndicator::Result::Failed);
        // The list of toasts accumulates: the second pull adds the server's error text and no
        // second success.
        QCOMPARE(f->toast.shown, (QStringList{"刷新成功", "失败"}));
        QCOMPARE(binding->shown(), PagedListBinding::Shown::list);  // the rows stay
    }

    // The error view's button loads again, also from the keyboard.
    void retryFromErrorView() {
        m_server->fail = true;
        auto binding = bind();
        binding->show();
        QVERIFY(!waitTask(binding->load()));
        QCOMPARE(binding->shown(), PagedListBinding::Shown::error);
        auto *retry = binding->errorView()->findChild<QAbstractButton *>("retryButton");
        QVERIFY(retry);
        // Set before the key press, because the handler reads the flag when the retry's request
        // comes in.
        m_server->fail = false;
        retry->setFocus();
        // Space activates a button only while it has the focus, which the line above gives it.
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_COMPARE(binding->shown(), PagedListBinding::Shown::list);
        QCOMPARE(m_list->itemCount(), 2);
    }

    // The report table follows the holder the same way: rows, footer and its next pages.
    void reportTableFollowsTheHolder() {
        m_server->lastPage = 2;
        auto *table = new StatisticSpreadsheetView();
        // The callback sets only the columns and the cell builder; the item count and footer state
        // checked below follow from the holder's pages.
        PagedListView view = PagedListView::of(table, [](StatisticTableArgs &args) {
            args.columns = {StatisticTableColumn{QStringLiteral("单号"), 120}};
            args.rowBuilder = [](int row) { return QList<StatisticTableCellData>{{QString::number(row)}}; };
        });
        PagedListBinding binding(ListSource::of(SaleProvider::saleState, {}, *f->container).bind(), view,
                                 PagedListBinding::Options{});
        binding.resize(480, 600);
        binding.show();
        QCOMPARE(binding.shown(), PagedListBinding::Shown::loading);
        QVERIFY(waitTask(binding.load()));
        QCOMPARE(binding.shown(), PagedListBinding::Shown::list);
        // Two pages of two rows, the second asked by the table's own footer.
        QTRY_COMPARE(table->arguments().itemCount, 4);
        QTRY_VERIFY(!table->arguments().hasMore);
        QCOMPARE(table->arguments().columns.size(), 1);
        settle(100);
        QCOMPARE(pagesAsked(2), 1);
        QCOMPARE(f->api->requestCount(), 2);
    }

    // A further page measures only its own rows for the table's widths (the width pass of the
    // tablet table), not every row again.
    void reportTableMeasuresOnlyAnAppendedPage() {
        m_server->lastPage = 2;
        // Thirty rows reach past the window's bottom, so page 2 waits until the test scrolls down.
        m_server->rowsPerPage = 30;
        auto *table = new StatisticSpreadsheetView();
        int measured = 0;
        // Counts each text measured and returns a width of 8 per character, so \"10\" is 16 wide
        // whatever fonts are installed.
        table->setTextMeasurer([&measured](const QString &text, const StatisticTextStyle &) {
            ++measured;
            return double(text.size() * 8);
        });
        PagedListView view = PagedListView::of(table, [](StatisticTableArgs &args) {
            args.columns = {StatisticTableColumn{QStringLiteral("单号"), 120}};
            args.rowBuilder = [](int row) { return QList<StatisticTableCellData>{{QString::number(row)}}; };
        });
        QWidget window;
        auto *lay = new QVBoxLayout(&window);
        auto *binding = new PagedListBinding(ListSource::of(SaleProvider::saleState, {}, *f->container).bind(), view,
                                             PagedListBinding::Options{});
        lay->addWidget(binding);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(waitTask(binding->load()));
        QTRY_COMPARE(table->arguments().itemCount, 30);
        // Lets late layout passes finish, so their measuring counts towards page 1 and not towards
        // the appended page.
        settle(50);
        const int firstPage = measured;
        QVERIFY(firstPage > 0);
        // Scrolling to the end brings the footer into view, which asks for page 2.
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QTRY_COMPARE(table->arguments().itemCount, 60);
        settle(50);
        // Both pages have 30 rows, so the second may cost as much as the first plus 2 texts of
        // slack. If page 1 took 31 texts, up to 33 more would pass, while measuring all 60 rows
        // again would not.
        QVERIFY2(measured - firstPage <= firstPage + 2,
                 qPrintable(QStringLiteral("page 1: %1 texts, page 2: %2").arg(firstPage).arg(measured - firstPage)));
    }

    // The binding's subscription ends with it; an account reset while bound shows the loading
    // view again.
    void subscriptionLifetime() {
        auto binding = bind();
        QVERIFY(waitTask(binding->load()));
        QCOMPARE(f->container->holder(SaleProvider::saleState).subscriberCount(), 1);
        SessionDataReset::clear(*f->container);
        // Compared with no wait in between, so the reset has to reach the binding before clear()
        // returns.
        QCOMPARE(binding->shown(), PagedListBinding::Shown::loading);
        QCOMPARE(m_list->itemCount(), 0);
        // Destroyed by hand here so that the count can be read while the container is still alive.
        binding.reset();
        QCOMPARE(f->container->holder(SaleProvider::saleState).subscriberCount(), 0);
    }
};

QTEST_MAIN(TestPagedListBinding)
#include "tst_paged_list_binding.moc"
