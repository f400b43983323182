// Renders the statistics tab and the business report, light and dark app theme, at the sizes a
// review looks at, and the report pages' tap guide through a trip to low windows and back, to PNG
// files: render_statistic <out dir>.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "common/clock.h"
#include "home/page/statistic/statistic_page.h"
#include "home/page/statistic/vip_month_calendar.h"
#include "home/page/statistic/vip_report_page.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "sales/sales_samples.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/kit_theme.h"

namespace {

// A full report whose blocks agree with each other: the six trend months add up to the summary,
// 186420.5 sold and 152300 repaid, and the structure's 120300 + 32000 is that same 152300. Keep
// the sums in step when changing a figure, or the picture contradicts itself.
FakeApiReply report(const FakeApiRequest &request) {
    const QString month = request.queryValue(QStringLiteral("calendar_month"));
    // One arg() call replaces every %1, so the month asked for lands in the calendar's own month
    // and in each day's date: asked for "2025-03", day 9 is dated "2025-03-09".
    JsonValue data = JsonValue::parse(QStringLiteral(R"({
        "summary": {"sale_amount": "186420.5", "sale_count": "356", "repay_amount": "152300", "debt_amount": "48210.75",
                    "prepay_amount": "12000", "borrow_amount": "3500"},
        "trend": [{"label": "2024-10", "sale_amount": "24500", "repay_amount": "21000"},
                  {"label": "2024-11", "sale_amount": "31200", "repay_amount": "26800"},
                  {"label": "2024-12", "sale_amount": "28750", "repay_amount": "30100"},
                  {"label": "2025-01", "sale_amount": "35600", "repay_amount": "29900"},
                  {"label": "2025-02", "sale_amount": "30270.5", "repay_amount": "22500"},
                  {"label": "2025-03", "sale_amount": "36100", "repay_amount": "22000"}],
        "top_goods": [{"name": "大白菜", "amount": "52300"}, {"name": "土豆", "amount": "41800"},
                      {"name": "西红柿（精品）", "amount": "30250"}, {"name": "黄瓜", "amount": "18600"},
                      {"name": "大葱", "amount": "9100"}],
        "top_buyers": [{"name": "张三老板", "debt": "12500"}, {"name": "李四", "debt": "9800.5"},
                       {"name": "王五蔬菜批发部", "debt": "6300"}, {"name": "赵六", "debt": "2100"}],
        "structure": {"repay_amount": "120300", "received_amount": "32000", "prepay_in": "18000", "borrow_in": "3500"},
        "calendar": {"month": "%1", "days": [
            {"day": 2, "date": "%1-02", "debt_amount": "1280", "repay_amount": "560"},
            {"day": 3, "date": "%1-03", "debt_amount": "356.5", "repay_amount": "0"},
            {"day": 5, "date": "%1-05", "debt_amount": "0", "repay_amount": "2400"},
            {"day": 9, "date": "%1-09", "debt_amount": "12800", "repay_amount": "10300"},
            {"day": 10, "date": "%1-10", "debt_amount": "860", "repay_amount": "0"},
            {"day": 16, "date": "%1-16", "debt_amount": "4500", "repay_amount": "1500"},
            {"day": 18, "date": "%1-18", "debt_amount": "0", "repay_amount": "123456"}]}
    })")
                                          .arg(month)
                                          .toUtf8());
    return FakeApi::ok(data);
}

// A book with nothing yet: months that all read 0 and empty rankings.
FakeApiReply emptyReport(const FakeApiRequest &request) {
    const QString month = request.queryValue(QStringLiteral("calendar_month"));
    // The trend still lists its months, with zero amounts, while the rankings and the days are
    // empty arrays and the structure is an object without keys, so missing keys are drawn as well
    // as zeros.
    JsonValue data = JsonValue::parse(QStringLiteral(R"({
        "summary": {"sale_amount": "0", "sale_count": "0", "repay_amount": "0", "debt_amount": "0",
                    "prepay_amount": "0", "borrow_amount": "0"},
        "trend": [{"label": "2025-01", "sale_amount": "0", "repay_amount": "0"},
                  {"label": "2025-02", "sale_amount": "0", "repay_amount": "0"},
                  {"label": "2025-03", "sale_amount": "0", "repay_amount": "0"}],
        "top_goods": [], "top_buyers": [], "structure": {},
        "calendar": {"month": "%1", "days": []}
    })")
                                          .arg(month)
                                          .toUtf8());
    return FakeApi::ok(data);
}

// Shoots the statistics tab for one account type. No reply is registered here; the tab is drawn
// from the signed-in user and book.
void shootTab(const QSize &size, bool buyer, const QString &out, const QString &suffix) {
    // The theme is read from the file suffix, so the picture and its name cannot disagree: "_dark"
    // gives true, "_light" gives false.
    RenderThemePass pass(suffix.endsWith(QLatin1String("dark")));
    signInAs(pass.container(), renderUser(buyer ? 2 : 1), renderBook());
    RenderWindow w(size, new StatisticPage, QStringLiteral("/home_page"));
    w.show(200);
    renderShot(&w.window, out,
               QStringLiteral("tab_%1_%2%3").arg(buyer ? QStringLiteral("buyer") : QStringLiteral("seller")).arg(size.width()).arg(suffix));
}

// Which reply the report gets. It also picks the word in the file name: rows gives "day", failing
// "nodata", empty "empty".
enum class Fill { rows, failing, empty };

