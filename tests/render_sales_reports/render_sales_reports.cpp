// Renders the sale reports (the sale card in both forms, the sale list with and without its tap
// guide, the sales by goods and one goods' sales, today's debts and the day's bill), light and
// dark, to PNG files for review: render_sales_reports <out dir>.
#include <QApplication>
#include <QVBoxLayout>

#include <memory>

#include "data/sale_goods_provider.h"
#include "data/sale_provider.h"
#include "home/page/statistic/sale_item_widget.h"
#include "home/page/statistic/today_debt_share_view.h"
#include "home/provider/home_provider.h"
#include "routers/mo_routes.h"
#include "routers/route_navigator.h"
#include "sales/sales_samples.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"

namespace {

// The index alone selects each sample, so sampleSales(8) gives the first eight rows of
// sampleSales(12).
QList<SaleItem> sampleSales(int n) {
    QList<SaleItem> rows;
    for (int i = 0; i < n; ++i)
        rows << SaleItem::fromJson(SalesSamples::sale(i));
    return rows;
}

const QList<QSize> kSizes{QSize(1280, 720), QSize(900, 500), QSize(800, 1200), QSize(420, 800)};

// What the reports answer: full rows, replies held back, or replies with no rows.
enum class Fill { rows, loading, empty };

// serve() holds these paths and shootPages() releases them, both by walking this list. A new
// report belongs here, or its loading picture would get its reply at once.
const char *const kReportPaths[] = {"sale_list", "sale_goods_detail", "sale_goods_list", "today_sale_list"};

// Every report answers with rows, never, or with none.
void serve(FakeApi &api, Fill fill) {
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::never(); });
    api.on("buyer_list", FakeApi::ok(JsonValue::makeArray()));
    // Loading: the replies wait at the gate until the shot is taken (a reply that never comes
    // would keep a server thread).
    for (const char *path : kReportPaths) {
        // The other fills release explicitly, so the result does not depend on which fill was
        // served before.
        if (fill == Fill::loading)
            api.hold(path);
        else
            api.release(path);
    }
    // Loading counts as having rows too, so the replies that arrive once the gate opens are
    // ordinary full ones.
    const bool rows = fill != Fill::empty;
    api.on("sale_list", FakeApi::ok(SalesSamples::salePage(1, rows ? 40 : 0, rows ? 3 : 1)));
    api.on("sale_goods_detail", FakeApi::ok(SalesSamples::salePage(1, rows ? 40 : 0, rows ? 2 : 1)));
    api.on("sale_goods_list", FakeApi::ok(rows ? SalesSamples::goodsRows(8) : JsonValue::makeArray()));
    api.on("today_sale_list", FakeApi::ok(rows ? SalesSamples::todayPage(1, 40, 3)
                                               : SalesSamples::todayPage(1, 0, 1, "0", "0", "0")));
}

// A window that starts on a bare backdrop at "/", onto which open() pushes the page to be shown.
struct Window : RenderWindow {
    explicit Window(QSize size) : RenderWindow(size, new RenderBackdrop, QStringLiteral("/")) {
        // Each window registers its own navigator before it is shown, so code that reaches for the
        // shared key works on this window and not on an earlier one.
        NavigatorProvider::instance().navigatorKey().attach(nav);
        show(50);
    }
    // Returns only after the scene has settled, so callers can take the picture right away.
    void open(const QString &path, const QVariant &args = {}) {
        NavigatorUtils::push(nav, path, {.arguments = args});
        settleScene(700);
    }
};

// The holders outlive the pages: each shot starts from empty ones.
void resetHolders(StateContainer &c) {
    c.invalidate(SaleProvider::saleState);
    c.invalidate(SaleGoodsProvider::saleGoodsState);
    c.invalidate(SaleGoodsDetailProvider::saleGoodsDetailState);
    c.invalidate(HomeProvider::homeDataProvider);
}

// Takes each report at each size and fill. With all four sizes that is 4 × (3 × 3 + 2) = 44
// pictures per theme, as the debts page has no loading picture.
void shootPages(FakeApi &api, StateContainer &c, const QString &out, const QString &sfx) {
    struct Shot {
        const char *name;
        QString path;
        QVariant args;
        bool loading;
    };
    const QList<Shot> shots{
        {"sale_list", QStringLiteral("/sale_list_page"), {}, true},
        {"goods_list", QStringLiteral("/sale_goods_list_page"), {}, true},
        {"goods_detail", QStringLiteral("/sale_goods_detail_page"),
         QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("红富士苹果")}, {QStringLiteral("saleCount"), QStringLiteral("12")}},
         true},
        // No loading view: the empty view stands until the first reply.
        {"today_debts", QStringLiteral("/today_debt_list_page"), {}, false},
    };
    for (const Shot &shot : shots) {
        for (QSize size : renderSizes(kSizes)) {
            for (Fill fill : {Fill::rows, Fill::loading, Fill::empty}) {
                if (fill == Fill::loading && !shot.loading)
                    continue;
                // State and answers are put in place before the window exists, since the page may
                // ask for its data as soon as it opens. Otherwise rows from the last shot could
                // show up in this one.
                resetHolders(c);
                serve(api, fill);
                Window w(size);
                w.open(shot.path, shot.args);
                const char *state = fill == Fill::rows ? "rows" : fill == Fill::loading ? "loading" : "empty";
                // The name joins report, fill and size, as in sale_list_rows_1280x720, followed by
                // the theme suffix.
                renderShot(&w.window, out, QStringLiteral("%1_%2_%3x%4").arg(QLatin1String(shot.name), QLatin1String(state))
                                                   .arg(size.width()).arg(size.height()) + sfx);
                // The window is still alive here. The held replies are let go and given time to
                // arrive before it closes, so they do not run into the next shot.
                for (const char *path : kReportPaths)
                    api.release(path);
                settleScene(100);
            }
        }
    }
}

