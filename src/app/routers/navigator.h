#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include "util/operation_log/operation_log_route_observer.h"

class QVariantAnimation;

enum class RouteTransition { Slide, Fade, None };

struct RouteOptions {
    QString name;
    QVariant arguments;
    RouteTransition transition = RouteTransition::Slide;
    // A see-through route keeps the page below it painted.
    bool opaque = true;
};

// The in-window navigator: a stack of page routes inside the main window. Pages fill the
// navigator; the top one receives input. Pages below the topmost opaque route are hidden once
// its transition has ended.
class Navigator : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(const QVariant &result)>;
    // Told about route changes: (route, other). For a push `other` is the previous top, for a
    // pop it is the new top, for a replace the replaced route.
    using Observer = std::function<void(const std::optional<OperationLogRoute> &route,
                                        const std::optional<OperationLogRoute> &other)>;
    struct Observers {
        Observer didPush, didPop, didReplace;
    };

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `w` (or is `w`), or none.
    static Navigator *of(const QWidget *w);
    // `w` is under another entry of its window's layer stack (a page above its route, a dialog,
    // sheet or cover): its window-wide shortcuts do not fire.
    static bool isCovered(const QWidget *w);

    // Takes ownership of `page`. `onComplete` runs with the result when the route is popped
    // (an invalid value: no result).
    void push(QWidget *page, const RouteOptions &options, Completion onComplete = {});
    // Pushes `page` and removes the current top route, which completes without a result.
    void pushReplacement(QWidget *page, const RouteOptions &options, Completion onComplete = {});

    // Pops the top route regardless of its guards; the first route is never popped.
    bool pop(const QVariant &result = {});
    // The system back action: pops unless the top route is the first or a guard refuses.
    bool maybePop(const QVariant &result = {});
    bool canPop() const { return m_routes.size() > 1; }
    void popToFirst();

    // A guard asked before a back action pops the route of `page`; false refuses the pop.
    void addPopGuard(QWidget *page, std::function<bool()> guard);

    void addObservers(Observers observers);

    int depth() const { return int(m_routes.size()); }
    QWidget *topPage() const;
    QWidget *pageAt(int index) const;
    QStringList routeNames() const;
    // The page of the route that holds `w`, or none.
    QWidget *pageOf(const QWidget *w) const;
    bool isAnimating() const;

    static int transitionMsecs(RouteTransition t);

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    // Tab goes round the top route's page (a see-through route's too: the page under it is
    // visible but covered).
    bool focusNextPrevChild(bool next) override;

private:
    struct Route {
        QPointer<QWidget> page;
        RouteOptions options;
        Completion onComplete;
        QList<std::function<bool()>> guards;
    };

    static std::optional<OperationLogRoute> describe(const Route *r);
    void addRoute(QWidget *page, const RouteOptions &options, Completion onComplete);
    // Makes the route an entry of the window's layer stack, which owns its keys and focus.
    void openEntry(QWidget *page, const RouteOptions &options);
    void animateIn(QWidget *page, RouteTransition t, std::function<void()> done);
    void animateOut(QWidget *page, RouteTransition t);
    void finishAnimations();
    void updateVisibility();
    void notify(Observer Observers::*which, const Route *route, const Route *other);

    QList<Route> m_routes;
    QList<Observers> m_observers;
    QList<QPointer<QVariantAnimation>> m_running;
    QList<QPointer<QWidget>> m_leaving;
};
