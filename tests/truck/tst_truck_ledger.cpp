/*
 * Runs the car goods ledger page as a real route in a shown window, with an in-memory store and no
 * API. Each test starts from a fresh window, container and route table; most then sign in, open
 * the page through the navigator and work on it by dialogs, typed text or direct calls on the
 * ledger notifier. The results are read back from three places that must agree: the stored
 * records, the page's widgets and the toasts. Sign-in has to come before opening, since the page
 * is locked without an admin account. The clock is fixed, so dates can be compared to the second.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <memory>

#include "common/clock.h"
#include "common/user_providers.h"
#include "data/car_goods_ledger_provider.h"
#include "home/page/statistic/car_goods_ledger_page.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "pages/parts/settings_inline_field.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/search_text_field.h"

// The payment ledger page and its three dialogs, all in memory.
class TestTruckLedger : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true, .api = false}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    // A QPointer doesn't own the navigator; it turns null by itself once the navigator is
    // destroyed.
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;

    // The admin flag is the one field that varies between tests. Tests that need an unlocked page
    // pass 1; the locked cases pass 0 and 2 or skip this call.
    void signIn(qint64 admin) {
        UserInfo u;
        u.id = 3;
        u.name = QStringLiteral("陈老板");
        u.user_type = 1;
        u.is_admin = admin;
        u.token = QStringLiteral("tok");
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
    }
    // The window gets its size before the push, so the page is built in the layout under test
    // rather than switched to it later. The cast gives null if another page is on top. A route
    // that keeps moving is only warned about, and the test goes on to its own checks.
    CarGoodsLedgerPage *open(const QSize &size = QSize(1280, 720)) {
        m_window->resize(size);
        NavigatorUtils::push(m_nav, QStringLiteral("/car_goods_ledger_page"));
        auto *page = dynamic_cast<CarGoodsLedgerPage *>(m_nav->topPage());
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs))
            qWarning("the route still moves");
        pumpEvents(30);
        return page;
    }
    // Changes go through the notifier; records() returns a list by value, so read it again after a
    // change instead of keeping an old result.
    CarGoodsLedgerNotifier &ledger() { return env.container->notifier(CarGoodsLedgerProvider::state); }
    QList<CarGoodsLedgerRecord> records() { return env.container->read(CarGoodsLedgerProvider::state).records; }
    // Focus comes first so that the keystrokes land in this editor. The helper doesn't clear the
    // field: callers that replace a value empty the editor before they call it.
    static void type(SettingsInlineField *f, const QString &text) {
        QWidget *e = f->editor();
        e->setFocus();
        typeText(e, text);
    }
    static void save(LedgerDialog *d) { QTest::mouseClick(d->confirmButton(), Qt::LeftButton); }
    bool dialogOpen(const char *name) {
        LedgerDialog *d = m_window->findChild<LedgerDialog *>(QString::fromLatin1(name));
        return d && d->isVisible();
    }

private Q_SLOTS:
    // The clock is set before anything that may read the time. The navigator must be attached and
    // the routes registered before a test pushes a path.
    void init() {
        m_clock = std::make_unique<FixedClock>(localTime(2026, 5, 20, 10, 30));
        env.setUp();
        // The router is shared by all tests of the process, so the routes of the previous test are
        // dropped before they are registered again.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(1280, 720));
        NavigatorProvider::instance().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Focus and keystrokes need an active window; being exposed isn't enough for them.
        QApplication::setActiveWindow(m_window.get());
    }
    // The window goes first, so its pages are destroyed while the container they read from still
    // exists. The clock goes last, because teardown may still ask for the time.
    void cleanup() {
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // The value 2 shows that the flag is not read as "anything but zero": it leaves the page just
    // as locked as 0 does.
    void lockedWithoutAdmin_data() {
        QTest::addColumn<qint64>("admin");  // -1: nobody signed in
        QTest::newRow("no account") << qint64(-1);
        QTest::newRow("operator") << qint64(0);
        QTest::newRow("other flag") << qint64(2);
    }
    void lockedWithoutAdmin() {
        QFETCH(qint64, admin);
        if (admin >= 0)
            signIn(admin);
        CarGoodsLedgerPage *page = open();
        QVERIFY(page->isLocked());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("lockCard"))->isVisible());
        // Locked means more than a card on top: the scaffold was not built and the ledger state
        // was never brought to life, so no record is loaded for such an account.
        QVERIFY(!page->scaffold());
        QVERIFY(!env.container->isAlive(CarGoodsLedgerProvider::state));
    }

    // Accepted amounts come back in a normal form without trailing zeros, so 80.00 is stored as
    // 80. The limit lies between 99999999.99 and 100000000. The text 1e3 needs its own refusal,
    // because a plain number conversion would read it as 1000.
    void readAmount_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::newRow("100.50") << "100.50" << "100.5";
        QTest::newRow("80.00") << "80.00" << "80";
        QTest::newRow("rounded to cents") << "12.345" << "12.35";
        QTest::newRow("largest") << "99999999.99" << "99999999.99";
        QTest::newRow("over the limit") << "100000000" << "";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("negative") << "-5" << "";
        QTest::newRow("text") << "abc" << "";
        QTest::newRow("exponent") << "1e3" << "";
        QTest::newRow("NaN") << "NaN" << "";
        QTest::newRow("lone minus") << "-" << "";
    }
    void readAmount() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // A refusal is an empty optional; value_or turns it into an empty string, which matches
        // the empty "stored" column.
        QCOMPARE(CarGoodsLedgerPage::readAmount(typed).value_or(QString()), stored);
    }

    // Register, then pay 300 and 200: the paid amount is replaced; the summary follows.
    void registerAndPay() {
        signIn(1);
        CarGoodsLedgerPage *page = open();
        QVERIFY(!page->isLocked());
        QCOMPARE(page->scaffold()->form(), StatisticAdaptiveListScaffold::Form::twoPane);
        QVERIFY(page->scaffold()->summaryShown());
        QVERIFY(page->registerButton()->isVisible());

        LedgerDialog *reg = hooks(page)._openRegisterDialog();
        QVERIFY(reg);
        // Both fields are still empty here, and the toast names the car: the car number is checked
        // before the amount.
        save(reg);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请输入车号/车货标识"));
        // The blanks around the number are there on purpose; the record below must hold it
        // trimmed.
        type(reg->findChild<SettingsInlineField *>(QStringLiteral("carField")), QStringLiteral("  沪A1234 "));
        type(reg->findChild<SettingsInlineField *>(QStringLiteral("amountField")), QStringLiteral("1e3"));
        save(reg);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请输入有效金额"));
        QVERIFY(records().isEmpty());
        // A refused save leaves the dialog open with its input, so the same fields are used again.
        // The old 1e3 is cleared, otherwise the new digits would join it.
        auto *amount = reg->findChild<SettingsInlineField *>(QStringLiteral("amountField"));
        qobject_cast<QLineEdit *>(amount->editor())->clear();
        type(amount, QStringLiteral("500.50"));
        save(reg);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("登记成功"));
        QCOMPARE(records().size(), 1);
        const CarGoodsLedgerRecord r = records().first();
        QCOMPARE(r.carNumber, QStringLiteral("沪A1234"));
        QCOMPARE(r.total, QStringLiteral("500.5"));
        QCOMPARE(r.project, QStringLiteral("车货运费"));
        // This exact comparison works because the clock stands still between the save and the
        // check.
        QCOMPARE(r.date, Clock::now().toSecsSinceEpoch());
        QVERIFY(!r.isSettled());
        // The four values are the number of records, the total, the paid sum and what is still
        // due: 500.5 - 0 = 500.5.
        QCOMPARE(page->summaryValues(), (QStringList{"1", "¥500.5", "¥0", "¥500.5"}));

        // If payments were added up, the record would end at 500. It must end at 200, the last
        // amount entered, which leaves 500.5 - 200 = 300.5 due.
        for (const QString &paid : {QStringLiteral("300"), QStringLiteral("200")}) {
            // The record is read anew in each round, so the second dialog is opened on the one
            // that already has 300 paid.
            LedgerDialog *pay = hooks(page)._openPayDialog(records().first());
            auto *field = pay->findChild<SettingsInlineField *>(QStringLiteral("amountField"));
            qobject_cast<QLineEdit *>(field->editor())->clear();
            type(field, paid);
            save(pay);
            QCOMPARE(env.toast.shown.last(), QStringLiteral("打款处理完成"));
            settleLayers(m_window.get());
        }
        QCOMPARE(records().first().paidAmount, QStringLiteral("200"));
        QCOMPARE(records().first().payMethod, QStringLiteral("现金支付"));
        QCOMPARE(page->summaryValues(), (QStringList{"1", "¥500.5", "¥200", "¥300.5"}));

        LedgerDialog *pay = hooks(page)._openPayDialog(records().first());
        auto *field = pay->findChild<SettingsInlineField *>(QStringLiteral("amountField"));
        // Zero is no valid payment. The dialog must stay visible after the refusal, so that the
        // amount can be corrected.
        qobject_cast<QLineEdit *>(field->editor())->setText(QStringLiteral("0"));
        save(pay);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请输入有效打款金额"));
        QVERIFY(pay->isVisible());
    }

    // Names already there (also with spaces) add nothing; ids are never reused; no project, no
    // register dialog.
    void projects() {
        signIn(1);
        CarGoodsLedgerPage *page = open();
        LedgerDialog *d = hooks(page)._openProjectSettingDialog();
        auto *name = d->findChild<SettingsInlineField *>(QStringLiteral("projectNameField"));
        auto *add = d->findChild<QAbstractButton *>(QStringLiteral("addProject"));
        for (const QString &again : {QStringLiteral("车货运费"), QStringLiteral("  装卸服务 ")}) {
            type(name, again);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        // The ledger starts with three projects, and both attempts above repeat existing names,
        // the second one only after trimming.
        QCOMPARE(env.container->read(CarGoodsLedgerProvider::projects).size(), 3);
        type(name, QStringLiteral("   "));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请输入项目名称"));
        // The refused blanks are still in the field, so they are removed before the next name is
        // typed.
        qobject_cast<QLineEdit *>(name->editor())->clear();
        type(name, QStringLiteral("冷链"));
        QTest::mouseClick(add, Qt::LeftButton);
        // Ids 1 to 3 are taken, so the new project gets 4. A successful add also empties the field
        // for the next name.
        QCOMPARE(env.container->read(CarGoodsLedgerProvider::projects).last().id, qint64(4));
        QCOMPARE(name->text(), QString());
        pumpEvents(50);
        QList<QAbstractButton *> removes = d->findChildren<QAbstractButton *>(QStringLiteral("removeProject"));
        QCOMPARE(removes.size(), 4);
        QCOMPARE(removes.first()->accessibleName(), QStringLiteral("删除项目"));
        // The projects are removed through the notifier while the dialog is open; its rows must
        // disappear without any click in it.
        for (const CarGoodsProjectItem &p : env.container->read(CarGoodsLedgerProvider::projects))
            ledger().removeProject(p.id);
        pumpEvents(50);
        QCOMPARE(d->findChildren<QAbstractButton *>(QStringLiteral("removeProject")).size(), 0);
        save(d);
        settleLayers(m_window.get());
        QVERIFY(!hooks(page)._openRegisterDialog());
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请先在车货项目设置中新增项目"));
        ledger().addProject(QStringLiteral("新项目"));
        // The list was empty before this add, so an id worked out from the remaining projects
        // would start at 1 again. Getting 5 shows that the numbering goes on from the last id
        // given out.
        QCOMPARE(env.container->read(CarGoodsLedgerProvider::projects).first().id, qint64(5));
    }

    // A landscape phone gets the table, no buttons and no summary; with no record to show it
    // gets the empty view as other lists do, not an empty table ending in "已经到底了"; the
    // keyword field shows the keyword that filters; a deleted project's name stays shown.
    void landscapePhoneAndFilters() {
        signIn(1);
        // Both filters are set before the page exists, so the page has to take them from the state
        // when it is built.
        ledger().setKeyword(QStringLiteral("沪A"));
        ledger().setProjectFilter(QStringLiteral("已删项目"));
        CarGoodsLedgerPage *page = open(QSize(900, 500));
        QVERIFY(!page->isTableShown());
        QVERIFY(page->emptyView()->isVisible());
        QCOMPARE(page->emptyView()->shownText(), QStringLiteral("暂无车货总账记录"));
        // The new record satisfies both filters: the number contains 沪A and the project name is
        // the filtered one. The table can therefore replace the empty view.
        ledger().addRecord(QStringLiteral("3200"), QStringLiteral("沪A·88231"), Clock::now().toSecsSinceEpoch(), QString(),
                           QStringLiteral("已删项目"));
        QTRY_VERIFY(page->isTableShown());
        QVERIFY(!page->emptyView()->isVisible());
        ledger().setKeyword(QStringLiteral("苏E"));
        QTRY_VERIFY(page->emptyView()->isVisible());
        QVERIFY(!page->isTableShown());
        ledger().setKeyword(QStringLiteral("沪A"));
        QTRY_VERIFY(page->isTableShown());
        QVERIFY(!page->registerButton()->isVisible());
        QVERIFY(!page->scaffold()->summaryShown());
        QCOMPARE(page->keywordField()->lineEdit()->text(), QStringLiteral("沪A"));
        QCOMPARE(page->projectSelector()->shownText(), QStringLiteral("已删项目"));
        QCOMPARE(page->statusSelector()->shownText(), QStringLiteral("全部状态"));
        // A larger landscape window leaves the table form and brings the register button back; at
        // 759 x 900 there is neither a summary nor a table.
        m_window->resize(1280, 720);
        pumpEvents(50);
        QVERIFY(!page->isTableShown());
        QVERIFY(page->registerButton()->isVisible());
        m_window->resize(759, 900);
        pumpEvents(50);
        QVERIFY(!page->scaffold()->summaryShown());
        QVERIFY(!page->isTableShown());
    }
};

// The macro supplies main() with the application object. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTruckLedger)
#include "tst_truck_ledger.moc"
