#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class DerivedReader;
class HolderBase;
class HolderDecl;
class StateContainer;

namespace state_detail {
struct SubscriptionRecord {
    HolderBase *holder = nullptr;  // null once the subscription has ended
    bool hasContext = false;
    QPointer<QObject> context;
    QMetaObject::Connection contextConnection;
    std::function<void(const void *)> callback;
};
}  // namespace state_detail

// Handle of one subscription, like QMetaObject::Connection: dropping it does not unsubscribe.
// A subscription ends on unsubscribe(), when its context object is destroyed, or when its holder
// is disposed.
class Subscription {
public:
    Subscription() = default;
    bool isActive() const;
    // Safe to call twice, from inside a notification, or after the holder was disposed.
    void unsubscribe();

private:
    friend class HolderBase;
    explicit Subscription(std::weak_ptr<state_detail::SubscriptionRecord> record)
        : m_record(std::move(record)) {}
    std::weak_ptr<state_detail::SubscriptionRecord> m_record;
};

// The untyped part of a live holder inside a StateContainer: its subscribers and life cycle.
// Holders are created by the container on first use and owned by it.
class HolderBase {
public:
    virtual ~HolderBase();
    HolderBase(const HolderBase &) = delete;
    HolderBase &operator=(const HolderBase &) = delete;

    const HolderDecl &decl() const { return m_decl; }
    StateContainer &container() const { return m_container; }
    int subscriberCount() const { return int(m_records.size()); }
    bool isDisposed() const { return m_disposed; }

protected:
    HolderBase(StateContainer &container, const HolderDecl &decl)
        : m_container(container), m_decl(decl) {}

    Subscription addSubscriber(QObject *context, std::function<void(const void *)> callback);
    // Calls every subscriber present now with the new value. Stops early when a subscriber
    // changes the value again: the nested call has already told everyone the newer one.
    void deliver(const void *value);
    // Deletes `garbage` on a later event-loop turn: it may still be on the call stack.
    void retireLater(std::shared_ptr<void> garbage);

private:
    friend class StateContainer;
    friend class Subscription;
    template <class T> friend class DerivedStateHolder;
    friend class DerivedDependencies;

    // Runs once the container has registered the holder.
    virtual void start() {}
    // Back to a fresh state in place (subscribers stay), notifying when the value changed.
    virtual void reset() = 0;
    // Dispose hooks of what the holder owns; subscriptions have ended already.
    virtual void disposeHook() {}

    void removeRecord(const std::shared_ptr<state_detail::SubscriptionRecord> &record);
    void endAllSubscriptions();

    StateContainer &m_container;
    const HolderDecl &m_decl;
    std::vector<std::shared_ptr<state_detail::SubscriptionRecord>> m_records;
    quint64 m_changeSeq = 0;
    quint64 m_createdSeq = 0;
    bool m_disposed = false;
};

// The holders a derived holder read last time, each with its subscription; the same for every
// value type, so it is compiled once.
class DerivedDependencies {
public:
    // One recomputation of the derived holder `holder`, the same for every value type: stops the
    // program on a holder that depends on itself, runs `compute(job, reader)`, then watches what
    // it read (a change there resets `holder`, which recomputes it). False when the holder was
    // disposed meanwhile: the result is then dropped.
    static bool recompute(HolderBase &holder, DerivedDependencies &dependencies, bool &computing,
                          void (*compute)(void *job, DerivedReader &reader), void *job);

    // Subscribes to holders new in `now` before dropping those no longer read, so a holder kept
    // across the recomputation never loses its last subscriber on the way.
    void watchOnly(const std::vector<HolderBase *> &now, const std::function<void()> &onChange);
    // Ends every subscription (may dispose an auto-dispose dependency).
    void release();

private:
    struct Dependency {
        HolderBase *holder;
        Subscription subscription;
    };
    std::vector<Dependency> m_dependencies;
};

// A live holder of a value of type T (T needs operator==).
template <class T>
class StateHolder : public HolderBase {
public:
    using Value = T;

    virtual const T &state() const = 0;

    // Calls `callback` after every change of the value, with the new value (or with no
    // argument, if it takes none). The callback is not called at subscription time, never after
    // `context` was destroyed, and a subscriber added during a notification does not get the
    // value being delivered. A null context means: until unsubscribed or disposed.
    template <class F>
    Subscription subscribe(QObject *context, F &&callback) {
        return addSubscriber(context, [cb = std::forward<F>(callback)](const void *value) mutable {
            if constexpr (std::is_invocable_v<F &, const T &>)
                cb(*static_cast<const T *>(value));
            else
                cb();
        });
    }

protected:
    using HolderBase::HolderBase;

    void notifyChanged() {
        // Subscribers get a copy, so a change made by one of them cannot alter what the others
        // are handed mid-delivery.
        const T snapshot = state();
        deliver(&snapshot);
    }

private:
    template <class S> friend class Notifier;
};
