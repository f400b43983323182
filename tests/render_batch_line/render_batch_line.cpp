// Renders the batch line form over the record tab: a new line opened from the goods rail (by
// weight, gross and tare, the tare hint showing) and a line opened for editing (by pieces,
// reverse priced), light and dark, to PNG files for review: render_batch_line <out dir>.
#include <QApplication>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/batch_add_record_page.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/samples.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"

int main(int argc, char **argv) {
    // Has to precede QApplication, since the platform is chosen in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_batch_line_out"));
    FakeApi api;
    // The server side has no goods; the one goods item used below is put into the provider by
    // hand.
    api.on("goods_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    configureNetFor(api);

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        MoStorage::setHasShownSellerAddSaleGuide();
        // Keeps the record tab under the form in the list layout instead of the grid.
        MoStorage::setBatchExcelSheet(false);
        UserInfo u = samples::user(21);
        u.is_admin = 1;
        c.notifier(UserProviders::userInfo).loginSuccess(u);
        BookInfo b = samples::book();
        // Both custom amounts get a name before the book is stored. The extra amount typed into
        // the new line further down belongs to the first of them.
        b.add_name_1 = QStringLiteral("运费");
        b.sub_name_1 = QStringLiteral("-损耗");
        c.notifier(BookProviders::bookInfo).onSuccess(b);
        const GoodsItem g = samples::goods(1, QStringLiteral("大白菜"), QStringLiteral("件"), QStringLiteral("2.5"));
        // The same item is later chosen in the draft, so the goods on the form is also one of the
        // goods in the provider.
        hooks(c.notifier(GoodsProvider::goodsState))._setData({g}, false, true);
        auto &draft = c.notifier(AddSaleProvider::addSaleState);
        draft.setSaleType(2);
        draft.setBuyerItem(samples::buyer());

        for (QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(700, 900), QSize(500, 900)}) {
            const QString at = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
            {  // a rail tap: the goods is chosen, then the form opens for a new line
                // The draft is shared by all sizes, and the round before ended with a line by
                // count opened for editing. Each mode is therefore set again here before the form
                // opens.
                draft.setPriceByCount(false);
                draft.setCalcPriceConverse(false);
                draft.setGrossTareMode(true);
                draft.setGoodsItem(g);
                RenderWindow s(size, new AddSalePage);
                s.show(200);
                // Without an index the form opens for a new line; the edit case below passes one.
                BatchAddRecordPage::show(s.nav->topPage());
                settleScene(400);
                // Filled only after the form has opened, so that whatever it writes into its
                // fields on opening comes first. The key 3 has to match the one used for the focus
                // index below, or the two would belong to different forms.
                auto &fields = c.notifier(SaleInputProviders::saleInputManagerProvider(3));
                fields.field(ControllerType::grossWeight)->setText(QStringLiteral("100"));
                // The minus sign is part of the text, as if it had been typed.
                fields.field(ControllerType::tareWeight)->setText(QStringLiteral("-5"));
                fields.field(ControllerType::addAmount1)->setText(QStringLiteral("10"));
                // The focused field is set through the shared state and not by focusing a widget;
                // the state holds the enum value as an int.
                c.holder(SaleInputProviders::focusIndexProvider(3)).setState(int(ControllerType::tareWeight));
                settleScene(500);
                renderShot(&s.window, out, QStringLiteral("new") + at + theme);
            }
            {  // a reverse-priced line of the list opened for editing
                // The unit price is left out: the total of 120 for 4 pieces works out at 30 each.
                // With 100 received, 20 of the 120 stays open.
                AddSaleItem line;
                line.goods_name = g.name;
                line.count = QStringLiteral("4");
                line.unit_name = QStringLiteral("件");
                line.total_amount = QStringLiteral("120");
                line.should_amount = QStringLiteral("120");
                line.real_amount = QStringLiteral("100");
                line.note = QStringLiteral("老客户，下午来拉");
                line.is_calculate_by_count = 1;
                line.is_mljq = 1;
                line.type = 3;
                // The line must be in the draft before the form opens, because the form is given
                // only its index, 0.
                draft.replaceBatchSaleData({line});
                RenderWindow s(size, new AddSalePage);
                s.show(200);
                BatchAddRecordPage::show(s.nav->topPage(), 0);
                settleScene(700);
                renderShot(&s.window, out, QStringLiteral("edit") + at + theme);
                // Emptied so that the form for a new line at the next size does not open over this
                // line.
                draft.replaceBatchSaleData({});
            }
        }
    }
    return finishRender();
}
