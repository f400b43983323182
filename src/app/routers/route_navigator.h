#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include "routers/navigator.h"

class OperationLogRouteObserver;

// The process's handle of the app's navigator; the root view attaches its navigator to it.
class NavigatorKey {
public:
    Navigator *currentState() const { return m_navigator; }
    void attach(Navigator *navigator) { m_navigator = navigator; }

private:
    QPointer<Navigator> m_navigator;
};

class NavigatorProvider {
public:
    static NavigatorProvider &instance();

    NavigatorKey &navigatorKey() { return m_key; }
    // The app's navigator as a context for code without one; none until it exists.
    QWidget *navigatorContext() const { return m_key.currentState(); }

    // Makes `navigator` the app's navigator: route changes go to the operation-log observer,
    // and the UI kit's pop and exit seams act on it.
    void attach(Navigator *navigator, std::shared_ptr<OperationLogRouteObserver> observer = {});

private:
    NavigatorKey m_key;
};

struct NavigatorPushOptions {
    QVariant arguments = {};
    bool replace = false;
    std::function<void(const QVariant &result)> resultCallback = {};
};

class NavigatorUtils {
public:
    using ResultCallback = std::function<void(const QVariant &result)>;
    using PushOptions = NavigatorPushOptions;

    // Opens the route of `path` on the navigator of `context` (the app's navigator when the
    // context has none) and returns at once; the callback runs when that page is popped, or
    // with none when nothing opened.
    static void push(QWidget *context, const QString &path, PushOptions options = {});
    static void pop(QWidget *context, const QVariant &result = {});
    static void popToRoot(QWidget *context);
    static void unfocus();

    // What a page hands to a data write as its `onDone`. `closer` closes the dialog layer that
    // holds `context`, else pops its route; `popper` pops its route with `result`. A context that
    // is gone by then closes nothing (popping would close some other page).
    static std::function<void()> closer(QWidget *context);
    static std::function<void()> popper(QWidget *context, const QVariant &result = {});

    // Gives the UI kit its route handlers (KitHooks::setRouteHandlers); every Navigator does it.
    static void installKitRoutes();

private:
    static Navigator *navigatorFor(QWidget *context);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    static RouteTransition _resolveTransition(const QString &path);
};
