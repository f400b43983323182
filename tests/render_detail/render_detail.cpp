// Renders the detailed sale form inline (record tab mode 0, with gross and tare and the tare
// hint), as a line editor over a list, and the edit page of a stored sale, light and dark, to
// PNG files for review: render_detail <out dir>.
#include <QApplication>
#include <QLabel>

#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/detail_record_form.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/detail_record_page.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"

namespace {

// `page` over `below` (a "home" label by default).
struct Shell : RenderWindow {
    // The page is pushed before the window is shown, so the first picture already has it on top. A
    // null `below` goes through to RenderWindow, which then supplies its own bottom widget.
    explicit Shell(QSize size, QWidget *page, bool opaque = true, QWidget *below = nullptr) : RenderWindow(size, below) {
        push(page, QStringLiteral("/page"), opaque);
        show(250);
    }
};

}  // namespace

// Each theme pass fills the draft once and then takes its scenes in order, with later scenes
// building on the same notifiers. The buyer and goods put in the draft at the start are still
// there for the restored form and the overlay, so moving a scene can change what another one
// shows.
int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before the next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_detail_out"));
    FakeApi api;
    answerListsEmpty(api);
    configureNetFor(api);
    // Done once, before the first page is built, because the entry slots serve the pages of both
    // passes.
    DetailRecordPage::registerEntrySlots();

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        MoStorage::setHasShownSellerAddSaleGuide();
        BookInfo b = renderBook();
        // This names the first extra amount of the book. The stored sale further down fills the
        // matching field, add_amount_1, with 10.50.
        b.add_name_1 = QStringLiteral("运费");
        b.sub_name_1 = QStringLiteral("-损耗");
        signInAs(c, renderUser(1, 1), b);
        GoodsItem g;
        g.id = 1;
        g.name = QStringLiteral("大白菜");
        g.unit = QStringLiteral("件");
        g.unit_price = QStringLiteral("2.5");
        g.is_often = QStringLiteral("1");
        // The hook puts the goods straight into the notifier, without a request.
        hooks(c.notifier(GoodsProvider::goodsState))._setData({g}, false, true);
        auto &draft = c.notifier(AddSaleProvider::addSaleState);
        // Gross and tare mode is a property of the draft, so it is switched on before the form
        // that reads it is built.
        draft.setGrossTareMode(true);
        BuyerItem buyer;
        buyer.id = 12;
        buyer.name = QStringLiteral("张三");
        draft.setBuyerItem(buyer);
        draft.setGoodsItem(g);

        for (QSize size : {QSize(1280, 720), QSize(719, 900)}) {
            auto *tab = new AddSalePage;
            Shell s(size, tab);
            // This is the manager for tab 0. Here the texts are entered after the page exists, as
            // a user would type them; the restored scene below does it the other way round.
            auto &fields = c.notifier(SaleInputProviders::saleInputManagerProvider(0));
            fields.field(ControllerType::grossWeight)->setText(QStringLiteral("100"));
            fields.field(ControllerType::tareWeight)->setText(QStringLiteral("-5"));
            fields.field(ControllerType::goodsPrice)->setText(QStringLiteral("2.5"));
            // The focus index holds the number of a ControllerType, which makes the tare row the
            // current one. The value -1, used further down, names no row.
            c.holder(SaleInputProviders::focusIndexProvider(0)).setState(int(ControllerType::tareWeight));
            settleScene(400);
            renderShot(&s.window, out, QStringLiteral("inline_%1x%2").arg(size.width()).arg(size.height()) + theme);
            // A switch reached by Tab shows its focus ring.
            if (auto *option = tab->findChild<AddSaleInlineOption *>()) {
                // Qt sets this attribute on a window when focus moves by the Tab key, and a
                // setFocus call from code does not. It needs no reset, since each size has its own
                // window.
                s.window.setAttribute(Qt::WA_KeyboardFocusChange, true);
                option->setFocus(Qt::TabFocusReason);
                settleScene(200);
                renderShot(&s.window, out,
                           QStringLiteral("inline_switch_focused_%1x%2").arg(size.width()).arg(size.height()) + theme);
            }
        }
        {
            // A sale left unsaved comes back at the largest font: the form names what it brought
            // back, and beside 保存 the amounts and the note whose rows are out of view.
            auto &fields = c.notifier(SaleInputProviders::saleInputManagerProvider(0));
            // Both texts are in the manager before the page is built, so the new form has to pick
            // them up from there instead of receiving them as input.
            fields.field(ControllerType::realAmount)->setText(QStringLiteral("37"));
            fields.field(ControllerType::note)->setText(QStringLiteral("abZ"));
            c.holder(SaleInputProviders::focusIndexProvider(0)).setState(-1);
            // Lives to the end of this block, so it covers both restored sizes, and the overlay
            // shots come after it is gone.
            const RenderFontOption font(RenderFontOption::largest());
            for (QSize size : renderSizes({QSize(900, 500), QSize(420, 800)})) {
                Shell s(size, new AddSalePage);
                settleScene(400);
                renderShot(&s.window, out, QStringLiteral("restored_large_%1x%2").arg(size.width()).arg(size.height()) + theme);
            }
            // Without clearing, the amount and the note would still be in tab 0's manager for the
            // scenes that follow.
            fields.field(ControllerType::realAmount)->clear();
            fields.field(ControllerType::note)->clear();
        }
        for (QSize size : {QSize(1280, 720), QSize(600, 900)}) {
            AddSaleItem line;
            line.goods_name = g.name;
            // The figures agree with each other: a count of 3 at a unit price of 2.5 makes the
            // total of 7.5. Note that `unit` holds the price here, not the name of a unit.
            line.count = QStringLiteral("3");
            line.unit = QStringLiteral("2.5");
            line.total_amount = QStringLiteral("7.5");
            line.is_calculate_by_count = 1;
            // The batch is replaced, not added to, so the second size also shows two lines and not
            // four.
            draft.replaceBatchSaleData({line, line});
            auto *below = new QLabel(QStringLiteral("采购清单"));
            // Pushed as not opaque, with the label beneath it, so that the picture shows the page
            // as an overlay.
            Shell s(size, new DetailRecordPage(true, 1), false, below);
            settleScene(300);
            renderShot(&s.window, out, QStringLiteral("overlay_%1x%2").arg(size.width()).arg(size.height()) + theme);
        }
        SaleItem sale;
        sale.id = 501;
        sale.buyer_id = 40;
        sale.buyer_name = QStringLiteral("李四");
        sale.goods_name = QStringLiteral("土豆");
        sale.count = QStringLiteral("4");
        sale.total_amount = QStringLiteral("120");
        // The amounts add up: 120 for the goods and 10.50 extra give 130.5 due. With 100 paid,
        // 30.50 stays open.
        sale.should_amount = QStringLiteral("130.5");
        sale.add_amount_1 = QStringLiteral("10.50");
        sale.real_amount = QStringLiteral("100");
        sale.note = QStringLiteral("老客户");
        sale.is_calculate_by_count = 1;
        sale.sale_date = 1700000000;
        for (QSize size : {QSize(1280, 720), QSize(719, 900)}) {
            Shell s(size, new ModifyDetailRecordPage(sale));
            renderShot(&s.window, out, QStringLiteral("edit_%1x%2").arg(size.width()).arg(size.height()) + theme);
        }
        // The counterparty reached by Tab: its ring, and it alone drawn as the current row.
        for (QSize size : {QSize(1280, 720), QSize(420, 800)}) {
            auto *page = new ModifyDetailRecordPage(sale);
            Shell s(size, page);
            s.window.setAttribute(Qt::WA_KeyboardFocusChange, true);
            // Rows are looked up by the number of their ControllerType. Focus is given only after
            // Shell has shown the window and the keyboard attribute is set, so the ring is there
            // when the picture is taken.
            page->form()->row(int(ControllerType::buyerName))->setFocus(Qt::TabFocusReason);
            settleScene(400);
            renderShot(&s.window, out, QStringLiteral("edit_buyer_keys_%1x%2").arg(size.width()).arg(size.height()) + theme);
        }
    }
    return finishRender();
}
