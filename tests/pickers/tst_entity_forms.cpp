/*
 * Opens the add and edit pages for buyers and goods, the unit sheet and the buyer filter field in
 * a real window and drives them with mouse and key events. A typical page test seeds items and a
 * canned reply, pushes the route with open(), fills the fields, saves, then looks at what the fake
 * API received, which toasts appeared and how deep the navigator is. In the save tests depth 2
 * means the page is still open and depth 1 means it closed itself after a successful save. The
 * tests share one PickerEnv, so items have to be seeded before the page that reads them is opened.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QtTest/QTest>

#include "home/page/buyer/add_buyer_page.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/parts/entity_primary_button.h"
#include "home/page/goods/add_goods_page.h"
#include "home/page/goods/goods_unit_choice_sheet.h"
#include "widgets/text_scale_scope.h"
#include "picker_fixture.h"
#include "widgets/entity_control_styles.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_field_item.h"
#include "support/test_hooks.h"

namespace {

// 14 letters and one character outside the basic multilingual plane: 15 characters, 16 units.
QString fifteenWithAnEmoji() { return QStringLiteral("abcdefghijklmn") + QString::fromUtf8("\xF0\x9F\x8D\x8E"); }

}  // namespace

// Private slots are what Qt Test runs: init, cleanup and the _data functions have special roles,
// and each other slot is a test. Helpers therefore stay outside the slots section.
class TstEntityForms : public QObject {
    Q_OBJECT

    PickerEnv m_env;

    // Pushes the route and returns its page, typed. Page must be the class the route really
    // builds, because the cast yields null for another class and the result is used at once. The
    // navigator keeps the page, so the pointer is good only until the page is popped.
    template <class Page>
    Page *open(const QString &path, const QVariant &argument = {}) {
        NavigatorUtils::push(m_env.nav, path, {.arguments = argument});
        auto *page = qobject_cast<Page *>(m_env.nav->topPage());
        page->setFocus();
        // Runs the events already posted by the push and the focus change, so the caller finds the
        // page settled.
        QCoreApplication::processEvents();
        return page;
    }
    // Looks at the inner button, since that is the widget that takes the clicks and key presses.
    static bool enabled(EntityPrimaryButton *b) { return b->button()->isEnabled(); }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so every row
    // has its own setUp() and tearDown().
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    // Edit mode needs a positive id held in an integer type. QVariant could convert "12" or 12.0
    // to 12, yet those rows expect an add page, so the stored type counts and not just the value.
    void routeArgument_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("edit");
        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("integer") << QVariant(12) << true;
        QTest::newRow("64-bit integer") << QVariant(qint64(12)) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << false;
        QTest::newRow("real") << QVariant(12.0) << false;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("negative") << QVariant(-3) << false;
        QTest::newRow("map") << QVariant(QVariantMap{{"id", 12}}) << false;
    }
    void routeArgument() {
        QFETCH(QVariant, argument);
        QFETCH(bool, edit);
        // The argument goes to both pages, which must agree on what counts as an id. The goods
        // page is pushed on top of the buyer page, which stays open beneath it.
        auto *buyerPage = open<AddBuyerPage>("/add_buyer_page", argument);
        QCOMPARE(buyerPage->appBar()->title(), edit ? QStringLiteral("编辑买家") : QStringLiteral("新增买家"));
        auto *goodsPage = open<AddGoodsPage>("/add_goods_page", argument);
        QCOMPARE(goodsPage->appBar()->title(), edit ? QStringLiteral("编辑货品") : QStringLiteral("新增货品"));
        // An add page has no id at all; it does not hold 0 as a marker.
        QCOMPARE(goodsPage->editId().has_value(), edit);
    }

    // Bodies are compared byte for byte, so the rows fix the key order and the text form of the id
    // as well as the values.
    void buyerSaves_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("add, blanks trimmed, no mobile")
            << QVariant() << " 张三 " << "" << "add_buyer" << QByteArray(R"({"name":"张三"})");
        QTest::newRow("add with mobile") << QVariant() << "张三" << "138" << "add_buyer"
                                         << QByteArray(R"({"name":"张三","mobile":"138"})");
        // Clearing a mobile that was filled in leaves the key out of the body; it is not sent as
        // an empty string.
        QTest::newRow("edit 12, mobile cleared")
            << QVariant(12) << "李四" << "" << "modify_buyer" << QByteArray(R"({"name":"李四","id":"12"})");
        // The argument alone decides the mode: with no stored buyer 99 the fields start empty, but
        // the save still goes to modify_buyer with that id.
        QTest::newRow("edit 99 not in the list")
            << QVariant(99) << "新" << "" << "modify_buyer" << QByteArray(R"({"name":"新","id":"99"})");
    }
    void buyerSaves() {
        QFETCH(QVariant, argument);
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Only buyer 12 is known, which separates the edit row that is prefilled from the one for
        // 99 that is not.
        m_env.setBuyers({BuyerItem{.id = 12, .name = "李四", .mobile = "13900", .initials = "ls"}});
        // The reply carries the edited id, or 40 for a new buyer. The delay of 20 ms keeps the
        // first request pending while the second click arrives; an instant reply would leave the
        // double press untested.
        m_env.api->on(path, FakeApi::ok(buyerJson(argument.isValid() ? argument.toLongLong() : 40, name.trimmed(), "x"))
                                .withDelay(20));
        auto *page = open<AddBuyerPage>("/add_buyer_page", argument);
        if (argument == QVariant(12)) {
            QCOMPARE(page->nameField()->lineEdit()->text(), QStringLiteral("李四"));
            QCOMPARE(page->mobileField()->lineEdit()->text(), QStringLiteral("13900"));
        } else {
            QVERIFY(page->nameField()->lineEdit()->text().isEmpty());
        }
        // setText replaces whatever was prefilled, so the saved values come from the row and not
        // from the stored buyer.
        page->nameField()->lineEdit()->setText(name);
        page->mobileField()->lineEdit()->setText(mobile);
        // A double press sends one request.
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        // Falls within the reply delay of the first click and has to be ignored.
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        // Waits for the page to close itself, after which the count below covers both clicks.
        QTRY_COMPARE(m_env.nav->depth(), 1);
        QCOMPARE(m_env.api->requestsTo(path).size(), 1);
        QCOMPARE(m_env.api->requestsTo(path).first().body, body);
    }

    // Goes through the name rules from the outside in: a blank name keeps the button disabled,
    // typing stops at 15, and a text set from code is stopped by the submit itself.
    void buyerNameLimits() {
        auto *page = open<AddBuyerPage>("/add_buyer_page");
        QLineEdit *name = page->nameField()->lineEdit();
        QVERIFY(!enabled(page->saveButton()));
        QTest::keyClicks(name, "   ");
        QVERIFY(!enabled(page->saveButton()));
        name->clear();
        QTest::keyClicks(name, "abcdefghijklmnop");
        QCOMPARE(name->text(), QStringLiteral("abcdefghijklmno"));  // the 16th is not taken
        QVERIFY(enabled(page->saveButton()));
        // The counter shows 15/15, counting the emoji as one character, yet the submit below
        // refuses the name. That fits a submit limit on UTF-16 units, of which this text has 16.
        name->setText(fifteenWithAnEmoji());
        QCOMPARE(page->nameField()->counterText(), QStringLiteral("15/15"));
        // Calls the submit directly, so its own length check has to answer, whatever the button's
        // state.
        hooks(page)._submit();
        QCOMPARE(m_env.toast.shown, QStringList{"买家名称不能超过15个字"});
        QCOMPARE(m_env.nav->depth(), 2);
        // Gives a request that was started late 50 ms to turn up, so that the empty list below
        // means something.
        QTest::qWait(50);
        QVERIFY(m_env.api->requests().isEmpty());
    }

    // A server error leaves the page, its input and a working button.
    void serverErrorKeepsThePage() {
        // The delay leaves a moment between sending and failing in which the disabled button can
        // be seen.
        m_env.api->on("add_buyer", FakeApi::error(3001, "买家已存在").withDelay(20));
        auto *page = open<AddBuyerPage>("/add_buyer_page");
        // keyClicks works through Latin-1 characters and cannot type Chinese, so the text goes in
        // with insert().
        page->nameField()->lineEdit()->insert(QStringLiteral("张三"));
        // Return in the name field submits just as the button does.
        QTest::keyClick(page->nameField()->lineEdit(), Qt::Key_Return);
        QVERIFY(!enabled(page->saveButton()));
        QTRY_COMPARE(m_env.toast.shown, QStringList{"买家已存在"});
        QCOMPARE(m_env.nav->depth(), 2);
        QCOMPARE(page->nameField()->lineEdit()->text(), QStringLiteral("张三"));
        // Retried rather than checked once, because the button need not be enabled again at the
        // very moment the toast appears.
        QTRY_VERIFY(enabled(page->saveButton()));
        // Registers a new reply for the same path, so the retry succeeds where the first attempt
        // failed.
        m_env.api->on("add_buyer", FakeApi::ok(buyerJson(8, "张三", "zs")).withDelay(20));
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(m_env.nav->depth(), 1);
        // One failed and one successful request: the error must not block the second, nor may it
        // be repeated behind the user's back.
        QCOMPARE(m_env.api->requestsTo("add_buyer").size(), 2);
    }

    // Tab goes name, mobile, save; the wide layout drops the tips and caps the form at 520.
    void buyerPageLayoutAndTabs() {
        auto *page = open<AddBuyerPage>("/add_buyer_page");
        // The window from the fixture already counts as wide, so the test begins with the tips
        // hidden and goes to narrow and back.
        QVERIFY(page->isWideLayout());
        // isHidden() tells whether the widget itself was hidden, without regard to its parents, so
        // it reflects the layout's choice.
        QVERIFY(page->tips()->isHidden());
        QTRY_VERIFY(page->formPanel()->width() <= 520);
        m_env.window->resize(500, 900);
        QTRY_VERIFY(!page->tips()->isHidden());
        // In a window 500 wide the panel has to use most of the width. Without this lower bound a
        // panel stuck at a small size would pass too.
        QTRY_VERIFY2(page->formPanel()->width() > 450, qPrintable(QString::number(page->formPanel()->width())));
        m_env.window->resize(1280, 720);
        QTRY_VERIFY(page->tips()->isHidden());
        QTRY_VERIFY(page->formPanel()->width() <= 520);
        page->nameField()->lineEdit()->setFocus();
        QTest::keyClick(page->nameField()->lineEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->mobileField()->lineEdit());
        // The mobile field takes digits only, one key at a time: the "a" is dropped and the "3"
        // after it still arrives.
        QTest::keyClicks(page->mobileField()->lineEdit(), "1a3");
        QCOMPARE(page->mobileField()->lineEdit()->text(), QStringLiteral("13"));
    }

    // The stored unit picks the mode. A common unit gives the read-only field served by the sheet,
    // while anything else, an empty unit included, gives free typing.
    void goodsEditFills_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("manual");
        QTest::newRow("斤 is typed by hand") << "斤" << true;
        QTest::newRow("箱 is a common unit") << "箱" << false;
        QTest::newRow("empty unit") << "" << true;
    }
    void goodsEditFills() {
        QFETCH(QString, unit);
        QFETCH(bool, manual);
        m_env.setGoods({GoodsItem{.id = 5, .name = "苹果", .unit = unit, .unit_price = "0", .initials = "pg"}});
        auto *page = open<AddGoodsPage>("/add_goods_page", 5);
        QCOMPARE(page->isManualUnit(), manual);
        QCOMPARE(page->unitField()->lineEdit()->text(), unit);
        // Read-only and manual are opposites: in common mode the text is changed through the sheet
        // and not by typing.
        QCOMPARE(page->unitField()->lineEdit()->isReadOnly(), !manual);
        QCOMPARE(page->priceField()->lineEdit()->text(), QString());  // "0" means no price
    }

    // A price is sent only when the field holds one, and the id comes last, as text. Item 6 has
    // the stored price "0", which the page shows as empty, so saving it unchanged sends no
    // unit_price.
    void goodsSaves_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("add without price")
            << QVariant() << "" << "add_goods" << QByteArray(R"({"name":"苹果","unit":"箱"})");
        QTest::newRow("add with price") << QVariant() << "12.5" << "add_goods"
                                        << QByteArray(R"({"name":"苹果","unit":"箱","unit_price":"12.5"})");
        QTest::newRow("edit keeps the key order") << QVariant(5) << "3" << "modify_goods"
                                                  << QByteArray(R"({"name":"苹果","unit":"箱","unit_price":"3","id":"5"})");
        QTest::newRow("edit of a price of 0 sends none")
            << QVariant(6) << "" << "modify_goods" << QByteArray(R"({"name":"苹果","unit":"箱","id":"6"})");
    }
    void goodsSaves() {
        QFETCH(QVariant, argument);
        QFETCH(QString, price);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Item 5 differs from the expected body in name, unit and price, so a page that sent
        // stored values instead of the fields would be caught.
        m_env.setGoods({GoodsItem{.id = 5, .name = "梨", .unit = "件", .unit_price = "9", .initials = "l"},
                        GoodsItem{.id = 6, .name = "苹果", .unit = "箱", .unit_price = "0", .initials = "pg"}});
        m_env.api->on(path, FakeApi::ok(goodsJson(argument.isValid() ? argument.toLongLong() : 70, "苹果", "pg", "箱"))
                                .withDelay(20));
        auto *page = open<AddGoodsPage>("/add_goods_page", argument);
        page->nameField()->lineEdit()->setText("苹果");
        page->priceField()->lineEdit()->setText(price);
        // setText works on a read-only line edit too, so the unit can be set without going through
        // the sheet.
        page->unitField()->lineEdit()->setText("箱");
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        // Comes while the delayed reply is still pending, so the request count below must stay at
        // 1.
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(m_env.nav->depth(), 1);
        QCOMPARE(m_env.api->requestsTo(path).size(), 1);
        QCOMPARE(m_env.api->requestsTo(path).first().body, body);
    }

    // Checks the button state first and then the submit's own checks, which are reached through
    // the hook.
    void goodsChecks() {
        auto *page = open<AddGoodsPage>("/add_goods_page");
        QLineEdit *name = page->nameField()->lineEdit();
        QLineEdit *unit = page->unitField()->lineEdit();
        // The button needs a name and a unit; blanks do not count.
        name->setText("  ");
        unit->setText("箱");
        QVERIFY(!enabled(page->saveButton()));
        name->setText("苹果");
        QVERIFY(enabled(page->saveButton()));
        unit->setText(" ");
        QVERIFY(!enabled(page->saveButton()));
        unit->setText("箱");
        name->setText(fifteenWithAnEmoji());
        hooks(page)._submit();
        // The whole list is compared here, so this must be the first toast. The next check uses
        // last() because the list keeps growing.
        QCOMPARE(m_env.toast.shown, QStringList{"货品名称不能超过15个字"});
        // A price that is no plain amount is refused before anything is sent.
        name->setText("苹果");
        // setText skips the validation that refuses this text when it is typed or inserted, so the
        // bad price gets as far as the submit.
        page->priceField()->lineEdit()->setText("1e3");
        hooks(page)._submit();
        QCOMPARE(m_env.toast.shown.last(), QStringLiteral("请输入正确的默认售价"));
        QTest::qWait(50);
        QVERIFY(m_env.api->requests().isEmpty());
    }

    // Each key is judged alone, against the text it would produce. For "1000001" the first six
    // keys give 100000 and the last would give 1000001, so only that one is lost; for "1e3" the
    // "e" is lost and the "3" makes 13.
    void priceField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lone point") << "." << "0.";
        QTest::newRow("third decimal refused") << "1.234" << "1.23";
        QTest::newRow("above 1000000 refused") << "1000001" << "100000";
        QTest::newRow("exponent refused") << "1e3" << "13";
        QTest::newRow("sign refused") << "-5" << "5";
    }
    void priceField() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto *page = open<AddGoodsPage>("/add_goods_page");
        QLineEdit *price = page->priceField()->lineEdit();
        QTest::keyClicks(price, typed);
        QCOMPARE(price->text(), shown);
        // Pasted whole, a refused text is not taken at all.
        price->clear();
        // insert() offers the text as one change, the way a paste does. Typing "1e3" leaves 13,
        // but here there is no partial result.
        price->insert(QStringLiteral("1e3"));
        QCOMPARE(price->text(), QString());
        price->insert(QStringLiteral("-5"));
        QCOMPARE(price->text(), QString());
    }

    // "常用单位" with a unit that is not common opens the sheet; closing it keeps the text, which
    // is then sent. "手动输入" clears the unit, also when already manual.
    void unitModes() {
        m_env.setGoods({GoodsItem{.id = 5, .name = "猪肉", .unit = "斤", .unit_price = "0", .initials = "zr"}});
        m_env.api->on("modify_goods", FakeApi::ok(goodsJson(5, "猪肉", "zr", "斤")).withDelay(20));
        auto *page = open<AddGoodsPage>("/add_goods_page", 5);
        QVERIFY(page->isManualUnit());
        // The mode changes with the click itself, before a unit is chosen in the sheet that opens.
        QTest::mouseClick(page->commonChip(), Qt::LeftButton);
        QVERIFY(!page->isManualUnit());
        OverlayLayer *sheet = m_env.topLayer();
        QVERIFY(sheet && qobject_cast<GoodsUnitChoiceSheet *>(sheet->content()));
        // Sends Escape to the widget that has the focus inside the sheet, or to the layer if none
        // has, as a real key press would go.
        QTest::keyClick(sheet->content()->focusWidget() ? sheet->content()->focusWidget() : sheet, Qt::Key_Escape);
        QTRY_VERIFY(!m_env.topLayer());
        QCOMPARE(page->unitField()->lineEdit()->text(), QStringLiteral("斤"));
        // The field holds a unit that is not common and is read-only all the same, so the mode
        // follows the chip and not the text.
        QVERIFY(page->unitField()->lineEdit()->isReadOnly());
        QTest::mouseClick(page->saveButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(m_env.api->requestsTo("modify_goods").size(), 1);
        // No unit_price is sent, as the stored "0" was shown as an empty price.
        QCOMPARE(m_env.api->requestsTo("modify_goods").first().body, QByteArray(R"({"name":"猪肉","unit":"斤","id":"5"})"));
        QTRY_COMPARE(m_env.nav->depth(), 1);

        // The save closed the first page, so the old pointer must not be used; this is a new page,
        // again in manual mode because of 斤.
        page = open<AddGoodsPage>("/add_goods_page", 5);
        page->unitField()->lineEdit()->setText("两");
        // A press on the chip already selected still clears the unit and moves the focus into the
        // field.
        QTest::mouseClick(page->manualChip(), Qt::LeftButton);
        QVERIFY(page->isManualUnit());
        QCOMPARE(page->unitField()->lineEdit()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), page->unitField()->lineEdit());
    }

    // A tile sets the unit and closes the sheet; the keyboard reaches the tiles too.
    void unitSheetPicks() {
        auto *page = open<AddGoodsPage>("/add_goods_page");
        QTest::mouseClick(page->unitField()->lineEdit(), Qt::LeftButton);
        OverlayLayer *layer = m_env.topLayer();
        auto *sheet = qobject_cast<GoodsUnitChoiceSheet *>(layer->content());
        QVERIFY(sheet);
        QTRY_COMPARE(QApplication::focusWidget(), sheet->grid());
        // The ring starts on the first tile, 件, so one step right selects 箱.
        QTest::keyClick(sheet->grid(), Qt::Key_Right);
        QTest::keyClick(sheet->grid(), Qt::Key_Return);
        QTRY_VERIFY(!m_env.topLayer());
        QCOMPARE(page->unitField()->lineEdit()->text(), QStringLiteral("箱"));

        QTest::mouseClick(page->unitField()->lineEdit(), Qt::LeftButton);
        // Each opening is looked up afresh, since the earlier pointer belongs to the sheet that
        // has closed.
        sheet = qobject_cast<GoodsUnitChoiceSheet *>(m_env.topLayer()->content());
        // The click below aims at a position, so the sheet gets time to finish its entrance first.
        QTest::qWait(300);
        // Tile rectangles are in viewport coordinates, and a scroll area receives its mouse events
        // there. Index 10 is the eleventh tile.
        QTest::mouseClick(sheet->grid()->viewport(), Qt::LeftButton, {}, sheet->grid()->tileRect(10).center());
        QTRY_VERIFY(!m_env.topLayer());
        QCOMPARE(page->unitField()->lineEdit()->text(), QStringLiteral("米"));
    }

    // Tab in reading order; Enter on the empty read-only unit opens the sheet, whose choice moves
    // the keyboard on to the save button, and Enter there saves.
    void goodsPageKeyboard() {
        m_env.api->on("add_goods", FakeApi::ok(goodsJson(70, "苹果", "pg", "箱")).withDelay(20));
        auto *page = open<AddGoodsPage>("/add_goods_page");
        QTRY_COMPARE(QApplication::focusWidget(), page->nameField()->lineEdit());
        page->nameField()->lineEdit()->insert(QStringLiteral("苹果"));
        const QList<QWidget *> order{page->priceField()->lineEdit(), page->commonChip(), page->manualChip(),
                                     page->unitField()->lineEdit()};
        for (QWidget *next : order) {
            // Sent to whatever has the focus now, so each step starts where the last one ended and
            // a wrong stop fails at once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(page->unitField()->lineEdit(), Qt::Key_Return);
        auto *sheet = qobject_cast<GoodsUnitChoiceSheet *>(m_env.topLayer()->content());
        QVERIFY(sheet);
        QTRY_COMPARE(QApplication::focusWidget(), sheet->grid());
        // With no arrow key before it, Return takes the first tile.
        QTest::keyClick(sheet->grid(), Qt::Key_Return);
        QTRY_VERIFY(!m_env.topLayer());
        QCOMPARE(page->unitField()->lineEdit()->text(), QStringLiteral("件"));
        // The last field chosen: the keyboard goes on to the save button.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->saveButton()->button()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_env.nav->depth(), 1);
        // The canned reply says 箱 but the choice was 件, so the body proves that the page's own
        // value was sent.
        QCOMPARE(m_env.api->requestsTo("add_goods").first().body, QByteArray(R"({"name":"苹果","unit":"件"})"));
    }

    // The sheet is as wide as the window up to 860. Height, column count and tile ratio change at
    // separate widths: 1180 and 1000 differ in columns but not in height, 760 and 700 in height
    // but not in columns.
    void unitSheetLayout_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1180") << 1180 << 860 << 470 << 4 << 2.2;
        QTest::newRow("1000") << 1000 << 860 << 470 << 3 << 2.6;
        QTest::newRow("760") << 760 << 760 << 470 << 3 << 2.6;
        QTest::newRow("700") << 700 << 700 << 380 << 3 << 2.7;
    }
    void unitSheetLayout() {
        QFETCH(int, window);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        QFETCH(qreal, ratio);
        m_env.window->resize(window, 900);
        GoodsUnitChoiceSheet::present(m_env.nav, {});
        auto *sheet = qobject_cast<GoodsUnitChoiceSheet *>(m_env.topLayer()->content());
        // Centred and resting on the bottom edge: for a window of 1180 that is x = (1180 - 860) /
        // 2 = 160 and y = 900 - 470 = 430.
        QTRY_COMPARE(sheet->geometry(), QRect((window - width) / 2, 900 - height, width, height));
        QCOMPARE(sheet->grid()->columns(), columns);
        QCOMPARE(sheet->grid()->ratio(), ratio);
        const QRect tile = sheet->grid()->tileRect(0);
        // Tiles have whole-pixel sizes, so the real ratio can only come close to the nominal one.
        QVERIFY(qAbs(tile.width() / qreal(tile.height()) - ratio) < 0.05);
    }

    // Without a given height the box grows with the text scale. A height of 36, whether from the
    // caller or from the row, makes it compact.
    void filterField_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("callerHeight");  // 0: none
        QTest::addColumn<int>("rowHeight");     // 0: free
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("compact");
        QTest::newRow("scale 1.5, no height") << 1.5 << 0 << 0 << 50 << false;
        QTest::newRow("scale 0.9, no height") << 0.9 << 0 << 0 << 40 << false;
        QTest::newRow("in a row 36 high") << 1.0 << 0 << 36 << 36 << true;
        QTest::newRow("caller height 36") << 1.0 << 36 << 0 << 36 << true;
    }
    void filterField() {
        QFETCH(double, scale);
        QFETCH(int, callerHeight);
        QFETCH(int, rowHeight);
        QFETCH(int, height);
        QFETCH(bool, compact);
        auto *host = new QWidget(m_env.nav->topPage());
        // Set on the parent before the field is built, so the scale is in place from the start.
        TextScaleScope::setScale(host, scale);
        // Declared before the field, which holds its address, so that it is destroyed after it.
        TextController text;
        BuyerFilterField field(&text, {}, {}, {}, callerHeight ? std::optional<int>(callerHeight) : std::nullopt, host);
        // Plays the part of a layout: a fixed row forces its height on the field, a free one
        // grants what the field asks for.
        field.resize(300, rowHeight ? rowHeight : field.sizeHint().height());
        QCOMPARE(field.boxHeight(), height);
        QCOMPARE(field.isCompact(), compact);
    }

    // Blank text shows the hint; the close mark runs only the clear action; a landscape phone
    // drops the padding.
    void filterFieldActions() {
        int taps = 0, clears = 0;
        TextController text(QStringLiteral("   "));
        auto *field = new BuyerFilterField(&text, [&] { ++taps; }, [&] { ++clears; }, QMargins(12, 6, 12, 6), {},
                                           m_env.nav->topPage());
        field->setGeometry(0, 0, 320, 52);
        field->show();
        QVERIFY(!field->isFilled());
        QCOMPARE(field->shownText(), QStringLiteral("请选择买家"));
        // While the text is blank the place of the close mark belongs to the field, so a click
        // there is an ordinary tap.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->closeMarkRect().center().toPoint());
        QCOMPARE(taps, 1);
        QCOMPARE(clears, 0);
        text.setText(QStringLiteral("张三"));
        QVERIFY(field->isFilled());
        // The same spot now clears, and taps stays at 1: one click must not run both actions. The
        // callback here only counts, so the text remains.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->closeMarkRect().center().toPoint());
        QCOMPARE(taps, 1);
        QCOMPARE(clears, 1);
        // A point well to the left of the mark and halfway down the 52 pixels, which opens the
        // picker even when a buyer is shown.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 26));
        QCOMPARE(taps, 2);
        QCOMPARE(field->effectivePadding(), QMargins(12, 6, 12, 6));
        m_env.window->resize(844, 390);
        QTRY_COMPARE(field->effectivePadding(), QMargins());
    }
};

// Supplies main() with a QApplication. The class is declared in a .cpp file, so its moc file has
// to be included here as well.
QTEST_MAIN(TstEntityForms)
#include "tst_entity_forms.moc"
