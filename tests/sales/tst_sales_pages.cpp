// The sale reports against FakeApi: the requests each action sends (first visit, filters, paging,
// deletes, the day), what the pages show (titles, figures, forms by window), and the day's bill.
#include <QAbstractButton>
#include <QTextLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "data/data_refresh_utils.h"
#include "data/sale_goods_provider.h"
#include "data/sale_provider.h"
#include "debt/debt_fixture.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/statistic/sale_goods_detail_page.h"
#include "home/page/statistic/sale_goods_item_widget.h"
#include "home/page/statistic/sale_goods_list_page.h"
#include "home/page/statistic/sale_item_widget.h"
#include "home/page/statistic/sale_list_page.h"
#include "home/page/statistic/sale_records_content.h"
#include "pages/frames/report_frame.h"
#include "pages/reports/statistic_status_views.h"
#include "home/page/statistic/today_debt_list_page.h"
#include "home/page/statistic/today_debt_share_view.h"
#include "home/provider/home_provider.h"
#include "provider/kit_services.h"
#include "sales/sales_samples.h"
#include "util/mo_date_utils.h"
#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/base_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_app_bar.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/search_text_field.h"
#include "widgets/share_document.h"
#include "widgets/text_scale_scope.h"
#include "widgets/time_selector_panel.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"

namespace {

// Start of the current year, the range a sale list asks for on a first visit. It is worked out at
// each call, so the tests hold in whatever year they run.
qint64 yearStart() { return MoDateUtils::getDateRangeTimestamps(QDate::currentDate().year()).start; }

// First and last timestamp of one whole day, the pair the day list sends as `start_date` and
// `end_date`.
MoDateUtils::DateRange dayRange(const QDate &d) { return MoDateUtils::getDateRangeTimestamps(d.year(), d.month(), d.day()); }

}  // namespace

// Each test opens a page by its route, acts through the page's private handlers (`hooks`) or real
// clicks, and then reads the requests FakeApi has logged. Request counts run on through a test
// until `clearRequests`, so an expected number means all requests so far. Replies arrive through
// the event loop, hence the QTRY checks after an action; where nothing may be sent, the test
// settles first and then compares.
class TstSalesPages : public QObject {
    Q_OBJECT

    DebtEnv m_env;

    // Pushes the route and returns the page on top, or null when that page is not a `P`. The
    // settling time covers the transition and, unless the reply is held, usually the first load.
    // The pointer is good only until `back`, so a test that returns to the page has to open it
    // anew.
    template <class P>
    P *open(const QString &path, const QVariant &args = {}) {
        NavigatorUtils::push(m_env.nav, path, {.arguments = args});
        auto *page = qobject_cast<P *>(m_env.nav->topPage());
        m_env.settle(200);
        return page;
    }
    void back() {
        NavigatorUtils::pop(m_env.nav);
        m_env.settle(400);
    }
    // Waits for the buyer picker in the topmost layer only, so a sheet lying further down is not
    // taken for it. The result is looked up afresh on each try and is null when the wait runs out.
    BuyerPickerSheet *picker() {
        BuyerPickerSheet *sheet = nullptr;
        waitPlain([&] {
            OverlayLayer *top = m_env.topLayer();
            sheet = top ? top->findChild<BuyerPickerSheet *>() : nullptr;
            return sheet != nullptr;
        });
        return sheet;
    }
    // Waits for the detail sheet anywhere in the window; null when none appears in time.
    SaleDetailBottomSheet *sheet() {
        SaleDetailBottomSheet *s = nullptr;
        waitPlain([&] { return (s = m_env.window->findChild<SaleDetailBottomSheet *>()) != nullptr; });
        return s;
    }
    // Deletes the sale of the open sheet; the write answers `ok`.
    void deleteFromSheet(bool ok) {
        // The reply has to be in place before the confirm click, which sends the write.
        m_env.api->on("modify_sale", ok ? FakeApi::ok() : FakeApi::error(500, QStringLiteral("删除失败")));
        SaleDetailBottomSheet *s = sheet();
        QVERIFY(s && s->deleteButton());
        s->confirmDelete();
        QVERIFY(s->confirmDialog());
        s->confirmDialog()->confirmButton()->click();
        QVERIFY(m_env.api->waitForRequests(1));
        m_env.settle(300);
    }
    // Needs at least one logged request to that path, since `last` on an empty list is an error;
    // the tests wait for the count before they call it.
    FakeApiRequest lastTo(const char *path) { return m_env.api->requestsTo(QString::fromLatin1(path)).last(); }
    // Also counts requests whose reply is still held, which lets a test show that nothing more was
    // sent while one is on its way.
    int countTo(const char *path) { return int(m_env.api->requestsTo(QString::fromLatin1(path)).size()); }

private Q_SLOTS:
    // Sets the phone-sized window and a standard reply for each report before any page opens.
    // These replies are fixed: whatever page is asked for, the sale list gets page 1 of 3. Tests
    // that scroll to later pages put in a reply that follows the request.
    void init() {
        m_env.setUp(QSize(420, 800));
        m_env.api->on("sale_list", FakeApi::ok(SalesSamples::salePage(1, 40, 3)));
        m_env.api->on("today_sale_list", FakeApi::ok(SalesSamples::todayPage(1, 40, 3)));
        m_env.api->on("sale_goods_list", FakeApi::ok(SalesSamples::goodsRows(6)));
        m_env.api->on("sale_goods_detail", FakeApi::ok(SalesSamples::salePage(1, 40, 2)));
        // The two counterparties offered by the picker; the tests choose them by these ids and
        // look for the same ids in the query.
        m_env.setBuyers({BuyerItem{12, QStringLiteral("陈记水果批发"), std::nullopt}, BuyerItem{13, QStringLiteral("老李"), std::nullopt}});
    }
    void cleanup() {
        // Whatever layer a test left open goes first, so nothing waits on it.
        for (int i = 0; i < 4 && m_env.topLayer(); ++i)
            m_env.topLayer()->close();
        // Closing a layer takes time, so the layers are left to finish before the environment
        // under them is taken down.
        settleLayers(m_env.window.get());
        m_env.tearDown();
    }

    // ---- the sale list ------------------------------------------------------------------------

