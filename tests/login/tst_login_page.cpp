/*
 * Drives the sign-in page as a user would and checks what reaches the fake server, the toasts and
 * the login holders. The fixture f supplies the provider container, the scripted API, the toast
 * record and a hand-driven ticker; QtTest calls init() before and cleanup() after each test and
 * each data row. A typical test scripts the answers, sets the mode, opens the page, fills the
 * fields, then clicks a button or awaits _login() through hooks(), and last compares requests,
 * toasts and holders.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "pages/sign_in/auth_widgets.h"
#include "login/login_page.h"
#include "login/login_provider.h"
#include "net/net_utils.h"
#include "login/auth_test_fixture.h"
#include "support/test_hooks.h"

class TestLoginPage : public QObject {
    Q_OBJECT

    AuthFixture f;

    // The caller owns the page, and as a local of the test it is destroyed before cleanup() tears
    // the fixture down. show() is needed for the isHidden() checks: Qt keeps a child widget marked
    // hidden until its parent is first shown, so without it both fields would count as hidden.
    std::unique_ptr<LoginPage> openPage() {
        auto page = std::make_unique<LoginPage>();
        page->resize(400, 760);
        page->show();
        return page;
    }
    // Writes the holder directly instead of pressing the mode button, so the page finds the mode
    // when it is built. Tests that skip this call rely on password mode being the state after
    // f.setUp().
    void setPasswordMode(bool on) { f.container->holder(LoginProvider::isPasswordMode).setState(on); }
    // Goes past the button, which is disabled for incomplete input, so that the checks inside
    // _login() can be reached at all. The wait ends with the task, so callers may compare results
    // straight away without QTRY.
    static void runLogin(LoginPage &page) { waitTask(hooks(page)._login()); }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The countdown holder: 120, one step a tick down to 0, then it stops; a new start restarts.
    void countdownRunsTwoMinutes() {
        auto &countdown = f.container->notifier(LoginProvider::loginCountdown);
        QCOMPARE(countdown.state(), 0);
        countdown.start();
        QCOMPARE(countdown.state(), 120);
        // 119 ticks take 120 to 1 and one more reaches 0, so the stop is checked exactly at the
        // end of the count. The ticker replaces real time, so no two minutes pass.
        f.ticker->tick(119);
        QCOMPARE(countdown.state(), 1);
        f.ticker->tick();
        QCOMPARE(countdown.state(), 0);
        QVERIFY(!countdown.isRunning());
        QVERIFY(!f.ticker->running());
        countdown.start();
        // Leaves 120 - 30 = 90 on a running countdown, so the 120 after the second start() proves
        // a restart, not a continuation.
        f.ticker->tick(30);
        countdown.start();
        QCOMPARE(countdown.state(), 120);
        // Disposing the holder stops its clock.
        f.container->invalidate(LoginProvider::loginCountdown);
        QVERIFY(!f.ticker->running());
    }

    void canSubmit_data() {
        QTest::addColumn<bool>("passwordMode");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        // The length rows sit on both sides of the limit: 11 digits pass, 10 and 12 do not. Each
        // refused row has one thing wrong, so a failure points at one rule.
        QTest::newRow("11 digits and password") << true << "13900002222" << "pw" << "" << true;
        QTest::newRow("blanks around the phone do not count") << true << "  13900002222 " << "pw" << "" << true;
        QTest::newRow("10 digits") << true << "1390000222" << "pw" << "" << false;
        QTest::newRow("12 digits") << true << "139000022220" << "pw" << "" << false;
        QTest::newRow("blank password") << true << "13900002222" << "   " << "" << false;
        QTest::newRow("code mode ignores the password") << false << "13900002222" << "pw" << "" << false;
        QTest::newRow("code mode with code") << false << "13900002222" << "" << "1234" << true;
    }
    void canSubmit() {
        QFETCH(bool, passwordMode);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        setPasswordMode(passwordMode);
        auto page = openPage();
        page->phoneEdit()->setText(phone);
        page->passwordEdit()->setText(password);
        page->codeEdit()->setText(code);
        // The same answer is asked of the predicate and of the button. No refresh is called in
        // between, so the button must follow the edits by itself, also for text set by setText()
        // rather than typed.
        QCOMPARE(hooks(page)._canSubmit(), enabled);
        QCOMPARE(page->loginButton()->isEnabled(), enabled);
        QCOMPARE(page->passwordField()->isHidden(), !passwordMode);
        QCOMPARE(page->codeField()->isHidden(), passwordMode);
    }

    // The stored phone fills the field; switching modes keeps the texts and follows the fields.
    void storedPhoneAndModeSwitch() {
        // Must come before openPage(), because the field is filled while the page is being set up.
        MoStorage::setPhone(QStringLiteral("13900002222"));
        auto page = openPage();
        QCOMPARE(page->phoneEdit()->text(), QStringLiteral("13900002222"));
        QTest::keyClicks(page->passwordEdit(), QStringLiteral("secret"));
        QVERIFY(page->loginButton()->isEnabled());
        QCOMPARE(page->modeButton()->text(), QStringLiteral("使用验证码登录"));
        QTest::mouseClick(page->modeButton(), Qt::LeftButton);
        QCOMPARE(page->modeButton()->text(), QStringLiteral("使用密码登录"));
        // The code field is still empty, so the button goes off although phone and password are
        // both filled; switching back finds the password untouched and enables it again.
        QVERIFY(!page->loginButton()->isEnabled());
        QTest::mouseClick(page->modeButton(), Qt::LeftButton);
        QVERIFY(page->loginButton()->isEnabled());
        QCOMPARE(page->passwordEdit()->text(), QStringLiteral("secret"));
        // The eye shows and hides the password.
        QCOMPARE(page->passwordEdit()->echoMode(), QLineEdit::Password);
        auto *eye = page->passwordField()->findChild<QWidget *>(QStringLiteral("passwordEye"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(page->passwordEdit()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(page->passwordEdit()->echoMode(), QLineEdit::Password);
        // The mode outlives the page.
        QTest::mouseClick(page->modeButton(), Qt::LeftButton);
        // Destroys the first page, so the second has to take its mode from state kept outside the
        // page. The click before left it in code mode, hence the hidden password field.
        page.reset();
        auto again = openPage();
        QVERIFY(again->passwordField()->isHidden());
    }

    void validationToasts_data() {
        QTest::addColumn<bool>("passwordMode");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("toast");
        // The secret goes into the field of the row's mode. Here it is fine, so the toast can come
        // only from the phone; the rows after it have a good phone and a blank secret.
        QTest::newRow("short phone") << true << "139" << "pw" << "请输入正确的手机号";
        QTest::newRow("blank password") << true << "13900002222" << "  " << "请输入密码";
        QTest::newRow("empty code") << false << "13900002222" << "" << "请输入验证码";
    }
    void validationToasts() {
        QFETCH(bool, passwordMode);
        QFETCH(QString, phone);
        QFETCH(QString, secret);
        QFETCH(QString, toast);
        setPasswordMode(passwordMode);
        auto page = openPage();
        page->phoneEdit()->setText(phone);
        (passwordMode ? page->passwordEdit() : page->codeEdit())->setText(secret);
        runLogin(*page);
        QCOMPARE(f.toast.shown, QStringList{toast});
        QCOMPARE(f.api->requestCount(), 0);
    }

    // Password sign-in: the body carries the MD5 of the trimmed password, never the text; the
    // account and book end up held, which is what swaps the root to home.
    void passwordSignInSendsDigestAndHoldsAccount() {
        // The delay holds the answer back, so the button can be seen in its busy state right after
        // the click, before the login completes.
        f.api->on("sign_in", FakeApi::ok(authSampleUser().toJson()).withDelay(50));
        f.api->on("book_info", FakeApi::ok(authSampleBook().toJson()));
        auto page = openPage();
        page->phoneEdit()->setText(QStringLiteral(" 13900002222 "));
        page->passwordEdit()->setText(QStringLiteral("  s3cret pw "));
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QCOMPARE(page->loginButton()->text(), QStringLiteral("登录中..."));
        QVERIFY(!page->loginButton()->isEnabled());
        // The click only starts the sign-in. QTRY_VERIFY keeps the event loop running until both
        // answers are in, so the requests must not be read before this line.
        QTRY_VERIFY(f.container->read(UserProviders::isLogin));
        const FakeApiRequest req = f.api->requestsTo("sign_in").value(0);
        QCOMPARE(req.method, QByteArray("POST"));
        const JsonValue body = req.json();
        // Fixes the order of the keys as well as their names. The extra parentheses keep the comma
        // of the list from splitting the macro's arguments.
        QCOMPARE(body.keys(), (QStringList{"mobile", "password"}));
        QCOMPARE(body.value("mobile").toString(), QStringLiteral("13900002222"));
        QCOMPARE(body.value("password").toString(), net_utils::generateMd5(QStringLiteral("s3cret pw")));
        QVERIFY(!req.body.contains("s3cret"));
        QCOMPARE(f.container->read(UserProviders::userInfo)->id, qint64(21));
        QCOMPARE(MoStorage::phone(), QStringLiteral("13900002222"));
        QVERIFY(f.toast.shown.isEmpty());
    }

    // The keyboard alone signs in: phone, Tab, password, Enter.
    void keyboardOnlySignIn() {
        f.api->on("sign_in", FakeApi::ok(authSampleUser().toJson()));
        f.api->on("book_info", FakeApi::ok(authSampleBook().toJson()));
        auto page = openPage();
        page->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // key events below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->phoneEdit()->clear();
        page->phoneEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("13900002222"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->passwordEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s3cret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(f.container->read(UserProviders::isLogin));
        QCOMPARE(f.api->requestsTo("sign_in").size(), 1);
        // Enter with a field left blank presses nothing.
        page->passwordEdit()->clear();
        QTest::keyClick(page->passwordEdit(), Qt::Key_Enter);
        // Something that must not happen cannot be polled for, so time is given for a wrong
        // request to show up before counting again. The keypad's Enter is used here, the main
        // Return above.
        QTest::qWait(50);
        QCOMPARE(f.api->requestsTo("sign_in").size(), 1);
    }

    void codeSignInSendsAuthCode() {
        setPasswordMode(false);
        f.api->on("sign_in", FakeApi::ok(authSampleUser().toJson()));
        f.api->on("book_info", FakeApi::ok(authSampleBook().toJson()));
        auto page = openPage();
        page->phoneEdit()->setText(QStringLiteral("13900002222"));
        page->codeEdit()->setText(QStringLiteral(" 6789 "));
        runLogin(*page);
        const JsonValue body = f.api->requestsTo("sign_in").value(0).json();
        QCOMPARE(body.keys(), (QStringList{"mobile", "auth_code"}));
        QCOMPARE(body.value("auth_code").toString(), QStringLiteral("6789"));
        QVERIFY(f.container->read(UserProviders::isLogin));
    }

    void signInFailures_data() {
        QTest::addColumn<bool>("bookFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("sign-in refused") << false << "密码错误" << QStringList{"密码错误"};
        QTest::newRow("empty message falls back") << false << "" << QStringList{"登录失败"};
        QTest::newRow("book request fails") << true << "账本不存在" << QStringList{"账本不存在"};
    }
    // A failure toasts its message and gives the button back; after a failing book request the
    // account is held but the user is not signed in, so the login page stays.
    void signInFailures() {
        QFETCH(bool, bookFails);
        QFETCH(QString, message);
        QFETCH(QStringList, toasts);
        if (bookFails) {
            f.api->on("sign_in", FakeApi::ok(authSampleUser().toJson()));
            f.api->on("book_info", FakeApi::error(50001, message));
        } else {
            f.api->on("sign_in", FakeApi::error(10001, message));
        }
        auto page = openPage();
        page->phoneEdit()->setText(QStringLiteral("13900002222"));
        page->passwordEdit()->setText(QStringLiteral("pw"));
        runLogin(*page);
        QCOMPARE(f.toast.shown, toasts);
        QVERIFY(!page->isSubmitting());
        QVERIFY(page->loginButton()->isEnabled());
        QCOMPARE(page->loginButton()->text(), QStringLiteral("登录"));
        QVERIFY(!f.container->read(UserProviders::isLogin));
        // bookFails doubles as the expected value: a refused sign-in leaves userInfo empty, while
        // the book is asked for after the account has been stored, so its failure leaves the
        // account there.
        QCOMPARE(f.container->read(UserProviders::userInfo).has_value(), bookFails);
    }

    // The code button: phone check, one request, then "120s" … "1s" and back to "获取验证码".
    void codeButtonCountsDown() {
        setPasswordMode(false);
        f.api->on("auth_code", FakeApi::ok());
        auto page = openPage();
        // Ten digits. The button stays clickable with a bad phone and answers with a toast, unlike
        // the login button, which is disabled.
        page->phoneEdit()->setText(QStringLiteral("1390000222"));
        QTest::mouseClick(page->codeButton(), Qt::LeftButton);
        QCOMPARE(f.toast.shown, QStringList{"请先输入正确的手机号"});
        QCOMPARE(f.api->requestCount(), 0);

        page->phoneEdit()->setText(QStringLiteral("13900002222"));
        QTest::mouseClick(page->codeButton(), Qt::LeftButton);
        QTRY_COMPARE(page->codeButton()->text(), QStringLiteral("120s"));
        QCOMPARE(f.toast.shown.last(), QStringLiteral("验证码已发送"));
        QCOMPARE(f.api->requestsTo("auth_code").value(0).json().keys(), QStringList{"mobile"});
        QVERIFY(!page->codeButton()->isEnabled());
        f.ticker->tick(119);
        QCOMPARE(page->codeButton()->text(), QStringLiteral("1s"));
        f.ticker->tick();
        QCOMPARE(page->codeButton()->text(), QStringLiteral("获取验证码"));
        QVERIFY(page->codeButton()->isEnabled());
        QVERIFY(!f.container->read(LoginProvider::isSendAuthCode));
        QCOMPARE(f.api->requestsTo("auth_code").size(), 1);
    }

    void codeSendFailure_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server message") << "发送太频繁" << "发送太频繁";
        QTest::newRow("no message") << "" << "验证码发送失败";
    }
    void codeSendFailure() {
        QFETCH(QString, message);
        QFETCH(QString, toast);
        setPasswordMode(false);
        f.api->on("auth_code", FakeApi::error(20001, message));
        auto page = openPage();
        page->phoneEdit()->setText(QStringLiteral("13900002222"));
        QTest::mouseClick(page->codeButton(), Qt::LeftButton);
        QTRY_COMPARE(f.toast.shown, QStringList{toast});
        QCOMPARE(page->codeButton()->text(), QStringLiteral("获取验证码"));
        QVERIFY(page->codeButton()->isEnabled());
    }

    // A page opened while the countdown still runs starts ready; a new send restarts at 120.
    void reopenedPageStartsReady() {
        setPasswordMode(false);
        f.api->on("auth_code", FakeApi::ok());
        auto page = openPage();
        page->phoneEdit()->setText(QStringLiteral("13900002222"));
        QTest::mouseClick(page->codeButton(), Qt::LeftButton);
        QTRY_COMPARE(page->codeButton()->text(), QStringLiteral("120s"));
        // 90 are left when the page goes. The new page shows the idle text all the same, and 120
        // after its click proves a fresh start rather than the old count going on.
        f.ticker->tick(30);
        page.reset();
        auto again = openPage();
        QCOMPARE(again->codeButton()->text(), QStringLiteral("获取验证码"));
        again->phoneEdit()->setText(QStringLiteral("13900002222"));
        QTest::mouseClick(again->codeButton(), Qt::LeftButton);
        QTRY_COMPARE(again->codeButton()->text(), QStringLiteral("120s"));
    }
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
