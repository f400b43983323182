/*
 * Keeps a stack of pages inside one widget and animates the changes between them. A push, replace
 * or pop first settles the running transitions, then changes m_routes and informs the layer stack
 * and the observers. A page on its way out leaves m_routes at once but stays in m_leaving until
 * its transition ends and deletes it. updateVisibility works from both lists and the running
 * animations, so it is called again after each change and at each transition's end.
 */
#include "routers/navigator.h"

#include <QTimer>

#include <QApplication>

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QVariantAnimation>

#include "routers/route_navigator.h"
#include "widgets/layer_stack.h"

Navigator::Navigator(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Navigator"));
    setFocusPolicy(Qt::NoFocus);
    // The handlers capture no navigator and look one up from the widget they are given, so every
    // Navigator can install the same set.
    NavigatorUtils::installKitRoutes();
}

// A widget whose window has no layer stack yet counts as uncovered.
bool Navigator::isCovered(const QWidget *w) {
    LayerStack *stack = LayerStack::existing(w);
    return stack && !stack->takesKeys(w);
}

// stop() short of the end emits no finished signal, so the end-of-transition steps do not run on a
// navigator that is being destroyed.
Navigator::~Navigator() {
    for (auto &a : m_running)
        if (a) a->stop();
}

Navigator *Navigator::of(const QWidget *w) {
    for (auto *p = const_cast<QWidget *>(w); p; p = p->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(p)) return nav;
    return nullptr;
}

// Zero means no animation object at all: animateIn and animateOut then run their end step before
// they return.
int Navigator::transitionMsecs(RouteTransition t) {
    switch (t) {
    case RouteTransition::Fade: return 250;
    case RouteTransition::Slide: return 300;
    case RouteTransition::None: return 0;
    }
    return 0;
}

// Reduces a route to names for the log. Of the arguments only the class name of a widget is taken;
// other values are left out. A null route, such as the previous top on the first push, gives
// nullopt.
std::optional<OperationLogRoute> Navigator::describe(const Route *r) {
    if (!r) return std::nullopt;
    OperationLogRoute d;
    d.name = r->options.name;
    if (r->options.arguments.canConvert<QObject *>())
        if (auto *o = r->options.arguments.value<QObject *>(); o && o->isWidgetType())
            d.argumentClass = QString::fromLatin1(o->metaObject()->className());
    switch (r->options.transition) {
    case RouteTransition::Fade: d.routeClass = QStringLiteral("FadeRoute"); break;
    case RouteTransition::Slide: d.routeClass = QStringLiteral("SlidePageRoute"); break;
    case RouteTransition::None: d.routeClass = QStringLiteral("PageRoute"); break;
    }
    return d;
}

// The pointer to member picks which of the three callbacks runs; an observer that left it empty is
// skipped.
void Navigator::notify(Observer Observers::*which, const Route *route, const Route *other) {
    const auto a = describe(route), b = describe(other);
    const auto observers = m_observers;  // an observer may add another
    for (const auto &o : observers)
        if (o.*which) (o.*which)(a, b);
}

void Navigator::addObservers(Observers observers) { m_observers.append(std::move(observers)); }

void Navigator::addRoute(QWidget *page, const RouteOptions &options, Completion onComplete) {
    page->setParent(this);
    page->setGeometry(rect());
    page->setAutoFillBackground(options.opaque);
    // For tools that see the route stack from outside the app's code (the end-to-end driver).
    page->setProperty("routeName", options.name);
    // The route holds a QPointer, so a page deleted elsewhere reads as null here; that is why the
    // loops over m_routes test the page first.
    m_routes.append(Route{page, options, std::move(onComplete), {}});
    page->show();
    page->raise();
}

void Navigator::openEntry(QWidget *page, const RouteOptions &options) {
    LayerStack::Hooks hooks;
    // The first route gets no closer, in line with pop(), which refuses to remove it.
    if (m_routes.size() > 1) {
        // The per-account reset takes every page above the first one away.
        QPointer<QWidget> guard(page);
        // Acts only while its page is on top, so a late call cannot pop some other route. It uses
        // pop(), which does not ask the guards.
        hooks.closer = [this, guard] {
            if (guard && topPage() == guard) pop();
        };
    }
    LayerStack::of(this)->open(page, options.opaque ? LayerStack::Kind::Page : LayerStack::Kind::SeeThroughPage,
                               std::move(hooks));
}

void Navigator::push(QWidget *page, const RouteOptions &options, Completion onComplete) {
    finishAnimations();
    addRoute(page, options, std::move(onComplete));
    // The stack hides the dialogs and sheets under the new page until it is popped, and gives it
    // the keyboard.
    openEntry(page, options);
    // addRoute has already appended the new route, so the previous top is the second from the end.
    const Route *prev = m_routes.size() > 1 ? &m_routes[m_routes.size() - 2] : nullptr;
    notify(&Observers::didPush, &m_routes.last(), prev);
    // Start the transition first so the page below stays painted while it runs.
    if (m_routes.size() > 1) animateIn(page, options.transition, [this] { updateVisibility(); });
    // The first page has no transition, so this call is the one that shows it properly; for later
    // pages it runs with the animation already started and keeps the page below painted.
    updateVisibility();
    Q_EMIT routesChanged();
}

