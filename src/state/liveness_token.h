#pragma once

#include <QtGlobal>

#include <memory>

// A counter that moves on whenever what it guards is reset or disposed. Shared, so a token can
// outlive the notifier or container that handed it out.
struct LivenessEpoch {
    quint64 value = 0;
};

// Captured before an await, checked after it: false once the notifier was disposed or its group
// invalidated in between, so a late reply is dropped without touching the (possibly deleted)
// notifier. Copying is cheap; a default token is never alive.
class LivenessToken {
public:
    LivenessToken() = default;
    explicit LivenessToken(std::shared_ptr<const LivenessEpoch> epoch)
        : m_epoch(std::move(epoch)), m_captured(m_epoch ? m_epoch->value : 0) {}

    bool isAlive() const { return m_epoch && m_epoch->value == m_captured; }
    explicit operator bool() const { return isAlive(); }

private:
    std::shared_ptr<const LivenessEpoch> m_epoch;
    quint64 m_captured = 0;
};
