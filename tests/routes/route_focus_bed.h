#pragma once

// The keyboard walk over the pages of one area of the route table: each page opened with its
// sample arguments in a window of each size and theme, walked by Tab and Shift+Tab.

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>
#include <optional>

#include "common/mo_storage.h"
#include "provider/kit_services.h"
#include "provider/theme_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "routes/route_samples.h"
#include "support/focus_walk.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/layer_stack.h"
#include "widgets/toast_layer.h"

class RouteFocusBed {
public:
    // The two widths every page is walked at: the desktop window and a narrow one.
    static QList<QSize> sizes() { return {QSize(1280, 720), QSize(400, 720)}; }

    void startUp() {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(14);
        QApplication::setFont(font);
        m_api = std::make_unique<FakeApi>();
        configureNetFor(*m_api);
        m_server.install(*m_api);
        KitServices::install();
        MoRoutes::initRoutes();
    }

    // The server every page of the walk talks to.
    FakeApi &api() const { return *m_api; }

    void shutDown() {
        const QStringList unanswered = m_server.unanswered();
        if (!unanswered.isEmpty())
            qInfo("answered empty: %s", qPrintable(unanswered.join(QStringLiteral(", "))));
        m_api.reset();
    }

    static void addRows(std::initializer_list<RouteTable::Area> areas) {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("closesItself");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        for (const RouteTable::Area area : areas)
            for (const RouteSamples::Sample &s : RouteSamples::samplesOf(area))
                for (const QSize size : sizes())
                    for (const bool dark : {false, true})
                        QTest::addRow("%s %dx%d %s", qPrintable(s.path), size.width(), size.height(),
                                      dark ? "dark" : "light")
                            << s.path << s.arguments << s.closesItself << size << dark;
    }

    // An active window of `size` in the theme asked for, signed in, with the navigator (`nav`) the
    // routes open on; null when it never became active. Detach the navigator when done.
    static std::unique_ptr<QWidget> signedInWindow(TestEnv &env, QSize size, bool dark, Navigator *&nav) {
        MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        ThemeProvider::install(*env.container);
        signInAs(*env.container, renderUser(1, 1), renderBook());
        auto window = std::make_unique<QWidget>();
        nav = navigatorIn(window.get(), size);
        NavigatorProvider::instance().attach(nav);
        window->show();
        ToastLayer::install(window.get());
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

    // Opens the row's page and walks it; the faults found, none when it passes.
    QStringList walkRow(const QString &path, const QVariant &arguments, bool closesItself, QSize size, bool dark) {
        TestEnv env({.store = true, .api = false});
        // A returning user: the hints that come up a while after a page opens have been seen (the
        // record tab's guide, shown at once, is walked before its page).
        MoStorage::setHasShownBuyerListSwipeHint();
        MoStorage::setHasShownGoodsListOftenHint();
        MoStorage::setHasShownGoodsListSwipeHint();
        MoStorage::setHasShownMainScrollHint();
        MoStorage::setHasShownTapCardDetailHint();
        MoStorage::setHasShownTapTableRowDetailHint();
        Navigator *nav = nullptr;
        std::unique_ptr<QWidget> window = signedInWindow(env, size, dark, nav);
        if (!window)
            return {QStringLiteral("the window never became active")};
        NavigatorUtils::push(nav, path, {.arguments = arguments});
        QStringList faults;
        if (closesItself) {
            if (!QTest::qWaitFor([&] { return nav->depth() == 1; }, kPatientWaitMs))
                faults << QStringLiteral("the page did not close itself");
        } else if (nav->depth() != 2) {
            faults << QStringLiteral("no page opened");
        } else {
            settle(nav);
            FocusWalk::Options options;
            if (const QString dir = qEnvironmentVariable("ROUTE_FOCUS_SHOTS"); !dir.isEmpty())
                options.shotsDir = QDir(dir).filePath(shotName(path, size, dark));
            faults = walkAndReport(window.get(), options, QString());
            // A dialog or guide the page opened over itself was walked first: Esc closes it, and
            // the page is walked next.
            LayerStack *stack = LayerStack::existing(window.get());
            QWidget *page = nav->topPage();
            if (stack && page && stack->keyEntry() != page) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
                if (!QTest::qWaitFor([&] { return stack->keyEntry() == page; }, kPatientWaitMs))
                    faults << QStringLiteral("Esc does not close what the page opened over itself");
                else
                    faults << walkAndReport(window.get(), options, QStringLiteral("under it: "));
            }
            shot(window.get(), path, size, dark);
        }
        settleLayers(window.get());
        window.reset();
        NavigatorProvider::instance().attach(nullptr);
        return faults;
    }

    // Until the page has loaded: the route's transition over, no reply in flight.
    static void settle(Navigator *nav) {
        (void)QTest::qWaitFor([&] { return !nav->isAnimating(); }, kPatientWaitMs);
        settleReplies();
        (void)QTest::qWaitFor([&] { return !nav->isAnimating(); }, kPatientWaitMs);
        settleReplies();
        // What the loaded data set moving (counters rolling up, cards fading in) has come to rest.
        (void)QTest::qWaitFor([&] { return !moving(nav->window()); }, 3000);
    }

    // An animation of `window` is under way; endless ones (a spinner) do not count.
    static bool moving(const QWidget *window) {
        const auto animations = window->findChildren<QAbstractAnimation *>();
        return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation *a) {
            return a->state() == QAbstractAnimation::Running && a->loopCount() >= 0;
        });
    }

private:
    static QStringList walkAndReport(QWidget *window, const FocusWalk::Options &options, const QString &prefix) {
        const FocusWalk::Result result = FocusWalk::walk(window, options);
        QStringList faults;
        for (const QString &f : result.faults)
            faults << prefix + f;
        if (!faults.isEmpty() || qEnvironmentVariableIsSet("ROUTE_FOCUS_TRACE")) {
            QStringList order;
            for (const QPointer<QWidget> &w : result.cycle)
                order << FocusWalk::describe(w);
            faults << prefix + QStringLiteral("Tab order: ") + order.join(QStringLiteral(" → "));
        }
        return faults;
    }

    static QString shotName(const QString &path, QSize size, bool dark) {
        return path.mid(1).section(QLatin1Char('?'), 0, 0) +
               QStringLiteral("_%1x%2_%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
    }

    // With ROUTE_FOCUS_SHOTS set, the page after its walk, for a look.
    static void shot(QWidget *window, const QString &path, QSize size, bool dark) {
        const QString dir = qEnvironmentVariable("ROUTE_FOCUS_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window->grab().save(QDir(dir).filePath(shotName(path, size, dark) + QStringLiteral(".png")));
    }

    std::unique_ptr<FakeApi> m_api;
    RouteSamples::Server m_server;
};
