// Figures of the record tab: push of "/add_sale_page" to its first paint, a switch between two
// visited entry modes, one frame of the save-success overlay at 1920x1080, and one keystroke of
// the detailed form until its computed rows repaint. Prints numbers;
// no pass/fail.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/mo_storage.h"
#include "data/goods_provider.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/detail_record_form.h"
#include "home/page/add_sale/detail_record_page.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/frame_callback.h"

using bench::median;
using bench::worst;

// Sets up a signed-in seller, 40 goods and an offscreen window, then measures page pushes, mode
// switches, overlay frames and keystrokes, in that order. The pushes and switches share one
// navigator, while the overlay and the form each get a window of their own. Samples are gathered
// in milliseconds and printed as median and worst. The "overlay" argument empties the first two
// loops and turns the third into one long show; the keystroke part runs either way.
int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnv env({.store = true, .toasts = false});
    answerListsEmpty(*env.api);
    StateContainer &container = *env.container;
    bench::signInSeller(container, bench::book(false));
    MoStorage::setHasShownSellerAddSaleGuide();
    QList<GoodsItem> often;
    for (int i = 0; i < 40; ++i) {
        GoodsItem g;
        g.id = i + 1;
        g.name = QStringLiteral("货品%1").arg(i);
        g.is_often = QStringLiteral("1");
        often << g;
    }
    hooks(container.notifier(GoodsProvider::goodsState))._setData(often, false, true);
    MoRoutes::initRoutes();

    QWidget window;
    Navigator *nav = navigatorIn(&window, QSize(1280, 720), new QLabel(QStringLiteral("home")));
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
        // The -1 is what gets recorded if there is no top page to wait for.
        double ms = -1;
        if (QWidget *page = nav->topPage()) {
            // The callback stops the clock and ends the local event loop. It refers to ms, t and
            // loop, which all live until exec() returns.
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
        // The 400 ms after the pop are not timed and let its remaining events run, so they do not
        // weigh on the next push.
        while (settle.elapsed() < 400)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The guard also keeps front() from being called on an empty vector in an overlay-only run.
    if (!overlayOnly)
    std::printf("push /add_sale_page to first paint: median %.2f ms, first %.2f ms, max %.2f ms\n", median(pushes),
                pushes.front(), worst(pushes));

    auto *page = new AddSalePage;
    nav->push(page, {"/add_sale_page", {}, RouteTransition::None});
    QApplication::processEvents();
    // Each mode is visited once before timing, so the cost of a first visit stays out of the
    // samples. Ending on mode 0 makes the first timed tap, to mode 1, a real switch; after that
    // the taps alternate.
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
                median(switches), worst(switches));

    // The save-success overlay, three whole shows; each frame is followed by the anchor, one
    // translucent fill over the same frame (the least a full-window overlay frame costs).
    SaleSaveSuccessOverlay::setManualClock(true);
    QWidget big;
    big.resize(1920, 1080);
    big.show();
    QApplication::processEvents();
    SaleSaveSuccessInfo info{QStringLiteral("记账成功"), Decimal::fromDouble(1234.5), QStringLiteral("张三"), QStringLiteral("白菜"), 3,
                             QStringLiteral("已入账"), SaleSuccessScene::book};
    // Frames are painted into an image, so the figures hold no cost of showing them in a window.
    QImage frame(big.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames, anchors, ratios, cpuFrames;
    QStringList slowest;  // each show's slowest frame: its number and time
    // CPU time of the process (every thread, the raster helpers too): a frame that lost its core
    // to another process costs no more here, so this shows what the frame itself needs.
    const auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    for (int show = 0; show < (overlayOnly ? 1 : 3); ++show) {
        showSaleSaveSuccessOn(&big, info);
        SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
        // The overlay may not be inserted yet when the show call returns, so events run until it
        // is.
        while (overlay && !overlay->isInserted())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // The sample vectors grow across all shows; this marks where the current show begins.
        const size_t showStart = frames.size();
        // A normal show is measured for at most 110 steps of 16 ms, 1,760 ms of its own time, and
        // for less if it is dismissed earlier. The profiler run advances 60 steps, to 960 ms, and
        // then repaints that same moment.
        for (int i = 0; i < (overlayOnly ? 2000 : 110) && overlay && !overlay->isDismissed(); ++i) {
            overlay->advance(overlayOnly && i >= 60 ? 0 : 16);  // the profiler run holds mid-show
            // The white fill before the overlay and again before the anchor gives both the same
            // background, and neither fill is timed.
            frame.fill(Qt::white);
            const double cpu0 = cpuMs();
            t.restart();
            QPainter p(&frame);
            overlay->paintFrame(p);
            // Ending the painter before the clock is read counts its finishing work, and also
            // frees the image for the next painter.
            p.end();
            frames.push_back(t.nsecsElapsed() / 1e6);
            cpuFrames.push_back(cpuMs() - cpu0);
            frame.fill(Qt::white);
            t.restart();
            QPainter a(&frame);
            a.fillRect(frame.rect(), QColor::fromRgbF(0.1, 0.1, 0.1, 0.42));
            a.end();
            anchors.push_back(t.nsecsElapsed() / 1e6);
            // Each ratio pairs a frame with the anchor painted right after it, so a slow spell of
            // the machine tends to weigh on both. A 6 ms frame against a 2 ms anchor gives 3.
            ratios.push_back(frames.back() / anchors.back());
        }
        // A show without samples is skipped, because the slowest of an empty range could not be
        // dereferenced.
        if (frames.size() > showStart) {
            const auto slow = std::max_element(frames.begin() + long(showStart), frames.end());
            // This index counts from the first show and fits cpuFrames too, as both vectors grow
            // together. With showStart at 110, index 135 is printed as frame 25.
            const auto at = size_t(slow - frames.begin());
            slowest << QStringLiteral("show %1 frame %2: %3 ms (CPU %4 ms)")
                           .arg(show + 1)
                           .arg(at - showStart)
                           .arg(*slow, 0, 'f', 2)
                           .arg(cpuFrames[at], 0, 'f', 2);
        }
        while (overlay && !overlay->isDismissed()) overlay->advance(100);
        // Events left over from the dismissed overlay are handled before the next show starts.
        QApplication::processEvents();
    }
    std::printf("save-success overlay frame 1920x1080: median %.3f ms, max %.3f ms over %zu frames (goal: median <= 8, "
                "max <= 12)\n",
                median(frames), worst(frames), frames.size());
    std::printf("  anchor, one translucent fill of the frame: median %.3f ms; ratio frame / anchor median %.2f\n",
                median(anchors), median(ratios));
    std::printf("  process CPU time a frame (not counting time the cores gave to other processes): median %.3f ms, "
                "max %.3f ms\n",
                median(cpuFrames), worst(cpuFrames));
    std::printf("  slowest frame of each show: %s\n", qPrintable(slowest.join(QStringLiteral("; "))));

    // One keystroke in 货品数量 until 货品总价 and 应收 have repainted.
    container.notifier(AddSaleProvider::addSaleState).setPriceByCount(true);
    QWidget formWindow;
    formWindow.resize(1280, 720);
    auto *formLay = new QVBoxLayout(&formWindow);
    formLay->setContentsMargins(0, 0, 0, 0);
    auto *detail = new DetailRecordPage(false);
    formLay->addWidget(detail);
    formWindow.show();
    QApplication::processEvents();
    // The price is entered before timing starts, so the typed counts have a price to work with.
    detail->engine()->setText(ControllerType::goodsPrice, QStringLiteral("2.5"));
    // Rows are looked up by the number of their ControllerType. The three pointers are kept for
    // all 300 keys, so the form must not rebuild these rows meanwhile.
    QLineEdit *count = detail->form()->row(int(ControllerType::goodsCount))->lineEdit();
    QWidget *total = detail->form()->row(int(ControllerType::goodsTotal));
    QWidget *due = detail->form()->row(int(ControllerType::shouldAmount));
    count->setFocus();
    QApplication::processEvents();
    std::vector<double> keys;
    for (int i = 0; i < 300; ++i) {
        // Every fourth key is a backspace: the first four type 1, 2 and 3 and then erase the 3.
        // The digits run from 1 to 9 and start over.
        const bool erase = i % 4 == 3;
        const int key = erase ? Qt::Key_Backspace : Qt::Key_1 + (i % 9);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, erase ? QString() : QString(QChar('1' + i % 9)));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, erase ? QString() : QString(QChar('1' + i % 9)));
        // Clearing a text of more than six characters keeps the number short, and happens before
        // the clock restarts.
        if (count->text().size() > 6)
            count->clear();
        t.restart();
        // sendEvent and repaint both finish their work before returning, so the sample runs from
        // the key press to the second painted row.
        QApplication::sendEvent(count, &press);
        QApplication::sendEvent(count, &release);
        total->repaint();
        due->repaint();
        keys.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("keystroke in 货品数量 until 货品总价 and 应收 repaint: median %.3f ms, max %.3f ms (last total %s)\n",
                median(keys), worst(keys),
                qPrintable(detail->engine()->text(ControllerType::goodsTotal)));
    return 0;
}
