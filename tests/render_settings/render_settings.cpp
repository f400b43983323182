// Renders the settings tab and the pages behind it, light and dark, at the window sizes under
// review, and an input dialog of the book settings at the largest font, to PNG files:
// render_settings <out dir>.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "common/book_providers.h"
#include "routers/mo_routes.h"
#include "settings/about_page.h"
#include "settings/book_setting_page.h"
#include "settings/car_goods_setting_page.h"
#include "settings/custom_add_sale_item_page.h"
#include "settings/setting_item.h"
#include "settings/setting_page.h"
#include "pages/parts/settings_choice_sheet.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "widgets/overlay_host.h"

namespace {

// Signs in with a book whose names and amounts are filled in, so the settings have values to show.
// The operator differs from the administrator in user type and in having no lock password.
void signIn(StateContainer &c, bool admin) {
    UserInfo u = renderUser(1, admin ? 1 : 0);
    u.name = QStringLiteral("王五");
    u.mobile = QStringLiteral("13800001234");
    u.balance = 36;
    u.lock_pwd = admin ? QStringLiteral("1234") : QString();
    BookInfo b = renderBook();
    b.twz_name = QStringLiteral("王五蔬菜批发");
    b.is_mljq = 1;
    b.ml_amount = QStringLiteral("12.5");
    b.is_remain_last_goods = 1;
    b.add_name_1 = QStringLiteral("下车费");
    b.sub_name_1 = QStringLiteral("折扣");
    b.cg_name_1 = QStringLiteral("进场费");
    // Names one and three are set here, while the second keeps what renderBook() gave it.
    b.cg_name_3 = QStringLiteral("三轮费");
    // Comes last, once the user and the book are complete.
    signInAs(c, u, b);
}

// Width first: QSize(759, 900) becomes 759x900.
QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

}  // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. It
    // replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_settings_out"));

    // Declared outside the theme loop, so the server outlives every window that may send it a
    // request.
    FakeApi api;
    api.setSignatureCheck(false);
    // Every request fails with the same error, so the values in the pictures come from signIn()
    // and not from a reply.
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::error(500, QStringLiteral("offline")); });
    configureNetFor(api);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();

        // The tab, as administrator and as operator.
        for (bool admin : {true, false}) {
            // Changes the account within the same container, so it has to happen before the page
            // is built.
            signIn(c, admin);
            for (QSize size : {QSize(1280, 720), QSize(1600, 900), QSize(759, 900)}) {
                RenderWindow s(size, new SettingPage, QStringLiteral("/home_page"));
                s.show(150, true);
                renderShot(&s.window, out,
                           QStringLiteral("tab_%1_%2").arg(admin ? "admin" : "operator", sizeName(size)) + theme);
                // The end of the list: the logout card and the version line.
                auto *tab = s.window.findChild<SettingPage *>();
                // The maximum is read after the window has been shown and settled. Before the
                // layout has run, the scroll range would not yet match the content.
                tab->sectionsArea()->verticalScrollBar()->setValue(tab->sectionsArea()->verticalScrollBar()->maximum());
                settleScene(50);
                renderShot(&s.window, out,
                           QStringLiteral("tab_end_%1_%2").arg(admin ? "admin" : "operator", sizeName(size)) + theme);
            }
        }
        // The loop above ends with the operator, so the administrator is signed in again for
        // everything that follows.
        signIn(c, true);
        // Where the keys are once a sheet closes: back on the row that opened it.
        for (QSize size : {QSize(1280, 720), QSize(420, 800)}) {
            for (const QString &title : {QStringLiteral("主题模式"), QStringLiteral("字体大小")}) {
                auto *tab = new SettingPage;
                RenderWindow s(size, tab, QStringLiteral("/home_page"));
                s.show(100, true);
                // Qt sets this attribute itself when a Tab key press moves the focus. Here the
                // focus comes from a call, so it is set by hand to let the focus mark be drawn.
                s.window.setAttribute(Qt::WA_KeyboardFocusChange, true);
                // The row must have the focus before the sheet opens, or there would be nothing to
                // return to when it closes.
                tab->row(title)->setFocus(Qt::TabFocusReason);
                SettingsChoiceSheet *sheet = title == u"主题模式" ? tab->openThemeSheet() : tab->openFontSheet();
                settleScene(300);
                // The sheet is not touched after this call, as closing may destroy it.
                sheet->close();
                settleScene(400);
                renderShot(&s.window, out,
                           QStringLiteral("sheet_closed_%1_%2").arg(title == u"主题模式" ? "theme" : "font", sizeName(size)) +
                               theme);
            }
        }
        // The forms also on low windows, where their save button is pinned under the fields.
        for (QSize size : {QSize(1280, 720), QSize(759, 900), QSize(900, 500), QSize(800, 480)}) {
            const QString sz = sizeName(size);
            // True for 900x500 and 800x480. A height of exactly 720 is not below the limit, so
            // 1280x720 still gets the sheets, the logout dialog and the about page.
            const bool formsOnly = size.height() < 720;
            if (!formsOnly) {
                // Each picture gets a new tab in its own window and scope, so a sheet left open
                // here cannot cover the next one.
                auto *tab = new SettingPage;
                RenderWindow s(size, tab, QStringLiteral("/home_page"));
                s.show(100, true);
                tab->openThemeSheet();
                settleScene(400);
                renderShot(&s.window, out, QStringLiteral("sheet_theme_%1").arg(sz) + theme);
            }
            if (!formsOnly) {
                auto *tab = new SettingPage;
                RenderWindow s(size, tab, QStringLiteral("/home_page"));
                s.show(100, true);
                tab->openFontSheet();
                settleScene(400);
                renderShot(&s.window, out, QStringLiteral("sheet_font_%1").arg(sz) + theme);
            }
            if (!formsOnly) {
                auto *tab = new SettingPage;
                RenderWindow s(size, tab, QStringLiteral("/home_page"));
                s.show(100, true);
                // The dialog is only opened and never answered, so the sign-in stays as it is for
                // the later pictures.
                tab->confirmLogout();
                settleScene(500);
                renderShot(&s.window, out, QStringLiteral("dialog_logout_%1").arg(sz) + theme);
            }
            if (!formsOnly) {
                RenderWindow s(size);
                s.show(50, true);
                s.push(new AboutPage, QStringLiteral("/about"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("about_%1").arg(sz) + theme);
            }
            {
                // The window is shown before the page is pushed, so the page opens in a window
                // that already has its size.
                RenderWindow s(size);
                s.show(50, true);
                s.push(new BookSettingPage, QStringLiteral("/book_setting"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("book_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new CustomAddSaleItemPage, QStringLiteral("/custom_add_sale_item"));
                settleScene(200);
                // Fields 0 and 2 are filled and field 1 is left as the page starts it, so the
                // picture has typed and untouched amounts side by side. The pause after it lets
                // the page react to the new texts.
                page->amountField(0)->lineEdit()->setText(QStringLiteral("50"));
                page->amountField(2)->lineEdit()->setText(QStringLiteral("10"));
                settleScene(100);
                renderShot(&s.window, out, QStringLiteral("formula_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                s.push(new CarGoodsSettingPage, QStringLiteral("/car_goods_setting"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("cost_names_%1").arg(sz) + theme);
            }
        }
        // An input dialog of a page at the largest font a user can choose, its start text in place.
        const RenderFontOption largest(RenderFontOption::largest());
        // The font option above lasts to the end of this theme's round. These dialogs therefore
        // come last, where the larger font cannot reach the other pictures.
        for (QSize size : renderSizes({QSize(1280, 720), QSize(420, 800)})) {
            RenderWindow s(size);
            s.show(50, true);
            auto *page = s.push(new BookSettingPage, QStringLiteral("/book_setting"));
            settleScene(200);
            // Opened once the page has settled, with a longer pause after it so that the dialog is
            // fully up in the picture.
            page->openStallNameDialog();
            settleScene(400);
            renderShot(&s.window, out, QStringLiteral("dialog_stall_name_large_%1").arg(sizeName(size)) + theme);
        }
    }
    return finishRender();
}
