// Renders the batch entry mode of the record tab (list and grid layouts, empty and with lines),
// light and dark, to PNG files for review: render_batch <out dir>.
#include <QApplication>

#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "data/goods_provider.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/batch_record_page.h"
#include "routers/mo_routes.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"

namespace {

// Fills the container of the current theme pass, so it has to run once in each pass. The goods go
// straight into the provider, because the fake API of this program answers requests with an empty
// list.
void signIn(StateContainer &c) {
    BookInfo b = renderBook();
    b.add_name_1 = QStringLiteral("运费");
    signInAs(c, renderUser(1, 1), b);
    QList<GoodsItem> goods;
    for (const char *name : {"大白菜", "土豆", "胡萝卜"}) {
        GoodsItem g;
        // The list size before the append gives the ids 5, 6 and 7.
        g.id = goods.size() + 5;
        g.name = QString::fromUtf8(name);
        g.is_often = QStringLiteral("1");
        goods << g;
    }
    hooks(c.notifier(GoodsProvider::goodsState))._setData(goods, false, true);
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setLastAddSaleType(8, 2, 21);
}

// The amounts are fixed texts that agree with each other; nothing is calculated here. The first
// line is by count and paid in full: 5 x 12 = 60, the extra 5 makes 65, and 65 received leaves a
// debt of 0.
QList<AddSaleItem> sampleLines() {
    AddSaleItem a;
    a.goods_name = QStringLiteral("大白菜");
    a.count = QStringLiteral("5");
    a.unit = QStringLiteral("12");
    a.unit_name = QStringLiteral("筐");
    a.total_amount = QStringLiteral("60");
    a.should_amount = QStringLiteral("65");
    a.add_amount_1 = QStringLiteral("5");
    a.add_name_1 = QStringLiteral("运费");
    a.real_amount = QStringLiteral("65");
    a.debt = QStringLiteral("0");
    a.is_calculate_by_count = 1;
    a.state = 1;
    a.type = 3;
    // By weight and partly paid: 50 gross less 2 tare is 48, 48 x 1.5 = 72, and 20 received leaves
    // 52 owing.
    AddSaleItem b;
    b.goods_name = QStringLiteral("土豆");
    b.weight = QStringLiteral("48");
    b.gross_weight = QStringLiteral("50");
    b.tare_weight = QStringLiteral("2");
    b.unit = QStringLiteral("1.5");
    b.total_amount = QStringLiteral("72");
    b.should_amount = QStringLiteral("72");
    b.real_amount = QStringLiteral("20");
    b.debt = QStringLiteral("52");
    b.is_calculate_by_count = 0;
    b.state = 0;
    b.weight_unit = 1;
    b.note = QStringLiteral("周五结清");
    b.type = 3;
    // Weight and price are set but no total or payment, so this line stays unfinished.
    AddSaleItem c;
    c.goods_name = QStringLiteral("胡萝卜");
    c.weight = QStringLiteral("20");
    c.unit = QStringLiteral("2");
    c.is_calculate_by_count = 0;
    c.type = 3;
    return {a, b, c};
}

}  // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_batch_out"));

    FakeApi api;
    api.setSignatureCheck(false);
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::ok(JsonValue(JsonValue::Array{})); });
    configureNetFor(api);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        signIn(c);
        // One draft serves all windows of the pass, so lines, buyer and modes carry over to the
        // next size unless they are reset.
        auto &draft = c.notifier(AddSaleProvider::addSaleState);
        draft.setSaleType(2);
        for (bool sheet : {false, true}) {
            // The layout is stored before the page is built, so the page starts in it.
            MoStorage::setBatchExcelSheet(sheet);
            const QString layout = sheet ? QStringLiteral("grid") : QStringLiteral("list");
            for (QSize size : {QSize(1280, 800), QSize(700, 900)}) {
                const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                RenderWindow s(size);
                s.show(100, true);
                s.push(new AddSalePage, QStringLiteral("/add_sale_page"));
                settleScene(300);
                // From the second round on the draft still holds the lines and the buyer of the
                // round before, so both go before the empty shot.
                draft.replaceBatchSaleData({});
                draft.setBatchBuyerItem(std::nullopt);
                settleScene(80);
                // The list at 1280x800 gives a name starting with batch_list_empty_1280x800, with
                // the theme suffix at the end.
                renderShot(&s.window, out, QStringLiteral("batch_%1_empty_%2").arg(layout, sz) + theme);
                BuyerItem buyer;
                buyer.id = 12;
                buyer.name = QStringLiteral("张三");
                draft.setBatchBuyerItem(buyer);
                draft.replaceBatchSaleData(sampleLines());
                settleScene(120);
                renderShot(&s.window, out, QStringLiteral("batch_%1_lines_%2").arg(layout, sz) + theme);
                if (sheet) {
                    draft.setGrossTareMode(true);
                    settleScene(120);
                    renderShot(&s.window, out, QStringLiteral("batch_grid_gross_tare_%1").arg(sz) + theme);
                    // The mode lives in the draft and not in the window. Left on, it would carry
                    // over into the lines shot of the next size.
                    draft.setGrossTareMode(false);
                }
            }
        }
        // The page alone in a narrow window.
        {
            // The loop above ended on the grid, so the list layout is chosen again. The sample
            // lines of its last round are still in the draft for this page.
            MoStorage::setBatchExcelSheet(false);
            RenderWindow s(QSize(420, 820));
            s.show(100, true);
            s.push(new BatchRecordPage, QStringLiteral("/batch"));
            settleScene(200);
            renderShot(&s.window, out, QStringLiteral("batch_page_420x820") + theme);
        }
        // Drops the batch lines once the last window of the pass is gone.
        draft.clearDraft({.clearBatchData = true});
    }
    return finishRender();
}
