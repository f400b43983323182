/*
 * Maps the paths of the truck-load pages and the business report to functions that create a new
 * page from the route's arguments. Arguments that are absent or of another type are replaced by an
 * empty or default value, so a page is created in either case.
 */
#include "home/page/statistic/statistic_router.h"

#include "home/page/statistic/car_goods_detail_page.h"
#include "home/page/statistic/car_goods_ledger_page.h"
#include "home/page/statistic/car_goods_list_page.h"
#include "home/page/statistic/car_goods_modify_page.h"
#include "home/page/statistic/car_goods_share_page.h"
#include "home/page/statistic/car_goods_summary_page.h"
#include "home/page/statistic/vip_report_page.h"
#include "routers/path_router.h"
#include "routers/route_table.h"

namespace {

// The argument `key` when it holds a T; none otherwise.
template <class T>
std::optional<T> typedArgument(const RouteArgs &args, const QString &key) {
    const QVariant v = args.value(key);
    // The stored type must be exactly T. A QVariant would otherwise convert where it can, or hand
    // out a default T that looks like a real argument; here a QVariantList passed as "items"
    // counts as none.
    if (v.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return v.value<T>();
}

}  // namespace

// Pages of this area register here as they are built.
void StatisticRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/vip_report_page"), [](const RouteArgs &) { return new VipReportPage; });
    // Truck loads.
    RouteTable::define(router, QStringLiteral("/car_goods_list_page"), [](const RouteArgs &) { return new CarGoodsListPage; });
    RouteTable::define(router, QStringLiteral("/car_goods_summary_page"), [](const RouteArgs &args) {
        return new CarGoodsSummaryPage(typedArgument<QList<CarGoodsItem>>(args, QStringLiteral("items")).value_or(QList<CarGoodsItem>{}));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_detail_page"), [](const RouteArgs &args) {
        // A missing id becomes 0, and the page is created with that.
        return new CarGoodsDetailPage(args.integer(QStringLiteral("carGoodsId")).value_or(0));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_modify_page"), [](const RouteArgs &args) {
        // Without an item the page starts from CarGoodsItem::empty(), so its constructor gets a
        // value in both cases.
        return new CarGoodsModifyPage(typedArgument<CarGoodsItem>(args, QStringLiteral("item")).value_or(CarGoodsItem::empty()));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_share_page"), [](const RouteArgs &args) {
        return new CarGoodsShareView(
            typedArgument<CarGoodsDetailInfo>(args, QStringLiteral("detail")).value_or(CarGoodsDetailInfo::defaultInfo()));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_ledger_page"), [](const RouteArgs &) { return new CarGoodsLedgerPage; });
}
