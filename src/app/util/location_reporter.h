#pragma once

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

// Tells the server from which network address the signed-in account is used, at most once per
// account and local day. Runs in the background; failures only reach the debug output.
class LocationReporter {
public:
    using ClockFn = std::function<QDateTime()>;
    using ResolveFn = std::function<QCoro::Task<QString>()>;
    // Sends one report; throws on any failure.
    using SendFn = std::function<QCoro::Task<>(QString location)>;
    using ReadyFn = std::function<bool()>;

    static LocationReporter &instance();

    // Runs report() on the shared instance; callers do not wait for it.
    static QCoro::Task<bool> reportIfNeeded();

    // True when a report was sent and recorded.
    QCoro::Task<bool> report();

    // First non-loopback IPv4 address of the machine's interfaces, or the empty text.
    static QCoro::Task<QString> resolveLocalIpv4();

    // Collaborators; tests replace them.
    ClockFn clock;
    ResolveFn resolver;
    SendFn sender;
    ReadyFn isReady;

    LocationReporter();
    // Restores the default collaborators and forgets a report in flight (tests).
    void resetForTesting();

private:
    QCoro::Task<bool> _submit(qint64 userId, QDateTime now);

    quint64 m_inFlight = 0;   // id of the running report, 0 when none
    quint64 m_nextId = 0;

    static QCoro::Task<> _defaultSend(QString location);
    static bool _defaultIsReady();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    static bool _shouldReport(qint64 userId, qint64 lastUserId, qint64 lastAtMs, const QDateTime &now);
};
