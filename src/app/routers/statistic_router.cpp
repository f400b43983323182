/*
 * Registers the builders of the Statistic area: truck loads, sale reports, money reports and
 * operation logs. Arguments are handled in two ways. Where the route table has no rule for a path,
 * the builder checks the type itself, through typedArgument for records and lists, and falls back
 * to an empty value. Where the table declares the fields, the builder reads them directly under
 * the same key. These builders do not return null, so a page opened without its argument is still
 * built, with a default in its place.
 */
#include "routers/statistic_router.h"

#include "home/page/statistic/car_goods_detail_page.h"
#include "home/page/statistic/car_goods_ledger_page.h"
#include "home/page/statistic/car_goods_list_page.h"
#include "home/page/statistic/car_goods_share_page.h"
#include "home/page/statistic/car_goods_summary_page.h"
#include "home/page/statistic/borrow_repay_detail_page.h"
#include "home/page/statistic/borrow_repay_list_page.h"
#include "home/page/statistic/operate_logs_detail_page.h"
#include "home/page/statistic/operate_logs_list_page.h"
#include "home/page/statistic/truck_load_form_page.h"
#include "home/page/statistic/prepay_draw_detail_page.h"
#include "home/page/statistic/prepay_draw_list_page.h"
#include "home/page/statistic/repay_detail_page.h"
#include "home/page/statistic/repay_list_page.h"
#include "home/page/statistic/repay_share_view.h"
#include "home/page/statistic/sale_goods_detail_page.h"
#include "home/page/statistic/sale_goods_list_page.h"
#include "home/page/statistic/sale_list_page.h"
#include "home/page/statistic/today_debt_list_page.h"
#include "home/page/statistic/today_debt_share_view.h"
#include "home/page/statistic/vip_report_page.h"
#include "routers/path_router.h"
#include "routers/route_ids.h"
#include "routers/route_table.h"

