#include "home/page/statistic/statistic_router.h"

#include "home/page/statistic/vip_report_page.h"
#include "routers/path_router.h"
#include "routers/route_table.h"

// Pages of this area register here as they are built.
void StatisticRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/vip_report_page"), [](const RouteArgs &) { return new VipReportPage; });
}