// Swaps the top route without changing the depth. The old page leaves the stack at once, stays
// painted until the new one has arrived and is then deleted. On an empty stack this is a plain
// push.
void Navigator::pushReplacement(QWidget *page, const RouteOptions &options, Completion onComplete) {
    if (m_routes.isEmpty()) {
        push(page, options, std::move(onComplete));
        return;
    }
    finishAnimations();
    Route old = m_routes.takeLast();
    addRoute(page, options, std::move(onComplete));
    LayerStack::of(this)->replace(old.page, page,
                                  options.opaque ? LayerStack::Kind::Page : LayerStack::Kind::SeeThroughPage);
    notify(&Observers::didReplace, &m_routes.last(), &old);
    // The replaced page stays painted under the new one until its transition ends.
    QPointer<QWidget> oldPage = old.page;
    // The page must be in m_leaving before animateIn: with no transition the end step runs inside
    // that call and takes it out again.
    if (oldPage) {
        oldPage->stackUnder(page);
        m_leaving.append(oldPage);
    }
    animateIn(page, options.transition, [this, oldPage] {
        m_leaving.removeAll(oldPage);
        if (oldPage) oldPage->deleteLater();
        updateVisibility();
    });
    updateVisibility();
    // Runs once the new route is in place, so the callback sees the changed stack; the invalid
    // value means no result.
    if (old.onComplete) old.onComplete(QVariant());
    Q_EMIT routesChanged();
}

bool Navigator::pop(const QVariant &result) {
    if (m_routes.size() <= 1) return false;
    finishAnimations();
    // Taken out by value, so the options and the completion stay usable after the route has left
    // the stack.
    Route gone = m_routes.takeLast();
    notify(&Observers::didPop, &gone, &m_routes.last());
    if (gone.page) {
        m_leaving.append(gone.page);
        // A disabled page takes no clicks or keys while it slides or fades away.
        gone.page->setEnabled(false);
        gone.page->raise();
        updateVisibility();
        animateOut(gone.page, gone.options.transition);
    }
    updateVisibility();
    // The keyboard goes back to where it was in the page (or dialog) now on top.
    if (LayerStack *stack = LayerStack::existing(this)) stack->close(gone.page);
    // Comes after the route is removed and the layer stack closed, so a callback that opens
    // another page starts from the new top.
    if (gone.onComplete) gone.onComplete(result);
    Q_EMIT routesChanged();
    return true;
}

// Guards are asked in the order they were added, and the first refusal ends the attempt. An empty
// guard counts as consent.
bool Navigator::maybePop(const QVariant &result) {
    if (!canPop()) return false;
    for (const auto &guard : m_routes.last().guards)
        if (guard && !guard()) return false;
    return pop(result);
}

// Goes through pop() for each route, so guards are not asked, and each completion runs with an
// invalid value. Each pop settles the transition of the one before.
void Navigator::popToFirst() {
    while (m_routes.size() > 1) pop();
}

// Call it after the push: a page without a route is silently ignored.
void Navigator::addPopGuard(QWidget *page, std::function<bool()> guard) {
    for (auto &r : m_routes)
        if (r.page == page) r.guards.append(std::move(guard));
}

bool Navigator::focusNextPrevChild(bool next) {
    QWidget *top = topPage();
    if (!top)
        return QWidget::focusNextPrevChild(next);
    // Round the page's own controls, as the layer stack walks them: Qt's walk jumps from a page
    // with a focus proxy straight into the proxy, past the controls before it.
    LayerStack::of(this)->moveFocus(top, next);
    return true;
}

QWidget *Navigator::topPage() const { return m_routes.isEmpty() ? nullptr : m_routes.last().page.data(); }

QWidget *Navigator::pageAt(int index) const {
    return index >= 0 && index < m_routes.size() ? m_routes[index].page.data() : nullptr;
}

QStringList Navigator::routeNames() const {
    QStringList names;
    for (const auto &r : m_routes) names << r.options.name;
    return names;
}

// Climbs to the direct child of the navigator, then looks it up in m_routes. A page that is
// animating out is still a child but has no route any more, so it gives none.
QWidget *Navigator::pageOf(const QWidget *w) const {
    for (auto *p = const_cast<QWidget *>(w); p; p = p->parentWidget())
        if (p->parentWidget() == this)
            for (const auto &r : m_routes)
                if (r.page == p) return p;
    return nullptr;
}