namespace {

// The argument `key` when it holds a T; none otherwise.
template <class T>
std::optional<T> typedArgument(const RouteArgs &args, const QString &key) {
    // Works on one key and reports absence as none, which leaves the choice of a fallback to each
    // caller through value_or.
    const QVariant v = args.value(key);
    // Compares the stored type exactly and converts nothing. Without this check, value<T>() would
    // turn a wrong type into a default-constructed T, which the caller could not tell from a real
    // argument.
    if (v.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return v.value<T>();
}

}  // namespace

// Pages of this area register here as they are built.
void StatisticRouter::initRouter(PathRouter &router) {
    // As elsewhere in this method, the path must match its route table entry letter for letter, or
    // define asserts.
    RouteTable::define(router, QStringLiteral("/vip_report_page"), [](const RouteArgs &) { return new VipReportPage; });
    // Truck loads.
    RouteTable::define(router, QStringLiteral("/car_goods_list_page"), [](const RouteArgs &) { return new CarGoodsListPage; });
    RouteTable::define(router, QStringLiteral("/car_goods_summary_page"), [](const RouteArgs &args) {
        // The sender must store a QList<CarGoodsItem> itself. A QVariantList holding the same
        // items has another type, so it counts as none and the page opens with an empty list.
        return new CarGoodsSummaryPage(typedArgument<QList<CarGoodsItem>>(args, QStringLiteral("items")).value_or(QList<CarGoodsItem>{}));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_detail_page"), [](const RouteArgs &args) {
        // An id of 0 stands for "no id given", so the page has to cope with 0.
        return new CarGoodsDetailPage(RouteIds::carGoodsIdOf(args).value_or(0));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_modify_page"), [](const RouteArgs &args) {
        // The form takes its behaviour from the rules object and its starting values from `item`;
        // an absent or wrongly typed item becomes CarGoodsItem::empty().
        return new TruckLoadFormPage(TruckLoadFormPage::Rules::modify(),
                                     typedArgument<CarGoodsItem>(args, QStringLiteral("item")).value_or(CarGoodsItem::empty()));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_share_page"), [](const RouteArgs &args) {
        // Falls back to defaultInfo() rather than a null page when `detail` is absent or is not
        // exactly a CarGoodsDetailInfo.
        return new CarGoodsShareView(
            typedArgument<CarGoodsDetailInfo>(args, QStringLiteral("detail")).value_or(CarGoodsDetailInfo::defaultInfo()));
    });
    RouteTable::define(router, QStringLiteral("/car_goods_ledger_page"), [](const RouteArgs &) { return new CarGoodsLedgerPage; });
    // The sale reports.
    RouteTable::define(router, QStringLiteral("/sale_list_page"), [](const RouteArgs &) { return new SaleListPage; });
    RouteTable::define(router, QStringLiteral("/sale_goods_list_page"),
                       [](const RouteArgs &) { return new SaleGoodsListPage; });
    // The route table has checked that both arguments are texts.
    RouteTable::define(router, QStringLiteral("/sale_goods_detail_page"), [](const RouteArgs &args) {
        // Both values are taken from one converted map. `saleCount` is declared as text in the
        // table, so it is handed on as text and not parsed here.
        const QVariantMap map = args.arguments.toMap();
        return new SaleGoodsDetailPage(map.value(QStringLiteral("goodsName")).toString(),
                                       map.value(QStringLiteral("saleCount")).toString());
    });
    // The table lists this path under Home as well. Its lookup finds the Home entry first, which
    // makes no difference here because neither entry has argument rules.
    RouteTable::define(router, QStringLiteral("/today_debt_list_page"),
                       [](const RouteArgs &) { return new TodayDebtListPage; });
    // Opened by no screen: a preview of the day's bill.
    RouteTable::define(router, QStringLiteral("/today_debt_share_page"),
                       [](const RouteArgs &args) { return new TodayDebtShareView(args.arguments); });
    // The money reports; the route table has checked each page's keys and record types.
    RouteTable::define(router, QStringLiteral("/repay_list_page"),
                       [](const RouteArgs &args) { return new RepayListPage(args.arguments); });
    RouteTable::define(router, QStringLiteral("/repay_detail_page"), [](const RouteArgs &args) {
        // The table marks `repayId` as a required integer; 0 is passed on only if repayIdOf still
        // finds none.
        return new RepayDetailPage(RouteIds::repayIdOf(args).value_or(0));
    });
    // Opened by no screen: a preview only.
    RouteTable::define(router, QStringLiteral("/repay_share_page"),
                       [](const RouteArgs &args) { return new RepayShareView(args.arguments); });
    RouteTable::define(router, QStringLiteral("/borrow_repay_list_page"), [](const RouteArgs &) { return new BorrowRepayListPage; });
    RouteTable::define(router, QStringLiteral("/borrow_repay_detail_page"), [](const RouteArgs &args) {
        // Unlike typedArgument, this has no type check of its own and relies on the table's
        // "BorrowRepayItem" rule. If that rule is dropped, a variant of an unrelated type would
        // give a default-constructed record here.
        return new BorrowRepayDetailPage(args.value(QStringLiteral("borrowRepayItem")).value<BorrowRepayItem>());
    });
    RouteTable::define(router, QStringLiteral("/prepay_draw_list_page"), [](const RouteArgs &) { return new PrepayDrawListPage; });
    RouteTable::define(router, QStringLiteral("/prepay_draw_detail_page"), [](const RouteArgs &args) {
        // Depends on the table's "PrepayDrawItem" rule in the same way, so key and type name must
        // be changed in both places together.
        return new PrepayDrawDetailPage(args.value(QStringLiteral("prepayDrawItem")).value<PrepayDrawItem>());
    });
    RouteTable::define(router, QStringLiteral("/operate_logs_list_page"), [](const RouteArgs &args) {
        // A `type` of 3 opens the list for 3, and a missing one opens it for 0. The cast narrows
        // to int, so larger values do not survive.
        return new OperateLogsListPage(int(args.integer(QStringLiteral("type")).value_or(0)));
    });
    RouteTable::define(router, QStringLiteral("/operate_logs_detail_page"), [](const RouteArgs &args) {
        // The key is plain `data`, not a name taken from the record type as in the two detail
        // pages above.
        return new OperateLogsDetailPage(args.value(QStringLiteral("data")).value<OperationLogsItem>());
    });
}
