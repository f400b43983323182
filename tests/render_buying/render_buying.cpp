// Renders the buying list of a buyer account inside the record tab (empty, with lines of every
// state, compact with a card swiped open), light and dark: render_buying <out dir>.
#include <QApplication>

#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "data/goods_provider.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/buyer_record_page.h"
#include "home/page/add_sale/detail_record_page.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"

namespace {

// The record tab, the buying list inside.
struct Shell : RenderWindow {
    // The page is pushed before the window is shown, and show() then gives it time to settle, so a
    // constructed Shell is ready for its picture.
    explicit Shell(QSize size) : RenderWindow(size) {
        push(new AddSalePage, QStringLiteral("/add_sale_page"));
        show(200);
    }
    // Searches the whole widget tree on each call and returns null when the window holds no buying
    // list.
    BuyerRecordPage *list() const { return window.findChild<BuyerRecordPage *>(); }
};

// Lines of every state: round-off settled, settled, owing, incomplete.
QList<AddSaleItem> lines(qint64 today) {
    // By weight 200 x 3 = 600; 560 received leaves 40, which the flag below marks as rounded off.
    // The count of 10 boxes plays no part in the total.
    AddSaleItem a;
    a.buyer_id = 3;
    a.goods_name = QStringLiteral("大白菜");
    a.count = QStringLiteral("10");
    a.unit_name = QStringLiteral("箱");
    a.weight = QStringLiteral("200");
    a.unit = QStringLiteral("3");
    a.total_amount = QStringLiteral("600");
    a.should_amount = QStringLiteral("600");
    a.real_amount = QStringLiteral("560");
    a.debt = QStringLiteral("40");
    a.is_mljq = 1;
    a.sale_date = today;
    // A copy keeps buyer, quantities, price and total; only name, flag, payment and date differ.
    // 600 received on 600 leaves 0.
    AddSaleItem b = a;
    b.goods_name = QStringLiteral("红富士苹果（精选一级）");
    b.is_mljq = 0;
    b.real_amount = QStringLiteral("600");
    b.debt = QStringLiteral("0");
    // The dates are in seconds, so 86400 x 3 puts this line three days back.
    b.sale_date = today - 86400 * 3;
    // Starts from a blank item, so it has no sale date. By count 4 x 25.5 = 102, and 50 received
    // leaves 52 owing.
    AddSaleItem c;
    c.buyer_id = 3;
    c.goods_name = QStringLiteral("土豆");
    c.count = QStringLiteral("4");
    c.is_calculate_by_count = 1;
    c.unit = QStringLiteral("25.5");
    c.total_amount = QStringLiteral("102");
    c.should_amount = QStringLiteral("102");
    c.real_amount = QStringLiteral("50");
    c.debt = QStringLiteral("52");
    // Only a name and a weight: without price, total and buyer the line stays incomplete.
    AddSaleItem d;
    d.goods_name = QStringLiteral("西红柿");
    d.weight = QStringLiteral("35");
    return {a, b, c, d};
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_buying_out"));
    FakeApi api;
    answerListsEmpty(api);
    configureNetFor(api);
    // Both registrations happen once, before the first record tab is built.
    BuyerRecordPage::registerEntrySlots();
    DetailRecordPage::registerEntrySlots();

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        MoStorage::setHasShownBuyerAddSaleGuide();
        signInAs(c, renderUser(2), renderBook(false));
        QList<GoodsItem> often;
        for (const QString &name : {QStringLiteral("大白菜"), QStringLiteral("土豆"), QStringLiteral("西红柿")}) {
            GoodsItem g;
            // Gives the ids 1, 2 and 3, from the list size before the append.
            g.id = often.size() + 1;
            g.name = name;
            g.is_often = QStringLiteral("1");
            often << g;
        }
        hooks(c.notifier(GoodsProvider::goodsState))._setData(often, false, true);
        auto &draft = c.notifier(AddSaleProvider::addSaleState);
        // Taken once per theme, so the lines carry the same dates at each size.
        const qint64 today = QDateTime::currentSecsSinceEpoch();
        for (QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(719, 900), QSize(700, 900)}) {
            const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) + theme;
            // Clears the lines left by the previous size, which would otherwise show in the empty
            // picture.
            draft.replaceBatchSaleData({});
            {
                // This window is closed at the end of the block; the pictures with lines come from
                // a new one.
                Shell s(size);
                renderShot(&s.window, out, QStringLiteral("buying_empty_") + tag);
            }
            draft.replaceBatchSaleData(lines(today));
            Shell s(size);
            renderShot(&s.window, out, QStringLiteral("buying_lines_") + tag);
            // The page itself decides whether it is compact, so no width is repeated here. When it
            // is not, or no list is found, the swipe pictures are skipped for this size.
            if (BuyerRecordPage *page = s.list(); page && page->isCompact()) {
                page->compactList()->openSwipe(1, false, AppListView::SwipeSide::Leading);
                page->compactList()->openSwipe(2, false);  // one row open at a time: the last one shows
                settleScene(50);
                renderShot(&s.window, out, QStringLiteral("buying_swiped_trailing_") + tag);
                // Opening this row closes the one opened for the picture before, so nothing has to
                // be closed by hand.
                page->compactList()->openSwipe(1, false, AppListView::SwipeSide::Leading);
                settleScene(50);
                renderShot(&s.window, out, QStringLiteral("buying_swiped_leading_") + tag);
            }
        }
    }
    return finishRender();
}
