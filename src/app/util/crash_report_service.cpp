/*
 * Collects crash reports and posts them as JSON to a configured endpoint. One process-wide scope
 * behind a mutex holds the options, the user and the recent breadcrumbs; it is filled as things
 * happen, and eventPayload copies it into the body when an event is sent. captureException wraps
 * an error in an event and hands it to captureEvent, which checks the endpoint, applies the filter
 * and then posts. init installs the default options before it runs the application body, and
 * reports an exception that escapes from it. The mutex is not recursive, so code that holds it
 * must not call another method that locks it.
 */
#include "util/crash_report_service.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroNetworkReply>

#include <exception>

#include "common/build_settings.h"
#include "common/clock.h"
#include "common/json_value.h"
#include "common/user_info.h"

namespace {

// A transfer that makes no progress for 15 seconds is aborted, which captureEvent then sees as a
// failed reply.
constexpr int kSendTimeoutMs = 15000;

struct Scope {
    QMutex mutex;
    // Runs while the scope itself is being constructed, so defaultOptions() must not reach back
    // into scope().
    CrashReportOptions options = CrashReportService::defaultOptions();
    std::optional<CrashUser> user;
    QList<CrashBreadcrumb> breadcrumbs;
};

Scope &scope() {
    static Scope s;
    return s;
}

// Created on first use and never deleted, so it is not torn down during static destruction, when
// the application object may already be gone. It belongs to the thread of the first call; the
// scope's mutex does not cover it.
QNetworkAccessManager &network() {
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

// Reports carry the account name and stacks: they go out over https, or to the machine itself.
bool isUsableEndpoint(const QString &endpoint) {
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

bool frameHasMarker(const CrashStackFrame &frame) {
    QStringList parts;
    for (const QString &part : {frame.function, frame.module, frame.package, frame.absPath})
        if (!part.isEmpty())
            parts.append(part);
    // The space keeps the end of one part and the start of the next from forming the marker
    // together; the marker itself contains no space.
    return parts.join(u' ').contains(CrashReportService::kOhosAnrMarker);
}

bool anyFrameHasMarker(const QList<CrashStackFrame> &frames) {
    for (const CrashStackFrame &frame : frames)
        if (frameHasMarker(frame))
            return true;
    return false;
}

// Empty parts are left out of a frame's object, so a frame without any known part becomes an empty
// object and still keeps its place in the list.
JsonValue framesJson(const QList<CrashStackFrame> &frames) {
    JsonValue list = JsonValue::makeArray();
    for (const CrashStackFrame &f : frames) {
        JsonValue o = JsonValue::makeObject();
        if (!f.function.isEmpty())
            o.insert(QStringLiteral("function"), f.function);
        if (!f.module.isEmpty())
            o.insert(QStringLiteral("module"), f.module);
        if (!f.package.isEmpty())
            o.insert(QStringLiteral("package"), f.package);
        if (!f.absPath.isEmpty())
            o.insert(QStringLiteral("abs_path"), f.absPath);
        list.append(o);
    }
    return list;
}

}  // namespace

CrashReportOptions CrashReportService::defaultOptions() {
    CrashReportOptions o;
    o.endpoint = BuildSettings::crashReportEndpoint();
    o.debug = false;
    o.environment = QStringLiteral("production");
    o.tracesSampleRate = 0.2;
    return o;
}

// Gives a copy taken under the lock, so the caller can use it while another thread changes the
// scope.
CrashReportOptions CrashReportService::options() {
    QMutexLocker lock(&scope().mutex);
    return scope().options;
}

// captureEvent reads the endpoint for each event, so a change takes effect with the next one.
void CrashReportService::setOptions(const CrashReportOptions &options) {
    QMutexLocker lock(&scope().mutex);
    scope().options = options;
}

// Options set before this call are replaced by the defaults. An exception from the application
// body is reported and not rethrown, so the awaiting caller sees a normal finish in both cases.
QCoro::Task<> CrashReportService::init(AppRunner appRunner) {
    setOptions(defaultOptions());
    // Filled in the handlers and used after them, because C++ does not allow co_await inside a
    // catch block. The text of what() has to be copied there too, as the exception object ends
    // with its handler.
    QString type;
    QString value;
    try {
        // Called inside the try so that an exception thrown before a task is even returned is
        // reported as well.
        auto running = appRunner();
        co_await std::move(running);
        co_return;
    } catch (const std::exception &e) {
        type = QStringLiteral("std::exception");
        value = QString::fromUtf8(e.what());
    } catch (...) {
        // Nothing can be read from an exception of unknown type, so the value stays empty.
        type = QStringLiteral("unknown");
    }
    // The start-up stops here; the error goes to the report endpoint.
    auto sending = captureException(type, value);
    co_await std::move(sending);
}

// Passing no user removes the current one; otherwise the id is kept as decimal text, for example
// 42 as "42".
void CrashReportService::syncUser(const std::optional<UserInfo> &user) {
    QMutexLocker lock(&scope().mutex);
    if (!user) {
        scope().user.reset();
        return;
    }
    scope().user = CrashUser{QString::number(user->id), user->name};
}

void CrashReportService::clearUser() {
    syncUser(std::nullopt);
}

std::optional<CrashUser> CrashReportService::currentUser() {
    QMutexLocker lock(&scope().mutex);
    return scope().user;
}

void CrashReportService::recordNavigation(const QString &action, const QString &from, const QString &to) {
    CrashBreadcrumb crumb;
    crumb.timestamp = Clock::now();
    crumb.category = QStringLiteral("navigation");
    crumb.message = action;
    crumb.from = from;
    crumb.to = to;
    addBreadcrumb(crumb);
}

// The oldest entries go first: with 100 crumbs stored, the next one is appended and the first is
// removed, so the list is back at 100 before the lock is released.
void CrashReportService::addBreadcrumb(const CrashBreadcrumb &crumb) {
    QMutexLocker lock(&scope().mutex);
    QList<CrashBreadcrumb> &list = scope().breadcrumbs;
    list.append(crumb);
    while (list.size() > kMaxBreadcrumbs)
        list.removeFirst();
}

QList<CrashBreadcrumb> CrashReportService::breadcrumbs() {
    QMutexLocker lock(&scope().mutex);
    return scope().breadcrumbs;
}

// Two separate rules drop an event. An ApplicationNotResponding exception counts only on a Harmony
// system, whose name is compared without regard to case, while the marker in a frame of an
// exception or a thread counts on every system. On "windows", ApplicationNotResponding without the
// marker is therefore still sent.
bool CrashReportService::_isOhosWatchdogAnr(const CrashEvent &event, const QString &systemName) {
    const QString system = systemName.toLower();
    const bool harmony = system == QLatin1String("ohos") || system == QLatin1String("harmonyos") ||
                         system == QLatin1String("harmony");
    for (const CrashException &e : event.exceptions) {
        if (harmony && e.type.contains(QLatin1String("ApplicationNotResponding")))
            return true;
        if (anyFrameHasMarker(e.frames))
            return true;
    }
    for (const CrashThread &t : event.threads)
        if (anyFrameHasMarker(t.frames))
            return true;
    return false;
}

// True means drop, not send; captureEvent stops on it.
bool CrashReportService::beforeSend(const CrashEvent &event) {
    return _isOhosWatchdogAnr(event, QSysInfo::productType());
}

QByteArray CrashReportService::eventPayload(const CrashEvent &event) {
    // Each copy takes the lock on its own, so a change from another thread may fall between them.
    // Building the JSON afterwards holds no lock.
    const CrashReportOptions opts = options();
    const std::optional<CrashUser> user = currentUser();
    const QList<CrashBreadcrumb> crumbs = breadcrumbs();

    JsonValue body = JsonValue::makeObject();
    // Id128 writes the fresh id as 32 hex digits without braces or dashes.
    body.insert(QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128));
    body.insert(QStringLiteral("timestamp"), Clock::now().toUTC().toString(Qt::ISODateWithMs));
    body.insert(QStringLiteral("platform"), QStringLiteral("native"));
    body.insert(QStringLiteral("environment"), opts.environment);
    body.insert(QStringLiteral("release"), BuildSettings::versionName());
    body.insert(QStringLiteral("os"), QSysInfo::productType());
    // The message and the user appear only when they are set, whereas breadcrumbs, exceptions and
    // threads are written even as empty arrays.
    if (!event.message.isEmpty())
        body.insert(QStringLiteral("message"), event.message);
    if (user) {
        JsonValue u = JsonValue::makeObject();
        u.insert(QStringLiteral("id"), user->id);
        u.insert(QStringLiteral("username"), user->username);
        body.insert(QStringLiteral("user"), u);
    }
    JsonValue crumbList = JsonValue::makeArray();
    for (const CrashBreadcrumb &c : crumbs) {
        JsonValue o = JsonValue::makeObject();
        o.insert(QStringLiteral("timestamp"), c.timestamp.toUTC().toString(Qt::ISODateWithMs));
        o.insert(QStringLiteral("category"), c.category);
        o.insert(QStringLiteral("message"), c.message);
        // One known end of a route is enough to write both keys; a crumb with neither has no data
        // object.
        if (!c.from.isEmpty() || !c.to.isEmpty()) {
            JsonValue data = JsonValue::makeObject();
            data.insert(QStringLiteral("from"), c.from);
            data.insert(QStringLiteral("to"), c.to);
            o.insert(QStringLiteral("data"), data);
        }
        crumbList.append(o);
    }
    body.insert(QStringLiteral("breadcrumbs"), crumbList);
    JsonValue exceptions = JsonValue::makeArray();
    for (const CrashException &e : event.exceptions) {
        JsonValue o = JsonValue::makeObject();
        o.insert(QStringLiteral("type"), e.type);
        o.insert(QStringLiteral("value"), e.value);
        o.insert(QStringLiteral("frames"), framesJson(e.frames));
        exceptions.append(o);
    }
    body.insert(QStringLiteral("exceptions"), exceptions);
    JsonValue threads = JsonValue::makeArray();
    for (const CrashThread &t : event.threads) {
        JsonValue o = JsonValue::makeObject();
        o.insert(QStringLiteral("name"), t.name);
        o.insert(QStringLiteral("frames"), framesJson(t.frames));
        threads.append(o);
    }
    body.insert(QStringLiteral("threads"), threads);
    return body.toJson();
}

// False covers an unset or unusable endpoint, a filtered event and a failed post alike; the caller
// cannot tell them apart.
QCoro::Task<bool> CrashReportService::captureEvent(CrashEvent event) {
    const QString endpoint = options().endpoint;
    if (endpoint.isEmpty() || !isUsableEndpoint(endpoint))
        co_return false;
    // Filtered before the request is built, so a dropped event causes no network traffic.
    if (beforeSend(event))
        co_return false;
    QNetworkRequest request{QUrl(endpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setTransferTimeout(kSendTimeoutMs);
    QNetworkReply *reply = network().post(request, eventPayload(event));
    auto finishing = qCoro(reply).waitForFinished();
    co_await std::move(finishing);
    // Without an HTTP response the attribute is empty and toInt() gives 0, which fails the range
    // check below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    // The reply is read completely before this; deletion is left to the event loop because the
    // reply may still be finishing its own signal handling.
    reply->deleteLater();
    co_return ok;
}

// Both texts are copied into the event before the first suspension, so the references need not
// outlive that point.
QCoro::Task<bool> CrashReportService::captureException(const QString &type, const QString &value) {
    CrashEvent event;
    CrashException e;
    e.type = type;
    e.value = value;
    event.exceptions.append(e);
    auto sending = captureEvent(std::move(event));
    co_return co_await std::move(sending);
}

void CrashReportService::resetForTesting() {
    QMutexLocker lock(&scope().mutex);
    // Assigned directly, since setOptions() would try to lock the mutex already held here.
    scope().options = defaultOptions();
    scope().user.reset();
    scope().breadcrumbs.clear();
}
