/*
 * Registers a page builder for each path of the Setting area, under the argument rules of the
 * route table. Most builders ignore their arguments and just create the page. The two that need a
 * record, for editing an operator and for showing a mall product, check its type first and return
 * null when it is not there. initRouter has to run on a router before these paths can be opened on
 * it.
 */
#include "routers/setting_router.h"

#include "printer/printer_settings_page.h"
#include "routers/path_router.h"
#include "routers/route_table.h"
#include "shell/web_view_page.h"
#include "settings/about_page.h"
#include "settings/account_logout_page.h"
#include "settings/add_operator_page.h"
#include "settings/book_setting_page.h"
#include "settings/car_goods_setting_page.h"
#include "settings/custom_add_sale_item_page.h"
#include "settings/mall_order_list_page.h"
#include "settings/mall_page.h"
#include "settings/mall_product_detail_page.h"
#include "settings/modify_mobile_page.h"
#include "settings/modify_operator_page.h"
#include "settings/modify_pwd_page.h"
#include "settings/operator_page.h"
#include "settings/recommond_page.h"
#include "settings/reward_page.h"

// Registering creates no page: a builder runs later and makes a new page each time. It passes no
// parent, so whoever runs it has to take ownership of the widget.
void SettingRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/mall_protocol_web_view"),
                       [](const RouteArgs &) { return new WebViewPage; });
    RouteTable::define(router, QStringLiteral("/printer_settings"),
                       [](const RouteArgs &) { return new PrinterSettingsPage; });
    RouteTable::define(router, QStringLiteral("/book_setting"), [](const RouteArgs &) { return new BookSettingPage; });
    RouteTable::define(router, QStringLiteral("/custom_add_sale_item"),
                       [](const RouteArgs &) { return new CustomAddSaleItemPage; });
    RouteTable::define(router, QStringLiteral("/car_goods_setting"),
                       [](const RouteArgs &) { return new CarGoodsSettingPage; });
    RouteTable::define(router, QStringLiteral("/about"), [](const RouteArgs &) { return new AboutPage; });
    RouteTable::define(router, QStringLiteral("/operator"), [](const RouteArgs &) { return new OperatorPage; });
    RouteTable::define(router, QStringLiteral("/add_operator"), [](const RouteArgs &) { return new AddOperatorPage; });
    // Without its operator the page is not built, as for an unknown path.
    RouteTable::define(router, QStringLiteral("/modify_operator"), [](const RouteArgs &args) -> QWidget * {
        // toMap gives an empty map when the arguments are not a map, and a missing key gives an
        // invalid variant, so neither case needs a branch of its own before the type check.
        const QVariant op = args.arguments.toMap().value(QStringLiteral("operator"));
        // The exact type is required. canConvert alone would also accept another type that has a
        // registered conversion to OperatorInfo.
        if (!op.canConvert<OperatorInfo>() || op.metaType() != QMetaType::fromType<OperatorInfo>())
            return nullptr;
        // The lambda names QWidget * as its return type because nullptr and this page pointer
        // would otherwise deduce two different types.
        return new ModifyOperatorPage(op.value<OperatorInfo>());
    });
    // Account, referral and mall.
    RouteTable::define(router, QStringLiteral("/reset_pwd"), [](const RouteArgs &) { return new ModifyPwdPage; });
    // Builds the same page as "/reset_pwd" and passes nothing that tells the two paths apart, so a
    // change to ModifyPwdPage shows under both.
    RouteTable::define(router, QStringLiteral("/modify_pwd"), [](const RouteArgs &) { return new ModifyPwdPage; });
    RouteTable::define(router, QStringLiteral("/modify_mobile"), [](const RouteArgs &) { return new ModifyMobilePage; });
    // The account row of AboutPage pushes this path by its text, so the two spellings must stay
    // equal.
    RouteTable::define(router, QStringLiteral("/account_logout"),
                       [](const RouteArgs &) { return new AccountLogoutPage; });
    RouteTable::define(router, QStringLiteral("/recommond"), [](const RouteArgs &) { return new RecommondPage; });
    RouteTable::define(router, QStringLiteral("/reward"), [](const RouteArgs &) { return new RewardPage; });
    RouteTable::define(router, QStringLiteral("/mall"), [](const RouteArgs &) { return new MallPage; });
    RouteTable::define(router, QStringLiteral("/mall_orders"), [](const RouteArgs &) { return new MallOrderListPage; });
    // Without its product the page is not built, as for an unknown path.
    RouteTable::define(router, QStringLiteral("/mall_product_detail"), [](const RouteArgs &args) -> QWidget * {
        const QVariant product = args.arguments.toMap().value(QStringLiteral("product"));
        // One comparison covers a missing key, arguments that are no map and a record of another
        // type, since an invalid variant has no type that could equal MallProduct.
        if (product.metaType() != QMetaType::fromType<MallProduct>())
            return nullptr;
        return new MallProductDetailPage(product.value<MallProduct>());
    });
}
