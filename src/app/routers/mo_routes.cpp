/*
 * Fills the app's path table: the not-found handler and two core paths first, then each area's own
 * paths through its provider. The providers sit in a function-local static list, so they outlive
 * the call. Two home tabs get their page builders here as well.
 */
#include "routers/mo_routes.h"

#include <QDebug>
#include <QWidget>

#include "routers/home_router.h"
#include "routers/login_router.h"
#include "routers/route_table.h"
#include "routers/setting_router.h"
#include "settings/setting_page.h"
#include "shell/home_page.h"
#include "routers/statistic_router.h"
#include "home/page/statistic/statistic_page.h"
#include "shell/web_view_page.h"

PathRouter &MoRoutes::router() { return RouteTable::appRouter(); }

std::vector<std::unique_ptr<ModularRouterProvider>> &MoRoutes::_listRouter() {
    static std::vector<std::unique_ptr<ModularRouterProvider>> list;
    return list;
}

void MoRoutes::initRoutes() {
    PathRouter &r = router();
    // A function handler: an unknown path opens nothing.
    r.setNotFoundHandler([](const RouteArgs &) { qDebug().noquote() << QStringLiteral("未找到目标页"); });
    RouteTable::define(r, QStringLiteral("/home"), [](const RouteArgs &) { return new QWidget; });
    RouteTable::define(r, QStringLiteral("/webView"), [](const RouteArgs &) { return new WebViewPage; });

    auto &list = _listRouter();
    // Without this, a second call would run the earlier providers again beside the new ones.
    list.clear();
    list.push_back(std::make_unique<LoginRouter>());
    list.push_back(std::make_unique<HomeRouter>());
    list.push_back(std::make_unique<StatisticRouter>());
    list.push_back(std::make_unique<SettingRouter>());
    for (auto &area : list) area->initRouter(r);
    // A tab's page is made by the builder, so nothing is constructed at this point.
    HomePage::setTabBuilder(2, [] { return new StatisticPage; });
    HomePage::setTabBuilder(3, [] { return new SettingPage; });
}
