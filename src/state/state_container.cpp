/*
 * Creates holders on first request, keyed by the address of their declaration, and resets or
 * disposes them on invalidation. A disposed holder leaves the map at once, but its memory is
 * parked in a retired list until a later event-loop turn, so callers still on the stack can check
 * it. Group epochs are kept apart from the holders and make tokens stale when their group is
 * invalidated.
 */
#include "state/state_container.h"

#include <algorithm>

HolderDecl::~HolderDecl() = default;

namespace {
StateContainer *s_instance = nullptr;
}

StateContainer::StateContainer(QObject *parent) : QObject(parent) {}

StateContainer::~StateContainer() {
    if (s_instance == this)
        s_instance = nullptr;
    // A dispose hook may create holders again; keep going until none is left.
    while (!m_holders.empty()) {
        // Emptying the member first lets dispose hooks create holders without disturbing this
        // pass. The local map keeps the old objects allocated until the pass ends.
        auto holders = std::move(m_holders);
        m_holders.clear();
        std::vector<HolderBase *> order;
        for (auto &entry : holders)
            order.push_back(entry.second.get());
        std::sort(order.begin(), order.end(),
                  [](HolderBase *a, HolderBase *b) { return a->m_createdSeq > b->m_createdSeq; });
        for (HolderBase *holder : order)
            disposeHolder(holder);
    }
    // Group tokens can outlive the container, so they are made stale here.
    for (auto &entry : m_groupEpochs)
        ++entry.second->value;
    m_retired.clear();
}

StateContainer *StateContainer::instance() {
    return s_instance;
}

StateContainer &StateContainer::required() {
    if (!s_instance)
        qFatal("No state container is installed");
    return *s_instance;
}

void StateContainer::installAsInstance() {
    s_instance = this;
}

HolderBase &StateContainer::holderFor(const HolderDecl &decl) {
    if (const auto it = m_holders.find(&decl); it != m_holders.end())
        return *it->second;
    auto created = decl.createHolder(*this);
    HolderBase *holder = created.get();
    holder->m_createdSeq = ++m_nextSeq;
    // Stored before start, which may request other holders or this one again. If start throws, the
    // entry is removed and the next request tries afresh.
    m_holders.emplace(&decl, std::move(created));
    try {
        holder->start();
    } catch (...) {
        m_holders.erase(&decl);
        throw;
    }
    return *holder;
}

bool StateContainer::invalidate(const HolderDecl &decl) {
    const auto it = m_holders.find(&decl);
    if (it == m_holders.end())
        return false;
    resetOrDispose(it->second.get());
    return true;
}

int StateContainer::invalidateGroup(const QString &group) {
    if (group.isEmpty())
        return 0;
    // Moved on before any member is reset, so code run by those resets already finds older tokens
    // dead. This happens even if the group has no holders.
    ++groupEpoch(group)->value;
    // Collected first because resets and disposals can change the map during the loop.
    std::vector<HolderBase *> members;
    for (auto &entry : m_holders) {
        if (entry.first->options().group == group)
            members.push_back(entry.second.get());
    }
    std::sort(members.begin(), members.end(),
              [](HolderBase *a, HolderBase *b) { return a->m_createdSeq < b->m_createdSeq; });
    int count = 0;
    for (HolderBase *holder : members) {
        // A subscriber of an earlier member may have disposed this one meanwhile; retired
        // holders stay allocated until a later event-loop turn, so the check is safe.
        if (holder->isDisposed())
            continue;
        resetOrDispose(holder);
        ++count;
    }
    return count;
}

LivenessToken StateContainer::groupToken(const QString &group) {
    return LivenessToken(groupEpoch(group));
}

void StateContainer::resetOrDispose(HolderBase *holder) {
    // A holder with subscribers is reset in place and keeps them; one without is dropped and
    // rebuilt on the next request.
    if (holder->subscriberCount() > 0)
        holder->reset();
    else
        disposeHolder(holder);
}

void StateContainer::disposeHolder(HolderBase *holder) {
    if (holder->m_disposed)
        return;
    // Set before any callback runs, so a nested call for the same holder returns at once.
    holder->m_disposed = true;
    std::shared_ptr<HolderBase> owned;
    // The pointer check matters because the declaration may by now map to a newer holder, which
    // must stay.
    if (const auto it = m_holders.find(&holder->decl()); it != m_holders.end() && it->second.get() == holder) {
        owned = std::move(it->second);
        m_holders.erase(it);
    }
    holder->endAllSubscriptions();
    holder->disposeHook();
    if (owned)
        retire(std::move(owned));
}

void StateContainer::retire(std::shared_ptr<void> garbage) {
    m_retired.push_back(std::move(garbage));
    // One queued flush serves everything retired before it runs. With this container as its
    // context, the call is dropped if the container is destroyed first.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, [this] { flushRetired(); }, Qt::QueuedConnection);
    }
}

void StateContainer::flushRetired() {
    m_flushQueued = false;
    // Destroying the garbage may retire more; that goes into the emptied member list and, with the
    // flag already cleared, queues its own flush.
    const auto garbage = std::move(m_retired);
    m_retired.clear();
}

const std::shared_ptr<LivenessEpoch> &StateContainer::groupEpoch(const QString &group) {
    auto &epoch = m_groupEpochs[group];
    if (!epoch)
        epoch = std::make_shared<LivenessEpoch>();
    return epoch;
}
