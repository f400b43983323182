// Renders the buyer and goods list and choice pages, light and dark, at 1280x720 and 500x900, with
// a row swiped open, with each guide and empty, and a row's delete question at the largest font
// (1280x720 and 420x800), to PNG files for review: render_lists <out dir>.
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>


#include "common/clock.h"
#include "common/mo_storage.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "home/page/buyer/buyer_choice_list_page.h"
#include "home/page/buyer/buyer_list_page.h"
#include "pages/frames/master_list_guides.h"
#include "pages/frames/master_list_search_panel.h"
#include "home/page/goods/goods_choice_list_page.h"
#include "home/page/goods/goods_list_page.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/az_index_list_view.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/search_text_field.h"

namespace {




// The app's navigator over a bare backdrop, at `size`.
struct Window : RenderWindow {
    // The navigator is attached to the key that the whole app shares, so a push made through
    // NavigatorProvider lands in this window. The newest window takes the key over, which is why
    // the scenes in main each keep theirs in a block of its own.
    explicit Window(QSize size) : RenderWindow(size, new RenderBackdrop, QStringLiteral("/")) {
        NavigatorProvider::instance().navigatorKey().attach(nav);
        show(50);
    }
    // Goes through the route table, as the app does, so MoRoutes::initRoutes must have run. The
    // wait lets the page arrive before the top one is read. The result is null if that page is not
    // a `Page`, so the type has to match the path.
    template <class Page>
    Page *open(const QString &path) {
        NavigatorUtils::push(nav, path);
        settleScene(450);
        return qobject_cast<Page *>(nav->topPage());
    }
};

// Replaces both lists at once, with sample rows or with nothing. The rows are chosen for their
// edge cases: a very long name, a name of blanks only, missing and blank phone numbers, empty
// initials and initials that start with a digit.
void fillLists(StateContainer &c, bool empty) {
    QList<BuyerItem> buyers;
    QList<GoodsItem> goods;
    if (!empty) {
        const QStringList names{QStringLiteral("阿明"), QStringLiteral("白老板"), QStringLiteral("陈记南北水果蔬菜干货批发总行"),
                                QStringLiteral("丁五"), QStringLiteral("方六"), QStringLiteral("张三"),
                                QStringLiteral("赵六蔬菜店"), QStringLiteral("  "), QStringLiteral("9号档口")};
        // Names, initials and phone numbers are matched by index, nine of each. A buyer added to
        // one list has to be added to all three, or the loop reads past the end of the shorter
        // one.
        const QStringList initials{"am", "blb", "cjsgpf", "dw", "fl", "zs", "zlscd", "", "9hdk"};
        const QStringList mobiles{"13800001111", "", "13900002222", "   ", "13700003333", "13600004444", "", "", "13500005555"};
        for (int i = 0; i < names.size(); ++i)
            buyers << BuyerItem{.id = i + 1, .name = names[i], .mobile = mobiles[i], .initials = initials[i]};
        const QStringList gnames{QStringLiteral("白菜"), QStringLiteral("土豆"), QStringLiteral("苹果"),
                                 QStringLiteral("香蕉"), QStringLiteral("西瓜"), QStringLiteral("红富士苹果特级大果精选一级礼盒"),
                                 QStringLiteral("葡萄"), QStringLiteral("橙子")};
        const QStringList ginit{"bc", "td", "pg", "xj", "xg", "hfspg", "pt", "cz"};
        // The values vary by index. Item 1 gets id 2, the unit 箱, a price of 12.5 and the often
        // mark. Item 0 gets 斤, a price of 0 and no mark. Items 1, 3 and 5 are the ones marked, and
        // the last of these has the longest name.
        for (int i = 0; i < gnames.size(); ++i)
            goods << GoodsItem{.id = i + 1, .name = gnames[i], .unit = i % 3 ? QStringLiteral("箱") : QStringLiteral("斤"),
                               .unit_price = i % 2 ? QStringLiteral("12.5") : QStringLiteral("0"),
                               .is_often = (i == 1 || i == 3 || i == 5) ? QStringLiteral("1") : QStringLiteral("0"),
                               .initials = ginit[i]};
    }
    // Written straight into the notifiers, without a request, so the pages find their rows as soon
    // as they open.
    hooks(c.notifier(BuyerProvider::buyerState))._setData(buyers, false, true);
    hooks(c.notifier(GoodsProvider::goodsState))._setData(goods, false, true);
}

// The flags live in the settings store and so outlast a window. True records that a hint has
// already been shown and keeps its guide away; false lets it appear. They have to be set before
// the page is opened.
void setFlags(bool buyerSwipe, bool goodsSwipe, bool goodsOften) {
    MoStorage::sp().setValue(QStringLiteral("buyerListSwipeHintShown"), buyerSwipe);
    MoStorage::sp().setValue(QStringLiteral("goodsListSwipeHintShown"), goodsSwipe);
    MoStorage::sp().setValue(QStringLiteral("goodsListOftenHintShown"), goodsOften);
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_lists_out"));
    TestEnv env({.store = true});
    // The pages' own loads go to a local stand-in that never answers.
    env.api->setDefaultHandler([](const FakeApiRequest &) { return FakeApi::never(); });
    StateContainer &container = *env.container;
    // Has to come before the first Window::open, which finds its pages by path.
    MoRoutes::initRoutes();
    // The guides' waits pass at once here.
    Clock::setSleeper([](int) -> QCoro::Task<void> { co_return; });

    for (bool dark : {false, true}) {
        KitTheme::setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (QSize size : {QSize(1280, 720), QSize(500, 900)}) {
            const QString tag = theme + QLatin1Char('_') + QString::number(size.width());
            // Both the hint flags and the lists are set again for each size, because the scenes at
            // the end of the previous one left the lists empty.
            setFlags(true, true, true);
            fillLists(container, false);
            {
                Window w(size);
                w.open<BuyerListPage>("/buyer_list_page");
                renderShot(&w.window, out, "buyer_list_" + tag);
            }
            {
                Window w(size);
                w.open<GoodsListPage>("/goods_list_page");
                renderShot(&w.window, out, "goods_list_" + tag);
            }
            {
                Window w(size);
                w.open<BuyerChoiceListPage>("/buyer_choice_list_page");
                renderShot(&w.window, out, "buyer_choice_" + tag);
            }
            {
                Window w(size);
                auto *page = w.open<GoodsChoiceListPage>("/goods_choice_list_page");
                renderShot(&w.window, out, "goods_choice_" + tag);
                // 箱 occurs in none of the goods names, but it is the unit of five of the eight
                // goods, so the picture shows how the search treats units.
                page->searchPanel()->field()->lineEdit()->setText(QStringLiteral("箱"));
                settleScene(400);
                renderShot(&w.window, out, "goods_choice_search_" + tag);
            }
            {
                Window w(size);
                auto *page = w.open<BuyerListPage>("/buyer_list_page");
                page->list()->openSwipe(1, false);
                settleScene(50);
                renderShot(&w.window, out, "buyer_list_swiped_" + tag);
            }
            setFlags(false, false, false);
            {
                // Declared before the window, so it is destroyed after it and stays in force for
                // as long as the guide can be on screen.
                RenderGuideScene guides;
                Window w(size);
                w.open<BuyerListPage>("/buyer_list_page");
                settleScene(300);
                renderShot(&w.window, out, "buyer_list_guide_" + tag);
            }
            {
                RenderGuideScene guides;
                Window w(size);
                auto *page = w.open<GoodsListPage>("/goods_list_page");
                settleScene(300);
                renderShot(&w.window, out, "goods_list_swipe_guide_" + tag);
                // The often guide comes after the swipe guide, so the first is dismissed to reach
                // the second. The test covers the case where no swipe guide is up.
                if (page->swipeGuide()->overlay()) page->swipeGuide()->dismiss();
                settleScene(400);
                renderShot(&w.window, out, "goods_list_often_guide_" + tag);
            }
            // Marks the hints as shown again, so that no guide lies over the empty pages.
            setFlags(true, true, true);
            fillLists(container, true);
            {
                Window w(size);
                w.open<BuyerListPage>("/buyer_list_page");
                renderShot(&w.window, out, "buyer_list_empty_" + tag);
            }
            {
                Window w(size);
                w.open<GoodsListPage>("/goods_list_page");
                renderShot(&w.window, out, "goods_list_empty_" + tag);
            }
            {
                Window w(size);
                w.open<GoodsChoiceListPage>("/goods_choice_list_page");
                renderShot(&w.window, out, "goods_choice_empty_" + tag);
            }
        }
        // A row's delete question, its longest name, at the largest font a user can choose.
        const RenderFontOption largest(RenderFontOption::largest());
        // The lists were emptied for the last scenes, so they are filled again to have rows behind
        // the question.
        fillLists(container, false);
        for (QSize size : renderSizes({QSize(1280, 720), QSize(420, 800)})) {
            Window w(size);
            auto *page = w.open<BuyerListPage>("/buyer_list_page");
            // Calls the page's own method through the hook, without a swipe or a click. Id 3 and
            // the name match the third buyer from fillLists, the one with the longest name.
            hooks(page)._showDeleteDialog(BuyerItem{.id = 3, .name = QStringLiteral("陈记南北水果蔬菜干货批发总行")});
            settleScene(900);
            renderShot(&w.window, out,
                       QStringLiteral("buyer_list_delete_large_%1_%2x%3").arg(theme).arg(size.width()).arg(size.height()));
        }
    }
    // Takes out the sleeper that returns at once, now that no more pages will be opened.
    Clock::setSleeper({});
    return finishRender();
}
