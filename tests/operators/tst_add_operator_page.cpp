/*
 * Drives a real AddOperatorPage inside a Navigator while FakeApi answers its requests, then checks
 * what the page shows, what it sends and where it goes. open() builds the window and attaches its
 * navigator to NavigatorProvider before push() brings the page up through the routes that init()
 * registers. The tests write entries with fill() and read the outcome from env: toasts, recorded
 * requests and the provider container. The countdown moves by hand through env.ticker, so no test
 * waits real seconds for it.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QPointer>

#include <memory>

#include "pages/parts/entity_primary_button.h"
#include "net/net_utils.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/add_operator_page.h"
#include "settings/operator_provider.h"
#include "settings/setting_item.h"
#include "pages/parts/settings_inline_field.h"
#include "settings/sms_code_button.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/entity_control_styles.h"
#include "widgets/text_controller.h"

namespace {

// The values are the indices that page->field() takes, and fill() relies on the same order: a list
// of two texts sets name and mobile and leaves the other two alone.
enum Field { kName, kMobile, kPassword, kCode };

JsonValue opRow(qint64 id, const QString &name) {
    return JsonValue{{"id", id}, {"name", name}, {"mobile", "13800000003"}, {"can_sale", 1}, {"can_repay", 0},
                     {"can_modify", 1}};
}

}  // namespace

// Adding an operator: the save rule and its checks, the code button with its countdown, the
// request body, one request for a double press.
class TestAddOperatorPage : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true, .ticker = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;

    // Waits for the route animation to end before reading the top page. The cast gives null when
    // another page is on top, so callers verify the result before using it.
    AddOperatorPage *push() {
        NavigatorUtils::push(m_nav, QStringLiteral("/add_operator"));
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        return qobject_cast<AddOperatorPage *>(m_nav->topPage());
    }
    AddOperatorPage *open() {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(759, 720), nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return push();
    }
    static void fill(AddOperatorPage *page, const QStringList &texts) {
        for (int i = 0; i < texts.size(); ++i)
            page->field(i)->controller()->setText(texts[i]);
    }

private Q_SLOTS:
    void init() {
        env.setUp();
        // Cleared first so that initRoutes() starts from an empty router, since init() runs again
        // before each test and data row.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
    }
    void cleanup() {
        m_window.reset();
        env.tearDown();
    }

    // Save is enabled only with every entry and a trimmed password of 6; pressing it anyway
    // shows the first missing entry.
    void saveRule_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("toast");
        // All four entries fail here, yet the toast asks for the name: the checks run from top to
        // bottom and stop at the first failure.
        QTest::newRow("no name") << QStringList{" ", "", "abc", ""} << false << "请输入姓名";
        QTest::newRow("no mobile") << QStringList{"甲", "", "abcdef", "1"} << false << "请输入手机号";
        QTest::newRow("five characters") << QStringList{"甲", "138", "abcde", "1"} << false << "密码长度不能小于 6 位";
        // Six characters before trimming but none after, so the length check must run on the
        // trimmed text.
        QTest::newRow("six spaces") << QStringList{"甲", "138", "      ", "1"} << false << "密码长度不能小于 6 位";
        QTest::newRow("no code") << QStringList{"甲", "138", "abcdef", " "} << false << "请输入验证码";
        QTest::newRow("spaces around six") << QStringList{"甲", "138", " abcdef ", "1"} << true << "";
    }
    void saveRule() {
        QFETCH(QStringList, texts);
        QFETCH(bool, enabled);
        QFETCH(QString, toast);
        AddOperatorPage *page = open();
        QVERIFY(page);
        fill(page, texts);
        QCOMPARE(page->saveButton()->button()->isEnabled(), enabled);
        if (!enabled) {
            // A disabled button ignores clicks, so save() is called directly to reach the checks
            // behind it.
            page->save();
            QCOMPARE(env.toast.shown, QStringList{toast});
            QCOMPARE(env.api->requestsTo("bind_operator").size(), 0);
        }
    }

    // The body in its order, the password hashed from its trimmed text; a double press sends
    // once; success closes the page and the operator is listed.
    void savesOnce() {
        AddOperatorPage *page = open();
        QVERIFY(page);
        fill(page, {" 丙 ", " 13800000003 ", " abcdef ", " 1234 "});
        // The permissions start switched on; turning row 1 off gives can_modify 0 in the expected
        // body, while can_sale and can_repay stay 1.
        QTest::mouseClick(page->permissionRows()[1]->switchControl(), Qt::LeftButton);
        // The delay keeps the first request open while the second click arrives; with an instant
        // answer the page could be gone before the press that must be ignored.
        env.api->on("bind_operator", FakeApi::ok(opRow(3, "丙")).withDelay(30));
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddOperatorPage *>(m_nav->topPage()) == nullptr);
        QCOMPARE(env.api->requestsTo("bind_operator").size(), 1);
        // Key order counts: the object compares member by member.
        const JsonValue expected{{"name", "丙"},         {"mobile", "13800000003"},
                                 {"password", net_utils::generateMd5("abcdef")}, {"auth_code", "1234"},
                                 {"can_sale", 1},        {"can_modify", 0},
                                 {"can_repay", 1}};
        QCOMPARE(env.api->requestsTo("bind_operator").first().json(), expected);
        QVERIFY(env.toast.shown.contains("新增成功"));
        // The test registers no operator_list reply, so this one entry comes from the save and not
        // from a fetched list.
        QCOMPARE(env.container->read(OperatorProvider::operatorListState).list.size(), 1);
    }

    // A refused add keeps every entry and lets the user press again.
    void refusedKeepsEntries() {
        AddOperatorPage *page = open();
        QVERIFY(page);
        fill(page, {"丙", "13800000003", "abcdef", "1234"});
        env.api->on("bind_operator", FakeApi::error(30001, "验证码错误").withDelay(20));
        page->save();
        // Checked at once, within the 20 ms before the answer: save() disables the button as it
        // sends, not when the reply comes.
        QVERIFY(!page->saveButton()->button()->isEnabled());
        QTRY_COMPARE(env.toast.shown, QStringList{"验证码错误"});
        QTRY_VERIFY(page->saveButton()->button()->isEnabled());
        QVERIFY(page->field(kCode)->controller()->text() == QStringLiteral("1234"));  // no code in a failure text
    }

    // The code button: no mobile, nothing sent; a sent code counts 120s down to 1s, then offers
    // "发送验证码" again; reopened while counting, the page offers it at once.
    void codeButton() {
        AddOperatorPage *page = open();
        QVERIFY(page);
        page->sendCode();
        QCOMPARE(env.toast.shown, QStringList{"请输入手机号"});
        QCOMPARE(env.api->requestsTo("auth_code").size(), 0);

        env.api->on("auth_code", FakeApi::ok());
        fill(page, {"", " 13800000003 "});
        QTest::mouseClick(page->codeButton(), Qt::LeftButton);
        QTRY_COMPARE(page->codeButton()->text(), QStringLiteral("120s"));
        QVERIFY(!page->codeButton()->isEnabled());
        QCOMPARE(env.api->requestsTo("auth_code").first().json(), (JsonValue{{"mobile", "13800000003"}}));
        // A direct call gets past the disabled button, so the unchanged count of 1 shows that
        // sendCode() itself refuses while the countdown runs.
        page->sendCode();
        QCOMPARE(env.api->requestsTo("auth_code").size(), 1);
        // 120 - 119 = 1, the last number shown; one more tick reaches 0 and brings the button
        // back.
        env.ticker->tick(119);
        QCOMPARE(page->codeButton()->text(), QStringLiteral("1s"));
        env.ticker->tick();
        QCOMPARE(page->codeButton()->text(), QStringLiteral("发送验证码"));
        QVERIFY(page->codeButton()->isEnabled());

        // Starts a second countdown so that the page closes with 120 seconds left; the page opened
        // next must not inherit them.
        page->sendCode();
        QTRY_COMPARE(page->codeButton()->text(), QStringLiteral("120s"));
        NavigatorUtils::pop(page);
        QTRY_VERIFY(!qobject_cast<AddOperatorPage *>(m_nav->topPage()));
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        AddOperatorPage *again = push();
        QVERIFY(again);
        QCOMPARE(again->codeButton()->text(), QStringLiteral("发送验证码"));
        QVERIFY(again->codeButton()->isEnabled());
    }
};

QTEST_MAIN(TestAddOperatorPage)
#include "tst_add_operator_page.moc"
