/*
 * Drives the real app through a save that the fake server refuses because the session has expired,
 * once for each of the three sale forms. Each row starts a signed-in app over canned answers,
 * fills the shared sale draft in the container, opens the sale page and saves through the form of
 * that mode. It then waits for the login page and keeps the event loop turning, so that leftover
 * work of the closed forms would run while the test is still watching.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>

#include <memory>
#include <optional>

#include "common/mo_storage.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/batch_record_page.h"
#include "home/page/add_sale/detail_record_page.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "home/page/add_sale/simple_record_page.h"
#include "login/login_page.h"
#include "mo_account_app.h"
#include "routers/mo_routes.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/samples.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "util/toast.h"

using CT = ControllerType;

namespace {

// The figures agree with each other: weight 10 times unit 2 gives 20, the amount repeated in the
// total, should and debt fields.
AddSaleItem batchLine() {
    AddSaleItem l;
    l.oper_id = 12;
    l.goods_name = QStringLiteral("白菜");
    l.weight = QStringLiteral("10");
    l.unit = QStringLiteral("2");
    l.unit_name = QStringLiteral("件");
    l.total_amount = QStringLiteral("20");
    l.should_amount = QStringLiteral("20");
    l.debt = QStringLiteral("20");
    l.type = 3;
    l.weight_unit = 1;
    return l;
}

}  // namespace

// The session expires while a sale form saves: the server answers the save with 100097, the app
// goes to the login page, and whatever the forms had queued for the old account is dropped
// (it would read the inputs the per-account reset has freed).
class TestExpiryDuringSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        SaleSaveSuccessOverlay::setManualClock(true);
        MoRoutes::initRoutes();
    }

    // Runs before each row. The stored user and book and the canned answers go in before the app
    // starts, since the app opens on the home page only when it finds a signed-in account.
    void init() {
        m_env.setUp();
        m_env.api->setSignatureCheck(false);
        SessionManager::install();
        MoStorage::setHasShowGuide();
        MoStorage::setHasShownSellerAddSaleGuide();
        MoStorage::setUserinfo(samples::user());
        MoStorage::setBookInfo(samples::book());
        m_env.api->on(QStringLiteral("user_info"), FakeApi::ok(samples::user().toJson()));
        m_env.api->on(QStringLiteral("book_info"), FakeApi::ok(samples::book().toJson()));
        m_env.api->on(QStringLiteral("total_statistics"), FakeApi::ok(JsonValue::makeObject()));
        answerListsEmpty(*m_env.api);
        m_env.api->on(QStringLiteral("add_sale"), FakeApi::error(100097, QStringLiteral("登录已过期，请重新登录")));
        m_root = std::make_unique<MoAccountApp>();
        m_root->resize(1280, 800);
        m_root->start(*m_env.container);
        m_root->show();
        // Proves the row began signed in; otherwise the later wait for the login page could pass
        // without any expiry.
        QTRY_COMPARE(m_root->firstScreenName(), QStringLiteral("HomePage"));
    }
    // The app was started on the environment's container, so it goes first.
    void cleanup() {
        m_root.reset();
        m_env.tearDown();
    }

    void saveAnsweredByExpiry_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("detailed") << 0;
        QTest::newRow("quick") << 1;
        QTest::newRow("batch") << 2;
    }
    void saveAnsweredByExpiry() {
        QFETCH(int, mode);
        AddSaleNotifier &draft = m_env.container->notifier(AddSaleProvider::addSaleState);
        // The draft lives in the container, not in a form, so it can be filled before the page
        // exists.
        draft.setPriceByCount(true);
        draft.setGoodsItem(samples::goods());
        draft.setBuyerItem(samples::buyer());
        if (mode == 2) {
            draft.replaceBatchSaleData({batchLine()});
            draft.setBatchBuyerItem(samples::buyer());
        }

        NavigatorUtils::push(m_root->navigator(), QStringLiteral("/add_sale_page"));
        AddSalePage *tab = nullptr;
        // The macro evaluates its condition again on each poll, so the assignment inside it looks
        // the page up afresh until it is visible.
        QTRY_VERIFY((tab = m_root->findChild<AddSalePage *>()) && tab->isVisible());
        tab->tapMode(mode);
        QTest::qWait(100);

        if (mode == 0) {
            DetailRecordPage *form = visible<DetailRecordPage>();
            QVERIFY(form);
            form->engine()->setText(CT::goodsCount, QStringLiteral("3"));
            form->engine()->setText(CT::goodsPrice, QStringLiteral("2"));
            QTest::qWait(50);
            form->onSave();
        } else if (mode == 1) {
            SimpleRecordPage *form = visible<SimpleRecordPage>();
            QVERIFY(form);
            QLineEdit *owed = form->field(2)->lineEdit();
            owed->setFocus();
            // Typed as keys because QLineEdit emits textEdited for typing but not for setText.
            QTest::keyClicks(owed, QStringLiteral("12"));
            hooks(form)._onSave();
        } else {
            BatchRecordPage *form = visible<BatchRecordPage>();
            QVERIFY(form);
            hooks(form)._onSave();
        }
        QTRY_COMPARE(m_env.api->requestsTo(QStringLiteral("add_sale")).size(), 1);
        QTRY_COMPARE(m_root->firstScreenName(), QStringLiteral("LoginPage"));
        // The event loop run dry: queued calls, timers of the forms and deferred deletes.
        for (int i = 0; i < 10; ++i) {
            // Ten rounds of 40 ms give late timers about 400 ms; deletes posted during one wait
            // are delivered at the start of the next round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(40);
        }
        QVERIFY(!m_env.container->read(UserProviders::isLogin));
        LoginPage *login = m_root->findChild<LoginPage *>();
        QVERIFY(login && login->isVisible());
        // Counted again after the drain: the refused save must not have been sent a second time.
        QCOMPARE(m_env.api->requestsTo(QStringLiteral("add_sale")).size(), 1);
    }

private:
    // Hidden pages are found by findChildren too, hence the visibility test. Returns null when
    // none shows, so callers check before use.
    template <class W> W *visible() {
        for (W *w : m_root->findChildren<W *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Declared before the app so that it is destroyed after it.
    TestEnv m_env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<MoAccountApp> m_root;
};

QTEST_MAIN(TestExpiryDuringSave)
#include "tst_expiry_during_save.moc"
