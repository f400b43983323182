/*
 * Keeps the subscriber lists of live holders and the subscriptions a derived holder has on what it
 * read. Each subscription is a record shared by its holder's list, while handles and context
 * connections refer to it weakly; a null `holder` in it marks it as ended. Delivery runs over a
 * copy of the list, so callbacks may subscribe, unsubscribe or change the value again while it is
 * under way.
 */
#include "state/state_holder.h"

#include "state/state_container.h"

#include <algorithm>
#include <utility>

bool Subscription::isActive() const {
    const auto record = m_record.lock();
    return record && record->holder;
}

void Subscription::unsubscribe() {
    if (const auto record = m_record.lock(); record && record->holder)
        record->holder->removeRecord(record);
}

HolderBase::~HolderBase() {
    endAllSubscriptions();
}

// A disposed holder takes no more subscribers and returns an empty handle, whose isActive() is
// false.
Subscription HolderBase::addSubscriber(QObject *context, std::function<void(const void *)> callback) {
    if (m_disposed)
        return {};
    auto record = std::make_shared<state_detail::SubscriptionRecord>();
    record->holder = this;
    record->callback = std::move(callback);
    if (context) {
        record->hasContext = true;
        record->context = context;
        // Weak, so the connection, which can last as long as the context, does not keep the record
        // and its callback alive.
        std::weak_ptr<state_detail::SubscriptionRecord> weak = record;
        record->contextConnection = QObject::connect(context, &QObject::destroyed, [weak] {
            if (const auto r = weak.lock(); r && r->holder)
                r->holder->removeRecord(r);
        });
    }
    m_records.push_back(record);
    return Subscription(record);
}

void HolderBase::deliver(const void *value) {
    const quint64 seq = ++m_changeSeq;
    const auto records = m_records;  // unsubscribing during the loop must not disturb it
    for (const auto &record : records) {
        // If B of A, B, C sets a new value during delivery 5, the nested delivery 6 reaches all
        // three and this loop ends before C.
        if (m_disposed || m_changeSeq != seq)
            return;
        if (!record->holder || (record->hasContext && record->context.isNull()))
            continue;
        record->callback(value);
    }
}

void HolderBase::retireLater(std::shared_ptr<void> garbage) {
    m_container.retire(std::move(garbage));
}

void HolderBase::removeRecord(const std::shared_ptr<state_detail::SubscriptionRecord> &record) {
    if (record->holder != this)
        return;
    record->holder = nullptr;
    QObject::disconnect(record->contextConnection);
    // The callback itself is kept: this may run from inside it.
    m_records.erase(std::remove(m_records.begin(), m_records.end(), record), m_records.end());
    if (m_records.empty() && !m_disposed && m_decl.options().autoDispose)
        m_container.disposeHolder(this);
}

void HolderBase::endAllSubscriptions() {
    const auto records = std::move(m_records);
    m_records.clear();
    for (const auto &record : records) {
        record->holder = nullptr;
        QObject::disconnect(record->contextConnection);
    }
}

void DerivedDependencies::watchOnly(const std::vector<HolderBase *> &now, const std::function<void()> &onChange) {
    std::vector<Dependency> kept;
    for (HolderBase *holder : now) {
        const auto same = [holder](const Dependency &d) { return d.holder == holder; };
        if (std::any_of(kept.begin(), kept.end(), same))
            continue;
        // An ended subscription is not carried over, even for the same holder address: a new one
        // is made below.
        const auto old = std::find_if(m_dependencies.begin(), m_dependencies.end(), [&](const Dependency &d) {
            return d.holder == holder && d.subscription.isActive();
        });
        if (old != m_dependencies.end()) {
            kept.push_back(*old);
            continue;
        }
        kept.push_back({holder, holder->addSubscriber(nullptr, [onChange](const void *) { onChange(); })});
    }
    const auto previous = std::exchange(m_dependencies, kept);
    // With {A, B} before and {B, C} now, B kept its subscription, C has just gained one, and only
    // A is dropped here.
    for (const auto &dependency : previous) {
        const auto same = [&](const Dependency &d) { return d.holder == dependency.holder; };
        if (std::none_of(kept.begin(), kept.end(), same))
            Subscription(dependency.subscription).unsubscribe();
    }
}

void DerivedDependencies::release() {
    // The list is emptied first, because unsubscribing can dispose a holder and lead back here.
    const auto dependencies = std::move(m_dependencies);
    m_dependencies.clear();
    for (const auto &dependency : dependencies)
        Subscription(dependency.subscription).unsubscribe();
}
