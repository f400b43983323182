#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Cancels a request in flight. Shared between the caller, which may cancel, and the transfer,
// which listens. Used on the UI thread only.
class CancelToken {
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

    void cancel(const QString &reason = QString()) {
        if (m_cancelled)
            return;
        m_cancelled = true;
        m_reason = reason;
        auto listeners = std::move(m_listeners);
        m_listeners.clear();
        for (auto &l : listeners)
            if (l)
                l();
    }
    bool isCancelled() const { return m_cancelled; }
    const QString &reason() const { return m_reason; }

    // Runs `fn` on cancel (at once when already cancelled). Returns an id for removeListener.
    int addListener(std::function<void()> fn) {
        if (m_cancelled) {
            fn();
            return -1;
        }
        m_listeners.push_back(std::move(fn));
        return int(m_listeners.size()) - 1;
    }
    void removeListener(int id) {
        if (id >= 0 && id < int(m_listeners.size()))
            m_listeners[size_t(id)] = nullptr;
    }

private:
    bool m_cancelled = false;
    QString m_reason;
    std::vector<std::function<void()>> m_listeners;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;
