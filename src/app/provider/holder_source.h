#pragma once

#include <QList>

#include <functional>
#include <optional>

#include "data/load_failure.h"
#include "state/state_container.h"
#include "state/subscription_scope.h"

class QObject;

// What a page's source reads of a list holder: its changes and the rows of its page.
namespace holder_source {

using Subscribe = std::function<Subscription(QObject *context, std::function<void()> changed)>;

template <class N>
Subscribe subscriber(const NotifierHolder<N> &decl) {
    StateContainer *c = &StateContainer::required();
    const NotifierHolder<N> *d = &decl;
    return [c, d](QObject *context, std::function<void()> changed) { return c->subscribe(*d, context, std::move(changed)); };
}

// The rows of the holder's page, each through `rowOf`.
template <class Row, class N, class Item>
std::function<QList<Row>()> pageRows(const NotifierHolder<N> &decl, Row (*rowOf)(const Item &)) {
    StateContainer *c = &StateContainer::required();
    const NotifierHolder<N> *d = &decl;
    return [c, d, rowOf] {
        QList<Row> rows;
        for (const Item &item : N::pageOf(c->notifier(*d).state()).data)
            rows << rowOf(item);
        return rows;
    };
}

// The holder's failed first load, for the list binding's error view.
template <class N>
std::function<std::optional<LoadFailure>()> failure(const NotifierHolder<N> &decl) {
    StateContainer *c = &StateContainer::required();
    const NotifierHolder<N> *d = &decl;
    return [c, d] { return c->notifier(*d).loadFailure(); };
}

}  // namespace holder_source