// Finished animations can linger in m_running until their deferred deletion, so the state is
// tested too. Inside a finished handler the state is already Stopped, which lets updateVisibility
// hide the covered pages there.
bool Navigator::isAnimating() const {
    for (const auto &a : m_running)
        if (a && a->state() == QAbstractAnimation::Running) return true;
    return false;
}

// Brings the page in and calls `done` exactly when it has arrived, even if the page was deleted on
// the way.
void Navigator::animateIn(QWidget *page, RouteTransition t, std::function<void()> done) {
    const int ms = transitionMsecs(t);
    if (ms == 0) {
        done();
        return;
    }
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    QPointer<QWidget> p = page;
    QGraphicsOpacityEffect *effect = nullptr;
    if (t == RouteTransition::Fade) {
        effect = new QGraphicsOpacityEffect(page);
        // Set before the first tick, as is the off-screen position below; otherwise the page would
        // flash in its final state.
        effect->setOpacity(0);
        page->setGraphicsEffect(effect);
    } else {
        anim->setEasingCurve(QEasingCurve::OutCubic);
        page->move(width(), 0);
    }
    connect(anim, &QVariantAnimation::valueChanged, this, [this, p, t](const QVariant &v) {
        if (!p) return;
        const qreal x = v.toReal();
        if (t == RouteTransition::Fade) {
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(p->graphicsEffect())) e->setOpacity(x);
        } else {
            // With a width of 400, x = 0 puts the page at 400, just off the right edge; x = 0.25
            // at 300; x = 1 at 0.
            p->move(qRound((1 - x) * width()), 0);
        }
    });
    connect(anim, &QVariantAnimation::finished, this, [this, p, t, done = std::move(done)] {
        if (p) {
            // Removing the effect also deletes it, and the page paints directly again.
            if (t == RouteTransition::Fade) p->setGraphicsEffect(nullptr);
            p->move(0, 0);
        }
        done();
    });
    m_running.append(anim);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::animateOut(QWidget *page, RouteTransition t) {
    QPointer<QWidget> p = page;
    const int ms = transitionMsecs(t);
    // Shared by the immediate and the animated exit. The page leaves m_leaving before
    // updateVisibility, which would otherwise still see a transition in progress.
    auto finish = [this, p] {
        m_leaving.removeAll(p);
        if (p) p->deleteLater();
        updateVisibility();
    };
    if (ms == 0) {
        finish();
        return;
    }
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(ms);
    // Runs from 1 to 0 so that the same formulas as in animateIn play backwards: at width 400 the
    // page moves from 0 to 400.
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    if (t == RouteTransition::Fade) {
        auto *effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
    } else {
        anim->setEasingCurve(QEasingCurve::InCubic);
    }
    connect(anim, &QVariantAnimation::valueChanged, this, [this, p, t](const QVariant &v) {
        if (!p) return;
        const qreal x = v.toReal();
        if (t == RouteTransition::Fade) {
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(p->graphicsEffect())) e->setOpacity(x);
        } else {
            p->move(qRound((1 - x) * width()), 0);
        }
    });
    connect(anim, &QVariantAnimation::finished, this, finish);
    m_running.append(anim);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::finishAnimations() {
    // A new change first settles the running transitions, so the stack is never half-moved.
    const auto running = m_running;
    // Moving an animation to its end emits finished during the loop below, and those handlers read
    // m_running through updateVisibility. So the list is emptied first and a copy walked. stop()
    // would not do, as it skips the handlers.
    m_running.clear();
    for (const auto &a : running)
        if (a && a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->duration());
}

void Navigator::updateVisibility() {
    // The lowest visible route is the topmost opaque one; while the top route is still coming
    // in, the routes under it stay painted too.
    const bool animating = isAnimating() || !m_leaving.isEmpty();
    // With three opaque routes at rest the limit is 3 and the base 2, so only the top one shows.
    // During a transition the limit is 2 and the base 1, so the page under the top shows too. With
    // no opaque route below the limit the base stays 0 and all are shown.
    const int limit = int(m_routes.size()) - (animating ? 1 : 0);
    int base = 0;
    for (int i = limit - 1; i >= 0; --i)
        if (m_routes[i].options.opaque) {
            base = i;
            break;
        }
    for (int i = 0; i < m_routes.size(); ++i)
        if (m_routes[i].page) m_routes[i].page->setVisible(i >= base);
}

void Navigator::resizeEvent(QResizeEvent *) {
    for (const auto &r : m_routes)
        if (r.page) r.page->resize(size());
    // Leaving pages are no longer in m_routes and need their own pass. Hidden pages are resized
    // above as well, so they fit when uncovered.
    for (const auto &p : m_leaving)
        if (p) p->resize(size());
}

void Navigator::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        maybePop();
        // Accepted even when the pop was refused, so the key does not travel on to a parent
        // widget.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
