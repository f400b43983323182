// Renders the operator, account and mall pages, light and dark, at the window sizes under review,
// to PNG files: render_account <out dir>.
#include <QApplication>

#include "provider/kit_services.h"
#include "common/user_providers.h"
#include "routers/mo_routes.h"
#include "settings/account_logout_page.h"
#include "settings/add_operator_page.h"
#include "settings/mall_order_list_page.h"
#include "settings/mall_page.h"
#include "settings/mall_product_detail_page.h"
#include "settings/modify_mobile_page.h"
#include "settings/modify_operator_page.h"
#include "settings/modify_pwd_page.h"
#include "settings/operator_page.h"
#include "settings/recommond_page.h"
#include "settings/reward_page.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/text_controller.h"

namespace {

// QSize(759, 720) gives "759x720", the size part of the picture names.
QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// The flags are passed as sale, modify, repay, which is not the order in which the object lists
// them. The values 2, 0, 1 give can_sale 2, can_modify 0 and can_repay 1.
JsonValue opRow(qint64 id, const QString &name, const QString &mobile, int sale, int modify, int repay) {
    return JsonValue{{"id", id},         {"name", name},         {"mobile", mobile},
                     {"can_sale", sale}, {"can_repay", repay}, {"can_modify", modify}};
}

// needAddr is 1 for the printer and the paper rolls and 0 for the message package and the
// membership, so the detail scenes can show both kinds.
JsonValue product(qint64 id, const QString &name, double price, const QString &priceDesc, const QString &desc,
                  int needAddr) {
    return JsonValue{{"name", name}, {"id", id},     {"price", price},
                     {"price_desc", priceDesc}, {"desc", desc}, {"need_addr", needAddr}};
}

}  // namespace

