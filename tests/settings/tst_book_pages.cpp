/*
 * Opens the book settings page, the sale formula page and the truck-load cost page on their
 * routes, works them by click or key, and checks the request bodies, toasts and widgets that
 * follow. A page test fills the user and book providers through signIn, then calls open, acts, and
 * waits for the reply before it reads count, lastBody or the toasts. init registers the routes and
 * a modify_book answer that echoes the change; a test of a refusal puts another answer in its
 * place. Two table tests also call the static checks of limit and formula directly, so the
 * arithmetic is covered apart from the widgets.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <memory>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "pages/parts/entity_primary_button.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "pages/parts/entity_primary_button.h"
#include "settings/book_setting_page.h"
#include "settings/car_goods_setting_page.h"
#include "settings/custom_add_sale_item_page.h"
#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_inline_field.h"
#include "pages/parts/entity_primary_button.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/setting_input_dialog.h"

namespace {

using Names = QStringList;

// Serves both as the default sign-in book and as the base of the modify_book answers. The amount
// is kept as "12.50" on purpose of the checks below, which expect the page to show 12.5, so its
// trailing zero matters.
BookInfo book() {
    BookInfo b;
    b.id = 8;
    b.twz_name = QStringLiteral("王五蔬菜");
    b.is_mljq = 1;
    b.ml_amount = QStringLiteral("12.50");
    b.is_penny = 0;
    return b;
}

}  // namespace

// The three pages of the ledger book's options: what they show from the book, what each change
// sends, and what a refused change leaves.
class TestBookPages : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    // Does not own the navigator: a QPointer reads null once its object is destroyed.
    QPointer<Navigator> m_nav;

    // An admin value of 1 signs in an administrator and 0 an operator. Passing nullopt for the
    // book skips the book provider, so the page has to fall back on its defaults although the user
    // still carries book_id 8.
    void signIn(qint64 admin, std::optional<BookInfo> b = book()) {
        UserInfo u;
        u.id = 21;
        u.name = QStringLiteral("王五");
        u.user_type = 1;
        u.is_admin = admin;
        u.book_id = 8;
        u.token = QStringLiteral("tok");
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
        if (b)
            env.container->notifier(BookProviders::bookInfo).onSuccess(*b);
    }
    // Pushes the route over a "/home" entry, so the page under test sits at depth 2 and a return
    // to depth 1 shows that it closed itself. The result is null if the window is not exposed in
    // time or the top page is not a P, hence the QVERIFY on the pointer in several tests.
    template <class P>
    P *open(const QString &route, QSize size = QSize(1280, 720)) {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), size, nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        // Taps aim at widget positions, so the push animation has to end before the caller gets
        // the page. A timeout here only warns; the test then goes on with the page as it stands.
        NavigatorUtils::push(m_nav, route);
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs))
            qWarning("the route still moves");
        pumpEvents(50);
        return qobject_cast<P *>(m_nav->topPage());
    }
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    int count(const QString &path) { return int(env.api->requestsTo(path).size()); }
    // Reads the latest request whatever its path, so a test that must be sure of the path checks
    // count as well.
    JsonValue lastBody() { return env.api->lastRequest().json(); }
    // The server echoes the change into the book it returns.
    void answerModifyBook(std::optional<QString> error = std::nullopt) {
        // The handler runs long after this call has returned, so it captures the error by value.
        // Each reply starts again from book(), which means that changes of earlier requests do not
        // add up.
        env.api->on("modify_book", [error](const FakeApiRequest &r) {
            if (error)
                return FakeApi::error(4005, *error);
            JsonValue b = book().toJson();
            const JsonValue body = r.json();
            // Keys of the request overwrite those of the base book: a body of {"is_mljq": 0} comes
            // back as the full book with is_mljq 0 and ml_amount still "12.50".
            for (const QString &key : body.keys())
                b.insert(key, body.value(key));
            return FakeApi::ok(b);
        });
    }
    // Null stands for two cases: no layer is open, or the top layer holds something other than an
    // input dialog. Tests use it both to fetch the dialog and to wait for its closing.
    SettingInputDialog *topDialog() {
        OverlayHost *host = OverlayHost::existing(m_window.get());
        OverlayLayer *layer = host ? host->topLayer() : nullptr;
        return layer ? dynamic_cast<SettingInputDialog *>(layer->content()) : nullptr;
    }

private Q_SLOTS:
    // env.setUp comes first because the answer is registered on env.api. The router is cleared
    // before initRoutes so that the routes of the previous test do not remain beside the new ones.
    void init() {
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        answerModifyBook();
    }
    // The order matters: open layers are settled while their window still exists, and the window
    // with its pages goes before the environment those pages work with.
    void cleanup() {
        settleLayers(m_window.get());
        m_window.reset();
        env.tearDown();
    }

    // ---- ledger-book options ----

    void limitEntry_data() {
        // Exactly one of sent and error is filled in each row. An empty sent marks a refused
        // entry, and limitEntry picks its branch by that.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("error");
        const QString notPositive = QStringLiteral("请输入大于0的金额");
        const QString tooLarge = QStringLiteral("抹零金额上限不能超过99999元");
        QTest::newRow("0") << "0" << "" << notPositive;
        QTest::newRow("0.00") << "0.00" << "" << notPositive;
        QTest::newRow("lone point") << "." << "" << notPositive;
        QTest::newRow("1.2.3") << "1.2.3" << "" << notPositive;
        // Rounding to cents happens before the test for zero: 0.001 becomes 0.00 and is refused
        // like a typed 0.
        QTest::newRow("rounds to 0") << "0.001" << "" << notPositive;
        QTest::newRow("99999") << "99999" << "99999" << "";
        // The limit is also checked after rounding: 99999.004 becomes 99999.00 and passes,
        // although the typed number is above the limit, while 99999.005 in the next row becomes
        // 99999.01 and is refused.
        QTest::newRow("rounds down to 99999") << "99999.004" << "99999" << "";
        QTest::newRow("rounds up past the limit") << "99999.005" << "" << tooLarge;
        QTest::newRow("99999.01") << "99999.01" << "" << tooLarge;
        QTest::newRow("50.00 sent as 50") << "50.00" << "50" << "";
        // Half a cent goes up, so 12.345 is sent as 12.35. Trailing zeros are dropped, as in the
        // row above, where 50.00 is sent as 50.
        QTest::newRow("cents kept") << "12.345" << "12.35" << "";
    }
    void limitEntry() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        // Checks the static function alone first, so a wrong number shows up here before the
        // dialog is involved. A refused entry has no value, which value_or turns into the empty
        // string the table uses.
        const BookSettingPage::LimitEntry entry = BookSettingPage::checkLimit(typed);
        QCOMPARE(entry.value.value_or(QString()), sent);
        QCOMPARE(entry.error, error);

        // Through the dialog: refused entries keep it open and send nothing.
        signIn(1);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        QVERIFY(page);
        QCOMPARE(page->row("抹零结清金额上限")->value(), QStringLiteral("12.5元"));
        tap(page->row("抹零结清金额上限"));
        SettingInputDialog *dialog = topDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->input()->text(), QStringLiteral("12.5"));
        dialog->input()->setText(typed);
        QTest::keyClick(dialog->input(), Qt::Key_Return);
        settleReplies();
        // A refusal must leave the very same dialog open, hence the comparison of pointers and not
        // just a check that some dialog is there.
        if (sent.isEmpty()) {
            QCOMPARE(env.toast.shown.last(), error);
            QCOMPARE(count("modify_book"), 0);
            QCOMPARE(topDialog(), dialog);
        } else {
            QCOMPARE(count("modify_book"), 1);
            // Compares the whole body, so a request that also carried unchanged fields of the book
            // would fail.
            QCOMPARE(lastBody(), (JsonValue{{"ml_amount", sent}}));
            QCOMPARE(env.toast.shown.last(), QStringLiteral("修改成功"));
            QTRY_COMPARE(topDialog(), nullptr);
        }
    }

    void limitFieldTakesOnlyDigitsAndPoint() {
        signIn(1);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        SettingInputDialog *dialog = page->openLimitDialog();
        dialog->input()->clear();
        // The letters and the minus are dropped one by one, which leaves 1, 2, the point and 5.
        // Real key events are used because QLineEdit does not hold text from setText to its
        // validator.
        QTest::keyClicks(dialog->input(), QStringLiteral("1a2.-5e"));
        QCOMPARE(dialog->input()->text(), QStringLiteral("12.5"));
    }

    void switchesSendOneKeyAndShowTheStoredValue_data() {
        // The rows cover both directions: book() has is_mljq at 1, so that switch goes off and
        // sends 0, while is_penny is 0, so the third row tries to send 1 and is refused.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fails");
        QTest::newRow("keep goods") << "记账时保留上次货品" << "is_remain_last_goods" << false;
        QTest::newRow("write-off off") << "开启抹零结清" << "is_mljq" << false;
        QTest::newRow("decimals on, refused") << "货品总价保留小数" << "is_penny" << true;
    }
    void switchesSendOneKeyAndShowTheStoredValue() {
        QFETCH(QString, row);
        QFETCH(QString, key);
        QFETCH(bool, fails);
        signIn(1);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        SettingsSwitch *sw = page->row(row)->switchControl();
        const bool before = sw->value();
        if (fails)
            answerModifyBook(QStringLiteral("账本已锁定"));
        // Holding the reply makes the time between request and answer observable. Without it the
        // answer could arrive before the check that the switch still shows the old value.
        env.api->hold("modify_book");
        sw->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sw, Qt::Key_Space);
        QVERIFY(env.api->waitForHeld("modify_book"));
        QCOMPARE(sw->value(), before);  // until the reply
        env.api->release("modify_book");
        settleReplies();
        // The body is the same whether the server accepts or refuses: the opposite of the value
        // shown before, as 0 or 1 and not as a boolean.
        QCOMPARE(lastBody(), (JsonValue{{key, before ? 0 : 1}}));
        // The switch follows the stored book. An accepted change flips it through the echoed book,
        // and a refused one leaves it where it was.
        QCOMPARE(sw->value(), fails ? before : !before);
        if (fails)
            QCOMPARE(env.toast.shown.last(), QStringLiteral("账本已锁定"));
    }

    void operatorView() {
        // The permission check sits on single controls and not on the whole page: for an operator
        // the decimals switch is stopped before a request is made, and the write-off switch still
        // sends.
        signIn(0);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        QVERIFY(!page->basicSection()->isVisible());
        tap(page->row("货品总价保留小数")->switchControl());
        settleReplies();
        QCOMPARE(env.toast.shown, QStringList{"暂无权限可以操作"});
        QCOMPARE(count("modify_book"), 0);
        QVERIFY(!page->row("货品总价保留小数")->switchControl()->value());
        // Other switches send for anyone who reaches the page.
        tap(page->row("开启抹零结清")->switchControl());
        QTRY_COMPARE(count("modify_book"), 1);
    }

    void withoutPrinterFourPreferenceRowsAndChips() {
        signIn(1);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        QCOMPARE(page->basicTitle()->subtitleText()->text(), QStringLiteral("摊位名称会用于对外展示"));
        // Here row() has to return null, which is stricter than a hidden row: the two printing
        // rows must not be built at all.
        QVERIFY(!page->row("销售成功后自动打印"));
        QVERIFY(!page->row("还款成功后默认打印"));
        QStringList chips;
        for (auto *c : page->summaryChips())
            chips << c->text();
        // The first two texts follow from book(): is_mljq 1 with "12.50" gives the chip with
        // 12.5元, and is_penny 0 gives the one for whole amounts. Comparing lists fixes the order
        // of the chips too.
        QCOMPARE(chips, (QStringList{"抹零结清已开 12.5元", "货品总价取整", "每次重新选择"}));
        QVERIFY(page->summaryCard()->isVisible());
        // At 1280 wide the summary card is shown and at 700 it has to go. The pumped events let
        // the resize reach the layout before visibility is read.
        m_window->resize(700, 720);
        pumpEvents(30);
        QVERIFY(!page->summaryCard()->isVisible());
    }

    void noBookShowsDefaults() {
        // With no book in the provider the limit row shows 100元, the name is empty and write-off
        // is off, so the first chip names plain settlement and no amount.
        signIn(1, std::nullopt);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        QCOMPARE(page->row("抹零结清金额上限")->value(), QStringLiteral("100元"));
        QCOMPARE(page->row("摊位主名称")->value(), QString());
        QVERIFY(!page->row("开启抹零结清")->switchControl()->value());
        QCOMPARE(page->summaryChips()[0]->text(), QStringLiteral("标准结算"));
    }

    void stallName() {
        signIn(1);
        auto *page = open<BookSettingPage>(QStringLiteral("/book_setting"));
        SettingInputDialog *dialog = page->openStallNameDialog();
        QCOMPARE(dialog->input()->text(), QStringLiteral("王五蔬菜"));
        // The name has four characters, so position 4 puts the cursor behind the last one, ready
        // for typing on.
        QCOMPARE(dialog->input()->cursorPosition(), 4);
        dialog->input()->setText(QStringLiteral("   "));
        tap(dialog->confirmButton());
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请输入摊位主名称"));
        QCOMPARE(count("modify_book"), 0);
        // The same dialog is used again, which works because the refused blank name left it open.
        // The outer spaces are trimmed before sending, and the row then shows the name from the
        // reply.
        dialog->input()->setText(QStringLiteral(" 老王菜行 "));
        tap(dialog->confirmButton());
        QTRY_COMPARE(topDialog(), nullptr);
        QCOMPARE(lastBody(), (JsonValue{{"twz_name", "老王菜行"}}));
        QCOMPARE(page->row("摊位主名称")->value(), QStringLiteral("老王菜行"));
    }

    // ---- sale formula ----

    void formulaResult_data() {
        // The first two amounts are added to the total and the last two subtracted: 1000 + 50 + 20
        // - 10 - 5 = 1055.
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("result");
        QTest::newRow("1000+50+20-10-5") << "1000" << QStringList{"50", "20", "10", "5"} << "1055";
        QTest::newRow("not numbers count 0") << "1000" << QStringList{"abc", "", "1e3", "-"} << "1000";
        // In binary floating point 0.1 + 0.2 gives 0.30000000000000004; the expected 0.3 demands a
        // result exact to the cent. The next row shows that a sum below zero is kept: 10 - 12.5 =
        // -2.5.
        QTest::newRow("exact cents") << "0.1" << QStringList{"0.2", "", "", ""} << "0.3";
        QTest::newRow("below zero") << "10" << QStringList{"", "", "12.5", ""} << "-2.5";
    }
    void formulaResult() {
        QFETCH(QString, total);
        QFETCH(QStringList, amounts);
        QFETCH(QString, result);
        QCOMPARE(CustomAddSaleItemPage::result(total, {amounts[0], amounts[1], amounts[2], amounts[3]}), result);
    }

    void formulaPage() {
        BookInfo b = book();
        b.add_name_1 = QStringLiteral("下车费");
        signIn(1, b);
        auto *page = open<CustomAddSaleItemPage>(QStringLiteral("/custom_add_sale_item"));
        QVERIFY(page);
        // Indexes 0 and 1 are the added items and 2 and 3 the subtracted ones, so add_name_1 locks
        // index 0. An amount row is visible only if its item has a name.
        QTRY_VERIFY(page->isLocked(0));
        QVERIFY(page->nameField(0)->lineEdit()->isReadOnly());
        QVERIFY(!page->isLocked(1));
        QCOMPARE(page->resultLabel()->text(), QStringLiteral("应收合计"));
        QVERIFY(page->amountField(0)->isVisible());
        QVERIFY(!page->amountField(1)->isVisible());
        QCOMPARE(page->amountField(0)->label(), QStringLiteral("+ 下车费"));

        // Amounts of hidden rows count too.
        page->amountField(0)->lineEdit()->setText(QStringLiteral("50"));
        page->amountField(1)->lineEdit()->setText(QStringLiteral("20"));
        page->amountField(2)->lineEdit()->setText(QStringLiteral("10"));
        page->amountField(3)->lineEdit()->setText(QStringLiteral("5"));
        // No total is typed, so 1055 also fixes the page's own starting total at 1000. The rows of
        // index 1, 2 and 3 have no name and are hidden at this point, yet their 20, 10 and 5 are
        // part of it.
        QCOMPARE(page->resultText()->text(), QStringLiteral("1055"));

        // A name of spaces shows its row and is sent as typed.
        page->nameField(2)->lineEdit()->setText(QStringLiteral("  "));
        QVERIFY(page->amountField(2)->isVisible());
        // The label is the sign, a space and then the name, so a name of two spaces gives a minus
        // followed by three spaces.
        QCOMPARE(page->amountField(2)->label(), QStringLiteral("-   "));
        tap(page->saveButton()->button());
        QTRY_COMPARE(count("modify_book"), 1);
        // Items with an empty name are left out of the body, while the locked name is sent again
        // with the new one.
        QCOMPARE(lastBody(), (JsonValue{{"add_name_1", "下车费"}, {"sub_name_1", "  "}}));
        QTRY_COMPARE(m_nav->depth(), 1);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("设置成功"));
    }

    void formulaEmptySaveAndFailure() {
        signIn(1, std::nullopt);
        auto *page = open<CustomAddSaleItemPage>(QStringLiteral("/custom_add_sale_item"));
        pumpEvents(50);
        QVERIFY(!page->isLocked(0));
        answerModifyBook(QStringLiteral("保存失败了"));
        page->save();
        settleReplies();
        // Saving without a single name still sends a request, with an empty object as its body.
        // The refusal then keeps the page open at depth 2, and the second save on that same page
        // closes it.
        QCOMPARE(lastBody(), JsonValue::makeObject());
        QCOMPARE(env.toast.shown.last(), QStringLiteral("保存失败了"));
        QCOMPARE(m_nav->depth(), 2);
        answerModifyBook();
        page->save();
        QTRY_COMPARE(m_nav->depth(), 1);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("设置成功"));
    }

    // A name stored in the book reads as locked on both pages that name items: it looks like a
    // value (no input box), says why, and Tab passes it by while the names still open and the
    // save button stay in reach; a click leaves the keys where they were and typing changes nothing.
    void storedNameIsLocked_data() {
        QTest::addColumn<bool>("formula");
        QTest::newRow("自定义记账公式") << true;
        QTest::newRow("车货设置") << false;
    }
    void storedNameIsLocked() {
        QFETCH(bool, formula);
        BookInfo b = book();
        b.add_name_1 = QStringLiteral("下车费");
        b.cg_name_1 = QStringLiteral("进场费");
        signIn(1, b);
        // The local variable open hides the member template of that name, which is why the pages
        // below are opened through this->open.
        SettingsInlineField *locked = nullptr, *open = nullptr;
        QWidget *save = nullptr;
        QWidget *page = nullptr;
        if (formula) {
            auto *p = this->open<CustomAddSaleItemPage>(QStringLiteral("/custom_add_sale_item"));
            QVERIFY(p);
            QTRY_VERIFY(p->isLocked(0));
            // This page counts its name fields from 0 and the car goods page from 1, so the stored
            // first name is index 0 here and index 1 in the other branch.
            page = p, locked = p->nameField(0), open = p->nameField(1), save = p->saveButton()->button();
        } else {
            auto *p = this->open<CarGoodsSettingPage>(QStringLiteral("/car_goods_setting"));
            QVERIFY(p);
            QTRY_VERIFY(p->isLocked(1));
            page = p, locked = p->nameField(1), open = p->nameField(2), save = p->findChild<EntityPrimaryButton *>(QStringLiteral("costSave"))->button();
        }
        QLineEdit *name = locked->lineEdit();
        const QString stored = name->text();
        // Guards the last comparison of the test, which would prove little if the stored name were
        // empty from the start.
        QVERIFY(!stored.isEmpty());

        // Why, where the name is.
        auto *note = locked->findChild<KitText *>(QStringLiteral("inlineFieldLockNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("已保存，不能修改"));
        // The note exists on an open field as well and is merely hidden there, so visibility is
        // what tells the two states apart.
        QVERIFY(!open->findChild<KitText *>(QStringLiteral("inlineFieldLockNote"))->isVisible());

        // Not the box of a name still open: another fill, and no border round it.
        const QImage lockedBox = locked->grab(locked->boxRect()).toImage();
        const QImage openBox = open->grab(open->boxRect()).toImage();
        // One sample lies 4 pixels in from the left at half height, on the fill. The other is
        // taken at the top middle, one pixel down, where a border would show; on the locked box
        // both must have the same colour.
        const QPoint inside(4, lockedBox.height() / 2), edge(lockedBox.width() / 2, 0);
        QVERIFY(lockedBox.pixelColor(inside) != openBox.pixelColor(inside));
        QCOMPARE(lockedBox.pixelColor(edge + QPoint(0, 1)), lockedBox.pixelColor(inside));

        // Tab from the first open name round the page: never on the locked one.
        open->lineEdit()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops;
        // Each Tab goes to whichever widget has the focus by then. The starting field is not
        // recorded before the first Tab, so finding it among the stops proves that 30 presses went
        // round the page at least once.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QVERIFY(!stops.contains(name));
        QVERIFY(stops.contains(open->lineEdit()));
        QVERIFY(stops.contains(save));
        QVERIFY(page->isAncestorOf(stops.first()));

        // A click on it and typing: the name stays as stored, the keys stay where they were.
        open->lineEdit()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(4, name->height() / 2));
        QCOMPARE(QApplication::focusWidget(), open->lineEdit());
        QVERIFY(!name->hasSelectedText());
        // The keys are sent straight to the locked field although it lacks the focus, so the field
        // itself has to reject them.
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(name->text(), stored);
    }

    // ---- truck-load cost names ----

    void costNames() {
        BookInfo b = book();
        b.cg_name_1 = QStringLiteral(" 进场费 ");
        b.cg_name_3 = QStringLiteral("   ");
        signIn(1, b);
        auto *page = open<CarGoodsSettingPage>(QStringLiteral("/car_goods_setting"));
        QVERIFY(page);
        QTRY_VERIFY(page->isLocked(1));
        // This page trims what it loads: the padded name is shown and locked without its spaces,
        // and a name of three spaces counts as empty and stays open. The formula page treats a
        // name of spaces as a name.
        QCOMPARE(page->nameField(1)->text(), QStringLiteral("进场费"));
        QVERIFY(page->nameField(1)->lineEdit()->isReadOnly());
        QVERIFY(!page->isLocked(3));
        QCOMPARE(page->nameField(3)->text(), QString());
        page->nameField(2)->lineEdit()->setText(QStringLiteral(" 三轮费 "));
        page->nameField(5)->lineEdit()->setText(QStringLiteral("杂费"));
        // Enter in a field saves.
        page->nameField(5)->lineEdit()->setFocus();
        QTest::keyClick(page->nameField(5)->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(count("modify_book"), 1);
        // All six names are sent, the empty ones as "", unlike the formula page, which omits them.
        const JsonValue expected{{"cg_name_1", "进场费"}, {"cg_name_2", "三轮费"}, {"cg_name_3", ""},
                                 {"cg_name_4", ""},       {"cg_name_5", "杂费"},   {"cg_name_6", ""}};
        QCOMPARE(lastBody(), expected);
        QCOMPARE(lastBody().keys(), expected.keys());
        QTRY_COMPARE(m_nav->depth(), 1);
    }
};

QTEST_MAIN(TestBookPages)
#include "tst_book_pages.moc"
