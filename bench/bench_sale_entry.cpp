// Figures of the record tab: push of "/add_sale_page" to its first paint, a switch between two
// visited entry modes, and one frame of the save-success overlay at 1920x1080. Prints numbers;
// no pass/fail.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/goods_provider.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/sale_save_success_overlay.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "widgets/frame_callback.h"

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestStore store;
    MoStorage::init();
    FakeApi api;
    api.on("goods_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    api.on("buyer_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    configureNetFor(api);
    StateContainer container;
    container.installAsInstance();
    UserInfo user;
    user.id = 21;
    user.user_type = 1;
    user.token = QStringLiteral("tok");
    container.notifier(UserProviders::userInfo).loginSuccess(user);
    BookInfo book;
    book.id = 8;
    container.notifier(BookProviders::bookInfo).onSuccess(book);
    MoStorage::setHasShownSellerAddSaleGuide();
    QList<GoodsItem> often;
    for (int i = 0; i < 40; ++i) {
        GoodsItem g;
        g.id = i + 1;
        g.name = QStringLiteral("货品%1").arg(i);
        g.is_often = QStringLiteral("1");
        often << g;
    }
    container.notifier(GoodsProvider::goodsState)._setData(often, false, true);
    MoRoutes::initRoutes();

    QWidget window;
    window.resize(1280, 720);
    auto *lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *nav = new Navigator(&window);
    lay->addWidget(nav);
    nav->push(new QLabel(QStringLiteral("home")), {"/home_page", {}, RouteTransition::None});
    window.show();
    QApplication::processEvents();

    // "overlay" as the argument measures only the overlay frames (for a profiler).
    const bool overlayOnly = argc > 1 && QByteArray(argv[1]) == "overlay";
    std::vector<double> pushes;
    QElapsedTimer t;
    for (int i = 0; i < (overlayOnly ? 0 : 15); ++i) {
        QEventLoop loop;
        t.start();
        NavigatorUtils::push(nav, QStringLiteral("/add_sale_page"));
        double ms = -1;
        if (QWidget *page = nav->topPage()) {
            FrameCallback::afterPaint(page, [&] {
                ms = t.nsecsElapsed() / 1e6;
                loop.quit();
            });
            loop.exec();
        }
        pushes.push_back(ms);
        nav->pop();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 400)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!overlayOnly)
    std::printf("push /add_sale_page to first paint: median %.2f ms, first %.2f ms, max %.2f ms\n", median(pushes),
                pushes.front(), *std::max_element(pushes.begin(), pushes.end()));

    auto *page = new AddSalePage;
    nav->push(page, {"/add_sale_page", {}, RouteTransition::None});
    QApplication::processEvents();
    page->tapMode(1);
    page->tapMode(0);
    window.repaint();
    std::vector<double> switches;
    for (int i = 0; i < (overlayOnly ? 0 : 100); ++i) {
        t.restart();
        page->tapMode(i % 2 ? 0 : 1);
        window.repaint();
        switches.push_back(t.nsecsElapsed() / 1e6);
    }
    if (!overlayOnly)
    std::printf("switch between visited modes (tap + repaint 1280x720): median %.3f ms, max %.3f ms\n",
                median(switches), *std::max_element(switches.begin(), switches.end()));

    SaleSaveSuccessOverlay::setManualClock(true);
    QWidget big;
    big.resize(1920, 1080);
    big.show();
    QApplication::processEvents();
    SaleSaveSuccessInfo info{QStringLiteral("记账成功"), 1234.5, QStringLiteral("张三"), QStringLiteral("白菜"), 3,
                             QStringLiteral("已入账"), SaleSuccessScene::book};
    showSaleSaveSuccessOn(&big, info);
    SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
    while (overlay && !overlay->isInserted())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QImage frame(big.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (int i = 0; i < (overlayOnly ? 2000 : 110) && overlay && !overlay->isDismissed(); ++i) {
        overlay->advance(overlayOnly && i >= 60 ? 0 : 16);  // the profiler run holds mid-show
        frame.fill(Qt::white);
        t.restart();
        QPainter p(&frame);
        overlay->paintFrame(p);
        p.end();
        frames.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("save-success overlay frame 1920x1080: median %.3f ms, max %.3f ms over %zu frames\n", median(frames),
                *std::max_element(frames.begin(), frames.end()), frames.size());
    return 0;
}
