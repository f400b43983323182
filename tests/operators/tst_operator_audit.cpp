/*
 * Runs the operator and account flows with known secrets, then searches the places where such
 * values could show up. capture() replaces the Qt message handler during a test and gathers
 * messages in g_messages; toasts, new operation log lines and crash breadcrumbs are added at the
 * end and joined into one text. Both tests run with accepted and refused replies, because the
 * error paths can write messages of their own. The waits for requests and replies between the
 * steps let output written late still reach the text before the search.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QMutex>
#include <QPointer>

#include <memory>

#include "pages/parts/entity_primary_button.h"
#include "net/net_utils.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "common/book_providers.h"
#include "common/user_providers.h"
#include "settings/account_logout_page.h"
#include "settings/add_operator_page.h"
#include "settings/modify_mobile_page.h"
#include "settings/modify_pwd_page.h"
#include "settings/modify_operator_page.h"
#include "settings/operator_page.h"
#include "pages/parts/settings_inline_field.h"
#include "support/net_fixture.h"
#include "support/samples.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "util/crash_report_service.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/text_controller.h"

namespace {

// Guards g_messages in capture(), because Qt calls the message handler on whichever thread logs.
QMutex g_mutex;
QStringList g_messages;

// Keeps the message and does not pass it on to the previous handler, so what is logged while it is
// installed does not reach the usual output.
void capture(QtMsgType, const QMessageLogContext &, const QString &msg) {
    QMutexLocker lock(&g_mutex);
    g_messages << msg;
}

// Distinctive values: a short or common string could turn up in ordinary output and fail the
// search for no reason.
const QString kPassword = QStringLiteral("Secret-991");
const QString kNewPassword = QStringLiteral("Other-774");
const QString kCode = QStringLiteral("730519");

}  // namespace

// Adding and editing an operator and the account pages, successful and refused: no password, its
// hash or the SMS code reaches a log line, a crash-report breadcrumb, the operation log or a toast.
class TestOperatorAudit : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true, .ticker = true, .operationLog = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;

    template <class P>
    P *push(const QString &path, const QVariant &args = {}) {
        NavigatorUtils::push(m_nav, path, {.arguments = args});
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        return qobject_cast<P *>(m_nav->topPage());
    }

private Q_SLOTS:
    void init() {
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        // g_messages is global and outlives a data row, so it is emptied here; otherwise the
        // refused row would also search the output of the accepted one.
        g_messages.clear();
    }
    void cleanup() {
        // Runs while the window still exists, since it works on that window; the environment goes
        // last.
        settleLayers(m_window.get());
        m_window.reset();
        env.tearDown();
    }

    void secretsStayOut_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void secretsStayOut() {
        QFETCH(bool, refused);
        const JsonValue op{{"id", 7}, {"name", "甲"}, {"mobile", "13800000007"}, {"can_sale", 1}, {"can_repay", 1},
                           {"can_modify", 1}};
        env.api->on("operator_list", FakeApi::ok(JsonValue(JsonValue::Array{op})));
        env.api->on("auth_code", refused ? FakeApi::error(30001, "") : FakeApi::ok());
        for (const char *path : {"bind_operator", "modify_operator"})
            env.api->on(path, refused ? FakeApi::error(30001, "") : FakeApi::ok(op));
        QtMessageHandler previous = qInstallMessageHandler(capture);
        // Restores the handler on any return, including the early one a failed QVERIFY makes, so
        // later tests do not log into capture().
        auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(1280, 720), nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The list page goes beneath the add page, so that closing the add page returns to it; the
        // wait further down looks for this type on top.
        QVERIFY(push<OperatorPage>(QStringLiteral("/operator")));

        auto *add = push<AddOperatorPage>(QStringLiteral("/add_operator"));
        QVERIFY(add);
        const QStringList texts{QStringLiteral("乙"), QStringLiteral("13800000008"), kPassword, kCode};
        for (int i = 0; i < 4; ++i)
            add->field(i)->controller()->setText(texts[i]);
        add->sendCode();
        QTRY_COMPARE(env.api->requestsTo("auth_code").size(), 1);
        add->save();
        QTRY_COMPARE(env.api->requestsTo("bind_operator").size(), 1);
        settleReplies();
        // A refused add leaves its page open, so it is popped by hand; an accepted one closes by
        // itself.
        if (refused)
            NavigatorUtils::pop(add);
        (void)QTest::qWaitFor([&] { return qobject_cast<OperatorPage *>(m_nav->topPage()) != nullptr; }, kPatientWaitMs);

        auto *modify = push<ModifyOperatorPage>(QStringLiteral("/modify_operator"),
                                                QVariantMap{{"operator", QVariant::fromValue(OperatorInfo::fromJson(op))}});
        QVERIFY(modify);
        SettingInputDialog *dialog = modify->openPasswordDialog();
        dialog->input()->setText(kNewPassword);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        modify->applyMobileResult(QVariantMap{{"mobile", "13900000009"}, {"code", kCode}});
        modify->save();
        QTRY_COMPARE(env.api->requestsTo("modify_operator").size(), 1);
        settleReplies();

        const QStringList logLines = env.log->newLines();
        QStringList seen = g_messages;
        seen << env.toast.shown << logLines;
        for (const CrashBreadcrumb &crumb : CrashReportService::breadcrumbs())
            seen << crumb.message << crumb.from << crumb.to;
        // The newline keeps the end of one entry and the start of the next from forming a match.
        const QString all = seen.join(u'\n');
        // The passwords are searched for both as typed and as the MD5 that is sent in their place;
        // the code is sent as typed, so it is listed only once. The failure text is fixed and does
        // not print the value found.
        for (const QString &secret : {kPassword, kNewPassword, kCode, net_utils::generateMd5(kPassword),
                                      net_utils::generateMd5(kNewPassword)})
            QVERIFY2(!all.contains(secret), "a secret reached a log, breadcrumb or toast");
    }

    // The account pages the same way: password reset, mobile change and account deletion.
    void accountFlowsKeepSecrets_data() { secretsStayOut_data(); }
    // The three pages share entryText() and codeText(): the entry is a password on the reset and
    // deletion pages and a number on the mobile page. Between the flows the test waits for depth
    // 1, the home route alone.
    void accountFlowsKeepSecrets() {
        QFETCH(bool, refused);
        const auto reply = [refused] { return refused ? FakeApi::error(30001, "") : FakeApi::ok(); };
        for (const char *path : {"auth_code", "reset_pwd", "account_log_off"})
            env.api->on(path, reply());
        // User and book are filled in before a page opens, so the flows run as signed in with a
        // book chosen.
        env.container->notifier(UserProviders::userInfo).loginSuccess(samples::user());
        env.container->notifier(BookProviders::bookInfo).onSuccess(samples::book());
        QtMessageHandler previous = qInstallMessageHandler(capture);
        auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(1280, 720), nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        auto *pwd = push<ModifyPwdPage>(QStringLiteral("/reset_pwd"));
        QVERIFY(pwd);
        pwd->entryText()->setText(kPassword);
        pwd->codeText()->setText(kCode);
        pwd->sendCode();
        QTRY_COMPARE(env.api->requestsTo("auth_code").size(), 1);
        pwd->submit();
        QTRY_COMPARE(env.api->requestsTo("reset_pwd").size(), 1);
        settleReplies();
        // Pops the page only if it is still on top; when the reset has closed it, there is nothing
        // left to pop.
        if (m_nav->topPage() == pwd)
            NavigatorUtils::pop(pwd);
        (void)QTest::qWaitFor([&] { return m_nav->depth() == 1 && !m_nav->isAnimating(); }, kPatientWaitMs);

        auto *mobile = push<ModifyMobilePage>(QStringLiteral("/modify_mobile"));
        QVERIFY(mobile);
        mobile->entryText()->setText(QStringLiteral("13900009999"));
        mobile->codeText()->setText(kCode);
        mobile->submit();
        (void)QTest::qWaitFor([&] { return m_nav->depth() == 1 && !m_nav->isAnimating(); }, kPatientWaitMs);

        auto *logout = push<AccountLogoutPage>(QStringLiteral("/account_logout"));
        QVERIFY(logout);
        logout->entryText()->setText(kNewPassword);
        logout->codeText()->setText(kCode);
        logout->submit();
        // submit() leads to a confirmation first; the account_log_off request is expected only
        // after the dialog's confirm button is pressed.
        QTRY_VERIFY(topDialog(m_window.get()));
        QTest::mouseClick(topDialog(m_window.get())->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(env.api->requestsTo("account_log_off").size(), 1);
        settleReplies();
        settleLayers(m_window.get());

        QStringList seen = g_messages;
        seen << env.toast.shown << env.log->newLines();
        for (const CrashBreadcrumb &crumb : CrashReportService::breadcrumbs())
            seen << crumb.message << crumb.from << crumb.to;
        const QString all = seen.join(u'\n');
        for (const QString &secret : {kPassword, kNewPassword, kCode, net_utils::generateMd5(kPassword),
                                      net_utils::generateMd5(kNewPassword)})
            QVERIFY2(!all.contains(secret), "a secret reached a log, breadcrumb or toast");
    }
};

QTEST_MAIN(TestOperatorAudit)
#include "tst_operator_audit.moc"
