/*
 * Binds five paths to factories in the route table. Each factory ignores its RouteArgs and creates
 * a fresh page without a parent, so ownership goes with the returned pointer. A page that needs
 * input therefore has to get it by another way than the route arguments.
 */
#include "home/home_router.h"

#include "home/page/add_sale/add_sale_page.h"
#include "home/page/home_page.h"
#include "home/page/loading_page.h"
#include "home/page/splash_page.h"
#include "routers/path_router.h"
#include "routers/route_table.h"
#include "home/page/web_view_page.h"

void HomeRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/loading_page"), [](const RouteArgs &) { return new LoadingPage; });
    RouteTable::define(router, QStringLiteral("/home_page"), [](const RouteArgs &) { return new HomePage; });
    RouteTable::define(router, QStringLiteral("/splash_page"), [](const RouteArgs &) { return new SplashPage; });
    // The entry forms and lists register their record-tab panels and line-form openers next to
    // this route, through AddSaleEntrySlots.
    RouteTable::define(router, QStringLiteral("/add_sale_page"), [](const RouteArgs &) { return new AddSalePage; });
    RouteTable::define(router, QStringLiteral("/webview_page"), [](const RouteArgs &) { return new WebViewPage; });
}
