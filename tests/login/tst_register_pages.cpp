/*
 * Checks registration from the identity choice to the signed-in user, in two ways. Tests of the
 * flow open a window with a Navigator whose root plays the login page, push routes and read the
 * result from the stack depth; tests of single rules build a page on its own, without a navigator.
 * Both share the fixture f for the scripted API, toasts and provider container. init() rebuilds
 * the routes before each test and data row, and after a push settle() must run before the top page
 * is used.
 */
#include <QtTest/QTest>

#include <QLabel>
#include <QTextDocumentFragment>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/user_providers.h"
#include "pages/sign_in/auth_widgets.h"
#include "login/choice_identity_page.h"
#include "login/login_provider.h"
#include "login/register_page.h"
#include "login/auth_test_fixture.h"
#include "net/net_utils.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "support/test_hooks.h"

class TestRegisterPages : public QObject {
    Q_OBJECT

    AuthFixture f;
    std::unique_ptr<QWidget> m_window;
    // The window owns the navigator as its child, so this pointer turns null by itself when
    // m_window is reset.
    QPointer<Navigator> m_nav;

    // The root label counts as depth 1, which the depth checks build on. It is pushed without a
    // transition, so nothing is animating when the first real page is pushed.
    void openWindow(int width) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 760);
        auto *lay = new QVBoxLayout(m_window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        lay->addWidget(m_nav);
        auto *root = new QLabel(QStringLiteral("login"));
        m_nav->push(root, {"/login", {}, RouteTransition::None});
        NavigatorProvider::instance().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void settle() { QTRY_VERIFY(!m_nav->isAnimating()); }
    template <class P>
    P *top() {
        return qobject_cast<P *>(m_nav->topPage()) ? static_cast<P *>(m_nav->topPage())
                                                   : dynamic_cast<P *>(m_nav->topPage());
    }
    static void fill(RegisterPage &page, const QString &phone, const QString &pw, const QString &code) {
        page.phoneEdit()->setText(phone);
        page.passwordEdit()->setText(pw);
        page.codeEdit()->setText(code);
    }

private Q_SLOTS:
    void init() {
        f.setUp();
        // init() runs again for every row, so the table is emptied first; otherwise initRoutes()
        // would add the same routes to those of the run before.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
    }
    void cleanup() {
        // The window goes first, so its pages are destroyed while the fixture they work with is
        // still there.
        m_window.reset();
        f.tearDown();
    }

    // Identity choice, then registration: the chosen type leads the body, the password travels
    // as its digest, and success closes both pages and signs the user in.
    void registerFromIdentityChoice_data() {
        QTest::addColumn<int>("card");
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<QString>("title");
        QTest::newRow("supplier") << 0 << qint64(1) << "创建供货方账号";
        QTest::newRow("buyer") << 1 << qint64(2) << "创建买货方账号";
    }
    void registerFromIdentityChoice() {
        QFETCH(int, card);
        QFETCH(qint64, userType);
        QFETCH(QString, title);
        f.api->on("sign_up", FakeApi::ok(authSampleUser(userType).toJson()));
        f.api->on("book_info", FakeApi::ok(authSampleBook().toJson()));
        openWindow(900);
        NavigatorUtils::push(m_nav, QStringLiteral("/choice_identity"));
        settle();
        auto *choice = dynamic_cast<ChoiceIdentityPage *>(m_nav->topPage());
        QVERIFY(choice);
        QTest::mouseClick(card == 0 ? static_cast<QWidget *>(choice->supplierCard()) : choice->buyerCard(),
                          Qt::LeftButton);
        settle();
        // Login, identity choice and registration make 3. Success has to bring this back to 1:
        // both pages are closed and the root stays.
        QCOMPARE(m_nav->depth(), 3);
        auto *reg = dynamic_cast<RegisterPage *>(m_nav->topPage());
        QVERIFY(reg);
        QCOMPARE(reg->userType(), int(userType));
        // The title is read as HTML and reduced to plain text, so its markup may change without
        // breaking the test.
        QCOMPARE(QTextDocumentFragment::fromHtml(reg->header()->titleText()).toPlainText(), title);
        fill(*reg, QStringLiteral("13900002222"), QStringLiteral(" abc123 "), QStringLiteral("5566"));
        QTest::mouseClick(reg->registerButton(), Qt::LeftButton);
        QTRY_VERIFY(f.container->read(UserProviders::isLogin));
        QTRY_COMPARE(m_nav->depth(), 1);
        const JsonValue body = f.api->requestsTo("sign_up").value(0).json();
        QCOMPARE(body.keys(), (QStringList{"user_type", "mobile", "password", "auth_code"}));
        // Checked apart from the value, so that a number sent as a string would not pass.
        QVERIFY(body.value("user_type").isInt());
        QCOMPARE(body.value("user_type").toInt(), userType);
        QCOMPARE(body.value("password").toString(), net_utils::generateMd5(QStringLiteral("abc123")));
        QCOMPARE(body.value("auth_code").toString(), QStringLiteral("5566"));
        QCOMPARE(f.toast.shown, QStringList{"注册成功"});
    }

    void canSubmit_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("complete") << "13900002222" << "abcdef" << "1" << true;
        QTest::newRow("five-character password") << "13900002222" << "abcde" << "1" << false;
        // Eight characters, but 5 after trimming, one short of the 6 that the row "complete" shows
        // to be enough.
        QTest::newRow("blanks do not count") << "13900002222" << " abcde  " << "1" << false;
        QTest::newRow("no code") << "13900002222" << "abcdef" << " " << false;
        QTest::newRow("short phone") << "139" << "abcdef" << "1" << false;
    }
    void canSubmit() {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        RegisterPage page(1);
        fill(page, phone, password, code);
        QCOMPARE(page.registerButton()->isEnabled(), enabled);
    }

    void validationOrder_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");
        // Each row passes the checks before its own and still fails any later ones, so the single
        // toast shows which check comes first. In the second row the password has 5 characters and
        // the code is empty, yet only the password is reported.
        QTest::newRow("phone first") << "1" << "" << "" << "请输入正确的手机号";
        QTest::newRow("then password") << "13900002222" << "12345" << "" << "密码长度不能少于 6 位";
        QTest::newRow("then code") << "13900002222" << "123456" << "" << "请输入验证码";
    }
    void validationOrder() {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        RegisterPage page(2);
        fill(page, phone, password, code);
        // _register() is awaited directly because the button is disabled for such input.
        waitTask(hooks(page)._register());
        QCOMPARE(f.toast.shown, QStringList{toast});
        QCOMPARE(f.api->requestCount(), 0);
    }

    // Sign-up succeeded but the book did not: both toasts, the page stays and can try again.
    void bookFailureAfterSignUpKeepsPage() {
        f.api->on("sign_up", FakeApi::ok(authSampleUser().toJson()));
        f.api->on("book_info", FakeApi::error(50001, QStringLiteral("账本不存在")));
        openWindow(900);
        // Opened without the identity choice, so root and this page give the depth of 2 that must
        // remain after the failure.
        NavigatorUtils::push(m_nav, QStringLiteral("/register"), {.arguments = 1});
        settle();
        auto *reg = dynamic_cast<RegisterPage *>(m_nav->topPage());
        QVERIFY(reg);
        fill(*reg, QStringLiteral("13900002222"), QStringLiteral("abcdef"), QStringLiteral("1"));
        waitTask(hooks(reg)._register());
        QCOMPARE(f.toast.shown, (QStringList{"注册成功", "账本不存在"}));
        QCOMPARE(m_nav->depth(), 2);
        QVERIFY(reg->registerButton()->isEnabled());
        QCOMPARE(reg->registerButton()->text(), QStringLiteral("完成注册"));
    }

    // The two pages count their codes apart: a login countdown does not block registration.
    void registrationCodeHasItsOwnCountdown() {
        f.api->on("auth_code", FakeApi::ok());
        // Puts the login side in its sending and counting state by hand. The registration page
        // must still show its idle text and send, since it works with isSendRegisterCode and
        // registerCountdown instead.
        f.container->holder(LoginProvider::isSendAuthCode).setState(true);
        f.container->notifier(LoginProvider::loginCountdown).start();
        RegisterPage page(1);
        page.phoneEdit()->setText(QStringLiteral("13900002222"));
        QCOMPARE(page.codeButton()->text(), QStringLiteral("获取验证码"));
        QTest::mouseClick(page.codeButton(), Qt::LeftButton);
        QTRY_COMPARE(page.codeButton()->text(), QStringLiteral("120s"));
        QVERIFY(f.container->read(LoginProvider::isSendRegisterCode));
        QCOMPARE(f.container->read(LoginProvider::registerCountdown), 120);
    }

    void identityCardsFollowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("buyer");
        // From 1100 on the cards stand in a row; one less stacks them and shortens their titles.
        QTest::newRow("1100") << 1100 << true << "供货方/卖家" << "买货方/买家";
        QTest::newRow("1099") << 1099 << false << "供货方" << "买货方";
    }
    void identityCardsFollowWidth() {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QFETCH(QString, supplier);
        QFETCH(QString, buyer);
        ChoiceIdentityPage page;
        page.resize(width, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.cardsSideBySide(), sideBySide);
        QCOMPARE(page.supplierCard()->title(), supplier);
        QCOMPARE(page.buyerCard()->title(), buyer);
        // Both corners are mapped to the page, because positions relative to different parents
        // could not be compared. Equal y values then mean one row, and unequal ones a stack.
        const QPoint s = page.supplierCard()->mapTo(&page, QPoint(0, 0));
        const QPoint b = page.buyerCard()->mapTo(&page, QPoint(0, 0));
        QCOMPARE(s.y() == b.y(), sideBySide);
        if (sideBySide)
            QCOMPARE(page.supplierCard()->width(), page.buyerCard()->width());
    }
};

QTEST_MAIN(TestRegisterPages)
#include "tst_register_pages.moc"