// Shoots the report at the top and then, unless the load fails, further down. Each call registers
// its own reply for the same path before the page is pushed, so what an earlier call left there
// does not show up in this one.
void shootReport(FakeApi &api, const QSize &size, Fill fill, const QString &out, const QString &suffix) {
    RenderThemePass pass(suffix.endsWith(QLatin1String("dark")));
    signInAs(pass.container(), renderUser(1), renderBook());
    const bool failing = fill == Fill::failing;
    if (failing)
        api.on(QStringLiteral("vip_report"), FakeApi::error(50001, QStringLiteral("报表服务繁忙，请稍后再试")));
    else if (fill == Fill::empty)
        api.on(QStringLiteral("vip_report"), emptyReport);
    else
        api.on(QStringLiteral("vip_report"), report);
    RenderWindow w(size);
    auto *page = w.push(new VipReportPage, QStringLiteral("/vip_report_page"));
    // The wait that follows lasts up to 5 seconds for the spinner to go. Its result is dropped on
    // purpose of the cast: after a timeout the picture is taken of whatever is there.
    w.show(100);
    (void)QTest::qWaitFor([&] { return page->content() != VipReportPage::Content::spinner; }, 5000);
    // Day 9 has both a debt (12800) and a repayment (10300) in report(), so its details show two
    // figures. The other fills have no such day to tap.
    if (fill == Fill::rows)
        page->calendar()->body()->tapDay(9);
    settleScene(300);
    const QString kind = failing ? QStringLiteral("nodata") : fill == Fill::empty ? QStringLiteral("empty") : QStringLiteral("day");
    // The two arg() calls fill %1 and %2 and leave %3 open, so the same name serves the first shot
    // and the later parts: "report_day_1280_dark", then "report_day_1280_part2_dark".
    const QString name = QStringLiteral("report_%1_%2%3").arg(kind).arg(size.width());
    renderShot(&w.window, out, name.arg(suffix));
    // A failed load gets one picture; the parts below are for a report that has its blocks.
    if (failing)
        return;
    // Further down: the rest of the blocks.
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("vipReportScroll"));
    // At most three further shots, numbered from part 2 to part 4. Without the scroll area the
    // loop does not run at all.
    for (int step = 1; scroll && step <= 3; ++step) {
        QScrollBar *bar = scroll->verticalScrollBar();
        // Each step moves one viewport less 40 pixels, so neighbouring pictures overlap and a
        // block cut at an edge is seen again. With a viewport 600 high the steps go to 560, 1120
        // and 1680, held at the bar's maximum.
        bar->setValue(std::min(bar->maximum(), step * (scroll->viewport()->height() - 40)));
        settleScene(50);
        renderShot(&w.window, out, name.arg(QStringLiteral("_part%1%2").arg(step + 1).arg(suffix)));
        // Stops once the bottom has been shot. A report that fits without scrolling has maximum 0
        // and still yields its part 2.
        if (bar->value() == bar->maximum())
            break;
    }
}

// The report pages' one-time tap guide, put up on the sale list in a wide window (on its first
// table row) and kept through low windows and a narrow one (on its first card) and back.
void shootGuideTrip(FakeApi &api, const QString &out, const QString &suffix) {
    RenderThemePass pass(suffix.endsWith(QLatin1String("dark")));
    signInAs(pass.container(), renderUser(1), renderBook());
    RenderGuideScene guide;
    api.on(QStringLiteral("buyer_list"), FakeApi::ok(JsonValue::makeArray()));
    api.on(QStringLiteral("sale_list"), FakeApi::ok(SalesSamples::salePage(1, 40, 3)));
    RenderWindow w(QSize(1280, 720), new RenderBackdrop, QStringLiteral("/"));
    // Code that navigates through the provider, rather than through a navigator it was handed,
    // must reach this window's navigator.
    NavigatorProvider::instance().navigatorKey().attach(w.nav);
    w.show(50);
    NavigatorUtils::push(w.nav, QStringLiteral("/sale_list_page"));
    // The push and the guide both need time to come up; a shorter wait would shoot the list
    // without its guide.
    settleScene(700);
    renderShot(&w.window, out, QStringLiteral("report_guide_1280x720") + suffix);
    // The trip ends at the size it began with, so the first and last pictures can be compared. The
    // "_again" in the last name keeps it from overwriting the first.
    for (const QSize size : {QSize(900, 500), QSize(800, 480), QSize(420, 800), QSize(1280, 720)}) {
        // The window takes the size renderSize() gives, while the file name keeps the size from
        // the list.
        w.window.resize(renderSize(size));
        settleScene(300);
        renderShot(&w.window, out, QStringLiteral("report_guide_%1x%2%3").arg(size.width()).arg(size.height()).arg(
                                       size == QSize(1280, 720) ? QStringLiteral("_again") : QString()) + suffix);
    }
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("shots/statistic"));
    // The environment brings no container of its own: every shoot function takes one from its
    // RenderThemePass.
    TestEnv env({.container = false});
    FakeApi &api = *env.api;
    // Stands in the last trend month of report(), 2025-03. Day 9, the one tapped, is then
    // yesterday, and days 16 and 18 are still to come.
    FixedClock clock(localTime(2025, 3, 10, 9, 30));
    MoRoutes::initRoutes();
    for (bool dark : {false, true}) {
        KitTheme::setDark(dark);
        const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        // Tab and report names carry the width without the height, so two sizes of equal width in
        // this list would overwrite each other's pictures.
        for (const QSize &size : renderSizes({QSize(1280, 720), QSize(759, 900)})) {
            shootTab(size, false, out, suffix);
            shootTab(size, true, out, suffix);
            shootReport(api, size, Fill::rows, out, suffix);
            shootReport(api, size, Fill::empty, out, suffix);
        }
        // The failure and the guide trip are shot once per theme, outside the loop over sizes.
        shootReport(api, QSize(1280, 720), Fill::failing, out, suffix);
        shootGuideTrip(api, out, suffix);
    }
    return finishRender();
}
