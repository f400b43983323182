/*
 * Translates navigator events into page names for the reporter. Each event selects the route that
 * ends up visible, pageName() derives a name from it, and report() stays silent when there is no
 * such route.
 */
#include "util/operation_log/operation_log_route_observer.h"

#include "util/operation_log/operation_log.h"

OperationLogRouteObserver::OperationLogRouteObserver(Reporter reporter)
    : m_reporter(reporter ? std::move(reporter) : Reporter(&OperationLog::pageEnter)) {}

void OperationLogRouteObserver::didPush(const std::optional<OperationLogRoute> &route,
                                        const std::optional<OperationLogRoute> &) {
    report(route);
}

void OperationLogRouteObserver::didPop(const std::optional<OperationLogRoute> &,
                                       const std::optional<OperationLogRoute> &previousRoute) {
    // The popped route is leaving, so the one beneath it is named; popping the last route reports
    // nothing.
    report(previousRoute);
}

void OperationLogRouteObserver::didReplace(const std::optional<OperationLogRoute> &newRoute,
                                           const std::optional<OperationLogRoute> &) {
    report(newRoute);
}

std::optional<QString> OperationLogRouteObserver::pageName(const std::optional<OperationLogRoute> &route) {
    if (!route)
        return std::nullopt;
    // "/" says little about the page, so a route named "/" with argument class HomePage yields
    // HomePage; without an argument class it yields "/".
    if (!route->name.isEmpty() && route->name != u"/")
        return route->name;
    if (!route->argumentClass.isEmpty())
        return route->argumentClass;
    if (!route->name.isEmpty())
        return route->name;
    return route->routeClass;
}

void OperationLogRouteObserver::report(const std::optional<OperationLogRoute> &route) {
    if (const auto name = pageName(route))
        m_reporter(*name);
}
