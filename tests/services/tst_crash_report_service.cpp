/*
 * Drives CrashReportService, which is used only through static calls, and checks its options,
 * user, breadcrumbs, event filter and HTTP sending. Since the service holds its state globally,
 * every case is bracketed by a reset. Sending cases start a FakeApi, register the crash_report
 * route, aim the endpoint at it, wait for the task and then read the recorded request. Payload
 * cases need no network: they parse what eventPayload returns.
 */
#include <QtTest/QTest>

#include <stdexcept>

#include "common/build_settings.h"
#include "common/user_info.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_hooks.h"
#include "util/crash_report_service.h"

namespace {

// Each private field has its own value, so a match in a payload tells which field got through.
UserInfo signedInAccount() {
    UserInfo u;
    u.id = 4021;
    u.name = QStringLiteral("王老板");
    u.mobile = QStringLiteral("13800138000");
    u.token = QStringLiteral("secret-token-xyz");
    u.lock_pwd = QStringLiteral("864213");
    u.rec_mobile = QStringLiteral("13900139000");
    return u;
}

CrashStackFrame frame(const QString &function, const QString &module = QString()) {
    CrashStackFrame f;
    f.function = function;
    f.module = module;
    return f;
}

// Changes the endpoint alone and leaves the other defaults in force, which is why a sent body
// still says "production". The path is appended without a separator, so baseUrl() has to end in a
// slash.
void pointAt(const FakeApi &api) {
    CrashReportOptions o = CrashReportService::defaultOptions();
    o.endpoint = api.baseUrl() + QStringLiteral("crash_report");
    CrashReportService::setOptions(o);
}

// Neither the type nor the module matches the watchdog filter, so this event counts as sendable
// until a test adds a marked thread.
CrashEvent simpleEvent() {
    CrashEvent e;
    CrashException ex;
    ex.type = QStringLiteral("StateError");
    ex.value = QStringLiteral("bad state");
    ex.frames = {frame(QStringLiteral("HomePage::load"), QStringLiteral("app"))};
    e.exceptions = {ex};
    return e;
}

}  // namespace

