// Renders the buyer and goods pickers, the add pages, the unit sheet and the buyer filter field,
// light and dark, to PNG files for review: render_pickers <out dir>.
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>


#include "common/mo_storage.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "home/page/goods/goods_unit_choice_sheet.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "support/test_env.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"

namespace {




// The app's navigator over a bare backdrop, at `size`.
struct Window : RenderWindow {
    // Attaches this window's navigator to the app-wide navigator key before the window is shown,
    // so code that reaches the navigator through NavigatorProvider works on this scene. A later
    // Window attaches its own navigator in the same way.
    explicit Window(QSize size) : RenderWindow(size, new RenderBackdrop, QStringLiteral("/")) {
        NavigatorProvider::instance().navigatorKey().attach(nav);
        show(50);
    }
    // Closes the open overlay layers and lets the scene settle, so one window can serve several
    // shots without an earlier sheet lying under the next.
    void closeLayers() {
        for (OverlayLayer *l : OverlayHost::of(&window)->layers()) l->close();
        settleScene(50);
    }
};

// Fills the buyer and goods states through test hooks. The name and initials lists are parallel:
// the loops run over the names and index the initials with the same number, so a name added
// without its initials would read past the end. Ids count from 1, so row index 4 has id 5.
void fillLists(StateContainer &c) {
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四水果批发"), QStringLiteral("王五"),
                            QStringLiteral("赵六"), QStringLiteral("钱七"), QStringLiteral("孙八蔬菜店"),
                            QStringLiteral("周九"), QStringLiteral("吴老板"), QStringLiteral("郑记南北干货批发行长名字的买家"),
                            QStringLiteral("冯十一"), QStringLiteral("陈十二"), QStringLiteral("褚十三"),
                            QStringLiteral("卫十四"), QStringLiteral("蒋十五"), QStringLiteral("沈十六")};
    const QStringList initials{"zs", "lssgpf", "ww", "zl", "qq", "sbscd", "zj", "wlb", "zjgh", "fsy", "csr", "css",
                               "wss", "jsw", "ssl"};
    QList<BuyerItem> buyers;
    for (int i = 0; i < names.size(); ++i)
        buyers << BuyerItem{.id = i + 1, .name = names[i], .mobile = QStringLiteral("1390000%1").arg(i), .initials = initials[i]};
    hooks(c.notifier(BuyerProvider::buyerState))._setData(buyers, false, true);
    QList<GoodsItem> goods;
    const QStringList gnames{QStringLiteral("苹果"), QStringLiteral("香蕉"), QStringLiteral("西瓜"), QStringLiteral("葡萄"),
                             QStringLiteral("土豆"), QStringLiteral("大白菜"), QStringLiteral("红富士苹果特级大果精选一级礼盒"),
                             QStringLiteral("橙子"), QStringLiteral("梨")};
    const QStringList ginit{"pg", "xj", "xg", "pt", "td", "dbc", "hfspg", "cz", "l"};
    // The row index decides the variants. Indexes 0, 3 and 6 are sold by 斤 and the rest by 箱; odd
    // indexes cost 12.5 and even ones 0; indexes 1, 4 and 6 are marked as often used. Index 6, for
    // example, becomes id 7: the long name, 斤, price 0, often used.
    for (int i = 0; i < gnames.size(); ++i)
        goods << GoodsItem{.id = i + 1, .name = gnames[i], .unit = i % 3 ? QStringLiteral("箱") : QStringLiteral("斤"),
                           .unit_price = i % 2 ? QStringLiteral("12.5") : QStringLiteral("0"),
                           .is_often = (i == 1 || i == 4 || i == 6) ? QStringLiteral("1") : QStringLiteral("0"),
                           .initials = ginit[i]};
    hooks(c.notifier(GoodsProvider::goodsState))._setData(goods, false, true);
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_pickers_out"));
    TestStore store;
    MoStorage::init();
    // Ids 5 and 9 exist in the list that fillLists builds, and 9 is the buyer with the very long
    // name. They are stored before the first picker opens.
    MoStorage::sp().setValue(QStringLiteral("recent_buyer_ids_0"), QStringLiteral("5,9"));
    StateContainer container;
    container.installAsInstance();
    MoRoutes::initRoutes();
    fillLists(container);

