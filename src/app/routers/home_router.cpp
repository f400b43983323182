#include "routers/home_router.h"

#include "routers/path_router.h"
#include "routers/route_table.h"
#include "routers/web_view_page.h"

void HomeRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/webview_page"), [](const RouteArgs &) { return new WebViewPage; });
}
