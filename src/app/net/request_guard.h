#pragma once

#include "net/cancel_token.h"

// The cancel token and sequence number of one request started through a RequestGuard.
struct RequestToken {
    CancelTokenPtr cancelToken;
    quint64 sequence = 0;
};

// Makes the newest request of a state holder the only one that counts: start() cancels the one in
// flight ("superseded") and stamps the new one; a reply whose sequence is no longer current is dropped.
class RequestGuard {
public:
    RequestToken start() {
        if (m_current)
            m_current->cancel(QStringLiteral("superseded"));
        m_current = CancelToken::create();
        ++m_sequence;
        return RequestToken{m_current, m_sequence};
    }

    void cancel() {
        if (m_current)
            m_current->cancel(QStringLiteral("disposed"));
        m_current.reset();
    }

    quint64 sequence() const { return m_sequence; }
    bool isCurrent(const RequestToken &token) const { return token.sequence == m_sequence; }

private:
    CancelTokenPtr m_current;
    quint64 m_sequence = 0;
};