    void saleListQueries() {
        // Follows one run of ten requests through the filters and three visits. It shows which
        // filters outlive the page: the holder sits in the container, so the time range is still
        // there on the next visit, while the counterparty is dropped and "全部" falls back to this
        // year.
        auto *page = open<SaleListPage>("/sale_list_page");
        QVERIFY(page);
        QCOMPARE(page->appBar()->title(), QStringLiteral("卖货记录"));
        QTRY_COMPARE(countTo("sale_list"), 1);
        FakeApiRequest r = lastTo("sale_list");
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("count"), QStringLiteral("40"));
        // A first visit asks for this year without any choice by the user.
        QCOMPARE(r.queryValue("start_date"), QString::number(yearStart()));
        QTRY_COMPARE(page->content()->rows().size(), 40);

        // "全部": no range, and the holder's start is 0 again.
        page->timePanel()->selectType(TimeFilterType::all);
        QTRY_COMPARE(countTo("sale_list"), 2);
        // A parameter that was not sent reads as an empty string, so this means no `start_date` at
        // all rather than a zero.
        QCOMPARE(lastTo("sale_list").queryValue("start_date"), QString());
        QCOMPARE(m_env.container->holder(SaleProvider::saleState).state().startDate, 0);

        // A counterparty, then the clear mark (twice: also when nothing is set).
        hooks(page)._pickBuyer();
        BuyerPickerSheet *p = picker();
        QVERIFY(p);
        p->select(BuyerItem{12, QStringLiteral("陈记水果批发"), std::nullopt});
        QTRY_COMPARE(countTo("sale_list"), 3);
        QCOMPARE(lastTo("sale_list").queryValue("buyer_id"), QStringLiteral("12"));
        m_env.settle(300);
        // Request 4 takes the counterparty away and request 5 comes from clearing when none is
        // set: the clear mark reloads page 1 either way.
        for (int n : {4, 5}) {
            hooks(page)._clearBuyer();
            QTRY_COMPARE(countTo("sale_list"), n);
            QCOMPARE(lastTo("sale_list").queryValue("buyer_id"), QString());
            QCOMPARE(lastTo("sale_list").queryValue("page"), QStringLiteral("1"));
        }
        // A picker closed without a choice sends nothing.
        hooks(page)._pickBuyer();
        p = picker();
        QVERIFY(p);
        // Closes the layer around the picker, as a dismissal does, so no choice is reported.
        OverlayLayer::containing(p)->close();
        m_env.settle(300);
        QCOMPARE(countTo("sale_list"), 5);

        // Left with a month and a counterparty: the next visit has the month, not the counterparty.
        hooks(page)._pickBuyer();
        picker()->select(BuyerItem{13, QStringLiteral("老李"), std::nullopt});
        QTRY_COMPARE(countTo("sale_list"), 6);
        m_env.settle(300);
        page->timePanel()->selectType(TimeFilterType::month);
        QTRY_COMPARE(countTo("sale_list"), 7);
        const QString monthStart = lastTo("sale_list").queryValue("start_date");
        QVERIFY(!monthStart.isEmpty() && monthStart != QString::number(yearStart()));
        back();
        // The earlier page went with `back`, so the pointer is taken again from the new visit.
        page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(countTo("sale_list"), 8);
        // Counterparty 13 was set when the page was left, yet the request of the new visit carries
        // none.
        QCOMPARE(lastTo("sale_list").queryValue("buyer_id"), QString());
        QCOMPARE(lastTo("sale_list").queryValue("start_date"), monthStart);

