#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the route observer needs to know of a navigator route.
struct OperationLogRoute {
    QString name;           // the route's name; may be empty
    QString argumentClass;  // for a page route whose arguments are a screen element: its class
    QString routeClass;     // the route's own class
};

// Told by the navigator about route changes; reports the name of the page now shown.
class OperationLogRouteObserver {
public:
    using Reporter = std::function<void(const QString &pageName)>;

    // The default reporter is OperationLog::pageEnter.
    explicit OperationLogRouteObserver(Reporter reporter = {});

    void didPush(const std::optional<OperationLogRoute> &route,
                 const std::optional<OperationLogRoute> &previousRoute);
    // `previousRoute` is the route now on top.
    void didPop(const std::optional<OperationLogRoute> &route,
                const std::optional<OperationLogRoute> &previousRoute);
    void didReplace(const std::optional<OperationLogRoute> &newRoute,
                    const std::optional<OperationLogRoute> &oldRoute);

    // The route name unless empty or "/"; else the class of a screen element given as arguments;
    // else the name ("/"); else the route's class. Nothing for a missing route.
    static std::optional<QString> pageName(const std::optional<OperationLogRoute> &route);

private:
    void report(const std::optional<OperationLogRoute> &route);

    Reporter m_reporter;
};
