/*
 * Follows a detailed sale from typed text to the request that is sent. The first tests drive
 * DetailFormEngine alone: they set the switches of the shared draft, type into numbered fields and
 * read back a computed field, a refusal or the built line. The later ones open the real pages on a
 * navigator and work them by keys and clicks against a fake server. Draft and typed inputs live in
 * the container of the fixture and not in the page, so a test can destroy a page and still check
 * what it left behind. For the same reason the draft is mostly filled before a page opens, and
 * windows are destroyed before the fixture is.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "data/buyer_provider.h"
#include "data/debt_buyer_provider.h"
#include "home/provider/home_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/detail_record_form.h"
#include "home/page/add_sale/detail_record_page.h"
#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "login/auth_test_fixture.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "routers/navigator.h"
#include "support/samples.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/loading_overlay.h"
#include "widgets/overlay_host.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/overlay_host.h"

using CT = ControllerType;

namespace {
// The two usual picks: goods 白菜 and buyer 张三 with id 12. The expected requests below repeat these
// values.
GoodsItem cabbage() { return samples::goods(); }
BuyerItem zhang() { return samples::buyer(); }
// The sale date is taken from the clock, so it is set to 0 before a line is compared with a fixed
// text. The pattern includes the quoted key, so modify_date and operate_date stay as they were
// sent.
QString withoutDate(QString content) {
    return content.replace(QRegularExpression(QStringLiteral("\"sale_date\":\\d+")), QStringLiteral("\"sale_date\":0"));
}
// A stored sale of 李四's potatoes, two pieces at 3, as the edit page opens it.
SaleItem storedPotatoes(qint64 id) {
    // The figures agree with each other (2 × 3 = 6), so loading this sale has nothing to correct.
    // Buyer and goods differ from cabbage and zhang, which shows at once whether a value came from
    // the stored sale or from the draft.
    SaleItem s;
    s.id = id;
    s.buyer_id = 40;
    s.buyer_name = QStringLiteral("李四");
    s.goods_name = QStringLiteral("土豆");
    s.count = "2";
    s.unit = "3";
    s.total_amount = "6";
    s.is_calculate_by_count = 1;
    s.sale_date = 1700000000;
    return s;
}
}  // namespace

// The detailed sale line: recalculation, the checks of a save, the line sent, the overlay and
// the edit page of a stored sale.
class TestDetailForm : public QObject {
    Q_OBJECT

    AuthFixture f;
    // The window owns the navigator and the pages in it. m_nav is a bare pointer into that window,
    // so it is stale after m_window.reset() until something new is opened.
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;

    // The draft that the pages and engines read as well: a change made through this reference
    // reaches an open form at once.
    AddSaleNotifier &draft() { return f.container->notifier(AddSaleProvider::addSaleState); }
    // Signs in the user first and then the book. With penny off, amounts are whole yuan. add1 and
    // sub1 name the extra to add and the one to subtract; the second names are cleared, so at most
    // one of each is in use. remain 1 keeps the goods after a save, and ml is the highest amount
    // that may be rounded off.
    void signIn(bool penny, const QString &add1 = {}, const QString &sub1 = {}, qint64 remain = 1,
                const QString &ml = {}) {
        f.container->notifier(UserProviders::userInfo).loginSuccess(authSampleUser(1));
        BookInfo b = authSampleBook();
        b.is_penny = penny ? 1 : 0;
        b.add_name_1 = add1;
        b.add_name_2.clear();
        b.sub_name_1 = sub1;
        b.sub_name_2.clear();
        b.is_remain_last_goods = remain;
        b.ml_amount = ml;
        f.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // Returns null when the window could not be shown. QVERIFY can't be used in here, as it
    // returns without a value, so callers check the pointer themselves.
    template <class P> P *open(P *page, QSize size = QSize(1280, 720), bool overlay = false) {
        if (!showOnNavigator(m_window, m_nav, size, page, QStringLiteral("/page"), !overlay))
            return nullptr;
        settle(60);
        return page;
    }
    // The inline form with goods, buyer, 3 pieces at 2.
    DetailRecordPage *openFilled() {
        // The switches and picks go into the draft before the page exists, the figures into the
        // engine of the page afterwards. The total comes to 6.
        draft().setPriceByCount(true);
        draft().setGoodsItem(cabbage());
        draft().setBuyerItem(zhang());
        auto *page = open(new DetailRecordPage(false));
        if (page) {
            page->engine()->setText(CT::goodsCount, "3");
            page->engine()->setText(CT::goodsPrice, "2");
        }
        return page;
    }
    // Sends real key events to the box, so the same path runs as for a user. Selecting everything
    // first makes the typed text replace the old one instead of adding to it.
    void type(DetailRecordForm *form, int index, const QString &text) {
        QLineEdit *edit = form->row(index)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void init() {
        // Gives the list requests of a page an empty answer before a test starts; tests that need
        // goods or buyers to pick put them in themselves.
        f.setUp();
        answerListsEmpty(*f.api);
    }
    void cleanup() {
        // The window goes before the fixture, because its pages work on the container that the
        // fixture holds.
        m_window.reset();
        m_nav = nullptr;
        f.tearDown();
    }

    void recalculation_data() {
        // The numbers are field indexes: 2 count, 3 weight, 4 price, 5 total, 6 received, 7 and 9
        // the amounts of the first extra to add and to subtract, 11 due, 14 gross and 15 tare
        // weight.
        QTest::addColumn<bool>("penny");
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<bool>("converse");
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<QStringList>("typed");  // "index=text", in order
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        // Net weight is gross minus tare, with the sign kept: 100 − (−5) = 105.
        QTest::newRow("negative tare adds") << true << false << false << true << QStringList{"14=100", "15=-5"} << 3
                                            << "105";
        // 10 − 10 leaves nothing, which gives an empty weight and not "0".
        QTest::newRow("no net weight") << true << false << false << true << QStringList{"14=10", "15=10"} << 3 << "";
        // After the first two steps the net weight is 8. Emptying the gross weight has to take
        // that result away again.
        QTest::newRow("gross emptied") << true << false << false << true << QStringList{"14=10", "15=2", "14="} << 3
                                       << "";
        // 2.5 × 3 = 7.5, kept as it is in a book that allows decimals.
        QTest::newRow("pieces, penny book") << true << true << false << false << QStringList{"4=2.5", "2=3"} << 5
                                            << "7.5";
        // The same 7.5 becomes 8 in a book with whole yuan.
        QTest::newRow("pieces, whole yuan") << false << true << false << false << QStringList{"4=2.5", "2=3"} << 5
                                            << "8";
        // The amount due follows the rounded total when there are no extras.
        QTest::newRow("due follows, whole yuan") << false << true << false << false << QStringList{"4=2.5", "2=3"}
                                                 << 11 << "8";
        // 15 × 4.1 is exactly 61.5 and rounds to 62. In binary floating point the product falls
        // just below 61.5 and would round to 61, so this row fails if the amounts are ever
        // computed in doubles.
        QTest::newRow("exact money") << false << false << false << false << QStringList{"3=15", "4=4.1"} << 5 << "62";
        // The price is the computed field here: 100 ÷ 8 = 12.5.
        QTest::newRow("reverse") << true << false << true << false << QStringList{"3=8", "5=100"} << 4 << "12.5";
        // Weight 0 can't be divided by; the price becomes "0" instead of keeping the 12.5 from the
        // step before.
        QTest::newRow("reverse, weight 0") << true << false << true << false << QStringList{"3=8", "5=100", "3=0"}
                                           << 4 << "0";
        // 2.5 × 3 = 7.5, plus 2, minus 0.5, gives 9 due.
        QTest::newRow("custom amounts") << true << true << false << false
                                        << QStringList{"4=2.5", "2=3", "7=2", "9=0.5"} << 11 << "9";
    }
    void recalculation() {
        QFETCH(bool, penny);
        QFETCH(bool, byCount);
        QFETCH(bool, converse);
        QFETCH(bool, grossTare);
        QFETCH(QStringList, typed);
        QFETCH(int, field);
        QFETCH(QString, expected);
        // Both extras get a name, so fields 7 and 9 belong to the form in the case that types into
        // them.
        signIn(penny, QStringLiteral("运费"), QStringLiteral("损耗"));
        // The switches are set before the engine is built, so it starts in the wanted mode and no
        // change of mode runs between the typed steps.
        draft().setPriceByCount(byCount);
        draft().setCalcPriceConverse(converse);
        draft().setGrossTareMode(grossTare);
        DetailFormEngine engine(*f.container, 6, DetailFormEngine::detailRules());
        for (const QString &step : typed) {
            // Splits a step at its first "=". "14=" leaves an empty text, which is how a case
            // clears a field. The steps run in order, so each recalculation sees the result of
            // those before it.
            const int eq = int(step.indexOf('='));
            engine.field(step.left(eq).toInt())->setText(step.mid(eq + 1));
        }
        QCOMPARE(engine.field(field)->text(), expected);
    }

    // The engine keeps listening to the draft after it is built. Turning reverse pricing on moves
    // the current field to the total (5), which is now the one to type; turning it off moves it to
    // the price (4).
    void reverseSwitchMovesFocus() {
        signIn(true);
        DetailFormEngine engine(*f.container, 6, DetailFormEngine::detailRules());
        draft().setCalcPriceConverse(true);
        QCOMPARE(engine.focusIndex(), 5);
        draft().setCalcPriceConverse(false);
        QCOMPARE(engine.focusIndex(), 4);
    }

    // Each case gives what the earlier checks ask for and fails at the next one. The first two
    // type nothing at all and still get the message about the book or the pick, so those two
    // checks have to come before the one for the count. The toast is what the user sees; the
    // reason is kept apart and may be worded differently.
    void saveChecks_data() {
        QTest::addColumn<bool>("book");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<bool>("converse");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("reason");
        const QString integer = QStringLiteral("未开启货品总价保留小数，金额需为整数");
        QTest::newRow("no book") << false << true << true << false << QStringList{} << "保存失败，请重新登录后再试"
                                 << "账本信息为空";
        QTest::newRow("no buyer") << true << false << true << false << QStringList{} << "请选择买家和货品"
                                  << "未选择买家或货品";
        QTest::newRow("no count") << true << true << true << false << QStringList{"4=2"} << "请输入数量"
                                  << "未输入数量";
        // Priced by weight, the weight is the required quantity; the missing count is not
        // complained about.
        QTest::newRow("no weight") << true << true << false << false << QStringList{"4=2"} << "请输入重量"
                                   << "请输入重量";
        QTest::newRow("no price") << true << true << true << false << QStringList{"2=3"} << "请输入单价"
                                  << "未输入单价";
        // In reverse pricing the total is the required input, so it is asked for in place of the
        // price.
        QTest::newRow("no total") << true << true << true << true << QStringList{"2=3"} << "请输入总金额"
                                  << "未输入总金额";
        // The sale comes to 3 × 2 = 6, so 1.5 is not too much; it fails because the book takes
        // whole yuan alone.
        QTest::newRow("received with decimals") << true << true << true << false
                                                << QStringList{"2=3", "4=2", "6=1.5"} << integer << integer;
        // 7 is a whole number but more than the 6 due.
        QTest::newRow("received too much") << true << true << true << false << QStringList{"2=3", "4=2", "6=7"}
                                           << "实收金额不能大于应收金额" << "实收金额大于应收金额";
        // 5 × 4 = 20 due and 5 received leave 15, above the limit of 10 that signIn sets for the
        // book. Both texts name the limit and the amount left.
        QTest::newRow("round-off over limit") << true << true << true << false << QStringList{"2=5", "4=4", "6=5"}
                                              << "抹零金额不能超过10元，当前欠款15元"
                                              << "抹零金额不能超过10元，当前欠款15元";
    }
    void saveChecks() {
        QFETCH(bool, book);
        QFETCH(bool, picked);
        QFETCH(bool, byCount);
        QFETCH(bool, converse);
        QFETCH(QStringList, typed);
        QFETCH(QString, toast);
        QFETCH(QString, reason);
        // Decimals off and a round-off limit of 10. The other branch signs in the user without
        // loading a book, which is the state the first case needs.
        if (book)
            signIn(false, {}, {}, 1, QStringLiteral("10"));
        else
            f.container->notifier(UserProviders::userInfo).loginSuccess(authSampleUser(1));
        draft().setPriceByCount(byCount);
        draft().setCalcPriceConverse(converse);
        // On for each case. The earlier cases are refused before the limit matters, so it decides
        // the last one alone.
        draft().setMljq(true);
        draft().setGoodsItem(cabbage());
        if (picked)
            draft().setBuyerItem(zhang());
        DetailFormEngine engine(*f.container, 0, DetailFormEngine::detailRules());
        for (const QString &step : typed) {
            const int eq = int(step.indexOf('='));
            engine.field(step.left(eq).toInt())->setText(step.mid(eq + 1));
        }
        // The result holds either a failure or a line. Nothing is sent here; a page sends the line
        // once this check has passed.
        const auto checked = engine.checkAndBuild();
        QVERIFY(checked.failure);
        QCOMPARE(checked.failure->toast, toast);
        QCOMPARE(checked.failure->reason, reason);
    }

    // Looks at one key of the built line at a time, so a case depends on just the rule it is named
    // after.
    void lineFields_data() {
        QTest::addColumn<bool>("penny");
        QTest::addColumn<bool>("converse");
        QTest::addColumn<bool>("mljq");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // "absent" when left out
        // An empty received box leaves the key out of the line altogether; it is not sent as "0".
        QTest::newRow("empty received") << true << false << false << QStringList{"2=3", "4=2"} << "real_amount"
                                        << "absent";
        // The typed total goes out unrounded even in a book with whole yuan, and the next case
        // shows the amount due of the same sale rounded from 10.5 to 11.
        QTest::newRow("reverse total kept") << false << true << false << QStringList{"2=3", "5=10.5"}
                                            << "total_amount" << "10.5";
        QTest::newRow("reverse due rounded") << false << true << false << QStringList{"2=3", "5=10.5"}
                                             << "should_amount" << "11";
        // 10 × 10 = 100 due and 95 received leave 5, within the limit of 10. The 5 stays in debt
        // as the amount written off, while the next case shows the state of the same sale as
        // settled (1).
        QTest::newRow("round-off debt") << true << false << true << QStringList{"2=10", "4=10", "6=95"} << "debt"
                                        << "5";
        QTest::newRow("round-off settles") << true << false << true << QStringList{"2=10", "4=10", "6=95"}
                                           << "state" << "1";
    }
    void lineFields() {
        QFETCH(bool, penny);
        QFETCH(bool, converse);
        QFETCH(bool, mljq);
        QFETCH(QStringList, typed);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        signIn(penny, {}, {}, 1, QStringLiteral("10"));
        draft().setPriceByCount(true);
        draft().setCalcPriceConverse(converse);
        draft().setMljq(mljq);
        draft().setGoodsItem(cabbage());
        draft().setBuyerItem(zhang());
        DetailFormEngine engine(*f.container, 0, DetailFormEngine::detailRules());
        for (const QString &step : typed) {
            const int eq = int(step.indexOf('='));
            engine.field(step.left(eq).toInt())->setText(step.mid(eq + 1));
        }
        const auto checked = engine.checkAndBuild();
        QVERIFY(checked.line);
        // Checked on the JSON and not on the struct, because a key that is left out can be seen
        // nowhere else.
        const JsonValue json = checked.line->toJson();
        if (expected == QLatin1String("absent"))
            QVERIFY(!json.contains(key));
        else
            QCOMPARE(json.value(key).toText(), expected);
    }

    // The whole sale by keyboard: goods by F2, the buyer by F3, numbers by Tab, saved by Ctrl+S;
    // a second press sends nothing more, and the line sent is the golden one.
    void keyboardSaleSendsOnce() {
        signIn(true, QStringLiteral("运费"));
        // Stored after signIn, so id 3 is what is found when the line is built. It comes back as
        // oper_id in the expected line.
        UserInfo oper = authSampleUser(1);
        oper.id = 3;
        MoStorage::setUserinfo(oper);
        GoodsItem g = cabbage();
        g.unit_price = QStringLiteral("2.5");
        // Fills the goods and buyer lists directly, since the fake server answers list requests
        // with nothing and the pickers would have no row to choose.
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData({g}, false);
        hooks(f.container->notifier(BuyerProvider::buyerState))._setData({zhang()}, false);
        // The delay keeps the first save running while the second Ctrl+S is pressed.
        f.api->on("add_sale", FakeApi::ok().withDelay(150));
        draft().setPriceByCount(true);
        auto *page = open(new DetailRecordPage(false));
        QVERIFY(page);
        m_window->activateWindow();
        // Qt reports a focus widget for the active window alone, and the keys below are sent to
        // that widget.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_F2);
        // Waits until a line edit outside the page has the focus, which is the search box of the
        // picker. Typing earlier would go into the form.
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) && !page->isAncestorOf(QApplication::focusWidget()));
        typeText(QApplication::focusWidget(), QStringLiteral("白菜"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(300);
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("白菜"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("2.5"));
        // Picking goods brings their preset price along and moves on to the count (2). The
        // engine's current field and Qt's focus are kept separately, so both are checked.
        QCOMPARE(page->engine()->focusIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), page->form()->row(2)->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) && !page->isAncestorOf(QApplication::focusWidget()));
        typeText(QApplication::focusWidget(), QStringLiteral("张"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(300);
        // Back from the picker the keyboard is in the form again.
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);  // the date sheet, closed by Esc
        QTRY_VERIFY(QApplication::focusWidget() && !page->isAncestorOf(QApplication::focusWidget()));
        // The key makes the date (12) the current field even though the sheet holds the keyboard.
        QCOMPARE(page->engine()->focusIndex(), 12);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(page->engine()->text(CT::buyerName), QStringLiteral("张三"));
        type(page->form(), 2, "3");
        // 3 × 2.5 = 7.5, computed as soon as the count is typed.
        QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("7.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the 按件计价 switch
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // price
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the total's 反算单价 switch
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // +运费
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // received, past the switches
        QTest::keyClicks(QApplication::focusWidget(), "5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the 抹零结清 switch
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // note
        typeText(QApplication::focusWidget(), QStringLiteral("早市"));
        QCOMPARE(page->engine()->text(CT::note), QStringLiteral("早市"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // The second press comes before the reply. The request count below shows that it was
        // dropped and not queued.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(f.api->waitForRequests(1));
        settle(400);
        const auto sent = f.api->requestsTo("add_sale");
        QCOMPARE(sent.size(), 1);
        // Traced: total 3 × 2.5 = 7.5, due 7.5 + 2 for 运费 = 9.5, debt 9.5 − 5 = 4.5. The weights
        // left empty are sent as "0".
        const QString golden = QStringLiteral(
            R"([{"buyer_id":12,"oper_id":3,"goods_name":"白菜","count":"3","weight":"0","unit":"2.5","unit_name":"件","total_amount":"7.5","should_amount":"9.5","real_amount":"5","debt":"4.5","is_mljq":0,"is_calculate_by_count":1,"state":0,"sale_date":0,"add_name_1":"运费","add_amount_1":"2","type":1,"note":"早市","modify_date":0,"operate_date":0,"weight_unit":1,"gross_weight":"0","tare_weight":"0"}])");
        // The line travels as JSON text inside the JSON body. It is compared as a string, so the
        // order and type of the keys count as well as their values.
        QCOMPARE(withoutDate(sent[0].json().value("content").toString()), golden);
        // Reset: goods and its preset price stay, the rest is empty, nothing focused, flags up.
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("白菜"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("2.5"));
        QCOMPARE(page->engine()->text(CT::buyerName), QString());
        QCOMPARE(page->engine()->text(CT::goodsCount), QString());
        QCOMPARE(page->engine()->text(CT::note), QString());
        // −1 means that no field is current.
        QCOMPARE(page->engine()->focusIndex(), -1);
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(f.container->read(AddSaleProvider::buyerItem).id, 0);
        // These two flags tell the home page and the debt page to load again, as both show figures
        // that a new sale changes.
        QVERIFY(f.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(f.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
        QVERIFY(!page->isAncestorOf(QApplication::focusWidget()));
    }

    // Typed values outlive a mode switch and the form itself; other entry modes leave them alone.
    void typedValuesSurvive() {
        signIn(true);
        auto *page = openFilled();
        QVERIFY(page);
        // In sale type 3 the form is not the active entry. The goods set next have a preset price
        // of 9, which would overwrite the typed 2 if the form still listened.
        draft().setSaleType(3);
        GoodsItem other = cabbage();
        other.id = 9;
        other.name = QStringLiteral("萝卜");
        other.unit_price = QStringLiteral("9");
        draft().setGoodsItem(other);  // a rail tap in the buying list
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("2"));
        draft().setSaleType(0);
        // Back in its own mode the form takes over the name of the goods now in the draft, but
        // still not their price.
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("萝卜"));
        // Destroys the form. The new one finds 3, 2 and 6 again because the inputs are kept in the
        // container.
        m_window.reset();
        auto *again = open(new DetailRecordPage(false));
        QVERIFY(again);
        QCOMPARE(again->engine()->text(CT::goodsCount), QStringLiteral("3"));
        QCOMPARE(again->engine()->text(CT::goodsPrice), QStringLiteral("2"));
        QCOMPARE(again->engine()->text(CT::goodsTotal), QStringLiteral("6"));
    }

    // A sale left unsaved (李四, 已收 37, a note) comes back when the form opens again: the form says
    // so, naming them, until a value is changed. Other goods and another buyer picked, 3 × 30 at
    // 5.5 typed and saved with the rows of the amounts out of view: the line beside 保存 names
    // what the sale records, and the request carries just that.
    void restoredDraftIsToldAndSavedAsShown() {
        // Both extras are named, which makes the form longer; with the low window below it can't
        // be shown whole and has to scroll.
        signIn(true, QStringLiteral("运费"), QStringLiteral("损耗"));
        f.api->on("add_sale", FakeApi::ok());
        draft().setPriceByCount(false);
        draft().setBuyerItem(samples::buyer(13, QStringLiteral("李四")));
        const QSize low(420, 520);
        auto *first = open(new DetailRecordPage(false), low);
        QVERIFY(first);
        first->engine()->setText(CT::realAmount, QStringLiteral("37"));
        first->engine()->setText(CT::note, QStringLiteral("abZ"));
        // Leaves the sale unsaved: the window goes without 保存, and the next form has to bring it
        // back.
        m_window.reset();

        auto *page = open(new DetailRecordPage(false), low);
        QVERIFY(page);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QWidget *told = page->findChild<QWidget *>(QStringLiteral("restoredDraftNote"));
        QVERIFY2(told && told->isVisible(), "the form does not say it brought a sale back");
        // The accessible name is checked, so the notice is also complete for a screen reader.
        QCOMPARE(told->accessibleName(), QStringLiteral("已恢复上次未保存的记录：李四，已收 37，备注“abZ”"));
        QVERIFY(whollyInView(told));
        // Other goods and another buyer, as F2 and F3 pick them; then the figures typed.
        page->engine()->pickGoods(cabbage());
        page->engine()->pickBuyer(zhang());
        // Priced by weight, the count is recorded but does not enter the sum: 30 × 5.5 = 165 due.
        // The restored 37 stays as received, so 165 − 37 = 128 remains as debt.
        type(page->form(), int(CT::goodsCount), QStringLiteral("3"));
        type(page->form(), int(CT::goodsWeight), QStringLiteral("30"));
        type(page->form(), int(CT::goodsPrice), QStringLiteral("5.5"));
        QTRY_VERIFY2(!told->isVisible(), "the note of the restored sale stays after the values changed");
        // The form scrolled to its top: the amounts and the note lie below.
        auto *scroll = page->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The scroll range is known once the form has been laid out. Without this wait the move to
        // the top could come too early and mean nothing.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(0);
        // A condition for the rest of the test: the received amount must be out of view, or the
        // line beside 保存 would not be the one place that tells it.
        QTRY_VERIFY(!whollyInView(page->form()->row(int(CT::realAmount))));
        QWidget *line = page->findChild<QWidget *>(QStringLiteral("formSentLine"));
        QVERIFY2(line, "nothing beside 保存 says what the sale records");
        // Asks for everything at once, that the line is visible, wholly in view and names all five
        // facts, so the wait below repeats the whole question until it holds.
        const auto says = [line] {
            if (!line->isVisible() || !whollyInView(line))
                return false;
            for (const char *said : {"应收 ¥165", "已收 ¥37", "欠款 ¥128", "含备注", "张三"})
                if (!line->accessibleName().contains(QString::fromUtf8(said)))
                    return false;
            return true;
        };
        QTRY_VERIFY2(says(), qPrintable(QStringLiteral("beside 保存: ") + line->accessibleName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.api->waitForRequests(1));
        const auto sent = f.api->requestsTo("add_sale");
        QCOMPARE(sent.size(), 1);
        const QString content = sent[0].json().value("content").toString();
        // Checks the five values that the line on screen promised and leaves the rest of the
        // request to the test with the full expected text.
        for (const char *field : {R"("buyer_id":12)", R"("should_amount":"165")", R"("real_amount":"37")",
                                  R"("debt":"128")", R"("note":"abZ")"})
            QVERIFY2(content.contains(QString::fromUtf8(field)), qPrintable(content));
    }

    // A success after the form closed still clears the inputs of kind 0 and the draft.
    void lateSuccessClearsInputs() {
        // With remain 0 the goods are cleared as well, so no field may be left over.
        signIn(true, {}, {}, 0);
        // Long enough for the page to be destroyed while the request is still on its way.
        f.api->on("add_sale", FakeApi::ok().withDelay(200));
        auto *page = openFilled();
        QVERIFY(page);
        page->onSave();
        m_window.reset();  // the page goes before the reply
        QVERIFY(f.api->waitForRequests(1));
        settle(500);
        // The inputs are read from the container, because the page that showed them no longer
        // exists. Clearing them can't be left to the page for the same reason.
        auto &fields = f.container->notifier(SaleInputProviders::saleInputManagerProvider(0));
        QCOMPARE(fields.field(CT::goodsCount)->text(), QString());
        QCOMPARE(fields.field(CT::goodsName)->text(), QString());
        QCOMPARE(f.container->read(AddSaleProvider::goodsItem).id, 0);
        QVERIFY(f.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(f.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
    }

    // The switches are Tab stops after their row's input and Space toggles them (a count × price
    // sale without the mouse); Enter in an input goes to the next input, past them.
    void switchesAreTabStops() {
        signIn(true);
        // Starts with pricing by weight, so that Space has something to switch on.
        draft().setPriceByCount(false);
        draft().setGoodsItem(cabbage());
        draft().setBuyerItem(zhang());
        auto *page = open(new DetailRecordPage(false));
        QVERIFY(page);
        QLineEdit *count = page->form()->row(int(CT::goodsCount))->lineEdit();
        count->setFocus(Qt::TabFocusReason);
        QTest::keyClick(count, Qt::Key_Tab);
        // The cast gives null when the focus is on anything but a switch, so the next check also
        // covers a Tab that went astray.
        auto *pill = qobject_cast<AddSaleInlineOption *>(QApplication::focusWidget());
        QVERIFY(pill);
        QCOMPARE(pill->label(), QStringLiteral("按件计价"));
        QTest::keyClick(pill, Qt::Key_Space);
        QVERIFY(f.container->read(AddSaleProvider::isPriceByCount));
        settle(60);
        // The form is built again for the count pricing; the switch keeps the keyboard.
        pill = qobject_cast<AddSaleInlineOption *>(QApplication::focusWidget());
        QVERIFY(pill);
        QCOMPARE(pill->label(), QStringLiteral("按件计价"));
        QVERIFY(pill->value());
        QTest::keyClick(pill, Qt::Key_Tab);
        // In count pricing the weight is not a stop between the count and the price, neither by
        // Tab here nor by Enter below.
        QCOMPARE(QApplication::focusWidget(), page->form()->row(int(CT::goodsPrice))->lineEdit());
        count = page->form()->row(int(CT::goodsCount))->lineEdit();
        count->setFocus(Qt::TabFocusReason);
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page->form()->row(int(CT::goodsPrice))->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // No 公斤 switch when pricing by count; the computed total's 反算单价 comes next.
        pill = qobject_cast<AddSaleInlineOption *>(QApplication::focusWidget());
        QVERIFY(pill);
        QCOMPARE(pill->label(), QStringLiteral("反算单价"));
    }

    // A cancelled save is not told, on the form or its edit page; a refusal is.
    void cancelledSaveIsQuiet_data() {
        // The message is the same in all four cases, so the code alone decides: 1007 stands for a
        // cancelled request and stays quiet, the other code is a refusal and is shown.
        QTest::addColumn<bool>("editPage");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("toasted");
        QTest::newRow("form, cancelled") << false << 1007 << false;
        QTest::newRow("form, refused") << false << 500123 << true;
        QTest::newRow("edit page, cancelled") << true << 1007 << false;
        QTest::newRow("edit page, refused") << true << 500123 << true;
    }
    void cancelledSaveIsQuiet() {
        QFETCH(bool, editPage);
        QFETCH(int, code);
        QFETCH(bool, toasted);
        signIn(true);
        const QString endpoint = editPage ? QStringLiteral("modify_sale") : QStringLiteral("add_sale");
        f.api->on(endpoint, FakeApi::error(code, QStringLiteral("请求已取消")));
        // The two pages are different types, so their common part, the save button, is kept
        // through its base class.
        QAbstractButton *save = nullptr;
        if (editPage) {
            const SaleItem s = storedPotatoes(8);
            auto *page = open(new ModifyDetailRecordPage(s));
            QVERIFY(page);
            save = page->saveButton();
            page->onSave();
        } else {
            auto *page = openFilled();
            QVERIFY(page);
            save = page->saveButton();
            page->onSave();
        }
        QVERIFY(f.api->waitForRequests(1));
        QTRY_VERIFY(save->isEnabled());
        // Gives a late toast the chance to appear before its absence is checked.
        settle(60);
        QCOMPARE(f.toast.shown.contains(QStringLiteral("请求已取消")), toasted);
    }

    // A failed save keeps everything; the retry of the same line reuses its session and date.
    void failedSaveKeepsAndRetries() {
        signIn(true);
        f.api->on("add_sale", FakeApi::error(1004, QStringLiteral("连接超时")));
        auto *page = openFilled();
        QVERIFY(page);
        // n is the number of requests since the test began, not of this call. Waiting for the
        // button matters: a save started while the last one still runs would be dropped.
        const auto send = [&](int n) {
            page->onSave();
            QVERIFY(f.api->waitForRequests(n));
            QTRY_VERIFY(page->saveButton()->isEnabled());
        };
        // The first by Ctrl+Enter in the note, where Enter alone makes a new line.
        QPlainTextEdit *note = page->form()->row(int(CT::note))->textEdit();
        note->setFocus();
        QTest::keyClick(note, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(f.api->waitForRequests(1));
        QTRY_VERIFY(page->saveButton()->isEnabled());
        // The shortcut saved without leaving a new line in the note.
        QCOMPARE(note->toPlainText(), QString());
        QCOMPARE(f.toast.shown.last(), QStringLiteral("连接超时"));
        QCOMPARE(page->engine()->text(CT::goodsCount), QStringLiteral("3"));
        // The failed line stays in the draft, where the retry can be compared with it.
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleItem->count, QStringLiteral("3"));
        send(2);
        auto sent = f.api->requestsTo("add_sale");
        QCOMPARE(sent[1].header("session"), sent[0].header("session"));
        // The whole content is compared, so the sale date is covered too: a date taken anew from
        // the clock could differ.
        QCOMPARE(sent[1].json().value("content").toString(), sent[0].json().value("content").toString());
        // A changed count makes another line out of it, which must not go out under the old
        // session. The check below also rules out that the session was merely dropped.
        page->engine()->setText(CT::goodsCount, "4");
        send(3);
        sent = f.api->requestsTo("add_sale");
        QVERIFY(sent[2].header("session") != sent[1].header("session"));
        QVERIFY(!sent[2].header("session").isEmpty());
    }

    // While a save runs only the loading overlay takes keys; after a save answered by 1002 the
    // keyboard is where it was before the overlay came: Ctrl+S sends the retry with the same
    // session, and typing and Tab work again.
    void keyboardLivesAfterFailedSave() {
        signIn(true);
        // The delay leaves time for the loading overlay to come up and for the keys that are tried
        // against it.
        f.api->on("add_sale", FakeApi::error(1002, QStringLiteral("网络异常")).withDelay(300));
        auto *page = openFilled();
        QVERIFY(page);
        LoadingOverlay *loading = LoadingOverlay::install(m_window.get());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The count box is remembered as the place the keyboard has to come back to after each
        // failed save.
        QLineEdit *count = page->form()->row(int(CT::goodsCount))->lineEdit();
        count->setFocus();
        QTest::keyClick(count, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(loading->isShowing());
        // Nothing but the loading overlay takes keys while it shows: no picker, no second save.
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
            QTest::keyClick(QApplication::focusWidget(), k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // No layer was opened, so F2, F3 and F4 did not get through to the form. The blocked
        // Ctrl+S is covered by the request count of two further down.
        QVERIFY(OverlayHost::of(m_window.get())->layers().isEmpty());
        QVERIFY(f.api->waitForRequests(1));
        QTRY_VERIFY(!loading->isShowing());
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), count);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.api->waitForRequests(2));
        QTRY_VERIFY(page->saveButton()->isEnabled());
        const auto sent = f.api->requestsTo("add_sale");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].header("session"), sent[0].header("session"));
        QTRY_COMPARE(QApplication::focusWidget(), count);
        // Puts the cursor at the end without a selection, so the 5 is added to the 3 and gives 35
        // whatever was selected when the focus returned.
        count->end(false);
        QTest::keyClicks(QApplication::focusWidget(), "5");
        QCOMPARE(page->engine()->text(CT::goodsCount), QStringLiteral("35"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != count);
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
    }

    void overlay_data() {
        QTest::addColumn<int>("editIndex");  // -1: none
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("confirm appends") << -1 << true << QStringList{"a", "b", "c", "白菜"};
        QTest::newRow("confirm replaces line 2") << 2 << true << QStringList{"a", "b", "白菜"};
        QTest::newRow("out of range only closes") << 5 << true << QStringList{"a", "b", "c"};
        QTest::newRow("cancel changes nothing") << 2 << false << QStringList{"a", "b", "c"};
    }
    void overlay() {
        QFETCH(int, editIndex);
        QFETCH(bool, confirm);
        QFETCH(QStringList, names);
        signIn(true);
        QList<AddSaleItem> lines;
        for (const char *n : {"a", "b", "c"}) {
            AddSaleItem l;
            l.goods_name = QString::fromUtf8(n);
            l.count = "1";
            l.unit = "1";
            l.total_amount = "1";
            l.is_calculate_by_count = 1;
            lines << l;
        }
        draft().replaceBatchSaleData(lines);
        draft().setPriceByCount(true);
        draft().setBuyerItem(zhang());
        // No index means that a new line is added; an index opens that line for editing.
        auto *page = open(new DetailRecordPage(true, editIndex < 0 ? std::nullopt : std::optional<int>(editIndex)),
                          QSize(1280, 720), true);
        QVERIFY(page);
        settle(100);
        // The buyer belongs to the whole draft and not to one line, so the overlay shows the one
        // set before it opened.
        QCOMPARE(page->engine()->text(CT::buyerName), QStringLiteral("张三"));
        // Set once the page has loaded its line, so these values replace the loaded ones and not
        // the other way round.
        draft().setGoodsItem(cabbage());
        page->engine()->setText(CT::goodsCount, "2");
        page->engine()->setText(CT::goodsPrice, "3");
        QTest::mouseClick(confirm ? page->saveButton() : page->cancelButton(), Qt::LeftButton);
        settle(300);
        QStringList got;
        for (const AddSaleItem &l : f.container->read(AddSaleProvider::addSaleState).saleData)
            got << l.goods_name;
        QCOMPARE(got, names);
        // Confirming changes the list in the draft and sends nothing, and by either button the
        // page has closed, which leaves the page below it as the only one.
        QCOMPARE(f.api->requestsTo("add_sale").size(), 0);
        QCOMPARE(m_nav->depth(), 1);
    }

    // A pieces line with a total and no price loads with reverse pricing on and nothing recalculated.
    void overlayLoadsWithoutRecalculating() {
        // 120 ÷ 4 would give a price of 30. An empty price box after loading shows that no
        // recalculation ran, so the stored line is shown exactly as it was entered.
        signIn(true);
        AddSaleItem l;
        l.goods_name = QStringLiteral("土豆");
        l.count = "4";
        l.total_amount = "120";
        l.should_amount = "120";
        l.is_calculate_by_count = 1;
        draft().replaceBatchSaleData({l});
        auto *page = open(new DetailRecordPage(true, 0), QSize(600, 900), true);
        QVERIFY(page);
        // Both switches are taken from the line itself: signIn sets neither, and nothing else in
        // this test does.
        QVERIFY(f.container->read(AddSaleProvider::isCalcPriceConverse));
        QVERIFY(f.container->read(AddSaleProvider::isPriceByCount));
        QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("120"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QString());
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("土豆"));
        // The focus is checked after loading has ended, when the count (2) has become the current
        // field.
        QTRY_VERIFY(!page->engine()->isLoading());
        QCOMPARE(page->engine()->focusIndex(), 2);
    }

    void columnsByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::addColumn<int>("column");
        // The limit is a form width of 560: 560 less a gap of 20 leaves 2 × 270. One pixel less
        // gives a single column over the full width.
        QTest::newRow("559: one column") << 559 << false << 559;
        QTest::newRow("560: two of 270") << 560 << true << 270;
    }
    void columnsByWidth() {
        QFETCH(int, width);
        QFETCH(bool, two);
        QFETCH(int, column);
        signIn(true);
        auto *page = open(new DetailRecordPage(false));
        QVERIFY(page);
        // To the other side of 560 and back: the rows follow both ways.
        for (int w : {width, width == 560 ? 559 : 560, width}) {
            page->form()->resize(w, 600);
            settle(60);
            QCOMPARE(page->form()->twoColumns(), w == width ? two : !two);
        }
        QCOMPARE(page->form()->columnWidth(), column);
        QCOMPARE(page->form()->row(2)->width(), column);
    }

    // A picker row has no switch after its box, so the box takes that slot too, and ends where the
    // units of the rows with switches begin; a chosen name that would be cut there takes the unit
    // column as well, and is cut only when even the row's whole end is not enough (the record
    // tab shows "红富士苹果（精选一级）" whole on a 900 x 500 and an 800 x 480 window, the
    // narrowest two columns cannot). A row left empty keeps the line of boxes.
    void chosenGoodsTakesItsRow_data() {
        // The width decides how far the box of the long name may reach. At 760 the name fits
        // beside the unit column, at 664 it fits after taking that column, and at 560 it is cut
        // even then.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("aligned");
        QTest::addColumn<bool>("whole");
        QTest::newRow("record tab at 900 x 500") << 760 << true << true;
        QTest::newRow("record tab at 800 x 480") << 664 << false << true;
        QTest::newRow("two columns of 270") << 560 << false << false;
    }
    void chosenGoodsTakesItsRow() {
        QFETCH(int, width);
        QFETCH(bool, aligned);
        QFETCH(bool, whole);
        signIn(true);
        GoodsItem apples = cabbage();
        apples.name = QStringLiteral("红富士苹果（精选一级）");
        draft().setGoodsItem(apples);
        auto *page = open(new DetailRecordPage(false), QSize(900, 500));
        QVERIFY(page);
        // The form is resized directly, so the width under test does not depend on what surrounds
        // it in the window.
        page->form()->resize(width, 600);
        settle(60);
        QVERIFY(page->form()->twoColumns());
        QLineEdit *name = page->form()->row(int(CT::goodsName))->lineEdit();
        QTRY_COMPARE(name->text(), apples.name);
        // The boxes end where the units of the rows with switches begin.
        const AddSaleFormLayoutMetrics &m = page->form()->row(int(CT::goodsCount))->params().metrics;
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. The gap and
        // unit width are rounded up, so a fraction of a pixel counts as taken.
        const int unitsBegin = page->form()->row(int(CT::goodsName))->width() - 1 - int(std::ceil(m.unitInputGap + m.unitReserveWidth));
        const AddSaleFormField *goods = page->form()->row(int(CT::goodsName));
        QCOMPARE(goods->inputBoxRect().right(), aligned ? unitsBegin : goods->width() - 1);
        // No buyer was chosen, so this row keeps to the common line even where the goods row goes
        // past it.
        QCOMPARE(page->form()->row(int(CT::buyerName))->inputBoxRect().right(), unitsBegin);
        // A QLineEdit keeps 2 pixels free on each side of its text, so the room for the name is
        // that much narrower than its contents.
        const QRect room = name->contentsRect().adjusted(2, 0, -2, 0);
        QCOMPARE(QFontMetricsF(name->font()).horizontalAdvance(apples.name) <= room.width(), whole);
    }

    // A refused or failed change is shown and the page stays; a picked goods sets the unit word only.
    // The edit page reads top to bottom: its rows, then 保存修改, however often they were built.
    void editPageTabEndsOnSave() {
        signIn(true);
        const SaleItem s = storedPotatoes(7);
        auto *page = open(new ModifyDetailRecordPage(s));
        QVERIFY(page);
        QTRY_VERIFY(page->form()->row(int(CT::note)) && page->form()->row(int(CT::note))->isVisible());
        // The note is a QPlainTextEdit, which by default takes Tab as a character. Here Tab has to
        // leave it and reach 保存修改, and Shift+Tab has to lead back.
        page->form()->row(int(CT::note))->textEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->saveButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), page->form()->row(int(CT::note))->textEdit());
    }

    // On the edit page every picker row is reached by the keys: Tab from 抹零结清 goes on to the
    // counterparty, then the date, then the note, and Enter there opens the row's picker; the
    // row's key opens it from anywhere. Once the picker closes, the keys are back where they were
    // (the row, or 抹零结清), and the one row drawn as current is the row that has them.
    void editPagePickersByKeys_data() {
        // The first two cases walk to the row and open it with Enter; the last two press its key
        // from the switch. This decides who gets the keyboard back: the row in the one, the switch
        // in the other.
        QTest::addColumn<QList<int>>("keys");  // pressed from 抹零结清
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("current");  // after the picker closed; -1: the row of 抹零结清
        QTest::newRow("Tab to 买家, Enter") << QList<int>{Qt::Key_Tab} << int(CT::buyerName) << int(CT::buyerName);
        QTest::newRow("Tab twice to 卖货日期, Enter")
            << QList<int>{Qt::Key_Tab, Qt::Key_Tab} << int(CT::saleDate) << int(CT::saleDate);
        QTest::newRow("F3") << QList<int>{Qt::Key_F3} << int(CT::buyerName) << -1;
        QTest::newRow("F4") << QList<int>{Qt::Key_F4} << int(CT::saleDate) << -1;
    }
    void editPagePickersByKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        QFETCH(int, current);
        signIn(true);
        const SaleItem s = storedPotatoes(7);
        auto *page = open(new ModifyDetailRecordPage(s));
        QVERIFY(page);
        QTRY_VERIFY(page->form()->row(int(CT::note)) && page->form()->row(int(CT::note))->isVisible());
        DetailRecordForm *form = page->form();
        // The switch 抹零结清 is the first option of the received row. value(0) gives null on an empty
        // list, where indexing would stop the test run.
        QWidget *writeOff = form->row(int(CT::realAmount))->params().options.value(0);
        QVERIFY(writeOff);
        writeOff->setFocus(Qt::TabFocusReason);
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // The row's own picker is open and has the keys.
        const auto pickerOpen = [&] {
            OverlayLayer *layer = OverlayHost::of(page)->topLayer();
            if (!layer || layer->isClosing() || !layer->isAncestorOf(QApplication::focusWidget()))
                return false;
            QList<QWidget *> inside = layer->content()->findChildren<QWidget *>();
            inside << layer->content();
            return std::any_of(inside.begin(), inside.end(), [row](QWidget *w) {
                return row == int(CT::buyerName) ? dynamic_cast<BuyerPickerSheet *>(w) != nullptr
                                                 : dynamic_cast<DateTimePickerSheet *>(w) != nullptr;
            });
        };
        // The widget that must have the keys again after the picker closes.
        QWidget *opener = current < 0 ? writeOff : static_cast<QWidget *>(form->row(row));
        if (current < 0) {
            // The switch sits in the received row, so that row is the one expected to be drawn as
            // current.
            current = int(CT::realAmount);
        } else {
            QCOMPARE(QApplication::focusWidget(), opener);  // Tab reached the row
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTRY_VERIFY(pickerOpen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!OverlayHost::of(page)->topLayer());
        settle(60);
        // The keys and the current row agree.
        QCOMPARE(QApplication::focusWidget(), opener);
        // Compares each row with the expected one, so two rows drawn as current fail just like
        // none. Indexes without a row on this page are skipped.
        for (int i = 0; i < 16; ++i)
            if (AddSaleFormField *r = form->row(i))
                QVERIFY2(r->params().isFocus == (i == current),
                         qPrintable(QStringLiteral("row %1 (%2) drawn as current: %3").arg(i).arg(r->params().label).arg(r->params().isFocus)));
        // True for the Tab cases alone. Where the keyboard went back to the switch, Enter would
        // not be an Enter on the row.
        if (opener == form->row(row)) {
            // Enter there opens it again.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(pickerOpen());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!OverlayHost::of(page)->topLayer());
            QCOMPARE(QApplication::focusWidget(), opener);
        }
        if (row == int(CT::saleDate) && opener == form->row(row)) {
            // The date leads on to the note.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->row(int(CT::note))->textEdit()));
        }
    }

    void editPageFailure() {
        signIn(true);
        f.api->on("modify_sale", FakeApi::error(20001, QStringLiteral("记录不存在")));
        const SaleItem s = storedPotatoes(7);
        auto *page = open(new ModifyDetailRecordPage(s));
        QVERIFY(page);
        // The unit 箱 and the price 9 both differ from the stored sale, so it shows which of the
        // two the pick changes: the unit does, the price stays at 3.
        GoodsItem box = cabbage();
        box.unit = QStringLiteral("箱");
        box.unit_price = QStringLiteral("9");
        page->engine()->pickGoods(box);
        QCOMPARE(f.container->read(DetailFormProviders::modifyGoodsUnitState), QStringLiteral("箱"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("3"));  // no preset price
        QCOMPARE(page->engine()->focusIndex(), -1);                           // and no move
        // Another write of the draft is running: the refusal is shown too.
        f.api->on("add_sale", FakeApi::ok().withDelay(300));
        // Starts an ordinary save with a line of its own. It needs sale type 0 while it starts,
        // and the type is set to 4 afterwards for the save of the edit page.
        draft().addSaleItem(AddSaleItem{.buyer_id = 1, .goods_name = QStringLiteral("x"), .count = "1"});
        draft().setSaleTypeWithoutLog(0);
        auto running = draft().saveSale();
        draft().setSaleTypeWithoutLog(4);
        page->onSave();
        QTRY_VERIFY(f.toast.shown.contains(QStringLiteral("请勿重复提交")));
        // While that save runs, another one would be refused again for the same reason, so the
        // second attempt waits for its end.
        QTRY_VERIFY(!draft().isSaving());
        page->onSave();
        QTRY_VERIFY(f.toast.shown.contains(QStringLiteral("记录不存在")));
        // Still two deep: neither the refusal nor the server's error closed the page, and its
        // button can be used again.
        QCOMPARE(m_nav->depth(), 2);
        QVERIFY(page->saveButton()->isEnabled());
    }

    // Signed out while the edit page is open: when it closes it gives nothing to the draft of
    // whoever signs in next.
    void editPageGivesNothingBackAfterSignOut() {
        signIn(true);
        // Each of the four values set here differs from the empty state, so any of them given back
        // later would show up in the checks at the end.
        draft().setSaleType(1);
        draft().setGoodsItem(cabbage());
        draft().setBuyerItem(zhang());
        draft().setPriceByCount(true);
        const SaleItem s = storedPotatoes(9);
        QVERIFY(open(new ModifyDetailRecordPage(s)));
        // Clears the session while the page is still open; the window is destroyed afterwards, so
        // the page closes into a draft that is no longer its own.
        SessionDataReset::clear(*f.container);
        settle(60);
        m_window.reset();
        m_nav = nullptr;
        // Read once the page is gone, as closing it is the moment at which it would hand back what
        // it had set aside.
        const AddSaleState now = draft().state();
        QVERIFY(!now.selectGoodsItem);
        QVERIFY(!now.selectBuyerItem);
        QVERIFY(!now.isPriceByCount);
        QCOMPARE(now.saleType, 0);
    }

    // The edit page: loads with its rules, sends id and content without a session, closes itself
    // and what it was opened from (the page, or the sale's detail sheet over it) and gives the
    // record tab its own draft back.
    void editPage_data() {
        QTest::addColumn<bool>("overSheet");
        QTest::newRow("over a page") << false;
        QTest::newRow("over the detail sheet") << true;
    }
    void editPage() {
        QFETCH(bool, overSheet);
        signIn(true, QStringLiteral("运费"));
        // The record tab's own draft: type 0, 白菜, priced by weight. The edit page works on the
        // same draft with other values, so the last four checks show that it put these back.
        draft().setSaleType(0);
        draft().setGoodsItem(cabbage());
        draft().setPriceByCount(false);
        f.api->on("modify_sale", FakeApi::ok().withDelay(150));
        SaleItem s;
        s.id = 501;
        s.buyer_id = 40;
        s.buyer_name = QStringLiteral("李四");
        s.goods_name = QStringLiteral("土豆");
        s.unit_name = QString();
        // The sale has no unit price. It is worked out on loading, 120 ÷ 4 = 30, with reverse
        // pricing switched on. The extra 10.50 is shown as 10.5, and 120 + 10.5 gives the 130.5
        // due.
        s.count = "4";
        s.total_amount = "120";
        s.should_amount = "130.5";
        s.add_amount_1 = "10.50";
        s.is_calculate_by_count = 1;
        s.type = 0;
        s.sale_date = 1700000000;
        // Built by hand and not through open, because a detail page, and in one case a sheet over
        // it, must lie below the edit page.
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(1280, 720));
        m_nav->push(new QLabel(QStringLiteral("detail")), {"/detail", {}, RouteTransition::None});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QPointer<OverlayLayer> sheet;
        if (overSheet) {
            auto *content = new QLabel(QStringLiteral("sheet"));
            content->setMinimumSize(300, 200);
            sheet = OverlayHost::of(m_nav)->showBottomSheet(content);
            settle(300);
        }
        auto *page = new ModifyDetailRecordPage(s);
        // Pushed after the sheet was shown, so the page lies over it and the sheet counts as what
        // the page was opened from.
        m_nav->push(page, {"/modify_detail_record_page", {}, RouteTransition::None});
        settle(60);
        QVERIFY(f.container->read(AddSaleProvider::isCalcPriceConverse));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("30"));
        QCOMPARE(page->engine()->text(CT::addAmount1), QStringLiteral("10.5"));
        QCOMPARE(page->engine()->text(CT::shouldAmount), QStringLiteral("130.5"));
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("土豆"));
        // The stored sale has no unit name. The page falls back on 件 and also sends it, as the
        // content check shows.
        QCOMPARE(f.container->read(DetailFormProviders::modifyGoodsUnitState), QStringLiteral("件"));
        QTest::keyClick(page->form()->row(2)->lineEdit(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!page->saveButton()->isEnabled());  // until the outcome
        QVERIFY(f.api->waitForRequests(1));
        settle(300);
        const auto sent = f.api->requestsTo("modify_sale");
        QCOMPARE(sent.size(), 1);
        // Unlike add_sale, a change names the sale by its id and carries no session.
        QVERIFY(!sent[0].hasHeader("session"));
        QCOMPARE(sent[0].json().value("id").toInt(), 501);
        const QString content = sent[0].json().value("content").toString();
        // Buyer and date are those of the stored sale, not of the draft. The type was 0 on loading
        // and goes out as 1.
        QVERIFY2(content.contains(R"("buyer_id":40,)") && content.contains(R"("type":1,)") &&
                     content.contains(R"("unit_name":"件")") && content.contains(R"("sale_date":1700000000)"),
                 qPrintable(content));
        // Over the sheet only the edit page is popped and the detail page stays, which leaves 2.
        // Without a sheet the detail page is the source and goes as well, which leaves 1.
        QTRY_COMPARE(m_nav->depth(), overSheet ? 2 : 1);
        if (overSheet)
            QTRY_VERIFY(!sheet || sheet->isClosing());
        QVERIFY(!f.toast.shown.contains(QStringLiteral("修改成功")));
        QCOMPARE(f.container->read(AddSaleProvider::saleType), 0);
        QCOMPARE(f.container->read(AddSaleProvider::goodsItem).name, QStringLiteral("白菜"));
        QVERIFY(!f.container->read(AddSaleProvider::isPriceByCount));
        QVERIFY(!f.container->read(AddSaleProvider::isCalcPriceConverse));
    }
};

QTEST_MAIN(TestDetailForm)
#include "tst_detail_form.moc"
