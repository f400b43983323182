/*
 * Support for widget tests: it puts a widget in a window, sends it key events, runs the event loop
 * until something has happened, and measures what a window or a picture shows. The waits come in
 * two kinds: settle, waitForPaints and showOnNavigator go through QTest, which also deletes
 * deferred objects, while pumpEvents and waitPlain only process events. settleLayers builds on the
 * second kind and sends the deferred deletes itself, as its last step. Both row counts start from
 * shownPart, the piece of a viewport that its window lets through.
 */
#include "support/widget_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

#include "routers/navigator.h"
#include "widgets/base_dialog.h"
#include "widgets/frame_callback.h"
#include "widgets/overlay_host.h"
#include "widgets/statistic_spreadsheet_list.h"

QWidget *windowOf(const QSize &size, QWidget *w) {
    auto *win = new QWidget;
    auto *lay = new QVBoxLayout(win);
    lay->setContentsMargins(0, 0, 0, 0);
    // The layout makes `w` a child of the window, so deleting the window deletes `w` too.
    lay->addWidget(w);
    lay->addStretch(1);
    win->resize(size);
    return win;
}

void saveShot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The character travels in the event's text and the key is Key_unknown, so a widget that acts on
// key codes alone gets nothing from it.
void typeText(QWidget *w, const QString &text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void pumpEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void settle(int ms) { QTest::qWait(ms); }

// `window` must not have a layout yet, since a widget takes only one. The navigator is a child of
// `window` and goes with it.
Navigator *navigatorIn(QWidget *window, const QSize &size, QWidget *home, const QString &homeRoute) {
    window->resize(size);
    auto *lay = new QVBoxLayout(window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *nav = new Navigator(window);
    lay->addWidget(nav);
    nav->push(home ? home : new QLabel(QStringLiteral("home")), {homeRoute, {}, RouteTransition::None});
    return nav;
}

// Assigning `window` deletes the one it held, so the caller's earlier `nav` and page pointers go
// stale with it. The page is pushed before the window is shown, to be there from the first frame.
bool showOnNavigator(std::unique_ptr<QWidget> &window, Navigator *&nav, const QSize &size, QWidget *page,
                     const QString &route, bool opaque) {
    window = std::make_unique<QWidget>();
    nav = navigatorIn(window.get(), size);
    nav->push(page, {route, {}, RouteTransition::None, opaque});
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

bool waitPlain(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The clock is read only after `done` has failed, so a condition met during the last pass
        // still counts when the time is up.
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool waitForPaints(QWidget *w, int rounds, int timeoutMs) {
    const QPointer<QWidget> guard(w);
    for (int i = 0; i < rounds; ++i) {
        // Queued behind whatever the widget itself asked to run after the same paint.
        auto done = std::make_shared<bool>(false);
        // The callback shares ownership of the flag because it can run after a timeout has ended
        // this call; a plain local would be gone by then.
        FrameCallback::afterPaint(w, [done] { *done = true; });
        if (!QTest::qWaitFor([&] { return !guard || *done; }, timeoutMs) || !guard)
            return false;
    }
    return true;
}

void settleLayers(QWidget *window) {
    if (!window)
        return;
    // Counts over the whole application, not just `window`: an animating navigator or an unhidden
    // layer elsewhere holds the wait up too.
    const auto openLayers = [] {
        const QWidgetList all = QApplication::allWidgets();
        return std::count_if(all.cbegin(), all.cend(), [](QWidget *w) {
            if (auto *nav = qobject_cast<Navigator *>(w))
                return nav->isAnimating();
            return qobject_cast<OverlayLayer *>(w) && !w->isHidden();
        });
    };
    // A closing layer (or a popped route) hands its result to the waiting side by a queued call
    // once its exit has played: plain event processing, and the deferred deletes last.
    waitPlain([&] { return openLayers() == 0; }, 2000);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Plain processEvents leaves deferred deletes waiting, so they are sent by type; the null
    // receiver means all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BaseDialog *topDialog(QWidget *window) {
    OverlayHost *host = window ? OverlayHost::existing(window) : nullptr;
    OverlayLayer *layer = host ? host->topLayer() : nullptr;
    if (!layer || layer->isClosing())
        return nullptr;
    return layer->findChild<BaseDialog *>();
}

// Both pictures become 32-bit first, so that a scan line can be read as QRgb. Pixels (10, 20, 30)
// and (12, 20, 25) give 5. Only the area common to both is compared.
int largestChannelDifference(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < std::min(x.width(), y.width()); ++col)
            most = std::max({most, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
    return most;
}

QColor commonestColor(const QImage &img) {
    QHash<QRgb, int> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++seen[img.pixel(x, y)];
    QRgb best = 0;
    // A colour not in the table counts 0, so the first entry beats the starting value. An empty
    // picture gives black, and a tie goes to whichever colour the hash yields first.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > seen.value(best))
            best = it.key();
    return QColor::fromRgb(best);
}

namespace {

// The part of `view`'s viewport the window shows, in viewport coordinates.
QRectF shownPart(const QAbstractScrollArea *view) {
    const QWidget *port = view->viewport();
    if (!port->isVisible())
        return {};
    const QRect inWindow(port->mapTo(port->window(), QPoint(0, 0)), port->size());
    // A viewport 300 high that starts at 250 in a window 400 high keeps 250 to 400, which is 0 to
    // 150 in its own coordinates.
    return QRectF(inWindow.intersected(port->window()->rect()).translated(-inWindow.topLeft()));
}

}  // namespace

bool whollyInView(const QWidget *w) {
    if (!w || !w->isVisible() || w->rect().isEmpty())
        return false;
    QRect shown = w->rect();
    QPoint offset;  // of `w` in the ancestor's coordinates
    for (const QWidget *a = w; !a->isWindow(); a = a->parentWidget()) {
        offset += a->pos();
        // The parent's box is moved into `w`'s coordinates: with `w` 100 wide at x 250 in a parent
        // 300 wide, only 50 stay, and the final comparison fails.
        shown &= a->parentWidget()->rect().translated(-offset);
    }
    return shown == w->rect();
}

int recordsWhollyInView(const QAbstractItemView *list, int records) {
    const QRectF shown = shownPart(list);
    int n = 0;
    for (int row = 0; row < records && row < list->model()->rowCount(); ++row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        // QRect's bottom() is the last pixel inside, one short of the edge QRectF reports: a row
        // 48 high at 0 has bottom 47 and just fits a part ending at 48.
        if (!r.isEmpty() && r.top() >= shown.top() && r.bottom() + 1 <= shown.bottom())
            ++n;
    }
    return n;
}

int recordsWhollyInView(const StatisticSpreadsheetView *table) {
    QRectF shown = shownPart(table);
    // Rows under the header band are covered by it.
    shown.setTop(std::max(shown.top(), table->headerCellRect(0).bottom()));
    int n = 0;
    for (int row = 0; row < table->arguments().itemCount; ++row) {
        const QRectF r = table->rowPartRect(row, true);
        if (r.top() >= shown.top() && r.bottom() <= shown.bottom())
            ++n;
    }
    return n;
}