class TestCrashReportService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row as well as every plain test, so rows don't see each
    // other's user or breadcrumbs.
    void init() { CrashReportService::resetForTesting(); }
    // Runs even after a failed check, which returns early from the test body. The variable has to
    // be unset before the reload, or BuildSettings would pick up the address of a fake server that
    // is gone.
    void cleanup() {
        qunsetenv("MIROLTA_CRASH_REPORT_ENDPOINT");
        BuildSettings::reload();
        CrashReportService::resetForTesting();
    }

    void startOptions() {
        const CrashReportOptions o = CrashReportService::defaultOptions();
        QCOMPARE(o.environment, QString("production"));
        QCOMPARE(o.tracesSampleRate, 0.2);
        QVERIFY(!o.debug);
        // Compared with the build setting rather than a literal, so the test holds whatever
        // endpoint the build is configured with.
        QCOMPARE(o.endpoint, BuildSettings::crashReportEndpoint());
    }

    // Only the id and the name of the account reach a report.
    void scopeCarriesOnlyIdAndName() {
        CrashReportService::syncUser(signedInAccount());
        // The numeric id 4021 becomes the string "4021". The extra parentheses keep the macro from
        // splitting its arguments at the comma inside the braces.
        QCOMPARE(CrashReportService::currentUser(), (CrashUser{QStringLiteral("4021"), QStringLiteral("王老板")}));

        const QByteArray payload = CrashReportService::eventPayload(simpleEvent());
        const JsonValue body = JsonValue::parse(payload);
        const JsonValue user = body.value(QStringLiteral("user"));
        // Comparing the whole serialized object also catches an added key, which field-by-field
        // checks would miss.
        QCOMPARE(QString::fromUtf8(user.toJson()), QString("{\"id\":\"4021\",\"username\":\"王老板\"}"));
        // Searches the raw bytes, so a value is found wherever in the payload it sits, not just
        // under "user".
        for (const char *secret : {"secret-token-xyz", "864213", "13800138000", "13900139000"})
            QVERIFY2(!payload.contains(secret), secret);
        QCOMPARE(body.value(QStringLiteral("environment")).toString(), QString("production"));
    }

    void userFollowsSignInAndOut() {
        CrashReportService::syncUser(signedInAccount());
        CrashReportService::clearUser();
        QVERIFY(!CrashReportService::currentUser());
        QVERIFY(JsonValue::parse(CrashReportService::eventPayload(simpleEvent())).value(QStringLiteral("user")).isNull());

        UserInfo other;
        other.id = 7;
        other.name = QStringLiteral("李四");
        CrashReportService::syncUser(other);
        QCOMPARE(CrashReportService::currentUser(), (CrashUser{QStringLiteral("7"), QStringLiteral("李四")}));
        // An empty optional must sign out just as clearUser does.
        CrashReportService::syncUser(std::nullopt);
        QVERIFY(!CrashReportService::currentUser());
    }

    // Two separate rules are covered: the ANR type counts only on the ohos and harmony systems,
    // while the marker in a frame's module counts on any system. The type matches as a substring,
    // as the row with "io." before it and "Error" after it shows.
    void watchdogFilter_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("exceptionType");
        QTest::addColumn<QString>("exceptionModule");
        QTest::addColumn<QString>("threadModule");
        QTest::addColumn<bool>("dropped");
        const QString marker = CrashReportService::kOhosAnrMarker;
        QTest::newRow("plain error") << "windows" << "StateError" << "app" << "app" << false;
        QTest::newRow("ANR type on windows is sent") << "windows" << "ApplicationNotResponding" << "app" << "" << false;
        QTest::newRow("ANR type on ohos") << "ohos" << "io.ApplicationNotRespondingError" << "app" << "" << true;
        QTest::newRow("ANR type on HarmonyOS") << "HarmonyOS" << "ApplicationNotResponding" << "" << "" << true;
        QTest::newRow("ANR type on harmony") << "harmony" << "ApplicationNotResponding" << "" << "" << true;
        QTest::newRow("marker in thread frame") << "windows" << "StateError" << "app" << ("lib " + marker + ".Watchdog") << true;
        QTest::newRow("marker in exception frame") << "debian" << "StateError" << ("x" + marker) << "" << true;
        // One character short of the marker must not match.
        QTest::newRow("marker cut short") << "windows" << "StateError" << marker.left(marker.size() - 1) << "" << false;
    }
    void watchdogFilter() {
        QFETCH(QString, system);
        QFETCH(QString, exceptionType);
        QFETCH(QString, exceptionModule);
        QFETCH(QString, threadModule);
        QFETCH(bool, dropped);
        CrashEvent event;
        CrashException ex;
        ex.type = exceptionType;
        ex.frames = {frame(QStringLiteral("main"), exceptionModule)};
        event.exceptions = {ex};
        CrashThread thread;
        thread.name = QStringLiteral("main");
        // The module under test sits on the second frame, so a filter that looked only at the
        // first would fail the thread row.
        thread.frames = {frame(QStringLiteral("run")), frame(QStringLiteral("tick"), threadModule)};
        event.threads = {thread};
        // The hook takes the system name as an argument, so rows for other platforms run on any
        // host.
        QCOMPARE(TestHooks<CrashReportService>::_isOhosWatchdogAnr(event, system), dropped);
    }

    void loopbackEndpointReceivesEvent() {
        FakeApi api;
        api.setSignatureCheck(false);
        api.on("crash_report", FakeApi::ok());
        pointAt(api);
        CrashReportService::syncUser(signedInAccount());
        // Recorded before the capture, so the event carries exactly this one breadcrumb.
        CrashReportService::recordNavigation(QStringLiteral("push"), QStringLiteral("/home_page"), QStringLiteral("/add_sale_page"));

        QVERIFY(waitTask(CrashReportService::captureEvent(simpleEvent())));
        QCOMPARE(api.requestCount(), 1);
        const FakeApiRequest r = api.lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        const JsonValue body = r.json();
        QCOMPARE(body.value(QStringLiteral("environment")).toString(), QString("production"));
        QCOMPARE(body.value(QStringLiteral("user")).value(QStringLiteral("id")).toString(), QString("4021"));
        QCOMPARE(body.value(QStringLiteral("breadcrumbs")).size(), 1);
        QCOMPARE(body.value(QStringLiteral("exceptions")).size(), 1);
        const JsonValue crumb = body.value(QStringLiteral("breadcrumbs")).at(0);
        QCOMPARE(crumb.value(QStringLiteral("category")).toString(), QString("navigation"));
        QCOMPARE(crumb.value(QStringLiteral("data")).value(QStringLiteral("to")).toString(), QString("/add_sale_page"));
        QCOMPARE(body.value(QStringLiteral("exceptions")).at(0).value(QStringLiteral("value")).toString(), QString("bad state"));
        QVERIFY(!r.body.contains("secret-token-xyz"));
    }

    // Nothing leaves the machine without a usable endpoint or for a filtered event.
    void nothingSent_data() {
        QTest::addColumn<QString>("endpoint");   // "@" stands for the fake server
        QTest::addColumn<bool>("watchdog");
        QTest::newRow("no endpoint") << "" << false;
        QTest::newRow("plain http to a remote host") << "http://crash.example.com/api/1/store" << false;
        QTest::newRow("not an address") << "::nonsense" << false;
        // The endpoint is usable here, so only the filter can stop the send.
        QTest::newRow("filtered event") << "@" << true;
    }
    void nothingSent() {
        QFETCH(QString, endpoint);
        QFETCH(bool, watchdog);
        FakeApi api;
        api.setSignatureCheck(false);
        api.on("crash_report", FakeApi::ok());
        CrashReportOptions o = CrashReportService::defaultOptions();
        // The fake server's address is known only once it runs, so the data table holds a
        // placeholder that is swapped here.
        o.endpoint = endpoint == QLatin1String("@") ? api.baseUrl() + QStringLiteral("crash_report") : endpoint;
        CrashReportService::setOptions(o);
        CrashEvent event = simpleEvent();
        if (watchdog) {
            CrashThread t;
            t.frames = {frame(QStringLiteral("watch"), CrashReportService::kOhosAnrMarker)};
            event.threads = {t};
        }
        QVERIFY(!waitTask(CrashReportService::captureEvent(event)));
        QCOMPARE(api.requestCount(), 0);
    }

    // With a limit of 10, for example, 15 entries /p0 to /p14 are recorded, the first five are
    // pushed out, and /p5 to /p14 remain.
    void breadcrumbsKeepTheNewest() {
        for (int i = 0; i < CrashReportService::kMaxBreadcrumbs + 5; ++i)
            CrashReportService::recordNavigation(QStringLiteral("push"), QString(), QStringLiteral("/p%1").arg(i));
        const QList<CrashBreadcrumb> crumbs = CrashReportService::breadcrumbs();
        QCOMPARE(crumbs.size(), CrashReportService::kMaxBreadcrumbs);
        QCOMPARE(crumbs.first().to, QString("/p5"));
        QCOMPARE(crumbs.last().to, QStringLiteral("/p%1").arg(CrashReportService::kMaxBreadcrumbs + 4));
    }

    // The app body runs under the client; an error escaping it is reported to the build's endpoint.
    void initRunsBodyAndReportsEscapingError() {
        FakeApi api;
        api.setSignatureCheck(false);
        api.on("crash_report", FakeApi::ok());
        // Set before the reload, and reloaded before init, so that init sees the fake server as
        // the build's endpoint.
        qputenv("MIROLTA_CRASH_REPORT_ENDPOINT", (api.baseUrl() + QStringLiteral("crash_report")).toUtf8());
        BuildSettings::reload();

        bool ran = false;
        // The coroutine uses ran through the closure, so both must live until it ends; waitTask
        // finishes within this one statement.
        waitTask(CrashReportService::init([&ran]() -> QCoro::Task<> {
            ran = true;
            co_return;
        }));
        QVERIFY(ran);
        QCOMPARE(api.requestCount(), 0);

        waitTask(CrashReportService::init([]() -> QCoro::Task<> {
            throw std::runtime_error("start-up step failed");
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of travelling through the returned task.
            co_return;
        }));
        // The count covers both runs: none from the normal body, one from the throwing one.
        // Getting here also shows that init did not pass the error on to its caller.
        QCOMPARE(api.requestCount(), 1);
        QCOMPARE(api.lastRequest().json().value(QStringLiteral("exceptions")).size(), 1);
        const JsonValue ex = api.lastRequest().json().value(QStringLiteral("exceptions")).at(0);
        QCOMPARE(ex.value(QStringLiteral("value")).toString(), QString("start-up step failed"));
    }
};

// Runs on QCoreApplication, which gives the tasks an event loop without needing a display. The moc
// include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCrashReportService)
#include "tst_crash_report_service.moc"