        // "全部" left behind: the next visit is this year again.
        page->timePanel()->selectType(TimeFilterType::all);
        QTRY_COMPARE(countTo("sale_list"), 9);
        back();
        open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(countTo("sale_list"), 10);
        QCOMPARE(lastTo("sale_list").queryValue("start_date"), QString::number(yearStart()));
    }

    // The picker answers after its page closed: nothing is sent, nothing breaks.
    void pickerAfterPageClosed() {
        // The picker lies in a layer of its own and outlives the page that opened it, so its
        // answer can come when there is nobody left to take it.
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(countTo("sale_list"), 1);
        hooks(page)._pickBuyer();
        BuyerPickerSheet *p = picker();
        QVERIFY(p);
        QPointer<SaleListPage> guard(page);
        // Deletes the page outright instead of popping it, so the picker stays open and can still
        // answer; the QPointer proves that the page is really gone.
        delete page;
        QVERIFY(!guard);
        if (p)
            p->select(BuyerItem{12, QStringLiteral("陈记水果批发"), std::nullopt});
        m_env.settle(300);
        // Still the one request of the first load: the late choice started no reload.
        QCOMPARE(countTo("sale_list"), 1);
    }

    // Scrolls through all three pages of 40 rows: 40, 80, then 120, with one request for each page
    // and none after the last.
    void saleListPaging() {
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        // Answered by the page asked for: page 2 may pull page 3 as soon as it lands at the bottom.
        m_env.api->on("sale_list", [](const FakeApiRequest &r) {
            return FakeApi::ok(SalesSamples::salePage(r.queryValue("page").toInt(), 40, 3));
        });
        // Holding the reply keeps page 2 on its way for as long as the test needs, so that
        // repaints and a resize fall inside the load.
        m_env.api->hold("sale_list");
        AppListView *list = page->content()->cardList();
        list->scrollToBottom();
        QVERIFY(m_env.api->waitForHeld("sale_list"));
        // Repaints and a resize while page 2 is on its way ask for nothing more.
        list->viewport()->repaint();
        m_env.window->resize(430, 800);
        m_env.settle(100);
        list->viewport()->repaint();
        // The first load and the held page 2. A second request here would mean that painting at
        // the bottom of the list asks for the same page again.
        QCOMPARE(countTo("sale_list"), 2);
        QCOMPARE(lastTo("sale_list").queryValue("page"), QStringLiteral("2"));
        // Later pages carry the same range as page 1; otherwise the list would mix rows of two
        // queries.
        QCOMPARE(lastTo("sale_list").queryValue("start_date"), QString::number(yearStart()));
        m_env.api->release("sale_list");
        QTRY_COMPARE(page->content()->rows().size(), 80);
        // The last page: the end mark, no request.
        list->scrollToBottom();
        QTRY_COMPARE(page->content()->rows().size(), 120);
        list->scrollToBottom();
        m_env.settle(200);
        QCOMPARE(countTo("sale_list"), 3);
        // Page 3 of 3 is loaded, so the list no longer offers to load more and another scroll to
        // the bottom sent nothing.
        QVERIFY(!list->hasMore());
    }

    // Painting, tapping and appending read the holder's rows in place: a copy of every sale per
    // change is what made a long list slow.
    void saleListReadsShareTheRows_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("table");
        QTest::newRow("cards") << QSize(420, 800) << false;
        QTest::newRow("table") << QSize(1280, 720) << true;
    }
    void saleListReadsShareTheRows() {
        QFETCH(QSize, window);
        QFETCH(bool, table);
        // Done before the page opens, so that it is built in the form under test from the start.
        m_env.window->resize(window);
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        QCOMPARE(page->content()->showsTable(), table);
        const auto held = [] {
            // Returns the address of the holder's row data. QList shares its data until a copy is
            // changed, so an equal address in the page means that no row was copied. It is read
            // anew at each check, because an append may move the data.
            return StateContainer::required().notifier(SaleProvider::saleState).state().saleInfo.data.constData();
        };
        QWidget *shown = table ? page->content()->table()->viewport() : page->content()->cardList()->viewport();
        shown->repaint();
        QCOMPARE(page->content()->rows().constData(), held());

        m_env.api->on("sale_list", [](const FakeApiRequest &r) {
            return FakeApi::ok(SalesSamples::salePage(r.queryValue("page").toInt(), 40, 3));
        });
        if (table)
            page->content()->table()->verticalScrollBar()->setValue(page->content()->table()->verticalScrollBar()->maximum());
        else
            page->content()->cardList()->scrollToBottom();
        QTRY_COMPARE(page->content()->rows().size(), 80);
        shown->repaint();
        // After the append the page must have followed to the holder's new data, and painting it
        // must not have split the two.
        QCOMPARE(page->content()->rows().constData(), held());
        // A row's tap reads its sale.
        if (table) {
            StatisticSpreadsheetView *view = page->content()->table();
            view->verticalScrollBar()->setValue(0);
            view->clickAt(view->rowPartRect(1, false).center());
        } else {
            AppListView *list = page->content()->cardList();
            list->scrollToTop();
            // `rowForItem` turns the sale's index into the list's row; the two need not be the
            // same number in this list.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(list->rowForItem(1), 0)).center());
        }
        QTRY_VERIFY(m_env.window->findChild<SaleDetailBottomSheet *>());
        // Opening the sheet for the tapped row must not detach the shared rows either.
        QCOMPARE(page->content()->rows().constData(), held());
    }

    // After a delete: page 1 with the page's query, only when the delete succeeded.
    void saleListDeleteReloads() {
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        hooks(page)._pickBuyer();
        picker()->select(BuyerItem{12, QStringLiteral("陈记水果批发"), std::nullopt});
        QTRY_COMPARE(countTo("sale_list"), 2);
        m_env.settle(300);
        hooks(page)._showSaleDetail(page->content()->rows().first());
        // Drops the two loads so far, so that the zero expected after the failed delete counts
        // reloads only.
        m_env.api->clearRequests();
        // A refused delete leaves the sheet open: the second call below finds it again without the
        // row being tapped anew.
        deleteFromSheet(false);
        QCOMPARE(countTo("modify_sale"), 1);
        QCOMPARE(countTo("sale_list"), 0);
        m_env.api->clearRequests();
        deleteFromSheet(true);
        QTRY_COMPARE(countTo("sale_list"), 1);
        // The reload keeps the counterparty chosen before the delete and starts again at page 1,
        // so the user stays in the same filtered list.
        QCOMPARE(lastTo("sale_list").queryValue("buyer_id"), QStringLiteral("12"));
        QCOMPARE(lastTo("sale_list").queryValue("page"), QStringLiteral("1"));
    }

    // Cards regular from a 760 window, compact below; a landscape phone swaps the cards for the
    // table with the same rows and no request; the tablet form shows the header figures.
    void formsFollowTheWindow() {
        // The sizes show that width alone does not choose the form: 760 x 1000 has regular cards
        // and 759 x 1000 compact ones, 800 x 500 has the table without the tablet header, and 1280
        // x 720 has the table with it.
        m_env.window->resize(760, 1000);
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        QVERIFY(!page->content()->showsTable());
        QCOMPARE(page->content()->cards()->form(), SaleItemWidget::Form::regular);
        m_env.window->resize(759, 1000);
        m_env.settle(100);
        QCOMPARE(page->content()->cards()->form(), SaleItemWidget::Form::compact);
        // Taken before the forms change and compared at the end: cards and table draw on the same
        // loaded rows, so switching between them has no reason to load.
        const int requests = countTo("sale_list");
        m_env.window->resize(800, 500);
        m_env.settle(100);
        QVERIFY(page->content()->showsTable());
        QVERIFY(!page->isTabletLayout());
        QCOMPARE(page->content()->table()->arguments().itemCount, 40);
        m_env.window->resize(1280, 720);
        m_env.settle(100);
        QVERIFY(page->isTabletLayout());
        QCOMPARE(page->recordCountText(), QStringLiteral("40"));
        // Page 1 of the 3 that the reply names; the record count beside it is the 40 rows loaded
        // so far.
        QCOMPARE(page->pageText(), QStringLiteral("1/3"));
        m_env.window->resize(420, 800);
        m_env.settle(100);
        QVERIFY(!page->content()->showsTable());
        QCOMPARE(countTo("sale_list"), requests);
    }

    // The tablet header's "记录数" and "当前页" show whole beside their values, whatever the
    // window leaves them: a long page value is the one that gives way.
    void headerLabelsWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("1024 x 768") << QSize(1024, 768);
        QTest::newRow("800 x 700") << QSize(800, 700);
    }
    void headerLabelsWhole() {
        QFETCH(QSize, window);
        m_env.window->resize(window);
        // Sets a custom month in the holder before the page opens. Unlike "全部", such a range is
        // kept by the visit, so the header is tested with a range that has two dates.
        m_env.container->notifier(SaleProvider::saleState)
            .changeTime(TimeFilterType::custom, dayRange(QDate(2025, 3, 1)).start, dayRange(QDate(2025, 3, 31)).end);
        // The reply calls itself page 128 of 1024 whatever was asked for, which gives the header
        // its long value "128/1024" without loading that many pages.
        m_env.api->on("sale_list", FakeApi::ok(SalesSamples::salePage(128, 40, 1024)));
        auto *page = open<SaleListPage>("/sale_list_page");
        QVERIFY(page);
        QTRY_VERIFY(page->isTabletLayout());
        QTRY_COMPARE(page->pageText(), QStringLiteral("128/1024"));
        // The header lays out again after the value arrives: the first label shown cut, if any.
        int shown = 0;
        // Returns the first visible label that is painted shorter than its full text, with its
        // width for the failure message, or an empty string when all are whole. Each call counts
        // from zero again, so `shown` belongs to the last search.
        const auto firstCut = [&]() -> QString {
            shown = 0;
            for (QWidget *w : page->findChildren<QWidget *>()) {
                auto *m = dynamic_cast<ReportMetric *>(w);
                if (!m || !m->isVisible())
                    continue;
                ++shown;
                if (m->shownLabel() != m->label())
                    return m->shownLabel() + QStringLiteral(" in %1").arg(m->width());
            }
            return QString();
        };
        QTRY_VERIFY2(firstCut().isEmpty(), qPrintable(firstCut()));
        // Without this count the test would also pass with no metric on show, as there would be no
        // cut label to find.
        QCOMPARE(shown, 2);
    }

    // A failed load reports the server's message once and leaves the 40 rows standing, instead of
    // emptying the list or showing an error view in its place.
    void failedLoadKeepsRows() {
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        m_env.api->on("sale_list", FakeApi::error(500, QStringLiteral("服务器开小差")));
        m_env.toast.shown.clear();
        (void)page->content()->load();
        QTRY_COMPARE(m_env.toast.shown, QStringList{QStringLiteral("服务器开小差")});
        QCOMPARE(page->content()->rows().size(), 40);
        // A failed pull is no success.
        bool done = false, ok = true;
        // The lambda captures nothing and gets its data as parameters: captures would die with the
        // temporary lambda at the first suspension, while parameters are kept in the coroutine's
        // frame. The two references still point to locals of this test, so `done` has to be
        // awaited before the test returns. `ok` starts as true, so a false can only come from the
        // refresh.
        [](PagedListBinding *b, bool &done, bool &ok) -> QCoro::Task<> {
            ok = co_await b->refresh();
            done = true;
        }(page->content()->shownBinding(), done, ok);
        QTRY_VERIFY(done);
        QVERIFY(!ok);
    }

    // The card hint marks the first painted card; once dismissed no report shows it again, while
    // the table's hint is its own.
    void tapHintsOncePerForm() {
        KitServices::install();  // the hint flags live in the store
        auto *page = open<SaleListPage>("/sale_list_page");
        QTRY_VERIFY(page->tapCardGuideEntry());
        QVERIFY(!page->tapCardGuideForTable());
        // On the cards the hint is tied to the list's viewport and an area inside it, since a card
        // is painted and has no widget of its own to point at.
        QCOMPARE(page->tapCardGuideKey().currentWidget(), page->content()->cardList()->viewport());
        QCOMPARE(page->tapCardGuideKey().currentArea(), page->content()->cards()->firstCardArea());
        page->dismissTapCardDetailGuide();
        back();
        // Another report with the same kind of cards, used to show that the dismissal counts for
        // all of them and not only for the page it happened on.
        auto *detail = open<SaleGoodsDetailPage>(
            "/sale_goods_detail_page", QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("白菜")}, {QStringLiteral("saleCount"), QStringLiteral("3")}});
        QTRY_COMPARE(detail->content()->rows().size(), 40);
        // Waits well past the load, so that a hint that comes up late would be there when its
        // absence is checked.
        m_env.settle(800);
        QVERIFY(!detail->tapCardGuideEntry());
        back();
        m_env.window->resize(1280, 720);
        page = open<SaleListPage>("/sale_list_page");
        QTRY_VERIFY(page->tapCardGuideEntry());
        // The card hint is dismissed by now and this one still appears, so the two forms keep
        // separate flags.
        QVERIFY(page->tapCardGuideForTable());
        page->dismissTapCardDetailGuide();
    }

    // ---- sales by goods and one goods' sales --------------------------------------------------

    void goodsListFigures() {
        m_env.window->resize(1280, 720);
        auto *page = open<SaleGoodsListPage>("/sale_goods_list_page");
        // The number of goods rows; the debt total stands next to it.
        QTRY_COMPARE(page->headerFigures().value(0), QStringLiteral("6"));
        // Exact sums; the row whose debt is no number adds 0.
        const SaleGoodsSummary sum = SaleGoodsSummary::fromList(m_env.container->holder(SaleGoodsProvider::saleGoodsState).state().data);
        QCOMPARE(page->headerFigures().value(1), QStringLiteral("¥") + sum.debtTotal.toString());
        // The six sample rows owe 600, 810.5, 1021, 1231.5, 1442 and "n/a". The last cannot be
        // read as a number and adds 0, so the sum is 5105, written without decimals.
        QCOMPARE(sum.debtTotal.toString(), QStringLiteral("5105"));
        QVERIFY(page->showsTable());
        // The table shows "0" where the card leaves its "数量" chip out.
        const SaleGoodsInfo zero = m_env.container->holder(SaleGoodsProvider::saleGoodsState).state().data.at(1);
        QCOMPARE(zero.count, QStringLiteral("0"));
        // Row 1, column 3 is the count. That sample row has the count "0", which the table prints
        // because its column is there anyway, while the card leaves the whole chip out.
        QCOMPARE(page->table()->arguments().cellBuilder(1, 3).text, QStringLiteral("0"));
        for (const SaleGoodsItemWidget::Chip &chip : SaleGoodsItemWidget::chips(zero, std::nullopt))
            QVERIFY(chip.label != QStringLiteral("数量"));
        // With the count gone the weight moves up to first place; row 1 has a weight, so its chip
        // is present.
        QCOMPARE(SaleGoodsItemWidget::chips(zero, std::nullopt).first().label, QStringLiteral("重量"));
        // The read-only goods field opens its picker from the keyboard.
        page->goodsField()->lineEdit()->setFocus();
        QTest::keyClick(page->goodsField()->lineEdit(), Qt::Key_Return);
        QVERIFY(waitPlain([&] { return m_env.window->findChild<GoodsPickerSheet *>() != nullptr; }));
    }

    // A filter changed while a load runs is sent when it ends, and its rows are shown.
    void goodsFilterDuringLoad() {
        auto *page = open<SaleGoodsListPage>("/sale_goods_list_page");
        QTRY_COMPARE(countTo("sale_goods_list"), 1);
        m_env.settle(200);
        // Set only after the first load has ended, so that it catches the reload that
        // `_clearGoods` starts.
        m_env.api->hold("sale_goods_list");
        hooks(page)._clearGoods();
        QVERIFY(m_env.api->waitForHeld("sale_goods_list"));
        // Put in while the second load is still held, so the third one brings two rows. The list
        // ending with 2 instead of 6 shows that the later filter's rows are the ones that stay.
        m_env.api->on("sale_goods_list", FakeApi::ok(SalesSamples::goodsRows(2)));
        hooks(page)._pickBuyer();
        picker()->select(BuyerItem{12, QStringLiteral("陈记水果批发"), std::nullopt});
        m_env.settle(100);
        // The new counterparty has been chosen, but no third request goes out while the second is
        // unanswered.
        QCOMPARE(countTo("sale_goods_list"), 2);
        m_env.api->release("sale_goods_list");
        QTRY_COMPARE(countTo("sale_goods_list"), 3);
        QCOMPARE(lastTo("sale_goods_list").queryValue("buyer_id"), QStringLiteral("12"));
        QTRY_COMPARE(m_env.container->holder(SaleGoodsProvider::saleGoodsState).state().data.size(), 2);
        // The card list has to follow the holder, not just the holder hold the new rows.
        QTRY_COMPARE(page->cardList()->itemCount(), 2);
    }

    void goodsDetail_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("ranged");
        QTest::addColumn<QSize>("window");
        // `ranged` is true only where both ends are set. With one end missing, as in the third
        // row, the page treats the range as all time and sends neither date.
        QTest::newRow("both ends") << qint64(1735660800) << qint64(1767196799) << true << QSize(420, 800);
        QTest::newRow("all time, tablet") << qint64(0) << qint64(0) << false << QSize(1280, 720);
        QTest::newRow("one end") << qint64(1735660800) << qint64(0) << false << QSize(420, 800);
        QTest::newRow("low landscape window") << qint64(1735660800) << qint64(1767196799) << true << QSize(900, 500);
    }
    void goodsDetail() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, ranged);
        QFETCH(QSize, window);
        m_env.window->resize(window);
        // The detail page gets its goods by route argument but its dates from the holder of the
        // goods list, so they are set there before it opens.
        m_env.container->notifier(SaleGoodsProvider::saleGoodsState).changeTime(TimeFilterType::custom, start, end);
        // Held before the page opens, as the loading view could otherwise be gone before it is
        // looked at.
        m_env.api->hold("sale_goods_detail");
        auto *page = open<SaleGoodsDetailPage>(
            "/sale_goods_detail_page", QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("白菜")}, {QStringLiteral("saleCount"), QStringLiteral("3")}});
        QVERIFY(page);
        QCOMPARE(page->appBar()->centeredTitle(), QStringLiteral("卖货统计详情"));
        QVERIFY(m_env.api->waitForHeld("sale_goods_detail"));
        QCOMPARE(page->content()->statusView()->shown(), StatisticQueryStatusView::Shown::loading);
        const FakeApiRequest r = lastTo("sale_goods_detail");
        QCOMPARE(r.queryValue("goods_name"), QStringLiteral("白菜"));
        QCOMPARE(r.queryValue("start_date"), ranged ? QString::number(start) : QString());
        QCOMPARE(r.queryValue("end_date"), ranged ? QString::number(end) : QString());
        QCOMPARE(page->dateRangeText().contains(QStringLiteral(" 至 ")), ranged);
        m_env.api->release("sale_goods_detail");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        QCOMPARE(page->content()->statusView()->shown(), StatisticQueryStatusView::Shown::content);
        // The 900 x 500 row is there for this: it is wide enough for the table although it is a
        // low window. Only the 420 window shows cards.
        QCOMPARE(page->content()->showsTable(), window.width() >= 760);
        // The goods and its count head the rows at every size, also after a trip through the
        // other form.
        const QSize other = window.width() >= 1000 ? QSize(900, 500) : QSize(1280, 720);
        // Goes to the other form and back. A 1280 window visits 900 x 500, the two smaller ones
        // visit 1280 x 720, and the header must be wholly in view at each stop.
        for (QSize size : {window, other, window}) {
            m_env.window->resize(size);
            QTRY_VERIFY2(whollyInView(page->shownHeader()), qPrintable(QStringLiteral("%1 wide").arg(size.width())));
        }
        // The cards have no pull (F5 and Ctrl+R still reload them); the table has. The sheet is
        // read-only.
        QVERIFY(!page->content()->cardBinding()->refreshIndicator()->isPullEnabled());
        QVERIFY(page->content()->tableBinding()->refreshIndicator()->isPullEnabled());
        hooks(page)._showSaleDetail(page->content()->rows().first());
        SaleDetailBottomSheet *s = sheet();
        QVERIFY(s);
        // A button that was never built and one that is hidden both count as read-only.
        QVERIFY(!s->deleteButton() || !s->deleteButton()->isVisible());
        QVERIFY(!s->modifyButton() || !s->modifyButton()->isVisible());
    }

    // ---- today's debts ------------------------------------------------------------------------

    void todayDebts() {
        auto *page = open<TodayDebtListPage>("/today_debt_list_page");
        QVERIFY(page);
        // No loading view: the empty view stands until the first reply.
        QCOMPARE(page->appBar()->title(), QStringLiteral("今日欠款"));
        QTRY_COMPARE(countTo("today_sale_list"), 1);
        const MoDateUtils::DateRange today = dayRange(QDate::currentDate());
        // Both ends of today are sent, where the sale list test looked at a start only.
        QCOMPARE(lastTo("today_sale_list").queryValue("start_date"), QString::number(today.start));
        QCOMPARE(lastTo("today_sale_list").queryValue("end_date"), QString::number(today.end));
        QTRY_COMPARE(page->content()->rows().size(), 40);
        // The server's count for the whole day, not the 40 rows loaded so far. The two amounts are
        // the server's as well, with the ¥ put in front by the page.
        QCOMPARE(page->figures().count, QStringLiteral("97"));
        QCOMPARE(page->figures().shouldAmount, QStringLiteral("¥8650.5"));
        QCOMPARE(page->figures().debt, QStringLiteral("¥5320"));
        // Page 2 appends; the figures stay page 1's.
        m_env.api->on("today_sale_list", FakeApi::ok(SalesSamples::todayPage(2, 40, 3, "1", "1", "1")));
        page->content()->cardList()->scrollToBottom();
        QTRY_COMPARE(page->content()->rows().size(), 80);
        QCOMPARE(page->figures().count, QStringLiteral("97"));
        QCOMPARE(page->figures().debt, QStringLiteral("¥5320"));

        // A counterparty, then an earlier day: that day's range, the counterparty kept.
        m_env.api->on("today_sale_list", FakeApi::ok(SalesSamples::todayPage(1, 0, 1, "0", "0", "0")));
        hooks(page)._pickBuyer();
        picker()->select(BuyerItem{12, QStringLiteral("陈记水果批发"), std::nullopt});
        QTRY_COMPARE(lastTo("today_sale_list").queryValue("buyer_id"), QStringLiteral("12"));
        m_env.settle(300);
        const QDate earlier = QDate::currentDate().addDays(-3);
        // The time of day must not matter: 10:00 is passed, and the request still spans the whole
        // of that day.
        page->setSelectedDay(QDateTime(earlier, QTime(10, 0)));
        QTRY_COMPARE(lastTo("today_sale_list").queryValue("start_date"), QString::number(dayRange(earlier).start));
        QCOMPARE(lastTo("today_sale_list").queryValue("end_date"), QString::number(dayRange(earlier).end));
        QCOMPARE(lastTo("today_sale_list").queryValue("buyer_id"), QStringLiteral("12"));
        // The title names the day once it is not today, and returns to 今日欠款 when today is selected
        // again at the end.
        QCOMPARE(page->appBar()->title(), earlier.toString(QStringLiteral("yyyy-MM-dd")));
        // An empty day.
        QTRY_COMPARE(page->content()->rows().size(), 0);
        QCOMPARE(page->figures().count, QStringLiteral("0"));
        QCOMPARE(page->figures().shouldAmount, QStringLiteral("¥0"));
        QCOMPARE(page->figures().debt, QStringLiteral("¥0"));
        // No rows and a finished load make the binding empty, which is a state apart from loading
        // even though this page shows the same kind of view for both.
        QCOMPARE(page->content()->shownBinding()->shown(), PagedListBinding::Shown::empty);

        // A modify saved elsewhere reloads the day list with this page's day and counterparty.
        m_env.api->clearRequests();
        // Called on the container and not on the page, as code elsewhere would do after saving a
        // sale. The day and the counterparty therefore have to come from what the open page left
        // in the shared state.
        DataRefreshUtils::refreshTodayDebtList(*m_env.container);
        QTRY_COMPARE(countTo("today_sale_list"), 1);
        QCOMPARE(lastTo("today_sale_list").queryValue("start_date"), QString::number(dayRange(earlier).start));
        QCOMPARE(lastTo("today_sale_list").queryValue("buyer_id"), QStringLiteral("12"));
        page->setSelectedDay(QDateTime::currentDateTime());
        QCOMPARE(page->appBar()->title(), QStringLiteral("今日欠款"));
    }

    // "选择日期": the picker opens on the day shown, no later day can be picked, and a picked
    // earlier day is loaded; the empty view stands until the first reply (no loading view).
    void todayPickDate() {
        m_env.api->hold("today_sale_list");
        auto *page = open<TodayDebtListPage>("/today_debt_list_page");
        QVERIFY(m_env.api->waitForHeld("today_sale_list"));
        // The binding is in its loading state; it is only the view given for that state that is an
        // EmptyView.
        QCOMPARE(page->content()->shownBinding()->shown(), PagedListBinding::Shown::loading);
        QVERIFY(dynamic_cast<EmptyView *>(page->content()->shownBinding()->loadingView()));
        m_env.api->release("today_sale_list");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        (void)hooks(page)._pickDate();
        DatePickerDialog *picker = nullptr;
        QVERIFY(waitPlain([&] { return (picker = m_env.window->findChild<DatePickerDialog *>()) != nullptr; }));
        const QDate today = QDate::currentDate();
        QCOMPARE(picker->monthView()->selectedDate(), today);
        QVERIFY(!picker->monthView()->isSelectable(today.addDays(1)));
        QVERIFY(picker->monthView()->isSelectable(today.addDays(-1)));
        // Selecting marks the day in the dialog and nothing more. The count is taken after it, so
        // the one new request belongs to the confirm button.
        QVERIFY(picker->monthView()->select(today.addDays(-1)));
        const int before = countTo("today_sale_list");
        picker->confirmButton()->click();
        QTRY_COMPARE(countTo("today_sale_list"), before + 1);
        QCOMPARE(lastTo("today_sale_list").queryValue("start_date"), QString::number(dayRange(today.addDays(-1)).start));
        QCOMPARE(page->appBar()->title(), today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    }

    void todayDeleteReloadsDetailThenDay() {
        auto *page = open<TodayDebtListPage>("/today_debt_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        // A copy on purpose: the delete reloads the list, and the buyer's id is still needed after
        // that.
        const SaleItem sale = page->content()->rows().at(2);
        hooks(page)._showDetailDialog(sale);
        // The delete here also reloads the debt detail of the sale's buyer, so that path needs a
        // reply of its own.
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(sale.buyer_id, 1, 1, 1)));
        m_env.api->clearRequests();
        deleteFromSheet(true);
        QTRY_COMPARE(countTo("today_sale_list"), 1);
        QTRY_COMPARE(countTo("buyer_debt_detail"), 1);
        QCOMPARE(lastTo("buyer_debt_detail").queryValue("buyer_id"), QString::number(sale.buyer_id));
        QCOMPARE(lastTo("today_sale_list").queryValue("page"), QStringLiteral("1"));
        // Both go out together, on connections of their own: the server may see either first.
        m_env.settle(200);
        // Counted again after a pause, to show that neither reload is sent a second time.
        QCOMPARE(countTo("buyer_debt_detail"), 1);
        QCOMPARE(countTo("today_sale_list"), 1);
    }

    // A cancelled or superseded reply of the day list shows nothing.
    void todaySupersededIsSilent() {
        auto *page = open<TodayDebtListPage>("/today_debt_list_page");
        QTRY_COMPARE(page->content()->rows().size(), 40);
        m_env.toast.shown.clear();
        // An error makes the old reply visible: if the page still took it in, its text would come
        // up as a toast.
        m_env.api->on("today_sale_list", FakeApi::error(1, QStringLiteral("旧的")));
        m_env.api->hold("today_sale_list");
        hooks(page)._clearBuyer();
        QVERIFY(m_env.api->waitForHeld("today_sale_list"));
        m_env.api->release("today_sale_list");
        m_env.api->on("today_sale_list", FakeApi::ok(SalesSamples::todayPage(1, 3, 1)));
        // The test puts no wait between the release and this call, so that the second request goes
        // out before the page has dealt with the old reply.
        hooks(page)._clearBuyer();
        QTRY_COMPARE(page->content()->rows().size(), 3);
        m_env.settle(200);
        QVERIFY(!m_env.toast.shown.contains(QStringLiteral("旧的")));
    }

    // ---- the day's bill -----------------------------------------------------------------------

    void billWithoutArgument() {
        // Opened without an argument, the bill falls back to today's date, a total of ¥0 and no
        // sales.
        auto *view = open<TodayDebtShareView>("/today_debt_share_page");
        QVERIFY(view);
        const TodayDebtShareContent &c = view->document()->content();
        QCOMPARE(c.billTitle, QStringLiteral("卖货单：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(TodayDebtShareDocument::debtLine(c.totalText, c.countText), QStringLiteral("欠账 ¥0    0笔"));
        const auto rows = TodayDebtShareDocument::rowsFor(c.items);
        // A bill without sales still has one row, with the notice in the details column and the
        // other six cells blank, so the table does not shrink to its heading.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][3].text, QStringLiteral("暂无欠账"));
        for (int i : {0, 1, 2, 4, 5, 6})
            QVERIFY(rows[0][i].text.isEmpty());
        QCOMPARE(view->document()->naturalWidth(), 776);
        QTRY_VERIFY(view->document()->width() > 0);
        // The bill's natural width of 776 does not fit the 420 window, so the document on screen
        // has to be narrower than that.
        QVERIFY(view->document()->width() <= view->scrollArea()->viewport()->width());
        QCOMPARE(view->appBar()->centeredTitle(), QStringLiteral("分享预览"));
        // A preview only: no button but the back button.
        QCOMPARE(view->findChildren<QAbstractButton *>().size(), 1);
        // Another font size leaves the bill as it was.
        const QSize before = view->document()->size();
        // The bill is a document to be shared, so its size must not follow the reader's font
        // setting. Setting its own content again makes it lay out under the new scale, where a
        // dependence on it would change the size.
        TextScaleScope::setScale(view, 1.24);
        view->document()->setContent(view->document()->content());
        QCOMPARE(view->document()->size(), before);
    }

    void billTexts() {
        // A type 2 account turns the bill to the buying side: its title, the 卖家 column, the date
        // and the 应付 column. The blank BookInfo leaves the stall's name empty.
        signInAs(*m_env.container, renderUser(2), BookInfo());
        SaleItem owing = SaleItem::fromJson(SalesSamples::sale(0));
        owing.debt = QStringLiteral("12.5");
        SaleItem settled = owing;
        // The text "0.00" is enough for the row to read 已结清 further down; the sale's state is left
        // as it was.
        settled.debt = QStringLiteral("0.00");
        settled.type = 2;
        const TodayDebtShareArgs args{QDateTime(QDate(2025, 3, 3), QTime(8, 0)), QStringLiteral("¥12.5"), QStringLiteral("1"),
                                      {owing, settled}};
        // The argument is a struct, so it travels through the route wrapped in a QVariant, and the
        // types on both sides have to match.
        auto *view = open<TodayDebtShareView>("/today_debt_share_page", QVariant::fromValue(args));
        const TodayDebtShareContent &c = view->document()->content();
        QCOMPARE(c.billTitle, QStringLiteral("买货单：2025-03-03"));
        QCOMPARE(c.stallName, QString());
        QStringList titles;
        for (const StatisticTableColumn &col : TodayDebtShareDocument::columnsFor(c.user))
            titles << col.title;
        QCOMPARE(titles, (QStringList{"序号", "卖家", "货品", "记账明细", "买货日期", "应付", "欠款"}));
        // The table alone, 28 less than the natural width of the whole document checked in the
        // test before.
        QCOMPARE(TodayDebtShareDocument::tableWidth(), 748);
        const auto rows = TodayDebtShareDocument::rowsFor(c.items);
        QCOMPARE(rows[0][6].text, QStringLiteral("¥12.5"));
        // The colour is written out as a number, so the bill is tested against a fixed red rather
        // than against a constant it may share with the code.
        QCOMPARE(rows[0][6].color, QColor::fromRgba(0xFFC75146));
        QCOMPARE(rows[1][6].text, QStringLiteral("已结清"));
        QCOMPARE(rows[1][3].text, QStringLiteral("快速记账"));
    }

    // At 420 wide the bill turns its rows into blocks of title and value, as the statement does,
    // rather than break 记账明细 over many lines; wide again, it is a table again.
    void billNarrowForm() {
        QList<SaleItem> sales;
        for (int i = 0; i < 4; ++i)
            sales << SaleItem::fromJson(SalesSamples::sale(i));
        const TodayDebtShareArgs args{QDateTime(QDate(2025, 3, 3), QTime(8, 0)), QString(), QString(), sales};
        // Opened in the 420 x 800 window that `init` sets, which is what brings out the stacked
        // form.
        auto *view = open<TodayDebtShareView>("/today_debt_share_page", QVariant::fromValue(args));
        TodayDebtShareDocument *doc = view->document();
        QTRY_VERIFY(doc->width() > 0 && doc->tableGeometry().stacked);
        QCOMPARE(doc->tableGeometry().rowHeights.size(), 4);
        // The pairs of the second sale. The table has seven columns but a block has six pairs: the
        // running number 序号 is left out, so pair 2 is the details and pair 5 the debt.
        const auto pairs = ShareDocument::blockPairs(doc->table(), 1);
        QStringList titles;
        for (const auto &[title, text] : pairs)
            titles << title;
        QCOMPARE(titles, (QStringList{"买家", "货品", "记账明细", "卖货日期", "应收", "欠款"}));
        QCOMPARE(pairs[2].second, sales[1].displayDetailStr());
        QCOMPARE(pairs[5].second, sales[1].settlementStatusValue());
        m_env.window->resize(1280, 720);
        QTRY_VERIFY(!doc->tableGeometry().stacked);
        // Narrow again after wide: the form is chosen at each new width and does not stick once it
        // has changed.
        m_env.window->resize(420, 800);
        QTRY_VERIFY(doc->tableGeometry().stacked);
    }

    // At the default window the bill is a table whose names take two lines at most, however long
    // the buyer's name and beside settled sales whose 欠款 reads "已结清(抹零¥3)".
    void billNamesTakeTwoLinesAtMost_data() {
        QTest::addColumn<QString>("buyer");
        QTest::newRow("the samples' names") << QString();
        QTest::newRow("a stall's whole address")
            << QStringLiteral("老李蔬菜档（城南第三农贸市场批发部东区二十八号摊位）");
    }
    void billNamesTakeTwoLinesAtMost() {
        QFETCH(QString, buyer);
        m_env.window->resize(1280, 720);
        QList<SaleItem> sales;
        // Twelve sales mix the hard cases: 1, 4, 7 and 10 get the long buyer name, and 3, 7 and 11
        // are settled with a write-off, whose wide 欠款 text takes room from the name columns. Sale
        // 7 has both.
        for (int i = 0; i < 12; ++i) {
            sales << SaleItem::fromJson(SalesSamples::sale(i));
            if (!buyer.isEmpty() && i % 3 == 1)
                sales.last().buyer_name = buyer;
        }
        const TodayDebtShareArgs args{QDateTime(QDate(2025, 3, 3), QTime(8, 0)), QString(), QString(), sales};
        auto *view = open<TodayDebtShareView>("/today_debt_share_page", QVariant::fromValue(args));
        TodayDebtShareDocument *doc = view->document();
        QTRY_VERIFY(doc->width() > 0 && !doc->tableGeometry().widths.isEmpty());
        const ShareTableGeometry g = doc->tableGeometry();
        QVERIFY(!g.stacked);
        const ShareDocument::Table &table = doc->table();
        // Columns 1 and 2 hold the two names, the counterparty's and the goods'.
        for (int c : {1, 2}) {
            for (int row = 0; row < table.rows.size(); ++row) {
                const StatisticTableCellData &cell = table.rows[row][c];
                // Has to be the font the bill uses, with weight 500 where the cell names none; a
                // lighter or smaller one would count too few lines.
                const QFont font = KitMetrics::font(ShareDocument::kMinPx, cell.fontWeight.value_or(500));
                QTextLayout layout(cell.text, font);
                QTextOption wrap;
                // Lets a line break inside a word when it must, which long names without spaces
                // need.
                wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(wrap);
                layout.beginLayout();
                int lines = 0;
                // Counts lines by laying the text out again in the column's width less 12 px.
                // `createLine` gives an invalid line when the text is used up, which ends the
                // loop.
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines)
                    line.setLineWidth(g.widths[c] - 12);
                layout.endLayout();
                QVERIFY2(lines <= 2, qPrintable(QStringLiteral("%1 on %2 lines in %3 px").arg(cell.text).arg(lines).arg(g.widths[c])));
            }
        }
        // Makes sure the samples really contain a write-off text, since without one the name
        // columns would not have been under pressure.
        QVERIFY(std::any_of(table.rows.cbegin(), table.rows.cend(),
                            [](const auto &row) { return row[6].text.startsWith(QStringLiteral("已结清(抹零")); }));
    }

    // The 欠款 cell reads the sale's settlement as the lists do, and the heading adds up what is
    // still open: a sale settled with a write-off keeps its written-off debt in its record but
    // owes nothing on the bill. Beside it an open sale of ¥40; the argument's figures (a day's
    // sums that counted the write-off) give way to the listed sales'.
    void billFollowsTheSettlement_data() {
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<qint64>("mljq");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("line");
        const QColor red = QColor::fromRgba(0xFFC75146), green = QColor::fromRgba(0xFF2E8B57);
        // The sale under test stands beside one that owes 40. Open, it adds its 12.5, giving ¥52.5
        // over 2 sales; settled, it adds neither amount nor count, leaving ¥40 over 1.
        QTest::newRow("open") << qint64(0) << "12.5" << qint64(0) << "¥12.5" << red << "欠账 ¥52.5    2笔";
        QTest::newRow("settled") << qint64(1) << "0" << qint64(0) << "已结清" << green << "欠账 ¥40    1笔";
        // The 3 in the record is the amount written off: the cell names it, but it stays out of
        // the heading's sum.
        QTest::newRow("settled with 抹零") << qint64(1) << "3" << qint64(1) << "已结清(抹零¥3)" << green << "欠账 ¥40    1笔";
    }
    void billFollowsTheSettlement() {
        QFETCH(qint64, state);
        QFETCH(QString, debt);
        QFETCH(qint64, mljq);
        QFETCH(QString, cell);
        QFETCH(QColor, color);
        QFETCH(QString, line);
        SaleItem owing = SaleItem::fromJson(SalesSamples::sale(0));
        owing.debt = QStringLiteral("40");
        SaleItem sale = owing;
        sale.state = state;
        sale.debt = debt;
        sale.is_mljq = mljq;
        // ¥43 is 40 plus the written-off 3, counted over 2 sales. Neither figure may turn up in
        // the heading, which is summed from the two sales listed here.
        const TodayDebtShareArgs args{QDateTime(QDate(2025, 3, 3), QTime(8, 0)), QStringLiteral("¥43"), QStringLiteral("2"),
                                      {owing, sale}};
        auto *view = open<TodayDebtShareView>("/today_debt_share_page", QVariant::fromValue(args));
        const TodayDebtShareContent &c = view->document()->content();
        // Row 1 is the sale under test and column 6 its 欠款. `value` gives an empty cell when the
        // row or column is absent, so the comparison fails instead of the test crashing.
        const StatisticTableCellData shown = view->document()->table().rows.value(1).value(6);
        QCOMPARE(shown.text, cell);
        QCOMPARE(shown.color, std::optional<QColor>(color));
        QCOMPARE(TodayDebtShareDocument::debtLine(c.totalText, c.countText), line);
        // The same line as it stands in the document's heading, so the text is checked where it is
        // shown and not only where it is put together.
        QCOMPARE(view->document()->heading().value(3).text, line);
    }
};

QTEST_MAIN(TstSalesPages)
#include "tst_sales_pages.moc"
