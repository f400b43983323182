/*
 * Registers the settings area's two routes on the router it is handed; each builder ignores its
 * arguments and makes a new page on every call.
 */
#include "settings/setting_router.h"

#include "printer/printer_settings_page.h"
#include "routers/path_router.h"
#include "routers/route_table.h"
#include "home/page/web_view_page.h"

void SettingRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/mall_protocol_web_view"),
                       [](const RouteArgs &) { return new WebViewPage; });
    RouteTable::define(router, QStringLiteral("/printer_settings"),
                       [](const RouteArgs &) { return new PrinterSettingsPage; });
}
