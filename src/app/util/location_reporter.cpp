/*
 * Sends the machine's local IPv4 address for the signed-in account and records the time and
 * account in the store. report() decides whether one is due and lets one run at a time; _submit
 * resolves the address, sends it and then records it. Clock, resolver, sender and readiness check
 * are replaceable functions, with the defaults installed by the constructor.
 */
#include "util/location_reporter.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

#include <exception>

#include "common/clock.h"
#include "common/json_value.h"
#include "common/mo_exception.h"
#include "common/mo_storage.h"
#include "net/base_entity.h"
#include "net/net_utils.h"

LocationReporter::LocationReporter() {
    resetForTesting();
}

// m_nextId keeps counting on purpose of the check in report(): if report 1 is still running here,
// the next one gets id 2, and the late end of report 1 does not clear it.
void LocationReporter::resetForTesting() {
    clock = [] { return Clock::now(); };
    resolver = [] { return resolveLocalIpv4(); };
    sender = [](QString location) { return _defaultSend(std::move(location)); };
    isReady = [] { return _defaultIsReady(); };
    m_inFlight = 0;
}

LocationReporter &LocationReporter::instance() {
    static LocationReporter reporter;
    return reporter;
}

QCoro::Task<bool> LocationReporter::reportIfNeeded() {
    auto reporting = instance().report();
    co_return co_await std::move(reporting);
}

bool LocationReporter::_defaultIsReady() {
    return MoStorage::isInitialized() && MoStorage::isLogin();
}

// A different account is due at once, as is one without a recorded time. Otherwise local calendar
// days are compared, not elapsed hours: 23:50 yesterday and 00:10 today are due, 00:10 and 23:50
// of one day are not.
bool LocationReporter::_shouldReport(qint64 userId, qint64 lastUserId, qint64 lastAtMs, const QDateTime &now) {
    if (userId != lastUserId)
        return true;
    if (lastAtMs <= 0)
        return true;
    const QDate last = QDateTime::fromMSecsSinceEpoch(lastAtMs).toLocalTime().date();
    return last != now.toLocalTime().date();
}

QCoro::Task<bool> LocationReporter::report() {
    // A call during a running report is turned away, not queued.
    if (m_inFlight != 0)
        co_return false;
    try {
        // Must come before the reads below, which need an open store.
        if (!isReady())
            co_return false;
        const qint64 userId = MoStorage::userId().value_or(0);
        if (userId <= 0)
            co_return false;
        // Taken once for both the check and the record, so a report that starts before midnight
        // and ends after it counts for the day it started.
        const QDateTime now = clock();
        if (!_shouldReport(userId, MoStorage::lastAddLocationUserId(), MoStorage::lastAddLocationAt(), now))
            co_return false;
        const quint64 id = ++m_nextId;
        m_inFlight = id;
        auto submitting = _submit(userId, now);
        const bool sent = co_await std::move(submitting);
        if (m_inFlight == id)
            m_inFlight = 0;
        co_return sent;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("LocationReporter: ") + QString::fromUtf8(e.what());
    }
    co_return false;
}

// A failure to resolve or send returns before anything is recorded, so a later call on the same
// day tries again.
QCoro::Task<bool> LocationReporter::_submit(qint64 userId, QDateTime now) {
    try {
        auto resolving = resolver();
        const QString location = co_await std::move(resolving);
        auto sending = sender(location);
        co_await std::move(sending);
    } catch (const MoException &e) {
        qDebug().noquote() << QStringLiteral("add_location failed: ") + QString::number(e.code()) + u' ' + e.msg();
        co_return false;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("add_location failed: ") + QString::fromUtf8(e.what());
        co_return false;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("add_location failed");
        co_return false;
    }
    try {
        MoStorage::setLastAddLocationAt(now.toMSecsSinceEpoch());
        MoStorage::setLastAddLocationUserId(userId);
    } catch (const std::exception &e) {
        // The store was closed meanwhile (sign-out); the report went out all the same.
        qDebug().noquote() << QStringLiteral("add_location not recorded: ") + QString::fromUtf8(e.what());
    }
    co_return true;
}

// The reply's content is not used. _submit takes a normal return as sent, so a failure has to
// arrive as an exception.
QCoro::Task<> LocationReporter::_defaultSend(QString location) {
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("location"), JsonValue(location));
    body.insert(QStringLiteral("latitude"), JsonValue(QString()));
    body.insert(QStringLiteral("longitude"), JsonValue(QString()));
    RequestArgs args;
    args.params = body;
    auto request = NetUtils::requestData<JsonValue>(Method::Post, QStringLiteral("add_location"), args);
    co_await std::move(request);
}

// Takes the first match in the order the system lists its interfaces. With no match the text is
// empty, and _submit sends it all the same.
QCoro::Task<QString> LocationReporter::resolveLocalIpv4() {
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                co_return address.toString();
        }
    }
    co_return QString();
}
