#include "routers/route_navigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

#include "routers/mo_routes.h"
#include "util/operation_log/operation_log.h"
#include "util/operation_log/operation_log_route_observer.h"
#include "widgets/kit_hooks.h"

NavigatorProvider &NavigatorProvider::instance() {
    static NavigatorProvider provider;
    return provider;
}

void NavigatorProvider::attach(Navigator *navigator, std::shared_ptr<OperationLogRouteObserver> observer) {
    m_key.attach(navigator);
    if (!navigator) return;
    if (!observer) observer = std::make_shared<OperationLogRouteObserver>();
    navigator->addObservers({
        [observer](const auto &route, const auto &other) { observer->didPush(route, other); },
        [observer](const auto &route, const auto &other) { observer->didPop(route, other); },
        [observer](const auto &route, const auto &other) { observer->didReplace(route, other); },
    });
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
        MoRoutes::router().navigateTo(nav, path, nav_options, options.resultCallback);
    } catch (const RouteArgumentError &e) {
        // A caller error: the page is not built and nothing opens.
        qWarning().noquote() << QStringLiteral("Route argument error: ") + e.message();
        if (auto cb = options.resultCallback) QTimer::singleShot(0, [cb] { cb(QVariant()); });
    }
}

void NavigatorUtils::pop(QWidget *context, const QVariant &result) {
    unfocus();
    if (Navigator *nav = navigatorFor(context)) nav->pop(result);
}

void NavigatorUtils::popToRoot(QWidget *context) {
    unfocus();
    if (Navigator *nav = navigatorFor(context)) nav->popToFirst();
}

void NavigatorUtils::unfocus() {
    if (QWidget *w = QApplication::focusWidget()) w->clearFocus();
}
