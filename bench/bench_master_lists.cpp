// Figures of the buyer and goods list pages over 5,000 buyers and 3,000 goods: time from a holder
// update to the first painted frame of the list, and of one scroll step. Prints numbers; no
// pass/fail. No network: the page's own load goes nowhere (no server is set).
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/mo_storage.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "home/page/buyer/buyer_list_page.h"
#include "home/page/goods/goods_choice_list_page.h"
#include "home/page/goods/goods_list_page.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_hooks.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/az_index_list_view.h"

// Takes the vector by value, so sorting leaves the caller's samples in the order they were
// measured. An even count gives the upper of the two middle values: the 12 update rounds yield
// index 6, the seventh smallest. An empty vector gives 0.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
static double maxOf(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

static const QString kSurnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何林罗高");

// `salt` moves only the number in the name, so each refill keeps ids and row count but changes the
// text to draw. For i = 1 and salt 0 the row is 王老板1, mobile 13900000001, initials "hlb1". The
// remainder by 27 reaches one past 'z': i = 23 gives 161 % 27 = 26, which is '{', so some initials
// do not start with a letter.
static QList<BuyerItem> buyers(int n, int salt) {
    QList<BuyerItem> rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i)
        rows << BuyerItem{.id = i,
                          .name = kSurnames.mid(i % kSurnames.size(), 1) + QStringLiteral("老板%1").arg(i + salt),
                          .mobile = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                          .initials = QStringLiteral("%1lb%2").arg(QChar(u'a' + (i * 7) % 27)).arg(i)};
    return rows;
}

// The remainders mix the kinds of row: every third is sold by 斤, every fourth has price "0", every
// fiftieth is marked often, which makes 60 of 3,000. Row 50 gets 箱, "12.5", often "1" and initials
// "qh50" (250 % 26 = 16).
static QList<GoodsItem> goods(int n, int salt) {
    QList<GoodsItem> rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i) {
        GoodsItem g;
        g.id = i;
        g.name = QStringLiteral("货品%1").arg(i + salt);
        g.unit = i % 3 ? QStringLiteral("箱") : QStringLiteral("斤");
        g.unit_price = i % 4 ? QStringLiteral("12.5") : QStringLiteral("0");
        g.is_often = i % 50 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        g.initials = QStringLiteral("%1h%2").arg(QChar(u'a' + (i * 5) % 26)).arg(i);
        rows << g;
    }
    return rows;
}

// Times are in milliseconds, one entry per round or step. `painted` covers the scroll steps alone,
// because measure() resets the list's counter after the updates.
struct Figures {
    std::vector<double> update, scroll;
    int painted = 0;
    int widgets = 0;
};

// Replaces the holder's rows `rounds` times and repaints; then scrolls one wheel step at a time.
template <class Update>
static Figures measure(AppListView *list, Update update) {
    Figures f;
    for (int round = 0; round < 12; ++round) {
        QElapsedTimer t;
        t.start();
        // The callers' closures build the new rows here, so that cost is part of the update figure
        // along with the holder change.
        update(round);
        // repaint() paints before it returns, whereas update() would only queue the paint and
        // leave it outside the measured time.
        list->viewport()->repaint();
        f.update.push_back(t.nsecsElapsed() / 1e6);
    }
    list->resetPaintedRowCount();
    QScrollBar *bar = list->verticalScrollBar();
    for (int step = 0; step < 200; ++step) {
        QElapsedTimer t;
        t.start();
        // The bar clamps at its maximum, so a list that ends before 200 steps goes on repainting
        // its bottom rows.
        bar->setValue(bar->value() + bar->singleStep() * 3);
        list->viewport()->repaint();
        f.scroll.push_back(t.nsecsElapsed() / 1e6);
    }
    f.painted = list->paintedRowCount();
    // findChildren() searches recursively, so widgets nested inside others are counted too.
    f.widgets = int(list->viewport()->findChildren<QWidget *>().size());
    return f;
}

// The "200 steps" in the text is a literal and has to follow the loop count in measure().
static void print(const char *what, const Figures &f) {
    std::printf("%s: holder update to first paint median %.2f ms (max %.2f ms); one scroll step median %.3f ms "
                "(max %.3f ms); %d rows painted over 200 steps; %d widgets inside the list\n",
                what, median(f.update), maxOf(f.update), median(f.scroll), maxOf(f.scroll), f.painted, f.widgets);
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TestStore store;
    MoStorage::init();
    MoStorage::setHasShownBuyerListSwipeHint();
    MoStorage::setHasShownGoodsListSwipeHint();
    MoStorage::setHasShownGoodsListOftenHint();
    RecordingToast toasts;
    Toast::setPresenter(&toasts);
    // The pages' own loads go to a local stand-in that never answers.
    FakeApi api;
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::never(); });
    configureNetFor(api);
    StateContainer container;
    container.installAsInstance();
    auto &buyerState = container.notifier(BuyerProvider::buyerState);
    auto &goodsState = container.notifier(GoodsProvider::goodsState);
    // The holders are filled before any page exists, so each page opens on rows and its first load
    // is not timed.
    hooks(buyerState)._setData(buyers(5000, 0), false, true);
    hooks(goodsState)._setData(goods(3000, 0), false, true);

    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 720);
    window.show();

    auto *buyerPage = new BuyerListPage;
    lay->addWidget(buyerPage);
    // The page joins a window that is already visible; these passes let it be laid out and shown
    // before timing starts. Handling one event can post another, hence several passes.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    // `round + 1` makes the first round differ from the rows loaded with salt 0: buyer 1 goes from
    // 老板1 to 老板2.
    print("buyer list, 5000 buyers",
          measure(buyerPage->list(), [&](int round) { hooks(buyerState)._setData(buyers(5000, round + 1), false, true); }));
    // Deleted before the next page is added, so the two never share the layout's space.
    delete buyerPage;

    auto *goodsPage = new GoodsListPage;
    lay->addWidget(goodsPage);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    print("goods list, 3000 goods",
          measure(goodsPage->list(), [&](int round) { hooks(goodsState)._setData(goods(3000, round + 1), false, true); }));
    delete goodsPage;

    // This page reads the same goods holder, which the previous run left at salt 12, so its first
    // round (salt 1) still changes the names.
    auto *choicePage = new GoodsChoiceListPage;
    lay->addWidget(choicePage);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    print("goods choice (A-Z, favourites block), 3000 goods",
          measure(choicePage->list(), [&](int round) { hooks(goodsState)._setData(goods(3000, round + 1), false, true); }));
    delete choicePage;
    // `toasts` is a local object, so the presenter pointer is cleared before it goes out of scope.
    Toast::setPresenter(nullptr);
    return 0;
}
