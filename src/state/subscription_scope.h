#pragma once

#include "state/state_holder.h"

#include <vector>

// Owns subscriptions and ends them when it goes (a page's member: its subscriptions end with the
// page even when they were made without a context object).
class SubscriptionScope {
public:
    SubscriptionScope() = default;
    ~SubscriptionScope() { clear(); }
    SubscriptionScope(const SubscriptionScope &) = delete;
    SubscriptionScope &operator=(const SubscriptionScope &) = delete;
    SubscriptionScope(SubscriptionScope &&other) noexcept : m_subscriptions(std::move(other.m_subscriptions)) {
        other.m_subscriptions.clear();
    }
    SubscriptionScope &operator=(SubscriptionScope &&other) noexcept {
        if (this != &other) {
            clear();
            m_subscriptions = std::move(other.m_subscriptions);
            other.m_subscriptions.clear();
        }
        return *this;
    }

    SubscriptionScope &operator<<(Subscription subscription) {
        m_subscriptions.push_back(std::move(subscription));
        return *this;
    }
    // Ends every subscription held; safe while one of them is being delivered.
    void clear() {
        std::vector<Subscription> ending = std::move(m_subscriptions);
        m_subscriptions.clear();
        for (Subscription &s : ending)
            s.unsubscribe();
    }
    int activeCount() const {
        int n = 0;
        for (const Subscription &s : m_subscriptions)
            n += s.isActive() ? 1 : 0;
        return n;
    }

private:
    std::vector<Subscription> m_subscriptions;
};
