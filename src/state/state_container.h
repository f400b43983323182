#pragma once

#include "state/liveness_token.h"
#include "state/state_holder.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

template <class N> class NotifierHolder;
template <class Param, class D> class Family;

// Every member has a default, so designated initializers may name only some of them.
struct HolderOptions {
    QString name = {};   // shown in diagnostics only
    QString group = {};  // holders reset together by StateContainer::invalidateGroup
    // Disposed when its last subscriber goes; a holder that was only read, never subscribed to,
    // stays until it is invalidated or the container goes.
    bool autoDispose = false;
};

// The options of a holder of the signed-in account's data: reset with the account (logout,
// another account, session expiry).
inline constexpr const char *kPerAccountGroup = "per-account";
enum class AutoDispose { No, Yes };
inline HolderOptions perAccount(QString name, AutoDispose autoDispose = AutoDispose::No) {
    return HolderOptions{.name = std::move(name),
                         .group = QString::fromLatin1(kPerAccountGroup),
                         .autoDispose = autoDispose == AutoDispose::Yes};
}

// The declaration of a holder: how to build it and its options. Declarations are static members
// of the ...Provider classes; their address is the holder's key in every container.
class HolderDecl {
public:
    explicit HolderDecl(HolderOptions options) : m_options(std::move(options)) {}
    virtual ~HolderDecl();

    const HolderOptions &options() const { return m_options; }

private:
    friend class StateContainer;
    template <class Param, class D> friend class Family;

    virtual std::unique_ptr<HolderBase> createHolder(StateContainer &container) const = 0;

    HolderOptions m_options;
};

// Owns the live holders, keyed by their declaration. One is installed as the application-wide
// instance; tests build their own. UI thread only.
class StateContainer : public QObject {
public:
    explicit StateContainer(QObject *parent = nullptr);
    ~StateContainer() override;  // disposes every holder

    // The application-wide container, or null when none is installed (or it is gone).
    static StateContainer *instance();
    // The installed container for a page that cannot work without one; stops the program with
    // a clear message when none is installed (a page would otherwise render nothing).
    static StateContainer &required();
    void installAsInstance();

    // The live holder of `decl`, created on first use.
    template <class D>
    typename D::Holder &holder(const D &decl) {
        return static_cast<typename D::Holder &>(holderFor(decl));
    }
    // A copy of the current value.
    template <class D>
    typename D::Value read(const D &decl) {
        return holder(decl).state();
    }
    template <class N>
    N &notifier(const NotifierHolder<N> &decl) {
        return holder(decl).notifier();
    }
    // A subscription also keeps an auto-dispose holder alive (see StateHolder::subscribe).
    template <class D, class F>
    Subscription subscribe(const D &decl, QObject *context, F &&callback) {
        return holder(decl).subscribe(context, std::forward<F>(callback));
    }

    bool isAlive(const HolderDecl &decl) const { return m_holders.count(&decl) != 0; }

    // Resets the holder of `decl` to a fresh state, running its dispose hooks. A holder with
    // subscribers is rebuilt at once and they hear of the new value; one without is dropped and
    // rebuilt by the next read. False when it was not alive.
    bool invalidate(const HolderDecl &decl);
    // The same for every live holder of the group, in creation order; returns how many it reset.
    // Also ends every groupToken(group) handed out before.
    int invalidateGroup(const QString &group);
    // Alive until the next invalidateGroup(group) or the container's destruction, for work that
    // must not outlive the group's data (e.g. a reply for the previous account).
    LivenessToken groupToken(const QString &group);

private:
    friend class HolderBase;
    friend class DerivedReader;

    HolderBase &holderFor(const HolderDecl &decl);
    void resetOrDispose(HolderBase *holder);
    void disposeHolder(HolderBase *holder);
    void retire(std::shared_ptr<void> garbage);
    void flushRetired();
    const std::shared_ptr<LivenessEpoch> &groupEpoch(const QString &group);

    std::map<const HolderDecl *, std::unique_ptr<HolderBase>> m_holders;
    std::map<QString, std::shared_ptr<LivenessEpoch>> m_groupEpochs;
    std::vector<std::shared_ptr<void>> m_retired;
    quint64 m_nextSeq = 0;
    bool m_flushQueued = false;
};