// Sets up the services, the fake API and the routes once, then goes through both themes and,
// within each, every window size. A scene sets its reply if it needs one, opens a window, pushes a
// page, lets it settle and saves a picture named after the scene, the size and the theme suffix.
int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. The
    // offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Before the render start: its hint store keeps the tips of every scene seen.
    KitServices::install();
    const QString out = startRender(argc, argv, QStringLiteral("render_account_out"));

    FakeApi api;
    api.setSignatureCheck(false);
    // Paths without a reply of their own get this error, so a scene whose page needs data has to
    // register its path first.
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::error(500, QStringLiteral("offline")); });
    configureNetFor(api);
    MoRoutes::initRoutes();
    // The detail scenes pick entries 0 and 2 by position, one that needs an address and one that
    // does not, so reordering this list changes what they show. Empty price and description texts
    // are included too.
    const JsonValue products(JsonValue::Array{
        product(100, QStringLiteral("收银小票打印机"), 399, QString(),
                QStringLiteral("58mm 热敏打印，蓝牙连接，开单后自动出小票，适合档口日常使用。"), 1),
        product(101, QStringLiteral("热敏打印纸（20卷）"), 45.5, QString(), QStringLiteral("57×50mm 规格，一箱 20 卷。"), 1),
        product(102, QStringLiteral("短信套餐"), 30, QStringLiteral("30元/500条"),
                QStringLiteral("还款、欠款提醒短信，购买后即时到账。"), 0),
        product(7, QStringLiteral("年度会员"), 199, QString(), QString(), 0)});
    // The orders are filled to different degrees: one with recipient and express number, one with
    // "0" as express number and no recipient, and one with an empty trade number and neither of
    // the other two. Each has another status.
    const JsonValue orders(JsonValue::Array{
        JsonValue{{"name", "收银小票打印机"}, {"price", 399}, {"order_status", 4}, {"recv_name", "王五"},
                  {"recv_mobile", "13800001234"}, {"recv_addr", "广州市白云区江南果菜批发市场 A 区 12 号档口"},
                  {"express_number", "SF1234567890"}, {"out_trade_no", "MO202603050001"}, {"date", 1772679600}},
        JsonValue{{"name", "短信套餐"}, {"price", 30}, {"order_status", 1}, {"express_number", "0"},
                  {"out_trade_no", "MO202603010007"}, {"date", 1772330000}},
        JsonValue{{"name", "热敏打印纸（20卷）"}, {"price", 45.5}, {"order_status", 2}, {"out_trade_no", ""},
                  {"date", 1772200000}}});
    // The names cover an emoji, plain text and an empty string. The modify scene uses row 1, so
    // its place matters.
    const JsonValue rows(JsonValue::Array{opRow(1, QStringLiteral("😀店员"), QStringLiteral("13800000001"), 1, 1, 1),
                                          opRow(2, QStringLiteral("李记账"), QStringLiteral("13800000002"), 1, 0, 0),
                                          opRow(3, QString(), QStringLiteral("13800000003"), 2, 0, 1)});

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        // The container belongs to the theme pass, so the user is signed in again in each pass.
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        UserInfo user = renderUser(1, 1);
        user.mobile = QStringLiteral("13800001234");
        user.balance = 150;
        signInAs(c, user, renderBook());
        // The forms also on low windows, where their main button is pinned under the fields.
        for (QSize size : {QSize(1280, 720), QSize(759, 720), QSize(900, 500), QSize(800, 480)}) {
            const QString sz = sizeName(size);
            // True for 900x500 and 800x480, which skip the operator list, reward, mall list and
            // order scenes. 1280x720 and 759x720 get every scene.
            const bool formsOnly = size.height() < 720;
            if (!formsOnly) {
                api.on("operator_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
                // Every scene has a window of its own in its own block. It is destroyed at the
                // closing brace, so nothing typed or opened there carries over into the next
                // scene.
                RenderWindow s(size);
                s.show(50, true);
                s.push(new OperatorPage, QStringLiteral("/operator"));
                // Scenes whose page is given a reply settle for 300, the others for 200, and those
                // that open a dialog for 500 after the call that opens it.
                settleScene(300);
                renderShot(&s.window, out, QStringLiteral("operators_empty_%1").arg(sz) + theme);
            }
            if (!formsOnly) {
                // The same path now answers with rows. The reply is set before the page is
                // created, so its first load already gets them.
                api.on("operator_list", FakeApi::ok(rows));
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new OperatorPage, QStringLiteral("/operator"));
                settleScene(300);
                renderShot(&s.window, out, QStringLiteral("operators_%1").arg(sz) + theme);
                // Opened only after the plain list is saved, so one window serves both pictures.
                page->list()->openSwipe(0, false);
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("operators_swiped_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new AddOperatorPage, QStringLiteral("/add_operator"));
                settleScene(200);
                // The fields are reached by position: name, mobile number, then password. A change
                // of their order in AddOperatorPage would put these texts into the wrong boxes.
                page->field(0)->controller()->setText(QStringLiteral("小周"));
                page->field(1)->controller()->setText(QStringLiteral("13900000031"));
                page->field(2)->controller()->setText(QStringLiteral("zhou123"));
                settleScene(100);
                renderShot(&s.window, out, QStringLiteral("add_operator_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                // Row 1 has can_sale 1 and the other two flags 0, so the page opens with mixed
                // permissions.
                const OperatorInfo op = OperatorInfo::fromJson(rows.toArray().at(1));
                auto *page = s.push(new ModifyOperatorPage(op), QStringLiteral("/modify_operator"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("modify_operator_%1").arg(sz) + theme);
                // Hands the new number and its code straight to the page, so the verified state is
                // reached without going through another page.
                page->applyMobileResult(QVariantMap{{"mobile", "13900000009"}, {"code", "5678"}});
                settleScene(100);
                renderShot(&s.window, out, QStringLiteral("modify_operator_verified_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new ModifyPwdPage, QStringLiteral("/reset_pwd"));
                settleScene(200);
                page->entryText()->setText(QStringLiteral("newpass1"));
                settleScene(100);
                renderShot(&s.window, out, QStringLiteral("modify_pwd_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new ModifyMobilePage, QStringLiteral("/modify_mobile"));
                settleScene(200);
                page->entryText()->setText(QStringLiteral("13900002222"));
                settleScene(100);
                renderShot(&s.window, out, QStringLiteral("modify_mobile_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new AccountLogoutPage, QStringLiteral("/account_logout"));
                settleScene(200);
                // Both the password and the code are filled in before submit() is called below,
                // and the filled form is saved before the dialog covers it.
                page->entryText()->setText(QStringLiteral("secret1"));
                page->codeText()->setText(QStringLiteral("1357"));
                settleScene(100);
                renderShot(&s.window, out, QStringLiteral("account_logout_%1").arg(sz) + theme);
                page->submit();
                settleScene(500);
                renderShot(&s.window, out, QStringLiteral("account_logout_dialog_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                s.push(new RecommondPage, QStringLiteral("/recommond"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("recommond_%1").arg(sz) + theme);
            }
            {
                // A referrer already set: the number locked.
                UserInfo referred = *c.read(UserProviders::userInfo);
                referred.rec_mobile = QStringLiteral("13700007777");
                c.notifier(UserProviders::userInfo).loginSuccess(referred);
                RenderWindow s(size);
                s.show(50, true);
                s.push(new RecommondPage, QStringLiteral("/recommond"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("recommond_set_%1").arg(sz) + theme);
                // Undone after the picture is saved. The container is shared by all sizes of this
                // pass, so otherwise the plain scene of the next size would show the locked number
                // as well.
                referred.rec_mobile.clear();
                c.notifier(UserProviders::userInfo).loginSuccess(referred);
            }
            if (!formsOnly) {
                // Answers with the same user that was signed in, balance 150 included, so a reload
                // does not change the account on the page.
                api.on("user_info", FakeApi::ok(user.toJson()));
                RenderWindow s(size);
                s.show(50, true);
                s.push(new RewardPage, QStringLiteral("/reward"));
                settleScene(300);
                renderShot(&s.window, out, QStringLiteral("reward_%1").arg(sz) + theme);
            }
            if (!formsOnly) {
                api.on("product_list", FakeApi::ok(products));
                RenderWindow s(size);
                s.show(50, true);
                s.push(new MallPage, QStringLiteral("/mall"));
                settleScene(300);
                renderShot(&s.window, out, QStringLiteral("mall_%1").arg(sz) + theme);
            }
            if (!formsOnly) {
                // Replaces the product reply for the empty state. The next size sets the filled
                // list again before its own mall scene.
                api.on("product_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
                RenderWindow s(size);
                s.show(50, true);
                s.push(new MallPage, QStringLiteral("/mall"));
                settleScene(300);
                renderShot(&s.window, out, QStringLiteral("mall_empty_%1").arg(sz) + theme);
            }
            // The detail page takes its product from the constructor, so no product reply is
            // needed. Entry 0 becomes the "address" picture and entry 2 the "service" one, on low
            // windows too.
            for (int i : {0, 2}) {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new MallProductDetailPage(MallProduct::fromJson(products.toArray().at(i))),
                                    QStringLiteral("/mall_product_detail"));
                settleScene(200);
                renderShot(&s.window, out,
                           QStringLiteral("mall_detail_%1_%2").arg(i == 0 ? "address" : "service", sz) + theme);
                // The payment notice is rendered only for the product with an address, once per
                // size and theme.
                if (i == 0) {
                    page->pay();
                    settleScene(500);
                    renderShot(&s.window, out, QStringLiteral("mall_pay_notice_%1").arg(sz) + theme);
                }
            }
            if (!formsOnly) {
                api.on("order_list", FakeApi::ok(orders));
                RenderWindow s(size);
                s.show(50, true);
                s.push(new MallOrderListPage, QStringLiteral("/mall_orders"));
                settleScene(300);
                renderShot(&s.window, out, QStringLiteral("mall_orders_%1").arg(sz) + theme);
            }
        }
    }
    // What finishRender() returns becomes the exit status of the program.
    return finishRender();
}
