#include <QtTest/QTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <optional>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "mo_account_app.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/layer_stack.h"
#include "widgets/windows_close_confirm.h"

namespace {

UserInfo signedInUser() {
    UserInfo u;
    u.id = 12;
    u.name = QStringLiteral("李四");
    u.mobile = QStringLiteral("13800001111");
    u.user_type = 1;
    u.book_id = 34;
    u.token = QStringLiteral("tok-abc");
    return u;
}

}  // namespace

// Back and exit keys of the whole window, wherever the focus is.
class TestRootKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_env.setUp();
        SessionManager::install();
        MoStorage::setHasShowGuide();
        MoStorage::setUserinfo(signedInUser());
        BookInfo book;
        book.id = 34;
        MoStorage::setBookInfo(book);
        m_env.api->on(QStringLiteral("user_info"), FakeApi::ok(signedInUser().toJson()));
        m_env.api->on(QStringLiteral("book_info"), FakeApi::ok(book.toJson()));
        m_env.api->on(QStringLiteral("total_statistics"), FakeApi::ok(JsonValue::makeObject()));
        m_root = std::make_unique<MoAccountApp>();
        m_root->resize(1000, 700);
        m_closed = 0;
        m_root->setCloseWindow([this] { ++m_closed; });
        // The window shows its own toasts; the test reads them instead.
        Toast::setPresenter(&m_env.toast);
        m_root->start(*m_env.container);
        m_root->show();
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        QTRY_COMPARE(m_root->firstScreenName(), QStringLiteral("HomePage"));
    }
    void cleanup() {
        m_root.reset();
        m_env.tearDown();
    }

    // A second back on the home page asks as the close button does; only "退出" closes.
    void doubleBackAsksBeforeExit() {
        FixedClock clock(QDateTime::currentDateTime());
        unfocus();
        pressEscape();
        QVERIFY(m_env.toast.shown.contains(QStringLiteral("再次点击退出应用")));
        QVERIFY(!m_root->closeConfirm()->isShowing());
        pressEscape();
        QVERIFY(m_root->closeConfirm()->isShowing());
        BaseDialog *question = m_root->closeConfirm()->dialog();
        QVERIFY(question);
        QVERIFY(question->findChild<KitText *>()->text() == QStringLiteral("确定要退出岚舟记账吗？"));
        QCOMPARE(m_closed, 0);
        pressEscape();  // back cancels the question
        QTRY_VERIFY(!m_root->closeConfirm()->isShowing());
        QCOMPARE(m_closed, 0);

        clock.advanceSecs(3);  // a new pair of back requests
        pressEscape();
        QVERIFY(!m_root->closeConfirm()->isShowing());
        pressEscape();
        QTRY_VERIFY(m_root->closeConfirm()->isShowing());
        QTest::mouseClick(m_root->closeConfirm()->dialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(m_closed, 1);
    }

    // With the focus nowhere, Escape still closes the top dialog (one a tap outside cannot
    // close), then pops the top page; Enter in a dialog runs its confirm.
    void escapeIsBackAnywhere() {
        Navigator *nav = m_root->navigator();
        auto *pushed = new QLabel(QStringLiteral("pushed"));
        nav->push(pushed, {QStringLiteral("/x"), {}, RouteTransition::None});
        QCOMPARE(nav->depth(), 2);
        int confirmed = 0;
        auto *dialog = new BaseDialog(new QLabel(QStringLiteral("删除这条记录？")), QString(), QStringLiteral("确定"),
                                      [&confirmed] { ++confirmed; }, true, false);
        OverlayLayer *layer = dialog->showOn(nav);
        QVERIFY(!layer->isBarrierDismissible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(confirmed, 1);
        unfocus();
        pressEscape();
        QTRY_VERIFY(OverlayHost::of(m_root.get())->layers().isEmpty());
        QCOMPARE(nav->depth(), 2);
        unfocus();
        pressEscape();
        QTRY_COMPARE(nav->depth(), 1);
    }

    // The per-account reset closes every entry of the signed-in area: after an expiry from a
    // page opened over the buyer picker, with a see-through page, a dialog and a sheet on top,
    // only the login page is left, and it has the keyboard.
    void expiryClosesEveryEntry() {
        Navigator *nav = m_root->navigator();
        QPointer<BuyerPickerSheet> picker = showBuyerPicker(nav, std::nullopt, [](const std::optional<BuyerItem> &) {});
        QVERIFY(picker);
        nav->push(new QLineEdit, {QStringLiteral("/add_buyer_page"), {}, RouteTransition::None});
        QTRY_VERIFY(!picker->isVisible());
        nav->push(new QLineEdit, {QStringLiteral("/detail_record_overlay"), {}, RouteTransition::None, false});
        auto *dialog = new BaseDialog(new QLabel(QStringLiteral("删除这条记录？")), QString(), QStringLiteral("确定"),
                                      [] {}, true, false);
        dialog->showOn(nav);
        OverlayHost::of(nav)->showBottomSheet(new QLineEdit);
        QCOMPARE(OverlayHost::of(m_root.get())->layers().size(), 3);

        SessionManager::handleSessionExpired(100097, QStringLiteral("登录已过期"));
        QTRY_COMPARE(m_root->firstScreenName(), QStringLiteral("LoginPage"));
        QTRY_VERIFY(OverlayHost::of(m_root.get())->layers().isEmpty());
        QTRY_VERIFY(!picker || !picker->isVisible());
        QCOMPARE(nav->depth(), 1);
        QTRY_VERIFY2(QApplication::focusWidget() && m_root->firstScreen()->isAncestorOf(QApplication::focusWidget()), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }

private:
    void unfocus() {
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
    }
    // As a real key: to the focused control, else to the window.
    void pressEscape() {
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f ? f : m_root.get(), Qt::Key_Escape);
    }

    TestEnv m_env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<MoAccountApp> m_root;
    int m_closed = 0;
};

QTEST_MAIN(TestRootKeys)
#include "tst_root_keys.moc"
