// Renders the truck-load settlement page, light and dark, at the window sizes under review, to
// PNG files: render_settle <out dir>.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "data/add_sale_provider.h"
#include "home/page/statistic/truck_load_form_page.h"
#include "routers/mo_routes.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"

namespace {

// Signs in before a page is built. On top of the render book it sets the second and fifth cost
// names; main() later types an amount through costField(5).
void signIn(StateContainer &c) {
    UserInfo u = renderUser(2);
    u.name = QStringLiteral("李买家");
    BookInfo b = renderBook();
    b.cg_name_2 = QStringLiteral("运费");
    b.cg_name_5 = QStringLiteral("装卸搬运费");
    signInAs(c, u, b);
}

// Builds one draft row from the texts as given: nothing is multiplied out from weight and unit,
// and the total and should amounts take the same text. An empty `real` makes a row with no
// received amount.
AddSaleItem line(const QString &goods, const QString &weight, const QString &should, const QString &real, int unit = 1) {
    AddSaleItem l;
    l.buyer_id = 31;
    l.goods_name = goods;
    l.weight = weight;
    l.unit = QStringLiteral("2");
    l.total_amount = should;
    l.should_amount = should;
    l.real_amount = real;
    l.is_calculate_by_count = 0;
    l.is_mljq = 0;
    l.type = 3;
    l.weight_unit = unit;
    return l;
}

}  // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. It
    // replaces whatever the environment held, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_settle_out"));

    FakeApi api;
    api.setSignatureCheck(false);
    configureNetFor(api);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        // The pass lives for one turn of the loop, so sign-in and draft are filled again for the
        // second theme.
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        signIn(c);
        AddSaleNotifier &draft = c.notifier(AddSaleProvider::addSaleState);
        // The same 3 that line() writes into a row's type, so the draft and its rows agree.
        draft.setSaleType(3);
        // One row received in full (600 of 600), one in part (100 of 166.5, with weight unit 2)
        // and one with no received amount entered.
        draft.replaceBatchSaleData({line(QStringLiteral("白菜"), QStringLiteral("200"), QStringLiteral("600"), QStringLiteral("600")),
                                    line(QStringLiteral("土豆"), QStringLiteral("55.5"), QStringLiteral("166.5"), QStringLiteral("100"), 2),
                                    line(QStringLiteral("胡萝卜"), QStringLiteral("80"), QStringLiteral("240"), QString())});
        for (QSize size : renderSizes({QSize(1280, 800), QSize(1280, 720), QSize(700, 900), QSize(500, 900)})) {
            RenderWindow s(size, new QLabel(QStringLiteral("buying list")), QStringLiteral("/add_sale_page"));
            s.show(100, true);
            auto *page = s.push(new TruckLoadFormPage(TruckLoadFormPage::Rules::settle()), QStringLiteral("/car_settle_save_page"));
            // The page has to be in place before its fields are filled; the second wait lets what
            // was typed show before the shot.
            settleScene(200);
            page->costField(5)->lineEdit()->setText(QStringLiteral("120"));
            page->noteField()->textEdit()->setPlainText(QStringLiteral("第3车，山东寿光"));
            settleScene(100);
            const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            renderShot(&s.window, out, QStringLiteral("settle_%1").arg(sz) + theme);
        }
    }
    return finishRender();
}
