/*
 * Supplies the picker tests with buyer and goods rows as JSON and with a shown window around a
 * Navigator. setUp starts the environment, builds the window, pushes a focusable home page and
 * attaches the navigator to the app-wide key; tests then fill the buyer and goods lists through
 * the notifier hooks. setUp has to run before topLayer, which looks the overlay up from the window
 * made there.
 */
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "common/mo_storage.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "util/toast.h"
#include "widgets/overlay_host.h"

inline JsonValue buyerJson(qint64 id, const QString &name, const QString &initials, const QString &mobile = {}) {
    JsonValue row{{"id", id}, {"name", name}, {"initials", initials}};
    // Without a mobile number the key is left out of the row instead of being sent as an empty
    // string.
    if (!mobile.isEmpty()) row.insert(QStringLiteral("mobile"), mobile);
    return row;
}

inline JsonValue goodsJson(qint64 id, const QString &name, const QString &initials, const QString &unit = "件",
                           const QString &often = "0", const QString &price = "0") {
    return JsonValue{{"id", id},          {"name", name},         {"unit", unit},
                     {"unit_price", price}, {"is_often", often}, {"initials", initials}};
}

// A window with a navigator attached as the app's, on the test environment with an open store.
struct PickerEnv : TestEnv {
    PickerEnv() : TestEnv({.store = true}, Deferred{}) {}
    // After an explicit tearDown this runs it a second time; the window is null by then and its
    // reset does nothing.
    ~PickerEnv() { tearDown(); }

    std::unique_ptr<QWidget> window;
    // Owned by the window through its Qt parent, so it is valid only while that window lives.
    Navigator *nav = nullptr;

    void setUp(QSize size = QSize(1280, 720)) {
        // On a repeated setUp the old window goes before the environment restarts, the same order
        // as in tearDown.
        window.reset();
        TestEnv::setUp();
        MoRoutes::initRoutes();
        window = std::make_unique<QWidget>();
        auto *lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        lay->addWidget(nav);
        auto *home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        home->setFocusPolicy(Qt::StrongFocus);
        nav->push(home, {.name = QStringLiteral("/"), .transition = RouteTransition::None});
        NavigatorProvider::instance().navigatorKey().attach(nav);
        window->resize(size);
        window->show();
        // A failure here returns from setUp only, not from the calling test, and leaves the
        // activation and focus steps undone.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Keyboard focus takes effect only in the active window, so activation comes before
        // setFocus.
        QApplication::setActiveWindow(window.get());
        home->setFocus();
    }
    // The window goes first: its pages still read the container and the store as they close.
    void tearDown() {
        window.reset();
        TestEnv::tearDown();
    }

    BuyerStateNotifier &buyers() { return container->notifier(BuyerProvider::buyerState); }
    GoodsStateNotifier &goods() { return container->notifier(GoodsProvider::goodsState); }
    // A list as if loaded from the server.
    void setBuyers(const QList<BuyerItem> &rows) { hooks(buyers())._setData(rows, false, true); }
    void setGoods(const QList<GoodsItem> &rows) { hooks(goods())._setData(rows, false, true); }
    OverlayLayer *topLayer() { return OverlayHost::of(window.get())->topLayer(); }
};
