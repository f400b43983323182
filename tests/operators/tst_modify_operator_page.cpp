/*
 * Opens the edit page on a fixed operator, changes it through its dialogs, switches and the mobile
 * result, and compares the request with the difference from that operator. open() passes kOp as
 * the route argument, so kOp is the base against which a change counts. enter() types into a
 * dialog and confirms it, which only updates what the page holds; the request goes out on save().
 * An unchanged form ends in a toast, an accepted one closes the page, and a refused one leaves it
 * open.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <memory>

#include "pages/parts/entity_primary_button.h"
#include "net/net_utils.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/modify_operator_page.h"
#include "settings/operator_provider.h"
#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/setting_input_dialog.h"

namespace {

// canRepay is the only permission that starts off, so switching its row on shows up as can_repay 1
// in the request.
const OperatorInfo kOp{.id = 7, .name = "张三", .mobile = "13800000007", .canSale = 1, .canRepay = 0, .canModify = 1};

JsonValue reply(const QString &name) {
    return JsonValue{{"id", 7}, {"name", name}, {"mobile", "13800000007"}, {"can_sale", 1}, {"can_repay", 0},
                     {"can_modify", 1}};
}

// The text goes in untrimmed; trimming and the length check are left to the code under test, which
// is why callers pass names with spaces.
void enter(SettingInputDialog *dialog, const QString &text) {
    dialog->input()->setText(text);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
}

}  // namespace

// Editing an operator: only what differs is sent, in its order, with the integer id last.
class TestModifyOperatorPage : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;

    ModifyOperatorPage *open(QSize size = QSize(759, 720)) {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), size, nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        NavigatorUtils::push(m_nav, QStringLiteral("/modify_operator"),
                             {.arguments = QVariantMap{{"operator", QVariant::fromValue(kOp)}}});
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        return qobject_cast<ModifyOperatorPage *>(m_nav->topPage());
    }

private Q_SLOTS:
    void init() {
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
    }
    void cleanup() {
        m_window.reset();
        env.tearDown();
    }

    // Nothing changed (a switch off and on, the same name with spaces): a toast, no request.
    void nothingChanged() {
        ModifyOperatorPage *page = open();
        QVERIFY(page);
        page->save();
        QCOMPARE(env.toast.shown, QStringList{"没有任何修改内容"});
        SettingsSwitch *sw = page->permissionRows()[0]->switchControl();
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(!sw->value());
        // Waits out the double-click interval so that the second press counts as a click of its
        // own and switches the value back.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(sw->value());
        // Trimmed, this equals the name in kOp, so it must not count as a change.
        enter(page->openNameDialog(), " 张三 ");
        page->save();
        QCOMPARE(env.toast.shown, (QStringList{"没有任何修改内容", "没有任何修改内容"}));
        QCOMPARE(env.api->requestsTo("modify_operator").size(), 0);
    }

    // Name, the mobile page's result, a new password and a permission: all in order, `id` last
    // as an integer; the password only hashed, and shown only as "已设置新密码".
    void sendsChangesInOrder() {
        ModifyOperatorPage *page = open();
        QVERIFY(page);
        QVERIFY(!page->verifiedChip()->isVisible());
        enter(page->openNameDialog(), " 李四 ");
        // Three characters are refused, and the tile still shows the dots of the old password, so
        // the short one was not taken over.
        enter(page->openPasswordDialog(), "abc");
        QCOMPARE(env.toast.shown, QStringList{"密码长度不能小于 6 位"});
        QCOMPARE(page->passwordTile()->displayedText(), QStringLiteral("••••••••"));
        enter(page->openPasswordDialog(), " secret1 ");
        QCOMPARE(page->passwordTile()->displayedText(), QStringLiteral("已设置新密码"));
        QVERIFY(page->pendingChip()->isVisible());
        // Stands in for the return from the mobile page: the new number and its code arrive
        // together, and auth_code in the request comes from here.
        page->applyMobileResult(QVariantMap{{"mobile", "13900000009"}, {"code", "5678"}});
        QVERIFY(page->verifiedChip()->isVisible());
        QCOMPARE(page->mobileTile()->displayedText(), QStringLiteral("13900000009"));
        QCOMPARE(page->noteText()->text(), QStringLiteral("当前手机号变更已经完成短信校验，保存时会一并提交验证码。"));
        // An empty result, as from a page closed without a change, must keep the number and code
        // already accepted.
        page->applyMobileResult(QVariant());
        QVERIFY(page->verifiedChip()->isVisible());
        QTest::mouseClick(page->permissionRows()[2]->switchControl(), Qt::LeftButton);

        env.api->on("modify_operator", FakeApi::ok(reply("李四")).withDelay(20));
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(!qobject_cast<ModifyOperatorPage *>(m_nav->topPage()));
        QCOMPARE(env.api->requestsTo("modify_operator").size(), 1);
        // can_sale and can_modify are left out because they still equal kOp; the four changed
        // values and the code come first, and id follows as the number 7, not a string.
        const JsonValue expected{{"name", "李四"},     {"mobile", "13900000009"},
                                 {"password", net_utils::generateMd5("secret1")},
                                 {"auth_code", "5678"}, {"can_repay", 1},
                                 {"id", 7}};
        QCOMPARE(env.api->requestsTo("modify_operator").first().json(), expected);
        QVERIFY(!env.api->requestsTo("modify_operator").first().body.contains("secret1"));
        QVERIFY(env.toast.shown.contains("修改成功"));
    }

    // A refused change keeps the page and its entries.
    void refusedKeepsState() {
        ModifyOperatorPage *page = open(QSize(1280, 720));
        QVERIFY(page);
        enter(page->openNameDialog(), "王五");
        // The error carries an empty message, so the toast falls back to the fixed text "操作失败".
        env.api->on("modify_operator", FakeApi::error(30001, "").withDelay(20));
        page->save();
        QTRY_COMPARE(env.toast.shown, QStringList{"操作失败"});
        QTRY_VERIFY(page->saveButton()->button()->isEnabled());
        QCOMPARE(page->nameTile()->displayedText(), QStringLiteral("王五"));
        QCOMPARE(m_nav->topPage(), page);
    }
};

QTEST_MAIN(TestModifyOperatorPage)
#include "tst_modify_operator_page.moc"
