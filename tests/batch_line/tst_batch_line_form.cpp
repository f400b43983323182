/*
 * Drives the batch line form inside a real window and checks what reaches the sale draft. Each
 * test fills the draft through its notifier, opens the form through the registered opener or a
 * goods pick on the sale page, then works it by keys, clicks or direct engine calls. The form
 * reads goods, buyer and switches from that shared draft, so these must be set before it opens.
 * Results are read back from the draft's lines, the toasts, the log and the navigator's depth,
 * which is 1 for the home page alone and 2 with the form above it.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_line_overlay.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/batch_add_record_page.h"
#include "home/page/add_sale/detail_record_form.h"
#include "pages/frames/entity_picker_frame.h"
#include "login/auth_test_fixture.h"
#include "routers/navigator.h"
#include "support/samples.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "support/picker_helpers.h"

using CT = ControllerType;

namespace {


// The two goods differ in id, unit and preset price, so a check on any of these tells which one
// filled the form.
GoodsItem cabbage() { return samples::goods(7, QStringLiteral("白菜"), QStringLiteral("件"), QStringLiteral("2.5")); }
GoodsItem radish() { return samples::goods(9, QStringLiteral("萝卜"), QStringLiteral("箱"), QStringLiteral("9")); }
BuyerItem zhang() { return samples::buyer(); }
// Builds a line as the draft would hold it. The price goes into unit and the measure into
// unit_name, and the amount due equals the total because no extra amounts are added. Nothing is
// computed here, so callers pass a total that fits, such as 2, 3 and 6.
AddSaleItem line(const QString &name, const QString &count, const QString &price, const QString &total) {
    AddSaleItem l;
    l.buyer_id = 12;
    l.goods_name = name;
    l.count = count;
    l.unit = price;
    l.unit_name = QStringLiteral("件");
    l.total_amount = total;
    l.should_amount = total;
    l.is_calculate_by_count = 1;
    l.type = 3;
    return l;
}
// Keeps the order of the lines, so comparing the result also checks where a line was inserted or
// replaced.
QStringList names(const QList<AddSaleItem> &lines) {
    QStringList out;
    for (const AddSaleItem &l : lines)
        out << l.goods_name;
    return out;
}

}  // namespace

// The batch line form over the sale draft: a new line appended, a line edited in place, the
// checks that keep it open, the keyboard, and the draft switches it shares with the other forms.
class TestBatchLineForm : public QObject {
    Q_OBJECT

    TestEnv f{{.store = true, .operationLog = true}, TestEnv::Deferred{}};
    // Owns the window the navigator is built in. The two pointers below do not own what they point
    // to, and cleanup clears them once the window is gone.
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    QWidget *m_home = nullptr;

    // Writes go through the notifier, so an open form reacts to them as it would to another page's
    // change.
    AddSaleNotifier &draft() { return f.container->notifier(AddSaleProvider::addSaleState); }
    // Returns the list by value, as it stands at the moment of the call. Call it again after a
    // save, since an earlier result does not follow the draft.
    QList<AddSaleItem> lines() { return f.container->read(AddSaleProvider::addSaleState).saleData; }
    // The penny flag decides whether amounts keep decimals or are whole yuan. A name in add1 gives
    // the form its first extra amount row. The tests leave ml empty, which the round-off cases
    // rely on for their limit of 100.
    void signIn(bool penny, const QString &add1 = {}, const QString &ml = {}) {
        f.container->notifier(UserProviders::userInfo).loginSuccess(authSampleUser(1));
        BookInfo b = authSampleBook();
        b.is_penny = penny ? 1 : 0;
        b.add_name_1 = add1;
        b.ml_amount = ml;
        f.container->notifier(BookProviders::bookInfo).onSuccess(b);
        // After the sign-in, which resets the account's lists.
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData({cabbage(), radish()}, false, true);
    }
    // Builds the window with the placeholder home page at the bottom of the navigator. A test that
    // needs a special size or its own first page calls this before opening the form.
    void shell(QSize size = QSize(1280, 720)) {
        m_window = std::make_unique<QWidget>();
        m_home = new QLabel(QStringLiteral("批量记账"));
        m_nav = navigatorIn(m_window.get(), size, m_home);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // QApplication::focusWidget() gives null while no window of the application is active, so
        // the focus checks and the keys sent to the focused widget depend on this wait.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Opens the form the way the batch page and the goods rail do.
    BatchAddRecordPage *open(std::optional<int> editIndex = std::nullopt) {
        // An existing window is kept, so a second opening in the same test runs over the same
        // navigator and the same draft.
        if (!m_window)
            shell();
        // The opener is empty until the entry slots are registered. The null returned then fails
        // the caller's check on the page.
        const auto &opener = AddSaleEntrySlots::batchLineFormOpener();
        if (!opener)
            return nullptr;
        // An empty index asks for a new line, and a number asks to edit the line at that
        // zero-based position.
        opener(m_home, editIndex);
        return shownForm();
    }
    // The form on top once its transition has ended and its first paint has filled its inputs;
    // null when that never comes.
    BatchAddRecordPage *shownForm() {
        // Looked up afresh on each call because the top page changes during the transition. The
        // cast gives null for a page of another type, so the home page or the sale page does not
        // count as the form.
        const auto top = [&] { return qobject_cast<BatchAddRecordPage *>(m_nav->topPage()); };
        if (!QTest::qWaitFor([&] { return top() && !m_nav->isAnimating(); }, kPatientWaitMs))
            return nullptr;
        // The top page is read again after the wait, since the form could have been closed while
        // the paints were running.
        return waitForPaints(top()) ? top() : nullptr;
    }
    // Gives null when the form has no such row at present. Rows come and go with the draft's
    // switches, so a pointer taken before a switch is flipped should not be kept.
    QLineEdit *input(BatchAddRecordPage *page, CT index) {
        AddSaleFormField *row = page->form()->row(int(index));
        return row ? row->lineEdit() : nullptr;
    }
    // Types through key events, unlike the tables of cases below, which set the engine's fields
    // directly.
    void typeInto(BatchAddRecordPage *page, CT index, const QString &text) {
        QLineEdit *edit = input(page, index);
        QVERIFY(edit);
        edit->setFocus();
        // With the old text selected the keys replace it. Otherwise typing 8 into a count of 2
        // would leave both digits.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Finds the small switch inside a row. The one in the count row changes between pricing by
    // count and by weight, and the one in the weight row turns the gross and tare inputs on.
    AddSaleInlineOption *chip(BatchAddRecordPage *page, CT index) {
        AddSaleFormField *row = page->form()->row(int(index));
        return row ? row->findChild<AddSaleInlineOption *>() : nullptr;
    }

private Q_SLOTS:
    // Runs once before the tests and fills the opener that open() calls.
    void initTestCase() { BatchAddRecordPage::registerEntrySlots(); }
    void init() {
        f.setUp();
        // A request for goods is answered with an empty list, so the goods in a test are those it
        // put there itself.
        f.api->on("goods_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    }
    void cleanup() {
        // The widgets go before the environment whose container they read. The null window also
        // makes the next test build its own.
        m_window.reset();
        m_nav = nullptr;
        m_home = nullptr;
        f.tearDown();
    }

    // Opened from the rail with a goods chosen: name, preset price and the count focused; the
    // line typed is appended with the draft's buyer, type 3 and no date, and nothing is sent.
    void newLineAppended() {
        signIn(true);
        UserInfo oper = authSampleUser(1);
        oper.id = 3;
        // The stored user gets id 3, which the expected text below shows as the line's oper_id.
        MoStorage::setUserinfo(oper);
        // Two lines already in the draft show that the new one goes to the end and leaves them
        // alone.
        draft().replaceBatchSaleData({line("a", "1", "1", "1"), line("b", "1", "1", "1")});
        draft().setPriceByCount(true);
        draft().setBuyerItem(zhang());
        draft().setGoodsItem(cabbage());
        auto *page = open();
        QVERIFY(page);
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("白菜"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("2.5"));
        QCOMPARE(page->engine()->focusIndex(), int(CT::goodsCount));
        QTRY_COMPARE(QApplication::focusWidget(), input(page, CT::goodsCount));
        // Neither row is on this form, so the buyer of the line has to come from the draft.
        QVERIFY(!page->form()->row(int(CT::buyerName)) && !page->form()->row(int(CT::saleDate)));
        // Sent to whatever has the focus, so the count must be ready for typing without a click.
        // The count of 4 at the preset 2.5 gives 10, and with no extra amounts the due is 10 as
        // well.
        QTest::keyClicks(QApplication::focusWidget(), "4");
        QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("10"));
        QCOMPARE(page->engine()->text(CT::shouldAmount), QStringLiteral("10"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);  // a second press adds nothing
        QTRY_COMPARE(m_nav->depth(), 1);
        QCOMPARE(names(lines()), (QStringList{"a", "b", QStringLiteral("白菜")}));
        // The whole text is compared, so an added, missing or reordered key fails too. The weight
        // left empty is written as 0, and the debt is the full 10 because nothing was paid.
        QCOMPARE(AddSaleItem::contentText({lines().last()}),
                 QStringLiteral(
                     R"([{"buyer_id":12,"oper_id":3,"goods_name":"白菜","count":"4","weight":"0","unit":"2.5","unit_name":"件","total_amount":"10","should_amount":"10","debt":"10","is_mljq":0,"is_calculate_by_count":1,"state":0,"sale_date":0,"type":3,"modify_date":0,"operate_date":0,"weight_unit":1,"gross_weight":"0","tare_weight":"0"}])"));
        QCOMPARE(f.api->requestsTo("add_sale").size(), 0);
        QCOMPARE(f.log->newLines(), QStringList());
        // Goods and buyer stay in the draft; the next opening starts with fresh inputs.
        QCOMPARE(f.container->read(AddSaleProvider::goodsItem).id, 7);
        QCOMPARE(f.container->read(AddSaleProvider::buyerItem).id, 12);
        auto *again = open();
        QVERIFY(again);
        QCOMPARE(again->engine()->text(CT::goodsCount), QString());
        QCOMPARE(again->engine()->text(CT::goodsPrice), QStringLiteral("2.5"));
    }

    // QTest runs editLine once for each row. Indexes are zero-based, so 1 means the second line,
    // while 5 lies past the three lines and falls back to appending.
    void editLine_data() {
        QTest::addColumn<int>("editIndex");  // -1: none
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("line 2 replaced") << 1 << true << QStringList{"a", QStringLiteral("白菜"), "c"};
        QTest::newRow("past the end appends") << 5 << true << QStringList{"a", "b", "c", QStringLiteral("白菜")};
        QTest::newRow("-1 appends") << -1 << true << QStringList{"a", "b", "c", QStringLiteral("白菜")};
        QTest::newRow("cancel changes nothing") << 1 << false << QStringList{"a", "b", "c"};
    }
    void editLine() {
        QFETCH(int, editIndex);
        QFETCH(bool, confirm);
        QFETCH(QStringList, expected);
        signIn(true);
        // The lines have different counts and totals, so the 2 and 6 read from the form can only
        // be those of line b.
        const QList<AddSaleItem> before{line("a", "1", "1", "1"), line("b", "2", "3", "6"), line("c", "5", "1", "5")};
        draft().replaceBatchSaleData(before);
        draft().setPriceByCount(true);
        draft().setGoodsItem(cabbage());
        // The table cannot hold an empty optional, so -1 is turned into one here.
        auto *page = open(editIndex == -1 ? std::nullopt : std::optional<int>(editIndex));
        QVERIFY(page);
        if (editIndex == 1) {
            QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("b"));
            QCOMPARE(page->engine()->text(CT::goodsCount), QStringLiteral("2"));
            QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("6"));
            // Changing the goods of the edited line changes its name but leaves its price at 3.
            // The other rows take their goods from the draft.
            page->engine()->pickGoods(cabbage());
        } else {
            QCOMPARE(page->engine()->text(CT::goodsCount), QString());  // an empty form
        }
        typeInto(page, CT::goodsCount, "8");
        QTest::mouseClick(confirm ? page->saveButton() : page->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->depth(), 1);
        const QList<AddSaleItem> after = lines();
        QCOMPARE(names(after), expected);
        for (int i = 0; i < before.size(); ++i)
            if (i != editIndex || !confirm)
                QCOMPARE(after[i].toJson().toText(), before[i].toJson().toText());
        if (confirm) {
            // An edited line stays at its place, while an appended one is the last.
            const AddSaleItem &saved = editIndex == 1 ? after[1] : after.last();
            QCOMPARE(saved.count.value_or(QString()), QStringLiteral("8"));
            // By pieces at the edited line's price 3, or the new line's preset 2.5.
            QCOMPARE(saved.total_amount.value_or(QString()), editIndex == 1 ? QStringLiteral("24") : QStringLiteral("20"));
        }
    }

    // A reverse-priced line opens with the total editable and the price derived; its goods, not in
    // the list, must be picked again; another goods picked while editing keeps price and focus.
    void editReverseLineKeepsPriceOnGoodsChange() {
        signIn(true);
        AddSaleItem l = line(QStringLiteral("土豆"), "4", QString(), "120");
        // Leaves the price absent instead of merely empty. The line then has a total of 120 and a
        // count of 4 but no price of its own.
        l.unit.reset();
        draft().replaceBatchSaleData({l});
        // Takes away the goods that signIn put in, so the line's goods cannot be found by name.
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData(QList<GoodsItem>{}, false, false);
        auto *page = open(0);
        QVERIFY(page);
        QVERIFY(f.api->waitForRequests(1));  // the goods list was never loaded: it is asked for
        QCOMPARE(f.api->requestsTo("goods_list").size(), 1);
        // The test sets neither switch itself. Both are on in the draft once the line is open, and
        // other forms that share the draft see the same.
        QVERIFY(f.container->read(AddSaleProvider::isCalcPriceConverse));
        QVERIFY(f.container->read(AddSaleProvider::isPriceByCount));
        QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("120"));
        // Derived from the stored values: 120 / 4 = 30.
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("30"));
        QVERIFY(!page->form()->row(int(CT::goodsTotal))->isEffectivelyReadOnly());
        QVERIFY(page->form()->row(int(CT::goodsPrice))->isEffectivelyReadOnly());
        QCOMPARE(page->engine()->focusIndex(), int(CT::goodsCount));
        // A goods not in the list: a made-up one with id 0, which the save refuses.
        QCOMPARE(f.container->read(AddSaleProvider::goodsItem).id, 0);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(f.toast.shown, QStringList{QStringLiteral("请选择货品")});
        page->engine()->pickGoods(radish());
        QTRY_COMPARE(page->engine()->text(CT::goodsName), QStringLiteral("萝卜"));
        // The price remains the derived 30 and does not become the 9 preset on the new goods. The
        // unit does follow the goods, as the last check shows.
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("30"));
        QCOMPARE(page->engine()->focusIndex(), int(CT::goodsCount));
        QCOMPARE(f.container->read(DetailFormProviders::batchAddGoodsUnitState), QStringLiteral("箱"));
    }

    void refusedSaveStaysOpen_data() {
        QTest::addColumn<bool>("penny");
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<bool>("mljq");
        QTest::addColumn<bool>("goods");
        // The number is the ControllerType value of the field. In these tables 2 is the count, 3
        // the weight, 4 the price, 5 the total, 6 the amount paid, 7 the first named amount, 14
        // the gross and 15 the tare weight.
        QTest::addColumn<QStringList>("typed");  // "index=text", in order
        QTest::addColumn<QString>("toast");
        QTest::newRow("no goods") << true << true << false << false << false << QStringList{"2=1"} << "请选择货品";
        QTest::newRow("no weight") << true << false << false << false << true << QStringList{"4=2"} << "请输入重量";
        QTest::newRow("gross 0") << true << false << true << false << true << QStringList{"14=0"} << "请输入毛重";
        QTest::newRow("negative gross") << true << false << true << false << true << QStringList{"14=-5"}
                                        << "毛重不能为负数";
        // The net weight would be 10 - 12 = -2.
        QTest::newRow("tare above gross") << true << false << true << false << true << QStringList{"14=10", "15=12"}
                                          << "货品重量必须大于0";
        // The due for 5 at 2.5 is not below the 12.5 paid, so it is the decimals that refuse this
        // line and not an overpayment.
        QTest::newRow("paid with decimals, whole yuan") << false << true << false << false << true
                                                        << QStringList{"2=5", "6=12.5"}
                                                        << "未开启货品总价保留小数，金额需为整数";
        // One piece at 100000000 is just over the largest amount accepted.
        QTest::newRow("over the limit") << true << true << false << false << true << QStringList{"2=1", "4=100000000"}
                                        << "金额不能超过99999999.99，最多两位小数";
        // The due is 4 x 2.5 = 10, one less than the 11 paid.
        QTest::newRow("paid above due") << true << true << false << false << true << QStringList{"2=4", "6=11"}
                                        << "实收金额不能大于应收金额";
        // One piece at 100.01 with nothing paid leaves 100.01 to be rounded off, one cent over the
        // limit. The accepted cases below hold the other side of this edge, a debt of exactly 100.
        QTest::newRow("round-off, blank limit, 100.01") << true << true << false << true << true
                                                        << QStringList{"4=100.01", "2=1"}
                                                        << "抹零金额不能超过100元，当前欠款100.01元";
    }
    void refusedSaveStaysOpen() {
        QFETCH(bool, penny);
        QFETCH(bool, byCount);
        QFETCH(bool, grossTare);
        QFETCH(bool, mljq);
        QFETCH(bool, goods);
        QFETCH(QStringList, typed);
        QFETCH(QString, toast);
        signIn(penny);
        draft().replaceBatchSaleData({line("a", "1", "1", "1")});
        draft().setPriceByCount(byCount);
        draft().setGrossTareMode(grossTare);
        draft().setMljq(mljq);
        // The goods bring the preset price 2.5, which applies in the cases that do not type a
        // price themselves.
        draft().setGoodsItem(goods ? std::optional<GoodsItem>(cabbage()) : std::nullopt);
        auto *page = open();
        QVERIFY(page);
        for (const QString &step : typed) {
            const int eq = int(step.indexOf('='));
            // The text goes straight into the engine's field, without focus or key events. The
            // step is split at its first equals sign.
            page->engine()->field(step.left(eq).toInt())->setText(step.mid(eq + 1));
        }
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.toast.shown, QStringList{toast});
        // The form is still above the home page, and the draft still holds just its old line.
        QCOMPARE(m_nav->depth(), 2);
        QCOMPARE(names(lines()), QStringList{"a"});
        QCOMPARE(f.log->newLines(), QStringList());  // no validation event for a batch line
        // A refusal must not clear or reformat what was typed, so that the user can correct it.
        for (const QString &step : typed) {
            const int eq = int(step.indexOf('='));
            QCOMPARE(page->engine()->field(step.left(eq).toInt())->text(), step.mid(eq + 1));
        }
    }

    void acceptedLine_data() {
        QTest::addColumn<bool>("penny");
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<bool>("converse");
        QTest::addColumn<bool>("mljq");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // "absent" when left out
        // 4.1 x 15 is 61.5, which a whole yuan book rounds to 62. The next case keeps the 61.5.
        QTest::newRow("4.1 x 15, whole yuan") << false << false << false << false << QStringList{"4=4.1", "3=15"}
                                              << "total_amount" << "62";
        QTest::newRow("4.1 x 15, decimals") << true << false << false << false << QStringList{"4=4.1", "3=15"}
                                            << "total_amount" << "61.5";
        // In reverse pricing the typed total is stored as it is, even in a whole yuan book.
        // Rounding applies to the due: 12.5 goes up to 13 and 12.4 down to 12.
        QTest::newRow("reverse 12.5: total kept") << false << true << true << false << QStringList{"2=5", "5=12.5"}
                                                  << "total_amount" << "12.5";
        QTest::newRow("reverse 12.5: due 13") << false << true << true << false << QStringList{"2=5", "5=12.5"}
                                              << "should_amount" << "13";
        QTest::newRow("reverse 12.4: due 12") << false << true << true << false << QStringList{"2=5", "5=12.4"}
                                              << "should_amount" << "12";
        // A debt of 100 is exactly at the limit, so the line is saved as settled with state 1. The
        // same amounts without round-off keep state 0.
        QTest::newRow("round-off, debt 100 settles") << true << true << false << true
                                                     << QStringList{"4=100", "2=1"} << "state" << "1";
        QTest::newRow("no round-off, debt owed") << true << true << false << false << QStringList{"4=100", "2=1"}
                                                 << "state" << "0";
        // 2 x 3 = 6 is due and 6 is paid. Equality is accepted, and the refusal starts above the
        // due.
        QTest::newRow("paid equals due") << true << true << false << false << QStringList{"4=3", "2=2", "6=6"}
                                         << "debt" << "0";
        // An empty count does not stop the save. The count is written as 0, while the total reads
        // back as empty text and not as 0.
        QTest::newRow("empty count kept") << true << true << false << false << QStringList{"4=3"} << "count" << "0";
        QTest::newRow("empty count, no total") << true << true << false << false << QStringList{"4=3"}
                                               << "total_amount" << "";
        QTest::newRow("named amount left empty") << true << true << false << false << QStringList{"4=3", "2=1"}
                                                 << "add_name_1" << "absent";
        // The named amount is added on top of the goods: 3 x 1 + 2 = 5. Left empty, as in the case
        // before, its key is missing from the line.
        QTest::newRow("named amount counts") << true << true << false << false << QStringList{"4=3", "2=1", "7=2"}
                                             << "should_amount" << "5";
    }
    void acceptedLine() {
        QFETCH(bool, penny);
        QFETCH(bool, byCount);
        QFETCH(bool, converse);
        QFETCH(bool, mljq);
        QFETCH(QStringList, typed);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        signIn(penny, QStringLiteral("运费"));
        draft().setPriceByCount(byCount);
        draft().setCalcPriceConverse(converse);
        draft().setMljq(mljq);
        GoodsItem g = cabbage();
        // Without a preset, the price is the one typed or, in the reverse cases, the one derived
        // from the total.
        g.unit_price.clear();
        draft().setGoodsItem(g);
        auto *page = open();
        QVERIFY(page);
        for (const QString &step : typed) {
            const int eq = int(step.indexOf('='));
            page->engine()->field(step.left(eq).toInt())->setText(step.mid(eq + 1));
        }
        // Calls the save directly, without the button. The draft starts without lines, so one line
        // means that this save went through.
        page->onSave();
        QTRY_COMPARE(lines().size(), 1);
        QCOMPARE(f.toast.shown, QStringList());
        const JsonValue json = lines().first().toJson();
        // Asked by presence, since a comparison of text might not tell a missing key from an empty
        // value.
        if (expected == QLatin1String("absent"))
            QVERIFY(!json.contains(key));
        else
            QCOMPARE(json.value(key).toText(), expected);
    }

    // By keyboard alone: Enter moves on through the typed inputs in their on-screen order, Tab
    // the same, Ctrl+S saves; Esc closes another opening without a change.
    void keyboardOnly() {
        signIn(true, QStringLiteral("运费"));
        draft().setPriceByCount(false);
        auto *page = open();
        QVERIFY(page);
        // The goods by F2: the picker's search, Enter picks; the preset price comes, the count is next.
        QTest::keyClick(m_window.get(), Qt::Key_F2);
        // The focus has to be in a line edit outside the form, which is the picker's search.
        // Typing earlier would send the text to the form.
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) &&
                    !page->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(typeIntoPickerAndPick(m_window.get(), QStringLiteral("白菜")));
        QTRY_COMPARE(QApplication::focusWidget(), input(page, CT::goodsCount));
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("白菜"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("2.5"));
        // Looks once and does not wait, so moving on by key must have taken effect by the time the
        // key call returns.
        const auto at = [&](CT index) { return QApplication::focusWidget() == input(page, index); };
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(at(CT::goodsWeight));
        QTest::keyClicks(QApplication::focusWidget(), "10");
        // Tab stops at the switch inside the weight row, so it takes a second Tab to reach the
        // price.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the 毛重皮重 switch
        QVERIFY(qobject_cast<AddSaleInlineOption *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(at(CT::goodsPrice));
        QCOMPARE(page->engine()->focusIndex(), int(CT::goodsPrice));
        // Priced by weight: 10 x 2.5 = 25. The count of 2 has no part in it.
        QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("25"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the total is computed: skipped
        QVERIFY(at(CT::addAmount1));
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(at(CT::realAmount));
        QTest::keyClicks(QApplication::focusWidget(), "20");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The note is a multi-line input, so its row is asked for a text edit and not for a line
        // edit.
        QCOMPARE(QApplication::focusWidget(), page->form()->row(int(CT::note))->textEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(m_nav->depth(), 1);
        QCOMPARE(lines().size(), 1);
        const AddSaleItem saved = lines().first();
        // The due is 25 + 3 = 28, and with 20 paid the debt is 8. The count is stored too,
        // although the price went by weight.
        QCOMPARE(saved.should_amount.value_or(QString()), QStringLiteral("28"));
        QCOMPARE(saved.debt.value_or(QString()), QStringLiteral("8"));
        QCOMPARE(saved.count.value_or(QString()), QStringLiteral("2"));

        auto *again = open(0);
        QVERIFY(again);
        QTRY_COMPARE(QApplication::focusWidget(), input(again, CT::goodsCount));
        QTest::keyClicks(QApplication::focusWidget(), "9");
        // The 9 typed into the reopened line is dropped, and the draft keeps the count of 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_nav->depth(), 1);
        QCOMPARE(lines().first().count.value_or(QString()), QStringLiteral("2"));
    }

    // A goods tap in the rail of the batch mode, in the list layout, opens the form for a new line
    // with that goods.
    void railTapOpensTheForm() {
        signIn(true);
        // Chooses the list layout over the sheet, the case in which a goods pick leads to this
        // form.
        MoStorage::setBatchExcelSheet(false);
        draft().setSaleType(2);
        draft().setPriceByCount(true);
        // Called here because this test does not go through open(), which would otherwise build
        // the window.
        shell();
        auto *tab = new AddSalePage;
        m_nav->push(tab, {"/add_sale_page", {}, RouteTransition::None});
        QTRY_COMPARE(m_nav->topPage(), tab);
        // Calls the page's handler in place of a tap. The form must then appear by itself, so the
        // test waits for it with shownForm().
        tab->selectGoods(radish());
        auto *page = shownForm();
        QVERIFY(page);
        QCOMPARE(page->engine()->text(CT::goodsName), QStringLiteral("萝卜"));
        QCOMPARE(page->engine()->text(CT::goodsPrice), QStringLiteral("9"));
        QCOMPARE(page->engine()->focusIndex(), int(CT::goodsCount));
        QCOMPARE(f.container->read(DetailFormProviders::batchAddGoodsUnitState), QStringLiteral("箱"));
        // Opening the form does not add a line yet. That takes a save.
        QVERIFY(lines().isEmpty());
    }

    // The switches are the draft's: flipped in the form, they change its rows and stay flipped
    // after a cancel; a tap on the dimmed area keeps the form open.
    void switchesAreTheDraftsShared() {
        signIn(true);
        draft().setPriceByCount(true);
        draft().setGoodsItem(cabbage());
        auto *page = open();
        QVERIFY(page);
        QVERIFY(!page->form()->row(int(CT::goodsWeight)));
        auto *overlay = page->findChild<AddSaleLineOverlay *>();
        QVERIFY(overlay);
        // Measured with the count row alone, before the switch adds a weight row.
        const int shortCard = overlay->cardRect().height();
        QTest::mouseClick(chip(page, CT::goodsCount), Qt::LeftButton);
        QTRY_VERIFY(!f.container->read(AddSaleProvider::isPriceByCount));
        QTRY_VERIFY(page->form()->row(int(CT::goodsWeight)));
        // The card grows by the new row once the queued relayout has run.
        QTRY_COMPARE(overlay->cardRect().height(), shortCard + page->form()->row(int(CT::goodsWeight))->height() + 7);
        QTest::mouseClick(chip(page, CT::goodsWeight), Qt::LeftButton);
        QTRY_VERIFY(f.container->read(AddSaleProvider::isGrossTareMode));
        QTRY_VERIFY(input(page, CT::tareWeight));
        typeInto(page, CT::grossWeight, "30");
        typeInto(page, CT::tareWeight, "-2");
        // A negative tare adds to the weight: 30 - (-2) = 32, and 32 x 2.5 = 80.
        QCOMPARE(page->engine()->text(CT::goodsWeight), QStringLiteral("32"));
        QCOMPARE(page->engine()->text(CT::goodsTotal), QStringLiteral("80"));
        // The point near the page's corner lies outside the card. As nothing should happen, there
        // is no condition to wait for, so a fixed pause gives a wrong close time to show.
        QTest::mouseClick(m_nav->topPage(), Qt::LeftButton, {}, QPoint(5, 5));
        settle(60);
        QCOMPARE(m_nav->depth(), 2);
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->depth(), 1);
        QVERIFY(lines().isEmpty());
        // Cancel discards the inputs but not the switches, because these were written to the draft
        // when they were flipped.
        QVERIFY(!f.container->read(AddSaleProvider::isPriceByCount));
        QVERIFY(f.container->read(AddSaleProvider::isGrossTareMode));
    }

    // The card follows the window: 560 wide at the bottom from 720, the width less 28 at the top
    // below it, and back.
    void followsResize() {
        signIn(true);
        // Built before open(), which would otherwise create the window at its default size.
        shell(QSize(1280, 800));
        auto *page = open();
        QVERIFY(page);
        auto *overlay = page->findChild<AddSaleLineOverlay *>();
        QVERIFY(overlay);
        // Resizes the window and waits for the card to follow, since the new layout may come later
        // than the resize. The card must be centred: at 1280 wide a card of 560 starts at x = 360,
        // and at 700 one of 672 starts at 14.
        const auto check = [&](QSize size, int cardWidth, bool top) {
            m_window->resize(size);
            QTRY_COMPARE(overlay->cardRect().width(), cardWidth);
            QTRY_COMPARE(overlay->cardRect().x() + cardWidth / 2, size.width() / 2);
            if (top)
                QTRY_COMPARE(overlay->cardRect().top(), 6);
            else
                QTRY_COMPARE(overlay->cardRect().bottom(), size.height() - 12 - 1);
        };
        check(QSize(1280, 800), 560, false);
        check(QSize(700, 900), 672, true);
        // Going back to the first size shows that the narrow layout leaves nothing behind.
        check(QSize(1280, 800), 560, false);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBatchLineForm)
#include "tst_batch_line_form.moc"