    for (bool dark : {false, true}) {
        // Set before the pass builds its windows, so they are created under the right theme.
        KitTheme::setDark(dark);
        // Part of the file names below; without it the dark pass would overwrite the light
        // pictures.
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            Window w(QSize(1280, 720));
            showBuyerPicker(w.nav->topPage(), 3, {});
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("buyer_picker_dialog_") + theme);
            w.closeLayers();
            auto *goods = showGoodsPicker(w.nav->topPage(), 7, {});
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("goods_picker_dialog_") + theme);
            // No goods name contains this word, but six of the nine rows have it as their unit, so
            // the shot shows what a search does with text found outside the names.
            goods->searchEdit()->setText(QStringLiteral("箱"));
            settleScene(100);
            renderShot(&w.window, out, QStringLiteral("goods_picker_search_") + theme);
            // This text occurs in none of the names, units or initials filled in above.
            goods->searchEdit()->setText(QStringLiteral("没有"));
            settleScene(100);
            renderShot(&w.window, out, QStringLiteral("goods_picker_nomatch_") + theme);
            w.closeLayers();
            // The container outlives this window and fillLists runs once, so the list is kept here
            // and put back after the empty shot. Otherwise the later goods pages and the whole
            // dark pass would run without goods.
            const QList<GoodsItem> kept = container.read(GoodsProvider::goodsState).data;
            hooks(container.notifier(GoodsProvider::goodsState))._setData(QList<GoodsItem>{}, false, true);
            showGoodsPicker(w.nav->topPage(), std::nullopt, {});
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("goods_picker_empty_") + theme);
            w.closeLayers();
            hooks(container.notifier(GoodsProvider::goodsState))._setData(kept, false, true);
        }
        {
            Window w(QSize(390, 844));
            auto *picker = showBuyerPicker(w.nav->topPage(), 3, {});
            settleScene(400);
            // The Tab reason makes this count as keyboard focus. The ring index is set afterwards,
            // so 5 replaces a position chosen when the focus arrived.
            picker->grid()->setFocus(Qt::TabFocusReason);
            picker->grid()->setRingIndex(5);
            settleScene(50);
            renderShot(&w.window, out, QStringLiteral("buyer_picker_sheet_") + theme);
            w.closeLayers();
        }
        // Also on low windows, where the save button is pinned under the fields.
        for (const QSize &s : {QSize(1280, 720), QSize(500, 900), QSize(900, 500), QSize(800, 480)}) {
            // The tag carries the width alone. The four widths differ, so the names do too; a
            // further size with a width already used would overwrite its pictures.
            const QString tag = theme + QLatin1Char('_') + QString::number(s.width());
            Window w(s);
            // The three pages are pushed on top of one another and not popped, so each shot shows
            // the newest one.
            NavigatorUtils::push(w.nav, QStringLiteral("/add_buyer_page"));
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("add_buyer_") + tag);
            // The same route serves editing and adding: the argument 2 makes this the edit shot,
            // and the push without arguments below gives the add shot.
            NavigatorUtils::push(w.nav, QStringLiteral("/add_goods_page"), {.arguments = 2});
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("edit_goods_") + tag);
            NavigatorUtils::push(w.nav, QStringLiteral("/add_goods_page"));
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("add_goods_") + tag);
        }
        for (const QSize &s : {QSize(1280, 720), QSize(700, 900)}) {
            Window w(s);
            GoodsUnitChoiceSheet::present(w.nav, {});
            settleScene(400);
            renderShot(&w.window, out, QStringLiteral("unit_sheet_") + theme + QLatin1Char('_') + QString::number(s.width()));
            w.closeLayers();
        }
        {
            RenderBackdrop host;
            host.resize(420, 150);
            auto *col = new QVBoxLayout(&host);
            TextController empty, filled(QStringLiteral("张三"));
            col->addWidget(new BuyerFilterField(&empty, {}, {}, QMargins(12, 6, 12, 6)));
            col->addWidget(new BuyerFilterField(&filled, {}, {}, QMargins(12, 6, 12, 6)));
            // Shares its controller with the field above, so both show the same text and differ
            // just in their vertical margins and the extra 36.
            col->addWidget(new BuyerFilterField(&filled, {}, {}, QMargins(12, 0, 12, 0), 36));
            host.show();
            settleScene(50);
            renderShot(&host, out, QStringLiteral("filter_field_") + theme);
        }
    }
    // Storage is closed while the TestStore is still in scope, as that object goes away when main
    // returns.
    MoStorage::closeForTesting();
    return finishRender();
}
