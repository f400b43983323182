// Renders a buyer's account (three tabs as a table and as cards, the filter sheet, the applied
// filters, the reload layer, the error view), the sale detail sheet, the change log and the
// statement preview, light and dark, to PNG files for review: render_debt <out dir>.
#include <QApplication>

#include "data/buyer_detail_provider.h"
#include "debt/debt_samples.h"
#include "home/page/debt/buyer_debt_detail_debt_view.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "routers/mo_routes.h"
#include "routers/route_navigator.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/overlay_host.h"

namespace {

// A window with a plain backdrop as its first page, over which the pages and sheets under test are
// opened by route or directly.
struct Window : RenderWindow {
    explicit Window(QSize size) : RenderWindow(size, new RenderBackdrop, QStringLiteral("/")) {
        // Points the application-wide navigator key at this window, so code that navigates through
        // the key acts here. Each new Window takes the key over from the one before.
        NavigatorProvider::instance().navigatorKey().attach(nav);
        show(50);
    }
    // Pushes a route, lets it settle and returns the page on top. The result is null when that
    // page is not a Page, so callers that use it rely on the path building exactly that type; the
    // others ask for QWidget and drop the result.
    template <class Page>
    Page *open(const QString &path, const QVariant &args = {}) {
        NavigatorUtils::push(nav, path, {.arguments = args});
        settleScene(600);
        return qobject_cast<Page *>(nav->topPage());
    }
};

// The samples with a long goods name in every third sale: it shows whole at 1280 wide.
JsonValue detailPage(int rows) {
    JsonValue page = DebtSamples::detailPage(7, 1, rows, 1);
    // Each sale is changed as a local value and collected in a new array, which then replaces the
    // old one in the page.
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i) {
        // The long name goes to the indexes 2, 5, 8 and so on; with 14 rows that is four sales.
        JsonValue sale = page.value(QStringLiteral("data")).at(i);
        if (i % 3 == 2)
            sale.insert(QStringLiteral("goods_name"), JsonValue(QStringLiteral("红富士苹果一级")));
        data.append(sale);
    }
    page.insert(QStringLiteral("data"), data);
    return page;
}

