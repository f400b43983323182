#include "settings/setting_router.h"

#include "routers/path_router.h"
#include "routers/route_table.h"
#include "home/page/web_view_page.h"

void SettingRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/mall_protocol_web_view"),
                       [](const RouteArgs &) { return new WebViewPage; });
}
