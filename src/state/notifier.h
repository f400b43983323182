#pragma once

#include "state/liveness_token.h"
#include "state/state_holder.h"

#include <memory>

class StateContainer;

// The untyped part of a notifier: disposal and liveness.
class NotifierBase {
public:
    virtual ~NotifierBase();
    NotifierBase(const NotifierBase &) = delete;
    NotifierBase &operator=(const NotifierBase &) = delete;

    // Take it before a co_await and check it after: once the notifier is disposed (screen gone,
    // group invalidated, container destroyed) the token is dead and `this` must not be touched,
    // since the notifier object is deleted on a later event-loop turn.
    LivenessToken livenessToken() const { return LivenessToken(m_epoch); }
    bool isDisposed() const { return m_disposed; }
    // The container that owns this notifier; null until it is attached to its holder.
    StateContainer *container() const { return m_container; }

protected:
    NotifierBase();
    // Runs once, when the holder is disposed or reset: cancel requests in flight here.
    virtual void onDispose() {}

private:
    template <class N> friend class NotifierStateHolder;
    void dispose();

    std::shared_ptr<LivenessEpoch> m_epoch;
    StateContainer *m_container = nullptr;
    bool m_disposed = false;
};

// Owns an immutable state record S (with operator==) and replaces it as a whole; subclasses
// build the next value through the record's copy-with and call setState.
template <class S>
class Notifier : public NotifierBase {
public:
    using State = S;

    const S &state() const { return m_state; }

protected:
    explicit Notifier(S initial = S()) : m_state(std::move(initial)) {}

    // Subscribers hear of the new value only when it differs from the current one. Ignored once
    // disposed, so a late reply cannot write into a holder that was reset.
    void setState(S next) {
        if (isDisposed() || m_state == next)
            return;
        m_state = std::move(next);
        if (m_holder)
            m_holder->notifyChanged();
    }
    // Subscribers hear of the current value again, unchanged: a set that counts as an event even
    // when it changes nothing.
    void republish() {
        if (!isDisposed() && m_holder)
            m_holder->notifyChanged();
    }

private:
    template <class N> friend class NotifierStateHolder;

    S m_state;
    StateHolder<S> *m_holder = nullptr;
};
