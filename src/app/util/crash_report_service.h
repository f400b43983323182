#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct UserInfo;

// One stack frame of a report; absent parts stay empty.
struct CrashStackFrame {
    QString function;
    QString module;
    QString package;
    QString absPath;
};

struct CrashException {
    QString type;
    QString value;
    QList<CrashStackFrame> frames;
};

struct CrashThread {
    QString name;
    QList<CrashStackFrame> frames;
};

struct CrashBreadcrumb {
    QDateTime timestamp;
    QString category;   // "navigation" for route changes
    QString message;
    QString from;
    QString to;
};

struct CrashEvent {
    QString message;
    QList<CrashException> exceptions;
    QList<CrashThread> threads;
};

// The user attached to reports: only the account id and name, nothing else of the account.
struct CrashUser {
    QString id;
    QString username;
    friend bool operator==(const CrashUser &, const CrashUser &) = default;
};

struct CrashReportOptions {
    QString endpoint;               // empty: nothing is sent
    bool debug = false;
    QString environment;
    double tracesSampleRate = 0;
};

// Our own small crash-report client: it holds the scope (user, breadcrumbs), filters events and
// posts them as JSON to the configured endpoint.
class CrashReportService {
public:
    using AppRunner = std::function<QCoro::Task<>()>;

    static constexpr int kMaxBreadcrumbs = 100;
    // What the client's HarmonyOS part puts into the frames of its watchdog reports.
    static inline const QString kOhosAnrMarker = QStringLiteral("cn.mirolta.crashreport.ohos.ANR");

    // Sets the client up, then runs the app body under its error capture.
    static QCoro::Task<> init(AppRunner appRunner);

    // The options init() starts with, from the build settings.
    static CrashReportOptions defaultOptions();
    static CrashReportOptions options();
    static void setOptions(const CrashReportOptions &options);

    static void syncUser(const std::optional<UserInfo> &user);
    // Drops the user of the current scope (sign-out, session reset).
    static void clearUser();
    static std::optional<CrashUser> currentUser();

    // The navigation observer: one breadcrumb per route change.
    static void recordNavigation(const QString &action, const QString &from, const QString &to);
    static void addBreadcrumb(const CrashBreadcrumb &crumb);
    static QList<CrashBreadcrumb> breadcrumbs();

    // Sends the event with the current scope unless the filter drops it or no endpoint is set.
    // True when the endpoint accepted it.
    static QCoro::Task<bool> captureEvent(CrashEvent event);
    static QCoro::Task<bool> captureException(const QString &type, const QString &value);

    static bool beforeSend(const CrashEvent &event);

    // The JSON body of an event with the scope.
    static QByteArray eventPayload(const CrashEvent &event);

    static void resetForTesting();

private:
    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // The event filter: true drops the event.
    static bool _isOhosWatchdogAnr(const CrashEvent &event, const QString &systemName);
};
