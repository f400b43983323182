#include "routers/home_router.h"

#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/batch_record_page.h"
#include "home/page/add_sale/batch_add_record_page.h"
#include "home/page/add_sale/buyer_record_page.h"
#include "home/page/add_sale/detail_record_page.h"
#include "home/page/add_sale/modify_simple_record_page.h"
#include "home/page/add_sale/simple_record_page.h"
#include "home/page/borrow/borrow_list_page.h"
#include "home/page/borrow/borrow_or_prepay_repay_page.h"
#include "home/page/buyer/add_buyer_page.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "home/page/debt/debt_share_view.h"
#include "home/page/debt/modify_debt_log_page.h"
#include "home/page/buyer/buyer_choice_list_page.h"
#include "home/page/buyer/buyer_list_page.h"
#include "home/page/goods/add_goods_page.h"
#include "home/page/statistic/truck_load_form_page.h"
#include "home/page/goods/goods_choice_list_page.h"
#include "home/page/goods/goods_list_page.h"
#include "shell/home_page.h"
#include "shell/loading_page.h"
#include "home/page/prepay/add_prepay_or_borrow_page.h"
#include "home/page/prepay/prepay_list_page.h"
#include "home/page/sale_repay/buyer_sale_repay_page.h"
#include "home/page/sale_repay/sale_repay_page.h"
#include "shell/splash_page.h"
#include "home/page/statistic/today_debt_list_page.h"
#include "routers/path_router.h"
#include "routers/route_ids.h"
#include "routers/route_table.h"
#include "shell/web_view_page.h"

void HomeRouter::registerEntryPanels() {
    DetailRecordPage::registerEntrySlots();
    AddSaleEntrySlots::setPanelFactory(1, [] { return new SimpleRecordPage; });
    BatchRecordPage::registerEntrySlots();
    BatchAddRecordPage::registerEntrySlots();
    BuyerRecordPage::registerEntrySlots();
}

void HomeRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/loading_page"), [](const RouteArgs &) { return new LoadingPage; });
    RouteTable::define(router, QStringLiteral("/home_page"), [](const RouteArgs &) { return new HomePage; });
    RouteTable::define(router, QStringLiteral("/splash_page"), [](const RouteArgs &) { return new SplashPage; });
    // The entry forms and lists register their record-tab panels and line-form openers next to
    // this route, through AddSaleEntrySlots.
    RouteTable::define(router, QStringLiteral("/add_sale_page"), [](const RouteArgs &) { return new AddSalePage; });
    registerEntryPanels();
    // The route table has checked that "detailItem" holds a SaleItem.
    RouteTable::define(router, QStringLiteral("/modify_simple_record_page"), [](const RouteArgs &args) {
        return new ModifySimpleRecordPage(args.arguments.toMap().value(QStringLiteral("detailItem")).value<SaleItem>());
    });
    RouteTable::define(router, QStringLiteral("/detail_record_page"),
                       [](const RouteArgs &) { return new DetailRecordPage(false); });
    RouteTable::define(router, QStringLiteral("/modify_detail_record_page"), [](const RouteArgs &args) {
        return new ModifyDetailRecordPage(args.arguments.toMap().value(QStringLiteral("detailItem")).value<SaleItem>());
    });
    // The batch line form as a page of its own adds a new line.
    RouteTable::define(router, QStringLiteral("/batch_add_record_page"),
                       [](const RouteArgs &) { return new BatchAddRecordPage; });
    // The buying list settles its lines here; the page reads them from the draft.
    RouteTable::define(router, QStringLiteral("/car_settle_save_page"),
                       [](const RouteArgs &) { return new TruckLoadFormPage(TruckLoadFormPage::Rules::settle()); });
    RouteTable::define(router, QStringLiteral("/webview_page"), [](const RouteArgs &) { return new WebViewPage; });
    // An integer argument edits that record; any other argument adds one.
    RouteTable::define(router, QStringLiteral("/add_buyer_page"),
                       [](const RouteArgs &args) { return new AddBuyerPage(args.arguments); });
    RouteTable::define(router, QStringLiteral("/add_goods_page"),
                       [](const RouteArgs &args) { return new AddGoodsPage(args.arguments); });
    RouteTable::define(router, QStringLiteral("/buyer_list_page"), [](const RouteArgs &) { return new BuyerListPage; });
    RouteTable::define(router, QStringLiteral("/goods_list_page"), [](const RouteArgs &) { return new GoodsListPage; });
    // Their result is the chosen item, or none.
    RouteTable::define(router, QStringLiteral("/buyer_choice_list_page"),
                       [](const RouteArgs &) { return new BuyerChoiceListPage; });
    RouteTable::define(router, QStringLiteral("/goods_choice_list_page"),
                       [](const RouteArgs &) { return new GoodsChoiceListPage; });
    // A buyer's account; its argument is the debtor list's DebtBuyerItem.
    // The dashboard's "今日欠款"; the statistics area builds the same page.
    RouteTable::define(router, QStringLiteral("/today_debt_list_page"),
                       [](const RouteArgs &) { return new TodayDebtListPage; });
    RouteTable::define(router, QStringLiteral("/buyer_debt_detail_page"),
                       [](const RouteArgs &args) { return new BuyerDebtDetailPage(args.arguments); });
    // The route table has checked "recordId" and the optional "id"; "buyerName" is not used.
    RouteTable::define(router, QStringLiteral("/modify_debt_log_page"), [](const RouteArgs &args) {
        return new ModifyDebtLogPage(RouteIds::changedSaleIdOf(args), RouteIds::changeIdOf(args));
    });
    RouteTable::define(router, QStringLiteral("/debt_share_view"),
                       [](const RouteArgs &args) { return new DebtShareView(args.arguments); });
    // The repayment form reads the selection from the buyer-detail holder; the argument names the buyer.
    RouteTable::define(router, QStringLiteral("/buyer_sale_repay_page"),
                       [](const RouteArgs &args) { return new BuyerSaleRepayPage(args.arguments); });
    // The repay tab, also a screen of its own without an app bar.
    RouteTable::define(router, QStringLiteral("/sale_repay_page"), [](const RouteArgs &) { return new SaleRepayPage; });
    HomePage::setTabBuilder(1, [] { return new SaleRepayPage; });
    // 1 (or nothing) adds a prepayment, any other integer a loan.
    RouteTable::define(router, QStringLiteral("/add_prepay_or_borrow_page"),
                       [](const RouteArgs &args) { return new AddPrepayOrBorrowPage(args.arguments); });
    // The route table has checked the map's keys and types.
    RouteTable::define(router, QStringLiteral("/borrow_or_prepay_repay_page"), [](const RouteArgs &args) {
        return new BorrowOrPrepayRepayPage(BorrowOrPrepayRepayPage::Args::fromRoute(args.arguments));
    });
    // A map with "timeFilterType" (and the dates) opens on that range.
    RouteTable::define(router, QStringLiteral("/prepay_list"), [](const RouteArgs &args) { return new PrepayListPage(args.arguments); });
    RouteTable::define(router, QStringLiteral("/borrow_list"), [](const RouteArgs &args) { return new BorrowListPage(args.arguments); });
}