// The sale list's header under a chosen range, deep in a long ledger: the header figures
// "记录数" and "当前页" beside long values.
void shootCustomRange(FakeApi &api, StateContainer &c, const QString &out, const QString &sfx) {
    resetHolders(c);
    serve(api, Fill::rows);
    // Must follow serve(), which sets its own answer for this path.
    api.on("sale_list", FakeApi::ok(SalesSamples::salePage(128, 40, 1024)));
    const QDate first(2025, 3, 1), last(2025, 3, 31);
    // Runs from midnight on 1 March to 23:59:59 on 31 March, so the whole last day is included.
    // The range is set after the reset, which would drop it, and before the window opens, so the
    // page starts with it.
    c.notifier(SaleProvider::saleState)
        .changeTime(TimeFilterType::custom, QDateTime(first, QTime(0, 0)).toSecsSinceEpoch(),
                    QDateTime(last, QTime(23, 59, 59)).toSecsSinceEpoch());
    Window w(QSize(1280, 720));
    w.open(QStringLiteral("/sale_list_page"));
    renderShot(&w.window, out, QStringLiteral("sale_list_custom_1280x720") + sfx);
}

// The sale list's one-time tap guide: on the first table row, and on the first card.
void shootGuides(FakeApi &api, StateContainer &c, const QString &out, const QString &sfx) {
    for (QSize size : renderSizes({QSize(1280, 720), QSize(420, 800)})) {
        // Created anew for each size and declared before the window, so it is in place when the
        // page is built and outlasts it.
        RenderGuideScene guide;
        resetHolders(c);
        serve(api, Fill::rows);
        Window w(size);
        w.open(QStringLiteral("/sale_list_page"));
        renderShot(&w.window, out, QStringLiteral("sale_list_guide_%1x%2").arg(size.width()).arg(size.height()) + sfx);
    }
}

// The bill gets its figures and rows through the route arguments, so no answers are set up here.
// The total and the count are fixed texts, not sums over the twelve rows.
void shootBill(const QString &out, const QString &sfx) {
    TodayDebtShareArgs args{QDateTime(QDate(2025, 3, 3), QTime(9, 0)), QStringLiteral("¥5320"), QStringLiteral("12"),
                            sampleSales(12)};
    for (QSize size : renderSizes({QSize(1280, 720), QSize(420, 800)})) {
        Window w(size);
        w.open(QStringLiteral("/today_debt_share_page"), QVariant::fromValue(args));
        renderShot(&w.window, out, QStringLiteral("bill_%1x%2").arg(size.width()).arg(size.height()) + sfx);
    }
    // Opened without arguments, this window shows the bill with nothing to list.
    Window w(QSize(420, 800));
    w.open(QStringLiteral("/today_debt_share_page"));
    renderShot(&w.window, out, QStringLiteral("bill_empty_420x800") + sfx);
}

// Draws the cards in a plain list with no navigator or requests involved.
void shootCards(const QString &out, const QString &sfx) {
    for (QSize size : {QSize(800, 1200), QSize(420, 800)}) {
        const QList<SaleItem> rows = sampleSales(8);
        auto *list = new AppListView;
        // The lambda holds its own copy of the rows, and the pointers it returns point into that
        // copy. They stay valid while the lambda lives, even after the local list is gone. An
        // index outside 0 to 7 gives null.
        new SaleItemCardRows(
            list, [rows](int i) { return i >= 0 && i < rows.size() ? &rows[i] : nullptr; }, [](int) {});
        list->setItemCount(int(rows.size()));
        list->setPaging(true, false, {});
        auto *backdrop = new RenderBackdrop;
        auto *lay = new QVBoxLayout(backdrop);
        lay->setContentsMargins(12, 12, 12, 12);
        lay->addWidget(list);
        // Owns the backdrop, and through the layout the list as well, so both go at the end of
        // each round.
        std::unique_ptr<QWidget> window(backdrop);
        window->resize(size);
        window->show();
        settleScene(150);
        renderShot(window.get(), out, QStringLiteral("cards_%1").arg(size.width()) + sfx);
    }
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_sales_reports_out"));
    // No container from the environment, since each theme pass below brings its own.
    TestEnv env({.container = false});
    FakeApi &api = *env.api;
    MoRoutes::initRoutes();
    for (bool dark : {false, true}) {
        // Lives for one round and supplies both the container and the suffix that keeps dark
        // pictures from overwriting light ones. Signing in comes next, before any page is built.
        RenderThemePass pass(dark);
        signInAs(pass.container(), renderUser(1), renderBook());
        shootCards(out, pass.suffix());
        shootPages(api, pass.container(), out, pass.suffix());
        // Leaves the custom range in the holder. The guide shots that follow clear it with their
        // own reset.
        shootCustomRange(api, pass.container(), out, pass.suffix());
        shootGuides(api, pass.container(), out, pass.suffix());
        shootBill(out, pass.suffix());
    }
    return finishRender();
}