// Fourteen sales: more than the table shows at once.
void serve(FakeApi &api, int rows = 14) {
    // Sets all answers anew, so calling it again undoes any answer a block has replaced. Requests
    // not named here stay pending and bring neither data nor an error to the page.
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::never(); });
    // The handler runs long after this function has returned, so it captures the row count by
    // value. It ignores the request and gives the same sales whatever is asked for.
    api.on("buyer_debt_detail", [rows](const FakeApiRequest &) { return FakeApi::ok(detailPage(rows)); });
    api.on("prepay_list", FakeApi::ok(DebtSamples::prepayPage(2)));
    api.on("borrow_list", FakeApi::ok(DebtSamples::borrowPage(3)));
    api.on("operation_logs", FakeApi::ok(DebtSamples::logs()));
    api.on("buyer_list", FakeApi::ok(JsonValue::makeArray()));
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_debt_out"));
    // The environment supplies the fake API but no state container; each theme pass brings its
    // own.
    TestEnv env({.container = false});
    FakeApi &api = *env.api;
    // The pages below are opened by path, so the routes have to exist before the first open().
    MoRoutes::initRoutes();
    const QVariant buyer = QVariant::fromValue(DebtSamples::buyer());

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        signInAs(c, renderUser(1), renderBook());
        const QString sfx = pass.suffix();
        serve(api);
        for (QSize size : renderSizes({QSize(1280, 720)})) {
            // Only the width goes into the file names, so two sizes of equal width would overwrite
            // each other's pictures.
            const QString at = size == QSize(1280, 720) ? QStringLiteral("1280") : QString::number(size.width());
            // The round before ended with the detail request left unanswered. Without fresh
            // answers this page would never get its sales.
            serve(api);
            Window w(size);
            auto *page = w.open<BuyerDebtDetailPage>("/buyer_debt_detail_page", buyer);
            // Selected after open() has settled, so that the sales have arrived by then.
            c.notifier(BuyerDetailProvider::debtBuyerDetailState).selectDebt(1);
            c.notifier(BuyerDetailProvider::debtBuyerDetailState).selectDebt(3);
            settleScene(200);
            renderShot(&w.window, out, "page_table_" + at + sfx);
            page->tabStrip()->setCurrentIndex(1);
            settleScene(400);
            renderShot(&w.window, out, "page_prepay_" + at + sfx);
            page->tabStrip()->setCurrentIndex(2);
            settleScene(400);
            renderShot(&w.window, out, "page_borrow_" + at + sfx);
            // Returns from the borrow tab to the sales, which the reload picture shows.
            page->tabStrip()->setCurrentIndex(0);
            // A reload that has not answered: the layer over the tabs.
            api.on("buyer_debt_detail", FakeApi::never());
            (void)c.notifier(BuyerDetailProvider::debtBuyerDetailState).fetchData(JsonValue{{"buyer_id", 7}});
            // The request stays open, so waiting longer would not end the loading state.
            settleScene(200);
            renderShot(&w.window, out, "page_reloading_" + at + sfx);
        }
        // The last size above left the detail request pending; the card layout needs its sales
        // again.
        serve(api);
        {
            Window w(QSize(759, 900));
            auto *page = w.open<BuyerDebtDetailPage>("/buyer_debt_detail_page", buyer);
            c.notifier(BuyerDetailProvider::debtBuyerDetailState).selectDebt(0);
            settleScene(200);
            renderShot(&w.window, out, "page_cards_759" + sfx);
            // The first tab holds the sales view. The cast is not checked, so a different view
            // type there would crash the lines below.
            auto *debt = qobject_cast<BuyerDebtDetailDebtView *>(page->tabView()->viewAt(0));
            // Goods text and date range are set before the sheet opens, so that it comes up
            // already filled in.
            debt->setGoodsText(QStringLiteral("红富士苹果"));
            debt->setPendingRange(DebtDateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)});
            debt->openFilterSheet();
            settleScene(500);
            renderShot(&w.window, out, "page_filter_sheet_759" + sfx);
            // The filters are applied by a direct call and not through the sheet, so the sheet is
            // still open and is closed by the next step. The fake answer ignores filters: the
            // picture shows them as applied, but the list is not narrowed.
            debt->fetchWithFilters();
            if (OverlayLayer *l = OverlayHost::of(&w.window)->topLayer())
                l->close();
            settleScene(500);
            renderShot(&w.window, out, "page_applied_filters_759" + sfx);
            page->tabStrip()->setCurrentIndex(1);
            settleScene(400);
            renderShot(&w.window, out, "page_prepay_759" + sfx);
            page->tabStrip()->setCurrentIndex(2);
            settleScene(400);
            renderShot(&w.window, out, "page_borrow_759" + sfx);
        }
        // A prepayment tab without open records: the small empty view.
        for (QSize size : {QSize(1280, 720), QSize(759, 900)}) {
            serve(api);
            // Has to follow serve(), which would put the two sample prepayments back.
            api.on("prepay_list", FakeApi::ok(DebtSamples::prepayPage(0)));
            Window w(size);
            auto *page = w.open<BuyerDebtDetailPage>("/buyer_debt_detail_page", buyer);
            page->tabStrip()->setCurrentIndex(1);
            settleScene(1200);
            renderShot(&w.window, out, QStringLiteral("page_prepay_empty_%1").arg(size.width()) + sfx);
        }
        // Only the detail request fails; the other answers stay as they were. It is set before the
        // window opens, so the first load already ends in the error view.
        api.on("buyer_debt_detail", FakeApi::error(30003, "账本不存在"));
        {
            Window w(QSize(759, 900));
            c.notifier(BuyerDetailProvider::debtBuyerDetailState);
            w.open<BuyerDebtDetailPage>("/buyer_debt_detail_page", QVariant::fromValue(DebtSamples::buyer(9, "李四")));
            settleScene(600);
            renderShot(&w.window, out, "page_error_759" + sfx);
        }
        // Takes the error answer away again before the sheets, the log and the preview.
        serve(api);
        for (QSize size : {QSize(1280, 720), QSize(759, 900), QSize(800, 400)}) {
            Window w(size);
            // Built through the same JSON parsing as an answer of the server, without loading an
            // account page first.
            const SaleItem sale = SaleItem::fromJson(DebtSamples::sale(5));
            SaleDetailBottomSheet::show(w.nav, sale, {}, true, true, 16);
            settleScene(600);
            renderShot(&w.window, out, QStringLiteral("sheet_%1x%2").arg(size.width()).arg(size.height()) + sfx);
        }
        for (QSize size : {QSize(1280, 720), QSize(759, 900)}) {
            Window w(size);
            // This route takes its arguments as a map with string keys, while the account page and
            // the preview take the buyer itself.
            w.open<QWidget>("/modify_debt_log_page",
                            QVariantMap{{"buyerName", "陈记水果批发"}, {"recordId", 1005}, {"id", 41}});
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("log_%1").arg(size.width()) + sfx);
        }
        for (QSize size : renderSizes({QSize(759, 900)})) {
            const QString at = QString::number(size.width());
            Window w(size);
            w.open<BuyerDebtDetailPage>("/buyer_debt_detail_page", buyer);
            // The preview draws on the selection held by the shared notifier, so the sales are
            // selected while the account page is loaded and before the preview opens on top.
            c.notifier(BuyerDetailProvider::debtBuyerDetailState).selectAll(true);
            w.open<QWidget>("/debt_share_view", buyer);
            renderShot(&w.window, out, "preview_" + at + sfx);
            // Clearing the selection under the open preview makes it switch to its empty state,
            // without opening it again.
            c.notifier(BuyerDetailProvider::debtBuyerDetailState).selectAll(false);
            settleScene(100);
            renderShot(&w.window, out, "preview_empty_" + at + sfx);
        }
    }
    return finishRender();
}
