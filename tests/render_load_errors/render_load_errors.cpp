// Renders the error view that stands for a failed first load on a list (the sale list), a report
// (the business report) and a detail (a change-history entry), light and dark, to PNG files for
// review: render_load_errors <out dir>.
#include <QApplication>
#include <QtTest/QTest>

#include "common/clock.h"
#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "data/sale_provider.h"
#include "data/vip_report_notifier.h"
#include "routers/mo_routes.h"
#include "routers/route_navigator.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/load_error_view.h"

namespace {

// One page to shoot: name goes into the file name and the warning, route is what the navigator
// pushes, and args is handed over as the route's arguments. It stays an empty QVariant for pages
// that are opened without any.
struct Shot {
    const char *name;
    QString route;
    QVariant args;
};

// Walks every descendant widget, at any depth. isVisible() is false while the view or one of its
// parents is hidden, so an error view that is built but not yet shown does not end the wait in
// main.
bool showsError(QWidget *window) {
    for (QWidget *w : window->findChildren<QWidget *>())
        if (auto *v = dynamic_cast<LoadErrorView *>(w); v && v->isVisible())
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_load_errors_out"));
    TestEnv env({.container = false});
    FakeApi &api = *env.api;
    FixedClock clock(localTime(2025, 3, 10, 9, 30));
    MoRoutes::initRoutes();
    answerListsEmpty(api);
    // A server error with its message, a reply cut half-way, and one without a body.
    api.on("sale_list", FakeApi::error(50001, QStringLiteral("服务器维护中，请稍后再试")));
    api.on("vip_report", FakeApi::text(200, "{\"code\":0,\"msg\":\"\",\"data\":{\"summary\":{\"sale_am"));
    api.on("operation_logs", FakeApi::text(500, QByteArray()));
    const OperationLogsItem entry = OperationLogsItem::fromJson(
        JsonValue{{"id", 31}, {"target_type", "借款"}, {"target_id", 902}, {"oper_name", "老王"}, {"oper_type", "修改"},
                  {"buyer_name", "张三"}, {"date", 1741570200}});
    const QList<Shot> shots{
        {"list", QStringLiteral("/sale_list_page"), {}},
        {"report", QStringLiteral("/vip_report_page"), {}},
        {"detail", QStringLiteral("/operate_logs_detail_page"), QVariantMap{{"data", QVariant::fromValue(entry)}}},
    };
    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        signInAs(pass.container(), renderUser(1), renderBook());
        for (const Shot &shot : shots) {
            for (QSize size : renderSizes({QSize(1280, 720), QSize(420, 800)})) {
                // All windows of a theme pass share one container, so the three states are dropped
                // before each window. Otherwise a page could find the outcome of the previous shot
                // instead of making its first load.
                StateContainer &c = pass.container();
                c.invalidate(SaleProvider::saleState);
                c.invalidate(VipReportProvider::reportState);
                c.invalidate(OperationLogsDetailProvider::borrowLogsDetailState);
                RenderWindow w(size, new RenderBackdrop, QStringLiteral("/"));
                // Every shot has a window with its own navigator, so the shared key is pointed at
                // the new one before the route is pushed.
                NavigatorProvider::instance().navigatorKey().attach(w.nav);
                w.show(50);
                NavigatorUtils::push(w.nav, shot.route, {.arguments = shot.args});
                // Runs the event loop until the view appears, for at most 5 seconds. A timeout
                // only warns: the shot is still taken and shows what the page had instead.
                if (!QTest::qWaitFor([&] { return showsError(&w.window); }, 5000))
                    qWarning("%s: no error view", shot.name);
                settleScene(700);
                // The list at the first size gives list_1280x720 followed by the theme's suffix.
                renderShot(&w.window, out,
                           QStringLiteral("%1_%2x%3").arg(QLatin1String(shot.name)).arg(size.width()).arg(size.height()) +
                               pass.suffix());
            }
        }
    }
    return finishRender();
}
