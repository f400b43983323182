/*
 * Drives the account pages in a real window through clicks, keys and direct calls, then checks
 * toasts, recorded requests, container state and stored data. A page test signs a user in, scripts
 * the fake API's replies where it needs them, opens a route through the navigator and waits with
 * the QTRY macros for what arrives later. Replies are scripted before the step that sends the
 * request. Where a button is disabled, the test calls the page's method directly, so the page's
 * own checks are covered as well as the button state.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QImage>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>

#include "common/book_providers.h"
#include "common/build_settings.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "net/net_utils.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/about_page.h"
#include "settings/account_logout_page.h"
#include "settings/modify_mobile_page.h"
#include "settings/modify_operator_page.h"
#include "settings/modify_pwd_page.h"
#include "settings/recommond_page.h"
#include "settings/reward_page.h"
#include "settings/setting_item.h"
#include "settings/setting_provider.h"
#include "settings/settings_cards.h"
#include "settings/settings_input_field.h"
#include "settings/sms_code_button.h"
#include "support/net_fixture.h"
#include "support/samples.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "widgets/text_controller.h"

namespace {

// Starts from sample user 12 and overrides the fields these pages show. The defaults give a bound
// mobile, no referrer and a zero balance; an empty `mobile` gives an account without a bound
// number.
UserInfo account(const QString &mobile = QStringLiteral("13800001111"), const QString &referrer = {},
                 qint64 balance = 0) {
    UserInfo u = samples::user(12);
    u.mobile = mobile;
    u.rec_mobile = referrer;
    u.balance = balance;
    u.is_admin = 1;
    return u;
}

}  // namespace

// The account pages behind the settings tab: password reset, mobile change, account deletion,
// referrer and reward balance, with their checks, bodies, shared countdown and outcomes.
class TestAccountPages : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true, .ticker = true}, TestEnv::Deferred{}};
    // Null until openWindow() runs and again after cleanup(), which is how open() knows whether a
    // window is still needed.
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;

    // Sets both the user and the book, since the deletion test later expects both to be gone from
    // storage. Call it before opening a page, so the page finds an account.
    void signIn(const UserInfo &u) {
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
        env.container->notifier(BookProviders::bookInfo).onSuccess(samples::book());
    }
    // The default width of 759 is one pixel below the 760 at which the reward page goes to two
    // columns, so pages open narrow unless a test asks for more.
    void openWindow(QSize size = QSize(759, 720)) {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), size, nullptr, QStringLiteral("/home"));
        // Attached to the shared key so that code navigating through the key, rather than through
        // a widget, also reaches this window's navigator.
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Pushes a route and waits until the transition is over before looking at the top page. The
    // result is null when that page is not a P, so callers check it with QVERIFY before use.
    template <class P>
    P *push(const QString &path, NavigatorUtils::PushOptions options = {}) {
        NavigatorUtils::push(m_nav, path, std::move(options));
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        return qobject_cast<P *>(m_nav->topPage());
    }
    // Like push(), but creates the default window first if the test has not opened one. Tests that
    // need another size call openWindow() themselves beforehand.
    template <class P>
    P *open(const QString &path, NavigatorUtils::PushOptions options = {}) {
        if (!m_window)
            openWindow();
        return push<P>(path, std::move(options));
    }
    // Waits out the transition, so a push that follows starts from a navigator at rest.
    void popTop() {
        NavigatorUtils::pop(m_nav->topPage());
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
    }
    BaseDialog *dialog() { return topDialog(m_window.get()); }
    // Sets both texts directly, without key events. `entry` goes to the page's first field, which
    // is a password on some pages and a new mobile on another; blanks are kept, so trimming is
    // left to the page.
    static void fill(SmsVerifyPage *page, const QString &entry, const QString &code) {
        page->entryText()->setText(entry);
        page->codeText()->setText(code);
    }

private Q_SLOTS:
    // Runs before every test row. The router is emptied first so that routes registered for the
    // previous row are not registered on top of each other.
    void init() {
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
    }
    void cleanup() {
        // The order matters: open layers are settled while their window still exists, and the
        // window goes before the environment whose container and fakes its pages use. The window
        // is null here after a test that opened none, such as thresholdLine.
        settleLayers(m_window.get());
        m_window.reset();
        env.tearDown();
    }

    // ---- password reset ----

    // The button needs a trimmed password of 6 and a code; pressing anyway names what is missing.
    void passwordChecks_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("toast");
        QTest::newRow("nothing") << "" << "" << false << "请输入新密码";
        // Three blanks trim to nothing, so they are reported as a missing password and not as one
        // that is too short.
        QTest::newRow("blanks") << "   " << "1" << false << "请输入新密码";
        QTest::newRow("five") << "abcde" << "1" << false << "密码长度不能小于 6 位";
        // Seven characters as typed but five after trimming, so the length rule must count the
        // trimmed text.
        QTest::newRow("five in blanks") << " abcde " << "1" << false << "密码长度不能小于 6 位";
        QTest::newRow("no code") << "abcdef" << "  " << false << "请输入验证码";
        // The toast column stays empty here because the test reads it only for rows whose button
        // is disabled.
        QTest::newRow("six in blanks") << " abcdef " << "1" << true << "";
    }
    void passwordChecks() {
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        QFETCH(QString, toast);
        signIn(account());
        auto *page = open<ModifyPwdPage>(QStringLiteral("/reset_pwd"));
        QVERIFY(page);
        fill(page, password, code);
        QCOMPARE(page->actionButton()->isEnabled(), enabled);
        if (!enabled) {
            // A disabled button ignores clicks, so submit() is called directly: it has to repeat
            // the checks, show exactly one toast and send nothing.
            page->submit();
            QCOMPARE(env.toast.shown, QStringList{toast});
            QCOMPARE(env.api->requestsTo("reset_pwd").size(), 0);
        }
    }

    // The body in its order with the bound mobile and the hash of the trimmed password; success
    // closes the page with true and the user stays signed in; a refusal keeps page and input.
    void passwordReset_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void passwordReset() {
        QFETCH(bool, refused);
        signIn(account());
        // The delay keeps the request pending long enough to see the button disabled and to click
        // it a second time before the reply arrives.
        env.api->on("reset_pwd", refused ? FakeApi::error(30002, "验证码错误").withDelay(20) : FakeApi::ok().withDelay(20));
        openWindow();
        // A marker value, so a callback that never ran can be told from one that delivered an
        // empty result.
        QVariant result(QStringLiteral("none"));
        auto *page = push<ModifyPwdPage>(QStringLiteral("/modify_pwd"),
                                         {.resultCallback = [&](const QVariant &r) { result = r; }});
        QVERIFY(page);
        // Blanks surround both entries; the expected body below holds "4321" and the hash of
        // "newpass1" without them.
        fill(page, " newpass1 ", " 4321 ");
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        QVERIFY(!page->actionButton()->isEnabled());
        // This click falls while the first request is pending and must not produce a second one.
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(env.api->requestsTo("reset_pwd").size(), 1);
        const JsonValue expected{{"mobile", "13800001111"},
                                 {"auth_code", "4321"},
                                 {"password", net_utils::generateMd5("newpass1")}};
        QCOMPARE(env.api->requestsTo("reset_pwd").first().json(), expected);
        if (refused) {
            QTRY_COMPARE(env.toast.shown, QStringList{"验证码错误"});
            QTRY_VERIFY(page->actionButton()->isEnabled());
            // Compared without printing: a failure message carries no password.
            QVERIFY(page->entryText()->text() == QStringLiteral(" newpass1 "));
            QCOMPARE(m_nav->topPage(), page);
        } else {
            QTRY_COMPARE(result, QVariant(true));
            QCOMPARE(env.toast.shown, QStringList{"修改密码成功"});
        }
        QVERIFY(env.container->read(UserProviders::userInfo).has_value());
    }

    // Without a bound mobile the tile and the code button say so; nothing is sent.
    void noBoundMobile_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("password") << "/reset_pwd";
        QTest::newRow("deletion") << "/account_logout";
    }
    void noBoundMobile() {
        QFETCH(QString, route);
        // An empty mobile replaces the default one, which makes the account unbound.
        signIn(account(QString()));
        // Cast to the common base class, so one test body serves both the password and the
        // deletion page.
        auto *page = open<SmsVerifyPage>(route);
        QVERIFY(page);
        QCOMPARE(page->mobileTile()->displayedText(), QStringLiteral("当前账号未绑定手机号"));
        // The click has to reach the page to raise the toast, so the code button must stay enabled
        // even without a bound mobile.
        QTest::mouseClick(page->codeButton(), Qt::LeftButton);
        QCOMPARE(env.toast.shown, QStringList{"当前账号未绑定手机号"});
        QCOMPARE(env.api->requestsTo("auth_code").size(), 0);
    }

    // One count for the three pages: a code sent on one holds that page's button; another page
    // opened during the count offers its own label, and a send there starts the count again.
    void sharedCountdown() {
        signIn(account());
        env.api->on("auth_code", FakeApi::ok());
        auto *pwd = open<ModifyPwdPage>(QStringLiteral("/reset_pwd"));
        QVERIFY(pwd);
        QCOMPARE(pwd->codeButton()->text(), QStringLiteral("获取验证码"));
        QTest::mouseClick(pwd->codeButton(), Qt::LeftButton);
        QTRY_COMPARE(pwd->codeButton()->text(), QStringLiteral("120s"));
        QCOMPARE(env.toast.shown, QStringList{"验证码发送成功"});
        QCOMPARE(env.api->requestsTo("auth_code").first().json(), (JsonValue{{"mobile", "13800001111"}}));
        QVERIFY(!pwd->codeButton()->isEnabled());
        // Called past the disabled button: while this page's count runs, sendCode() itself must
        // refuse, so the number of requests stays at one.
        pwd->sendCode();
        QCOMPARE(env.api->requestsTo("auth_code").size(), 1);
        // The fake ticker moves time by hand: 120 - 30 leaves 90 without any real waiting.
        env.ticker->tick(30);
        QCOMPARE(pwd->codeButton()->text(), QStringLiteral("90s"));
        popTop();

        auto *mobile = push<ModifyMobilePage>(QStringLiteral("/modify_mobile"));
        QVERIFY(mobile);
        // The count is still at 90, as the container shows below, but it was not started from this
        // page, so the page shows its own label and an enabled button.
        QCOMPARE(mobile->codeButton()->text(), QStringLiteral("发送验证码"));
        QVERIFY(mobile->codeButton()->isEnabled());
        QCOMPARE(env.container->read(SettingProvider::countdown), 90);
        // With no number entered the page only shows a toast; the running count is not what stops
        // this send.
        mobile->sendCode();
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请输入新手机号"));
        mobile->entryText()->setText(QStringLiteral(" 13900002222 "));
        mobile->sendCode();
        // The second send puts the shared count back to 120 instead of going on from 90.
        QTRY_COMPARE(mobile->codeButton()->text(), QStringLiteral("120s"));
        QCOMPARE(env.api->requestsTo("auth_code").last().json(), (JsonValue{{"mobile", "13900002222"}}));
        // Ticks the full 120 down to zero, after which the label and the button return to their
        // first state.
        env.ticker->tick(120);
        QCOMPARE(mobile->codeButton()->text(), QStringLiteral("发送验证码"));
        QVERIFY(mobile->codeButton()->isEnabled());
    }

    // A failed send keeps the button open and says why, or the page's own fallback.
    void codeFailure_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // With an empty server message each page falls back to its own wording, so this row and
        // the next expect different toasts for the same error.
        QTest::newRow("password, no message") << "/reset_pwd" << "" << "获取验证码失败";
        QTest::newRow("deletion, no message") << "/account_logout" << "" << "验证码发送失败";
        QTest::newRow("server message") << "/reset_pwd" << "发送太频繁" << "发送太频繁";
    }
    void codeFailure() {
        QFETCH(QString, route);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        signIn(account());
        env.api->on("auth_code", FakeApi::error(30005, message));
        auto *page = open<SmsVerifyPage>(route);
        QVERIFY(page);
        page->sendCode();
        QTRY_COMPARE(env.toast.shown, QStringList{toast});
        QVERIFY(page->codeButton()->isEnabled());
        // A failed send must not begin the count, so the ticker has no start recorded.
        QCOMPARE(env.ticker ? env.ticker->starts : 0, 0);
    }

    // ---- mobile change ----

    // Checks in order; the result is the trimmed pair and nothing is sent; back gives nothing.
    void mobileChange() {
        signIn(account());
        openWindow();
        QVariant result(QStringLiteral("none"));
        int calls = 0;
        // Hides the member open() inside this test. Each page it pushes reports to the same
        // `calls` and `result`, so the counter tells the first closing from the second.
        const auto open = [&] {
            return push<ModifyMobilePage>(QStringLiteral("/modify_mobile"), {.resultCallback = [&](const QVariant &r) {
                                                                                  ++calls;
                                                                                  result = r;
                                                                              }});
        };
        auto *page = open();
        QVERIFY(page);
        QVERIFY(!page->actionButton()->isEnabled());
        // Submitted with both fields empty, then with only the number filled in: the two toasts
        // compared below show that the number is checked before the code.
        page->submit();
        page->entryText()->setText(QStringLiteral(" 13900002222 "));
        page->submit();
        QCOMPARE(env.toast.shown, (QStringList{"请输入新手机号", "请输入验证码"}));
        page->codeText()->setText(QStringLiteral(" 8765 "));
        QVERIFY(page->actionButton()->isEnabled());
        page->codeField()->lineEdit()->setFocus();
        // Return in the code field must do the same as pressing the button.
        QTest::keyClick(page->codeField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(result, QVariant(QVariantMap{{"mobile", "13900002222"}, {"code", "8765"}}));
        // The page only hands the verified pair to whoever opened it; it sends nothing itself.
        QCOMPARE(env.api->requestCount(), 0);

        page = open();
        QVERIFY(page);
        // A number is typed and then abandoned with Escape. The callback still runs, now with an
        // invalid variant that replaces the map left by the first visit.
        page->entryText()->setText(QStringLiteral("13900003333"));
        QTest::keyClick(page->entryField()->lineEdit(), Qt::Key_Escape);
        QTRY_COMPARE(calls, 2);
        QVERIFY(!result.isValid());
    }

    // The edit-operator page's "手机号" opens the page; its pair comes back as a verified mobile.
    void operatorMobile() {
        signIn(account());
        openWindow(QSize(1280, 720));
        // The operator starts with an old mobile, so the number returned by the other page counts
        // as a change.
        OperatorInfo op;
        op.id = 5;
        op.name = QStringLiteral("甲");
        op.mobile = QStringLiteral("13800000005");
        auto *modify = push<ModifyOperatorPage>(QStringLiteral("/modify_operator"),
                                                {.arguments = QVariantMap{{"operator", QVariant::fromValue(op)}}});
        QVERIFY(modify);
        QTest::mouseClick(modify->mobileTile(), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        // The tile opened this page, not push(), so the cast is repeated here to make sure the
        // expected page is on top.
        auto *page = qobject_cast<ModifyMobilePage *>(m_nav->topPage());
        QVERIFY(page);
        fill(page, QStringLiteral("13900009999"), QStringLiteral("2468"));
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->topPage(), modify);
        QVERIFY(modify->verifiedChip()->isVisibleTo(modify));
        // Only what was changed is listed: the untouched name is absent, and the code goes along
        // with the new number.
        QCOMPARE(modify->changes(), (JsonValue{{"mobile", "13900009999"}, {"auth_code", "2468"}}));
    }

    // ---- account deletion ----

    void deletionChecks_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");
        // A code is given here and a password in the next row, so each row leaves just one entry
        // blank and expects the toast for that one.
        QTest::newRow("no password") << "  " << "1" << "请输入密码";
        QTest::newRow("no code") << "secret" << " " << "请输入验证码";
    }
    void deletionChecks() {
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        signIn(account());
        auto *page = open<AccountLogoutPage>(QStringLiteral("/account_logout"));
        QVERIFY(page);
        fill(page, password, code);
        QVERIFY(!page->actionButton()->isEnabled());
        page->submit();
        QCOMPARE(env.toast.shown, QStringList{toast});
        // The entries are checked before the confirmation is offered, so no dialog may appear.
        QVERIFY(!dialog());
    }

    // "取消" sends nothing and keeps the entries; "确认注销" sends the hash and the code; success
    // signs out for good and shows the first page, a refusal keeps the user signed in.
    void deletion_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void deletion() {
        QFETCH(bool, refused);
        signIn(account());
        env.api->on("account_log_off", refused ? FakeApi::error(30003, "密码错误") : FakeApi::ok());
        openWindow(QSize(1280, 720));
        // The deletion page is reached through its row on the About page, which tests that link
        // too and leaves several pages stacked for the sign-out to clear.
        auto *about = push<AboutPage>(QStringLiteral("/about"));
        QVERIFY(about);
        QTest::mouseClick(about->deleteAccountRow(), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        auto *page = qobject_cast<AccountLogoutPage *>(m_nav->topPage());
        QVERIFY2(page, "About's 账号注销 opens the deletion page");
        QVERIFY(page->warningCard() && page->warningCard()->isVisibleTo(page));
        fill(page, " secret1 ", " 1357 ");
        QVERIFY(page->actionButton()->isEnabled());

        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->titleText()->text(), QStringLiteral("注销账号"));
        QCOMPARE(dialog()->confirmButton()->text(), QStringLiteral("确认注销"));
        // The first round cancels. The untrimmed " 1357 " checked afterwards shows that the page
        // did not rewrite or clear what was typed.
        QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(env.api->requestsTo("account_log_off").size(), 0);
        QVERIFY(page->codeText()->text() == QStringLiteral(" 1357 "));

        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(env.api->requestsTo("account_log_off").size(), 1);
        // Both entries were typed with blanks around them; the body must hold the hash of
        // "secret1" and the bare code.
        const JsonValue expected{{"password", net_utils::generateMd5("secret1")}, {"auth_code", "1357"}};
        QCOMPARE(env.api->requestsTo("account_log_off").first().json(), expected);
        settleReplies();
        if (refused) {
            QTRY_COMPARE(env.toast.shown, QStringList{"密码错误"});
            QVERIFY(env.container->read(UserProviders::userInfo).has_value());
            // A refusal must leave the stored account in place as well as the live one, otherwise
            // the user would be signed out at the next start.
            QVERIFY(MoStorage::userinfo().has_value());
            QCOMPARE(m_nav->topPage(), page);
            QTRY_VERIFY(page->actionButton()->isEnabled());
        } else {
            // Only the toast is waited for. The plain checks that follow require the sign-out to
            // be complete by the time it shows.
            QTRY_COMPARE(env.toast.shown, QStringList{"注销成功"});
            QVERIFY(!env.container->read(UserProviders::userInfo).has_value());
            QVERIFY(!env.container->read(UserProviders::isLogin));
            // What a restart reads: no account, so the login page comes first.
            QVERIFY(!MoStorage::userinfo().has_value());
            QVERIFY(!MoStorage::bookInfo().has_value());
            // Home, About and the deletion page were stacked before; a single page remains.
            QTRY_COMPARE(m_nav->depth(), 1);
        }
    }

    // ---- referrer ----

    void referrerChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty") << "" << "" << false << "请输入推荐人手机号";
        QTest::newRow("ten digits") << "1390000111" << "" << false << "请输入正确的手机号";
        // Eleven digits are enough to enable the button, so this is the row where only save() can
        // refuse the entry.
        QTest::newRow("own mobile") << "13800001111" << "" << true << "不能填写自己作为推荐人";
    }
    void referrerChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, referrer);
        QFETCH(bool, enabled);
        QFETCH(QString, toast);
        signIn(account(QStringLiteral("13800001111"), referrer));
        auto *page = open<RecommondPage>(QStringLiteral("/recommond"));
        QVERIFY(page);
        page->mobileText()->setText(typed);
        QCOMPARE(page->saveButton()->isEnabled(), enabled);
        page->save();
        QCOMPARE(env.toast.shown, QStringList{toast});
        QCOMPARE(env.api->requestsTo("recommend").size(), 0);
    }

    // Only digits enter, at most 11; a set referrer shows read-only and cannot be sent again.
    void referrerInput() {
        signIn(account());
        auto *page = open<RecommondPage>(QStringLiteral("/recommond"));
        QVERIFY(page);
        QLineEdit *edit = page->mobileField()->lineEdit();
        edit->setFocus();
        // Holds 13 digits. The letters and the dash are dropped, the first 11 digits give
        // 13900001111, and the last two 2s no longer fit.
        typeText(edit, QStringLiteral("1a3b9-0000111122"));
        QCOMPARE(edit->text(), QStringLiteral("13900001111"));
        QCOMPARE(page->currentTile()->displayedText(), QStringLiteral("暂未设置"));
        QVERIFY(!page->lockedNote()->isVisibleTo(page));
        QVERIFY(!page->mobileField()->isLocked());
        // The editable box is kept as an image to compare with the locked one later.
        const QImage openBox = edit->parentWidget()->grab().toImage();
        popTop();

        // Signs in the same mobile again, now with a referrer, so the page pushed next opens in
        // its locked state.
        env.container->notifier(UserProviders::userInfo).loginSuccess(account(QStringLiteral("13800001111"), "13700007777"));
        page = push<RecommondPage>(QStringLiteral("/recommond"));
        QVERIFY(page);
        QCOMPARE(page->mobileField()->lineEdit()->text(), QStringLiteral("13700007777"));
        QVERIFY(page->mobileField()->lineEdit()->isReadOnly());
        QCOMPARE(page->mobileField()->lineEdit()->placeholderText(), QStringLiteral("推荐人已设置，不可修改"));
        QCOMPARE(page->saveButton()->text(), QStringLiteral("推荐人已设置"));
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(page->lockedNote()->isVisibleTo(page));
        // The number reads as a value, not a box to type in: another fill, no border, a lock.
        QLineEdit *number = page->mobileField()->lineEdit();
        QVERIFY(page->mobileField()->isLocked());
        QVERIFY(page->mobileField()->findChild<QWidget *>(QStringLiteral("inputFieldLock"))->isVisible());
        const QImage lockedBox = number->parentWidget()->grab().toImage();
        // `inside` lies three pixels above the bottom edge, below the digits, where only the fill
        // shows; `edge` is the middle of the top row.
        const QPoint inside(lockedBox.width() / 2, lockedBox.height() - 3), edge(lockedBox.width() / 2, 0);
        QVERIFY(lockedBox.pixelColor(inside) != openBox.pixelColor(inside));
        // One pixel below the top edge already has the colour of the fill, so no border line is
        // drawn there.
        QCOMPARE(lockedBox.pixelColor(edge + QPoint(0, 1)), lockedBox.pixelColor(inside));
        // Tab round the page passes it by, and nothing selects it.
        page->appBar()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops;
        // Each Tab goes to whichever widget has the focus at that moment, so the presses walk on
        // through the page. Every stop must be a widget inside the page, and the locked number
        // must not be among them.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QVERIFY(!stops.contains(number));
        QVERIFY(std::all_of(stops.cbegin(), stops.cend(), [&](QWidget *w) { return w && page->isAncestorOf(w); }));
        // A line edit selects its text when Tab brings it the focus, so a selection would betray a
        // visit.
        QVERIFY(!number->hasSelectedText());
        // Called directly because the button is disabled; save() must refuse by itself when a
        // referrer is already set.
        page->save();
        QCOMPARE(env.toast.shown, QStringList{"您已经填写过推荐人了"});
        QCOMPARE(env.api->requestsTo("recommend").size(), 0);
    }

    // Saved: one request {mobile}, the account and the stored account carry the referrer, the
    // page closes with true. Refused: the message, nothing changed, the button back.
    void referrerSave_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void referrerSave() {
        QFETCH(bool, refused);
        signIn(account());
        env.api->on("recommend", refused ? FakeApi::error(30004, "推荐人不存在") : FakeApi::ok());
        openWindow();
        QVariant result;
        auto *page = push<RecommondPage>(QStringLiteral("/recommond"),
                                         {.resultCallback = [&](const QVariant &r) { result = r; }});
        QVERIFY(page);
        page->mobileText()->setText(QStringLiteral("13900004444"));
        page->mobileField()->lineEdit()->setFocus();
        // Return in the number field saves just as the button would.
        QTest::keyClick(page->mobileField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(env.api->requestsTo("recommend").size(), 1);
        QCOMPARE(env.api->requestsTo("recommend").first().json(), (JsonValue{{"mobile", "13900004444"}}));
        settleReplies();
        if (refused) {
            QTRY_COMPARE(env.toast.shown, QStringList{"推荐人不存在"});
            // The live account must still have no referrer: the new one may be written only after
            // the server accepts it.
            QCOMPARE(env.container->read(UserProviders::userInfo)->rec_mobile, QString());
            QTRY_VERIFY(page->saveButton()->isEnabled());
        } else {
            QTRY_COMPARE(result, QVariant(true));
            QCOMPARE(env.toast.shown, QStringList{"设置成功"});
            QCOMPARE(env.container->read(UserProviders::userInfo)->rec_mobile, QStringLiteral("13900004444"));
            // The stored copy is checked apart from the live one, since both have to carry the new
            // referrer.
            QCOMPARE(MoStorage::userinfo()->rec_mobile, QStringLiteral("13900004444"));
        }
    }

    // ---- reward ----

    void thresholdLine_data() {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QString>("line");
        QTest::newRow("0") << qint64(0) << "满 200 元可提现，还差 200 元。";
        QTest::newRow("150") << qint64(150) << "满 200 元可提现，还差 50 元。";
        // A negative balance counts as zero: the line says 200 are missing, not 205.
        QTest::newRow("-5") << qint64(-5) << "满 200 元可提现，还差 200 元。";
        // The threshold itself is enough: at exactly 200 the line already says the balance can be
        // withdrawn.
        QTest::newRow("200") << qint64(200) << "已满提现门槛，可联系客服提现。";
        QTest::newRow("250") << qint64(250) << "已满提现门槛，可联系客服提现。";
    }
    void thresholdLine() {
        QFETCH(qint64, balance);
        QFETCH(QString, line);
        // The text depends only on the balance, so the function is called without an account, a
        // page or a window.
        QCOMPARE(RewardPage::thresholdLine(balance), line);
    }

    // The page refreshes the account after its first frame and shows the new balance; the
    // support button copies the number; a pull refreshes again and says so.
    void reward() {
        signIn(account(QStringLiteral("13800001111"), QString(), 36));
        // The account signed in above has 36 and the server answers 150, so seeing 150 proves that
        // the reply reached the page. It is scripted before opening because the page sends the
        // request unasked.
        env.api->on("user_info", FakeApi::ok(account(QStringLiteral("13800001111"), QString(), 150).toJson()));
        auto *page = open<RewardPage>(QStringLiteral("/reward"));
        QVERIFY(page);
        QTRY_COMPARE(env.api->requestsTo("user_info").size(), 1);
        QTRY_COMPARE(page->balanceText()->text(), QStringLiteral("150"));
        QCOMPARE(page->thresholdText()->text(), QStringLiteral("满 200 元可提现，还差 50 元。"));
        QVERIFY(!page->isWide());

        QTest::mouseClick(page->contactButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), BuildSettings::supportPhone());
        // The list holds this toast alone, so the refresh made on opening must have been silent,
        // unlike the pulled one below.
        QCOMPARE(env.toast.shown, QStringList{"号码已复制"});

        page->refreshIndicator()->triggerRefresh();
        QTRY_COMPARE(env.api->requestsTo("user_info").size(), 2);
        QTRY_COMPARE(env.toast.lastShown(), QStringLiteral("刷新成功"));
    }

    // Two columns from 760 wide, back to one below, without reopening.
    void rewardColumns() {
        signIn(account());
        auto *page = open<RewardPage>(QStringLiteral("/reward"));
        QVERIFY(page);
        QVERIFY(!page->isWide());
        m_window->resize(1280, 720);
        QTRY_VERIFY(page->isWide());
        // Two columns means the methods card starts to the right of the contact button; mapTo()
        // gives the button's corner in the page's coordinates.
        QTRY_VERIFY(page->methodsCard()->x() > page->contactButton()->mapTo(page, QPoint()).x());
        // The widest window that must still give one column, which pins the switch from its lower
        // side.
        m_window->resize(759, 720);
        QTRY_VERIFY(!page->isWide());
    }
};

// The test class with Q_OBJECT is declared in this .cpp and not in a header, so its moc output has
// to be included after it.
QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
