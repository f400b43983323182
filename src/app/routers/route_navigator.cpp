/*
 * Connects widgets that want to open or close pages with the Navigator responsible for them.
 * Callers pass a context widget; its parents are searched for a Navigator, and the one attached to
 * NavigatorProvider is the fallback. Opening goes through the path table, while closing goes
 * straight to the Navigator. Kit widgets reach the same stack through handlers that attach and
 * installKitRoutes register in KitHooks.
 */
#include "routers/route_navigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "routers/route_table.h"
#include "util/operation_log/operation_log.h"
#include "util/operation_log/operation_log_route_observer.h"
#include "widgets/kit_hooks.h"
#include "widgets/overlay_host.h"

NavigatorProvider &NavigatorProvider::instance() {
    static NavigatorProvider provider;
    return provider;
}

// Attach a navigator once, because each call adds another set of observers to it. A null navigator
// is stored in the key and nothing else is set up. The callbacks share ownership of the observer,
// which keeps it alive as long as they exist.
void NavigatorProvider::attach(Navigator *navigator, std::shared_ptr<OperationLogRouteObserver> observer) {
    m_key.attach(navigator);
    if (!navigator) return;
    if (!observer) observer = std::make_shared<OperationLogRouteObserver>();
    navigator->addObservers({
        [observer](const auto &route, const auto &other) { observer->didPush(route, other); },
        [observer](const auto &route, const auto &other) { observer->didPop(route, other); },
        [observer](const auto &route, const auto &other) { observer->didReplace(route, other); },
    });
    // The navigator is looked up at each call, so nested navigators handle their own back action,
    // and maybePop lets the guards refuse.
    KitHooks::setMaybePopHandler([](QWidget *context) {
        NavigatorUtils::unfocus();
        Navigator *nav = Navigator::of(context);
        if (!nav) nav = NavigatorProvider::instance().navigatorKey().currentState();
        if (nav) nav->maybePop();
    });
}

Navigator *NavigatorUtils::navigatorFor(QWidget *context) {
    if (Navigator *nav = Navigator::of(context)) return nav;
    return NavigatorProvider::instance().navigatorKey().currentState();
}

// The listed paths fade in over 250 ms; others slide in over 300 ms.
RouteTransition NavigatorUtils::_resolveTransition(const QString &path) {
    static const QStringList fadeIn{QStringLiteral("/add_sale_page"), QStringLiteral("/buyer_debt_detail_page"),
                                    QStringLiteral("/buyer_sale_repay_page")};
    return fadeIn.contains(path) ? RouteTransition::Fade : RouteTransition::Slide;
}

void NavigatorUtils::push(QWidget *context, const QString &path, PushOptions options) {
    OperationLog::pageEnter(path);
    Navigator *nav = navigatorFor(context);
    PathRouter::NavigateOptions nav_options{options.replace, options.arguments, _resolveTransition(path)};
    try {
        // Passes a copy of the callback, since the catch below still needs it. The error is thrown
        // before a page is built, so the callback cannot run twice.
        RouteTable::appRouter().navigateTo(nav, path, nav_options, options.resultCallback);
    } catch (const RouteArgumentError &e) {
        // A caller error: the page is not built and nothing opens.
        qWarning().noquote() << QStringLiteral("Route argument error: ") + e.message();
        if (auto cb = options.resultCallback) QTimer::singleShot(0, [cb] { cb(QVariant()); });
    }
}

// Clears the focus while the page is still in place, then pops without asking the guards.
void NavigatorUtils::pop(QWidget *context, const QVariant &result) {
    unfocus();
    if (Navigator *nav = navigatorFor(context)) nav->pop(result);
}

void NavigatorUtils::installKitRoutes() {
    KitHooks::RouteHandlers h;
    h.pushSeeThrough = [](QWidget *context, QWidget *page, bool blockBack, KitHooks::VoidHandler onPopped) {
        Navigator *nav = navigatorFor(context);
        // Returning false tells the kit that the page was not taken over.
        if (!nav) return false;
        RouteOptions options;
        options.transition = RouteTransition::None;  // the page animates itself
        options.opaque = false;
        nav->push(page, options, [onPopped = std::move(onPopped)](const QVariant &) {
            if (onPopped) onPopped();
        });
        // Refuses Escape and the back action; a direct pop() still closes the page.
        if (blockBack) nav->addPopGuard(page, [] { return false; });
        return true;
    };
    h.popIfTop = [](QWidget *page) {
        Navigator *nav = page ? Navigator::of(page) : nullptr;
        // A page that is covered or already gone is left alone, so its late request cannot close
        // another page.
        if (nav && nav->topPage() == page) pop(page);
    };
    h.placeOf = [](QWidget *page) {
        KitHooks::RoutePlace place;
        Navigator *nav = page ? Navigator::of(page) : nullptr;
        if (!nav) return place;
        for (int i = 0; i < nav->depth(); ++i) {
            if (nav->pageAt(i) != page) continue;
            place.inStack = true;
            place.isTop = nav->topPage() == page;
            // Null for the first route, which has nothing under it.
            place.below = i > 0 ? nav->pageAt(i - 1) : nullptr;
        }
        return place;
    };
    h.watchRoutes = [](QWidget *page, KitHooks::VoidHandler onChange) {
        // With the page as context object the connection ends when the page is destroyed.
        if (Navigator *nav = page ? Navigator::of(page) : nullptr)
            QObject::connect(nav, &Navigator::routesChanged, page, std::move(onChange));
    };
    KitHooks::setRouteHandlers(std::move(h));
}

// Decides at call time: a widget inside an overlay layer closes that layer, any other pops the top
// route. If the widget has been destroyed by then, the call does nothing.
std::function<void()> NavigatorUtils::closer(QWidget *context) {
    return [guard = QPointer<QWidget>(context)] {
        if (!guard)
            return;
        if (OverlayLayer *layer = OverlayLayer::containing(guard)) {
            layer->close();
            return;
        }
        pop(guard);
    };
}

// Unlike closer, this ignores overlay layers and delivers a result, which is copied into the
// function.
std::function<void()> NavigatorUtils::popper(QWidget *context, const QVariant &result) {
    return [guard = QPointer<QWidget>(context), result] {
        if (guard)
            pop(guard, result);
    };
}

void NavigatorUtils::popToRoot(QWidget *context) {
    unfocus();
    if (Navigator *nav = navigatorFor(context)) nav->popToFirst();
}

void NavigatorUtils::unfocus() {
    if (QWidget *w = QApplication::focusWidget()) w->clearFocus();
}
