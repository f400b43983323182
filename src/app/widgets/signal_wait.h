#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// Waits for one emission of a signal, or for the sender's end. QCoro's own signal wait resumes
// through a queued call bound to the sender, so a signal sent while the sender is being destroyed
// never arrives and its waiter hangs for ever (with everything its frame holds).
// Emitted: the waiter resumes inside the emission with the signal's arguments. Gone without it:
// the waiter resumes on a later turn of the event loop with none, never inside the teardown.
// Keep the awaiter in a named variable: GCC 12 may destroy a temporary one twice across the
// suspension.
template <class Sender, class... Args>
class SignalOrGone {
public:
    using Values = std::tuple<std::decay_t<Args>...>;

    SignalOrGone(Sender *sender, void (Sender::*signal)(Args...)) : m_sender(sender), m_signal(signal) {}

    bool await_ready() const noexcept { return !m_sender; }
    void await_suspend(std::coroutine_handle<> waiter) {
        m_wait->waiter = waiter;
        QObject::connect(m_sender.data(), m_signal, m_sender.data(), [wait = m_wait](const std::decay_t<Args> &...values) {
            if (std::exchange(wait->settled, true))
                return;
            wait->values.emplace(values...);
            if (std::coroutine_handle<> h = std::exchange(wait->waiter, {}))
                h.resume();
        }, Qt::DirectConnection);
        QObject::connect(m_sender.data(), &QObject::destroyed, QCoreApplication::instance(), [wait = m_wait] {
            if (std::exchange(wait->settled, true))
                return;
            if (std::coroutine_handle<> h = std::exchange(wait->waiter, {}))
                QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        });
    }
    std::optional<Values> await_resume() const { return m_wait->values; }

private:
    struct Wait {
        std::optional<Values> values;
        bool settled = false;
        std::coroutine_handle<> waiter;
    };
    QPointer<Sender> m_sender;
    void (Sender::*m_signal)(Args...);
    std::shared_ptr<Wait> m_wait = std::make_shared<Wait>();
};
