/*
 * Runs the batch entry page in a window against a loopback server and checks its line states,
 * texts, submitting, layouts and keys. A case signs in, fills the shared draft through its
 * notifier, opens the page on a navigator and then compares what the page shows, what the draft
 * holds and what the server received. The draft lives in the fixture's container and not in the
 * page, so a case can change it before or after opening, and it outlasts a closed page. Teardown
 * order matters: the window goes first, then the fixture, then the fixed clock. Choices kept in
 * static places, such as the stored layout and the line form opener, are put back between cases.
 */
#include <QtTest/QTest>

#include <QApplication>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/buyer_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/detail_form_engine.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/batch_add_record_page.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "home/page/add_sale/batch_record_page.h"
#include "home/page/add_sale/detail_record_form.h"
#include "home/page/add_sale/simple_record_page.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "home/provider/home_provider.h"
#include "login/auth_test_fixture.h"
#include "routers/navigator.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "support/picker_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/entity_control_styles.h"
#include "widgets/focus_border_text_field.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "util/string_extension.h"

// Test data columns carry whole lines, and QTest::addColumn needs a declared meta type for that.
// The macro has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(AddSaleItem)

namespace {


// The buyer whom the submit cases expect to be sent. The checks look for id 12 in the content that
// reaches the server.
BuyerItem wang() {
    BuyerItem b;
    b.id = 12;
    b.name = QStringLiteral("王五");
    return b;
}

// A second buyer for the cases where another form has its own. With id 15 a mix-up shows at once
// where 12 is expected.
BuyerItem zhang() {
    BuyerItem b;
    b.id = 15;
    b.name = QStringLiteral("张三");
    return b;
}

// A line as the line form or the grid leaves it: by weight unless `byCount`.
AddSaleItem line(const QString &goods, const QString &count, const QString &weight, const QString &total,
                 bool byCount = false) {
    // Starts as an unpaid line priced at 2, in weight unit 1. The cases change single fields from
    // here, so a change to these defaults shifts many expected texts and sums.
    AddSaleItem l;
    l.oper_id = 21;
    l.goods_name = goods;
    // An empty count leaves the field as it was made, while the weight is assigned even when
    // empty. A case that needs a line with no weight at all calls reset() on it afterwards.
    if (!count.isEmpty())
        l.count = count;
    l.weight = weight;
    l.unit = QStringLiteral("2");
    l.unit_name = QStringLiteral("件");
    l.total_amount = total;
    // The amount due and the debt start equal to the total, as nothing has been received yet. A
    // case that sets a received amount has to bring the debt in line itself: total 50 with 50.00
    // received goes with debt 0.
    l.should_amount = total;
    l.debt = total;
    l.is_mljq = 0;
    l.is_calculate_by_count = byCount ? 1 : 0;
    l.state = 0;
    l.sale_date = 0;
    l.type = 3;
    l.weight_unit = 1;
    l.gross_weight = QStringLiteral("0");
    l.tare_weight = QStringLiteral("0");
    return l;
}

// Two lines by weight around one by count, at price 2: 10 x 2 = 20, 3 x 2 = 6 and 5 x 2 = 10, so
// the batch comes to 36. The list is built afresh on each call, which lets the cases use it both
// as the input and as the untouched value to compare with.
QList<AddSaleItem> threeLines() {
    return {line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("20")),
            line(QStringLiteral("萝卜"), QStringLiteral("3"), {}, QStringLiteral("6"), true),
            line(QStringLiteral("土豆"), {}, QStringLiteral("5"), QStringLiteral("10"))};
}

}  // namespace

// The batch entry page: line states and texts, the submit chain against the loopback server,
// the layouts and the keyboard.
class TestBatchRecordPage : public QObject {
    Q_OBJECT

    AuthFixture f;
    // Holds the window that open() shows the page in. Resetting it is how a case closes the page,
    // for instance while a request is still held.
    std::unique_ptr<QWidget> m_window;
    // A plain pointer into the window's content, set back to null in cleanup and not deleted
    // there.
    Navigator *m_nav = nullptr;
    // Time stands still unless a case advances it, so the moment a page was built can be compared
    // to the second.
    std::unique_ptr<FixedClock> m_clock;

    // Looked up in the container at each use and not kept, so the same helper serves before and
    // after an account reset.
    AddSaleNotifier &draft() { return f.container->notifier(AddSaleProvider::addSaleState); }
    // `ml` becomes the book's round-off limit and `penny` says whether the book takes decimals.
    // Type 2 is the sale type the batch works under; the cases that go through the quick form set
    // 1 and those for the detailed form 0, and both return to 2. With user type 2 the missing
    // party is asked for as the seller.
    void signIn(qint64 userType = 1, const QString &ml = {}, bool penny = true) {
        f.container->notifier(UserProviders::userInfo).loginSuccess(authSampleUser(userType));
        BookInfo b = authSampleBook();
        b.is_penny = penny ? 1 : 0;
        b.ml_amount = ml;
        f.container->notifier(BookProviders::bookInfo).onSuccess(b);
        draft().setSaleType(2);
    }
    // Gives null when the window could not be shown, so callers check the result with QVERIFY.
    // QVERIFY leaves its function without a value and therefore can't be used in here.
    BatchRecordPage *open(QSize size = QSize(1280, 800)) {
        auto *page = new BatchRecordPage;
        if (!showOnNavigator(m_window, m_nav, size, page, QStringLiteral("/batch")))
            return nullptr;
        // QApplication::focusWidget() gives a widget only for an active window, and the keyboard
        // cases compare against it all the time.
        QApplication::setActiveWindow(m_window.get());
        settle();
        return page;
    }
    // The goods of threeLines() in the goods holder, as the pickers list them.
    void seedGoods() {
        QList<GoodsItem> goods;
        for (const AddSaleItem &l : threeLines()) {
            GoodsItem g;
            // The size is read before the append, so the ids run 5, 6, 7 in the order of
            // threeLines(). The quick form case picks 白菜 by hand with the same id 5.
            g.id = goods.size() + 5;
            g.name = l.goods_name;
            g.unit = QStringLiteral("件");
            goods << g;
        }
        // Puts the list straight into the holder through the test hook. The cases that count
        // requests rely on the pickers having goods without a list request of their own.
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData(goods, false, true);
    }
    // The page over three lines for 王五, signed in.
    BatchRecordPage *openWithLines(QSize size = QSize(1280, 800)) {
        // The draft is filled before the page is made, so the page starts out with lines and
        // buyer. Cases about following later changes open first and fill afterwards.
        signIn();
        draft().replaceBatchSaleData(threeLines());
        draft().setBatchBuyerItem(wang());
        return open(size);
    }
    void press(BatchRecordPage *page) { QTest::mouseClick(page->submitButton(), Qt::LeftButton); }
    // The line form shown over the page.
    BatchAddRecordPage *lineForm() {
        // A form that has been closed can still be a child of the window while hidden, so
        // visibility decides. `!lineForm()` therefore means that no form is showing, not that the
        // object has been deleted.
        for (BatchAddRecordPage *form : m_window->findChildren<BatchAddRecordPage *>())
            if (form->isVisible())
                return form;
        return nullptr;
    }
    BaseDialog *dialog() {
        // Looks in the topmost layer alone. The result is null both without a layer and when that
        // layer holds something other than a dialog, such as a picker sheet.
        OverlayLayer *top = OverlayHost::of(m_window.get())->topLayer();
        return top ? top->findChild<BaseDialog *>() : nullptr;
    }
    // Narrowed to the save endpoint, in the order of arrival; the retry case relies on that order
    // when it compares one try with the next by index.
    QList<FakeApiRequest> sales() { return f.api->requestsTo(QStringLiteral("add_sale")); }
    // The lines travel as JSON text inside a string field of the JSON body, so they take a second
    // parse. The result is an array with one entry per line of the batch.
    JsonValue contentOf(const FakeApiRequest &r) {
        return JsonValue::parse(r.json().value(QStringLiteral("content")).toString());
    }

private Q_SLOTS:
    // A static setting of the overlay and not part of the fixture, so once for the whole run is
    // enough.
    void initTestCase() { SaleSaveSuccessOverlay::setManualClock(true); }
    void init() {
        // Ten minutes before midnight, so advancing one hour gives 00:50:07 on the next day and a
        // date taken at the wrong moment shows up as another day. The 7 seconds tell a full time
        // from one cut to minutes.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 23, 50, 7));
        f.setUp();
        f.api->setSignatureCheck(false);
        // The answers have to be in place before a case opens its page, since the page and its
        // pickers may ask for lists as soon as they exist.
        answerListsEmpty(*f.api);
        // Success is the default answer. A case that needs a failure calls on() for the same
        // endpoint again, which replaces this one.
        f.api->on("add_sale", FakeApi::ok());
        // The layout choice is stored outside the page and would carry over from the case before.
        // Each case starts on the list; one for the grid sets the choice before open(), because
        // the page reads it when it is built.
        MoStorage::setBatchExcelSheet(false);
    }
    void cleanup() {
        // First of all the page and its forms go, while the container, the server and the clock
        // they work with still exist.
        m_window.reset();
        m_nav = nullptr;
        // The opener is static, and a case may have registered a lambda that refers to its own
        // local variables. Left in place it would be called with those gone.
        AddSaleEntrySlots::setBatchLineFormOpener({});
        f.tearDown();
        m_clock.reset();
    }

    // ---- line rules ----

    void status_data() {
        // The row's line is judged under the round-off limit in `ml`; a blank limit is a case of
        // its own. The summary figure is given apart from the status because the two don't follow
        // from each other: an unfinished line can still add its debt.
        QTest::addColumn<AddSaleItem>("item");
        QTest::addColumn<QString>("ml");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("metric");  // the compact card's "欠" figure
        QTest::addColumn<QString>("summaryDebt");
        // The price is unset here. A weight and a total are enough for a line to be complete, and
        // the whole 30 is owed.
        AddSaleItem weighed = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("30"));
        weighed.unit.reset();
        QTest::newRow("weight and total, no price: complete") << weighed << QString() << "欠 ¥30" << "¥30" << "30";
        // By pieces the count is what matters, so the weight of 10 doesn't complete the line. Its
        // debt of 30 goes into the summary all the same.
        AddSaleItem noCount = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("30"), true);
        QTest::newRow("by pieces without a count") << noCount << QString() << "未完成" << "未完成" << "30";
        // The helper sets the total to an empty string and the reset then makes it absent. The
        // debt is left empty, which the summary adds as 0.
        AddSaleItem noTotal = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), {});
        noTotal.total_amount.reset();
        QTest::newRow("no total") << noTotal << QString() << "未完成" << "未完成" << "0";
        // Of 100 due, 70 came in and the remaining 30 is rounded off. With the limit blank this
        // still counts as settled, and the waived 30 stays out of the summary.
        AddSaleItem roundOff = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("100"));
        roundOff.real_amount = QStringLiteral("70");
        roundOff.debt = QStringLiteral("30");
        roundOff.is_mljq = 1;
        QTest::newRow("round-off 30, blank limit") << roundOff << QString() << "已结清" << "已结清" << "0";
        // The same line with 120 left open. A blank limit is thus not an unlimited one: 30 passes
        // and 120 is owed in full. The received -20 keeps the sum right, as -20 + 120 = 100.
        roundOff.debt = QStringLiteral("120");
        roundOff.real_amount = QStringLiteral("-20");
        QTest::newRow("round-off 120 over the limit") << roundOff << QString() << "欠 ¥120" << "¥120" << "120";
        // The limit is inclusive, so a debt of 100 under a limit of 100 is settled. The blanks
        // around the figure check that the text is trimmed before it is read as a number.
        roundOff.debt = QStringLiteral("100");
        roundOff.real_amount = QStringLiteral("0");
        QTest::newRow("round-off exactly at limit 100") << roundOff << QStringLiteral(" 100 ") << "已结清" << "已结清"
                                                        << "0";
        // "50.00" received against "50" due has to match as numbers, not as text. The line is then
        // settled although its state still says 0.
        AddSaleItem paid = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("50"));
        paid.real_amount = QStringLiteral("50.00");
        paid.debt = QStringLiteral("0");
        paid.state = 0;
        QTest::newRow("due equals paid, state 0") << paid << QString() << "已结清" << "已结清" << "0";
        // An empty debt on an unpaid line reads as 0. The status text keeps the currency sign
        // while the card's figure is a bare 0, hence two different expectations.
        AddSaleItem owing = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("50"));
        owing.debt = QString();
        QTest::newRow("owing, empty debt") << owing << QString() << "欠 ¥0" << "0" << "0";
        // State 1 settles the line by itself, though nothing was received against the 50. Unlike a
        // round-off, its debt of 12.5 is still added to the summary.
        AddSaleItem settled = owing;
        settled.state = 1;
        settled.debt = QStringLiteral("12.5");
        QTest::newRow("state 1") << settled << QString() << "已结清" << "已结清" << "12.5";
    }
    void status() {
        QFETCH(AddSaleItem, item);
        QFETCH(QString, ml);
        QFETCH(QString, status);
        QFETCH(QString, metric);
        QFETCH(QString, summaryDebt);
        // The limit reaches the rule through the book, so it has to be there before the status is
        // resolved and before the page is opened.
        signIn(1, ml);
        // The rule is a static function of the line and the book and is checked here without a
        // page. A failure above open() lies in the rule, one below it in what the page shows.
        const BatchRecordStatusInfo info =
            BatchRecordPage::resolveBatchRecordStatus(item, f.container->read(BookProviders::bookInfo));
        QCOMPARE(info.text, status);
        // Anything that is neither unfinished nor settled is taken as owing, whatever amount its
        // text carries.
        const QColor expected = status == "未完成" ? QColor(0x7B5EA7) : status == "已结清" ? QColor(0x43A047)
                                                                                             : QColor(0xF44336);
        QCOMPARE(info.color, expected);
        QCOMPARE(BatchRecordPage::debtMetricValue(info, item), metric);
        // The summary adds what the lines owe, as the page shows it.
        draft().replaceBatchSaleData({item});
        // A width of 600 brings the compact layout, the one whose cards are read below.
        auto *page = open(QSize(600, 800));
        QVERIFY(page);
        QCOMPARE(page->debtText(), QStringLiteral("欠款 ") + summaryDebt + QStringLiteral(" 元"));
        QCOMPARE(page->countText(), QStringLiteral("共 1 条"));
        // The compact card shows the status figure unless the line is settled.
        const QStringList card = page->compactList()->cardTexts(0);
        // QStringList::contains matches a whole entry, so this looks for the bare label "欠" and
        // isn't satisfied by a status such as "欠 ¥30".
        QCOMPARE(card.contains(QStringLiteral("欠")), status != "已结清");
        QCOMPARE(card.contains(metric), true);
    }

    void texts_data() {
        QTest::addColumn<AddSaleItem>("item");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("adjust");
        // 5 pieces at 12 make 60. The weight is empty, so no weight part may show up in the text.
        AddSaleItem pieces = line(QStringLiteral("白菜"), QStringLiteral("5"), {}, QStringLiteral("60"), true);
        pieces.unit = QStringLiteral("12");
        pieces.weight = QString();
        QTest::newRow("pieces") << pieces << "5件 x ¥12/件 = ¥60" << "";
        // Without a unit name the text falls back to 件, the same result as the row above.
        AddSaleItem noUnitName = pieces;
        noUnitName.unit_name.reset();
        QTest::newRow("pieces without a unit name") << noUnitName << "5件 x ¥12/件 = ¥60" << "";
        // Weight unit 2 shows as 公斤 in both places, where unit 1 shows as 斤: 10 x 3.05 = 30.5.
        // Gross and tare are "0" from the helper, and zeros bring out no bracket.
        AddSaleItem kg = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("30.5"));
        kg.unit = QStringLiteral("3.05");
        kg.weight_unit = 2;
        QTest::newRow("kilograms") << kg << "10公斤 x ¥3.05/公斤 = ¥30.5" << "";
        // Gross 10 less tare 2 gives the net 8, and 8 x 2 = 16. With real gross and tare figures
        // the text spells out that subtraction in front of the price.
        AddSaleItem gross = line(QStringLiteral("白菜"), {}, QStringLiteral("8"), QStringLiteral("16"));
        gross.gross_weight = QStringLiteral("10");
        gross.tare_weight = QStringLiteral("2");
        QTest::newRow("gross and tare") << gross << "(10斤(毛重)-2斤(皮重)=8斤) x ¥2/斤 = ¥16" << "";
        // Weight and price are absent, not just empty, which leaves the total as the one thing to
        // show.
        AddSaleItem onlyTotal = line(QStringLiteral("白菜"), {}, {}, QStringLiteral("60"));
        onlyTotal.weight.reset();
        onlyTotal.unit.reset();
        QTest::newRow("only a total") << onlyTotal << "货款 ¥60" << "";
        // With a weight but an empty price there is nothing to multiply, so the text puts the two
        // figures side by side.
        AddSaleItem noPrice = line(QStringLiteral("白菜"), {}, QStringLiteral("4"), QStringLiteral("60"));
        noPrice.unit = QString();
        QTest::newRow("weight and total") << noPrice << "4斤，货款 ¥60" << "";
        // A line as constructed, with none of the helper's defaults, gives the placeholder text
        // and no adjustments.
        AddSaleItem nothing;
        QTest::newRow("nothing") << nothing << "待完善明细" << "";
        // The first addition has a name and gets it in brackets. The second is empty and is left
        // out, and the deduction has no name and so no brackets. 2.50 is shown as 2.5, and two
        // blanks separate the parts.
        AddSaleItem adjusted = onlyTotal;
        adjusted.add_amount_1 = QStringLiteral("5");
        adjusted.add_name_1 = QStringLiteral("运费");
        adjusted.add_amount_2 = QString();
        adjusted.sub_amount_2 = QStringLiteral("2.50");
        QTest::newRow("custom amounts") << adjusted << "货款 ¥60" << "+¥5(运费)  -¥2.5";
    }
    void texts() {
        QFETCH(AddSaleItem, item);
        QFETCH(QString, detail);
        QFETCH(QString, adjust);
        // Both texts are static functions of the line alone, so this case needs neither a sign-in
        // nor a page.
        QCOMPARE(BatchRecordPage::buildSaleDetailText(item), detail);
        QCOMPARE(BatchRecordPage::buildAdjustText(item), adjust);
    }

    // ---- submit ----

    void refusals_data() {
        // Each row breaks at least one condition of a submit. Where a row breaks several, the
        // expected toast fixes which check comes first.
        QTest::addColumn<QList<AddSaleItem>>("lines");
        QTest::addColumn<bool>("withBuyer");
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<QString>("toast");
        // By weight with an empty weight: unfinished, though the total is there.
        AddSaleItem open1 = line(QStringLiteral("白菜"), {}, QString(), QStringLiteral("20"));
        // By pieces with neither a count nor a total. Two things are lacking, yet it counts as one
        // unfinished record in the message.
        AddSaleItem open2 = line(QStringLiteral("萝卜"), {}, QStringLiteral("3"), QString(), true);
        open2.total_amount.reset();
        // 10 gross less 12 tare gives -2. The weight is filled in, so the line counts as finished
        // and has to be stopped by the check for a weight above 0.
        AddSaleItem negative = line(QStringLiteral("土豆"), {}, QStringLiteral("-2"), QStringLiteral("20"));
        negative.gross_weight = QStringLiteral("10");
        negative.tare_weight = QStringLiteral("12");
        AddSaleItem zero = line(QStringLiteral("土豆"), {}, QStringLiteral("0"), QStringLiteral("20"));
        // Lines and buyer are both missing, and the message is about the lines. An empty batch is
        // reported before a missing buyer.
        QTest::newRow("nothing at all") << QList<AddSaleItem>{} << false << qint64(1) << "请先添加批量记录";
        QTest::newRow("no buyer") << threeLines() << false << qint64(1) << "请选择买家";
        // The same situation as the row above under user type 2, where the other party is the
        // seller.
        QTest::newRow("no seller") << threeLines() << false << qint64(2) << "请选择卖家";
        // Two of five lines are unfinished. The number in the toast counts those two and not the
        // whole batch.
        QTest::newRow("two unfinished")
            << (threeLines() << open1 << open2) << true << qint64(1) << "有 2 条记录未完成，请完善后再提交";
        // The buyer and the weight are both lacking here, and the toast asks for the buyer.
        // Unfinished lines come up once a buyer is set.
        QTest::newRow("unfinished before the buyer is asked")
            << QList<AddSaleItem>{open1} << false << qint64(1) << "请选择买家";
        // Three good lines don't carry a bad one through: the weight check looks at the lines one
        // by one and refuses the batch as a whole.
        QTest::newRow("gross below tare") << (threeLines() << negative) << true << qint64(1) << "货品重量必须大于0";
        // Zero is a filled-in weight, so the line isn't reported as unfinished, but it fails the
        // check for a weight above 0.
        QTest::newRow("weight 0") << QList<AddSaleItem>{zero} << true << qint64(1) << "货品重量必须大于0";
    }
    void refusals() {
        QFETCH(QList<AddSaleItem>, lines);
        QFETCH(bool, withBuyer);
        QFETCH(qint64, userType);
        QFETCH(QString, toast);
        signIn(userType);
        draft().replaceBatchSaleData(lines);
        if (withBuyer)
            draft().setBatchBuyerItem(wang());
        auto *page = open();
        QVERIFY(page);
        press(page);
        settle();
        // Comparing the whole list also proves that one toast was shown and not one per failed
        // check.
        QCOMPARE(f.toast.shown, QStringList{toast});
        QVERIFY(page->submitButton()->isEnabled());
        // Counts requests of every kind, not just saves, so opening the page must not have sent
        // one either.
        QCOMPARE(f.api->requestCount(), 0);
        // The checks change nothing.
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData, lines);
    }

    void submitSendsOnce_data() {
        // With several lines the success message gives their number, with a single one the name of
        // its goods. The amounts are the totals added up: 20 + 6 + 10 = 36, and 20 for the first
        // line alone.
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<double>("amount");
        QTest::newRow("three lines") << 3 << StringExtension::isolated("王五") + " · 共3笔" << 36.0;
        QTest::newRow("one line") << 1 << StringExtension::isolated("王五") + " · " + StringExtension::isolated("白菜") << 20.0;
    }
    void submitSendsOnce() {
        QFETCH(int, lineCount);
        QFETCH(QString, subtitle);
        QFETCH(double, amount);
        signIn();
        draft().replaceBatchSaleData(threeLines().mid(0, lineCount));
        auto *page = open();
        QVERIFY(page);
        // The clock hasn't moved since open(), so this is the second the page was built in. It is
        // kept because the clock is advanced before the submit.
        const qint64 built = m_clock->now().toSecsSinceEpoch();
        QCOMPARE(page->dateText(), QStringLiteral("2026-03-05"));
        // Set with the page already open, to check that the buyer field follows the draft.
        draft().setBatchBuyerItem(wang());
        QCOMPARE(page->buyerText(), QStringLiteral("王五"));
        // Past midnight the unpicked date stays the moment the page was built.
        m_clock->advanceSecs(3600);
        // The reply is held back so that the page stays in its saving state while further submits
        // are tried.
        f.api->hold(QStringLiteral("add_sale"));
        press(page);
        // Checked right after the click, with no event loop in between: the page has to lock
        // itself within the click, or a quick second one would get through.
        QVERIFY(!page->submitButton()->isEnabled());
        QVERIFY(page->isSaving());
        // Two ways round the disabled button, a direct call of the handler and Ctrl+S. Neither may
        // lead to a second request.
        hooks(page)._onSave();
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.api->waitForHeld(QStringLiteral("add_sale")));
        // Gives a wrongly started second save time to arrive before the requests are counted.
        settle();
        QCOMPARE(sales().size(), 1);
        const JsonValue content = contentOf(sales().first());
        QCOMPARE(content.size(), lineCount);
        // The lines were made with sale_date 0 and no buyer set by the helper. Both are stamped on
        // each line at the submit, and the order of the lines is kept.
        for (int i = 0; i < lineCount; ++i) {
            QCOMPARE(content.at(i).value(QStringLiteral("buyer_id")).toInt(), qint64(12));
            QCOMPARE(content.at(i).value(QStringLiteral("sale_date")).toInt(), built);
            QCOMPARE(content.at(i).value(QStringLiteral("goods_name")).toString(), threeLines().at(i).goods_name);
        }
        QVERIFY(!sales().first().header("session").isEmpty());
        f.api->release(QStringLiteral("add_sale"));
        QTRY_VERIFY(page->submitButton()->isEnabled());
        settle();
        // Counted again after the reply, since a submit that had been queued instead of dropped
        // would go out now.
        QCOMPARE(sales().size(), 1);
        QVERIFY(f.toast.shown.isEmpty());
        // Success is told by the overlay, which is why no toast is expected just above.
        SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
        QVERIFY(overlay);
        QCOMPARE(overlay->info().title, QStringLiteral("记账成功"));
        QCOMPARE(overlay->info().subtitle(), subtitle);
        QCOMPARE(overlay->info().amount, Decimal::fromDouble(amount));
        // Cleared: no lines, no buyer, the date of now; the dashboard and the repayments reload.
        QVERIFY(f.container->read(AddSaleProvider::addSaleState).saleData.isEmpty());
        QCOMPARE(page->countText(), QStringLiteral("共 0 条"));
        QCOMPARE(page->buyerText(), QString());
        // The new date comes from the advanced clock, 00:50:07 on the 6th. The date of the batch
        // just sent must not stay behind for the next one.
        QCOMPARE(page->saleDate(), m_clock->now().toSecsSinceEpoch());
        QCOMPARE(page->dateText(), QStringLiteral("2026-03-06"));
        QVERIFY(f.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(f.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
        QVERIFY(page->emptyView()->isVisible());
    }

    // A book without decimals: a decimal amount in a line stops the batch with the forms' message,
    // whichever way the line got it; nothing is sent.
    void wholeYuanBookRefusesDecimals_data() {
        // Names the amount that gets the half yuan in this row.
        QTest::addColumn<QString>("field");
        QTest::newRow("received") << "real";
        QTest::newRow("total") << "total";
        QTest::newRow("custom amount") << "add1";
    }
    void wholeYuanBookRefusesDecimals() {
        QFETCH(QString, field);
        signIn(1, {}, false);
        AddSaleItem l = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("20"));
        // 10.5 received and 9.5 owed still make 20, so the total stays whole and can't be what
        // stops the batch.
        if (field == QLatin1String("real")) {
            l.real_amount = QStringLiteral("10.5");
            l.debt = QStringLiteral("9.5");
        } else if (field == QLatin1String("total")) {
            // Due and debt move along with the total to keep the line consistent; nothing has been
            // received on it.
            l.total_amount = l.should_amount = l.debt = QStringLiteral("20.5");
        } else {
            // The custom amount alone has a decimal here, while total, due and debt stay at 20.
            l.add_amount_1 = QStringLiteral("0.5");
        }
        draft().replaceBatchSaleData({l});
        draft().setBatchBuyerItem(wang());
        auto *page = open();
        QVERIFY(page);
        press(page);
        settle(100);
        QVERIFY2(f.toast.shown == QStringList{QStringLiteral("未开启货品总价保留小数，金额需为整数")},
                 qPrintable(f.toast.shown.join(QStringLiteral(" | "))));
        QVERIFY(sales().isEmpty());
        QVERIFY(!page->isSaving());
        // Whole yuan goes.
        l.real_amount = QStringLiteral("10");
        // Sets back what any of the three rows changed: 10 received and 10 owed make 20, and the
        // custom amount is gone. The same page then has to send, so a refusal leaves nothing
        // locked.
        l.debt = QStringLiteral("10");
        l.total_amount = l.should_amount = QStringLiteral("20");
        l.add_amount_1.reset();
        draft().replaceBatchSaleData({l});
        press(page);
        QTRY_COMPARE(sales().size(), 1);
        // Its outcome within this case: a reply handled after the page is gone is told by a toast,
        // which the next case would see.
        QTRY_VERIFY(!page->isSaving());
    }

    // A failure keeps the lines, stamped; an unchanged retry after a transport failure reuses
    // the session, an edited one does not.
    void failureKeepsLinesAndRetries() {
        // Replaces the success answer from init() for the first three tries.
        f.api->on("add_sale", FakeApi::error(1004, QStringLiteral("连接超时，请稍后重试")));
        auto *page = openWithLines();
        QVERIFY(page);
        // `n` is the number of requests since the start of the case, not for this press. Waiting
        // for the button to come back matters as well, since a press during a running save would
        // be ignored.
        const auto send = [&](int n) {
            press(page);
            QVERIFY(f.api->waitForRequests(n));
            QTRY_VERIFY(page->submitButton()->isEnabled());
        };
        send(1);
        QCOMPARE(f.toast.shown, QStringList{QStringLiteral("连接超时，请稍后重试")});
        // Read after the failure: the lines are still there and carry the buyer and date that the
        // submit gave them. That stamping must not count as an edit, or the next try would get a
        // new session.
        const QList<AddSaleItem> kept = f.container->read(AddSaleProvider::addSaleState).saleData;
        QCOMPARE(kept.size(), 3);
        for (const AddSaleItem &l : kept) {
            QCOMPARE(l.buyer_id, qint64(12));
            QCOMPARE(l.sale_date, std::optional<qint64>(page->saleDate()));
        }
        QCOMPARE(page->buyerText(), QStringLiteral("王五"));
        QVERIFY(!f.container->read(HomeProvider::shouldRefreshHomeProvider));
        send(2);
        QCOMPARE(sales()[1].header("session"), sales()[0].header("session"));
        // A real edit: 4 pieces at 2 make 8, where the line had 3 and 6.
        draft().updateSaleDataAt(1, line(QStringLiteral("萝卜"), QStringLiteral("4"), {}, QStringLiteral("8"), true));
        send(3);
        QVERIFY(sales()[2].header("session") != sales()[1].header("session"));
        // A server refusal: its text, and the next try gets a session of its own.
        f.api->on("add_sale", FakeApi::error(500123, QStringLiteral("账本已锁定")));
        // The answer is now a refusal by the server. Nothing is edited between the fourth and
        // fifth try, so the new session there comes from the kind of failure alone.
        send(4);
        QCOMPARE(f.toast.shown.last(), QStringLiteral("账本已锁定"));
        send(5);
        QVERIFY(sales()[4].header("session") != sales()[3].header("session"));
    }

    // Another save in flight refuses this one silently; the button comes back.
    void busyNotifierIsSilent() {
        auto *page = openWithLines();
        QVERIFY(page);
        f.api->hold(QStringLiteral("add_sale"));
        // Started on the notifier directly, so the page knows nothing of it and its button is
        // still enabled for the press.
        auto other = draft().saveSale();
        QVERIFY(f.api->waitForHeld(QStringLiteral("add_sale")));
        press(page);
        // The button comes back while the other save is still held. The page's own try has ended
        // and isn't waiting for its turn; the one request counted below is the other save's.
        QTRY_VERIFY(page->submitButton()->isEnabled());
        QVERIFY(f.toast.shown.isEmpty());
        QCOMPARE(sales().size(), 1);
        f.api->release(QStringLiteral("add_sale"));
        // Lets the held save finish within the case, before cleanup takes the container away from
        // it.
        waitTask(std::move(other));
    }

    // A success after the page closed still clears the batch and raises both flags; after an
    // account change it touches nothing of the new account.
    void lateSuccess_data() {
        QTest::addColumn<bool>("accountChanged");
        QTest::newRow("page closed") << false;
        QTest::newRow("account changed meanwhile") << true;
    }
    void lateSuccess() {
        QFETCH(bool, accountChanged);
        auto *page = openWithLines();
        QVERIFY(page);
        f.api->hold(QStringLiteral("add_sale"));
        press(page);
        QVERIFY(f.api->waitForHeld(QStringLiteral("add_sale")));
        // The page is destroyed with its request still in flight. What happens on the reply has to
        // work without any widget.
        m_window.reset();
        if (accountChanged) {
            // The new account gets one line of its own before the old reply arrives. If that reply
            // cleared the draft, the size below would be 0 and not 1.
            SessionDataReset::clear(*f.container);
            signIn();
            draft().replaceBatchSaleData(threeLines().mid(0, 1));
        }
        f.api->release(QStringLiteral("add_sale"));
        settleReplies();
        settle();
        // In one row the lines are gone and both flags are up, in the other the new account's line
        // is kept and neither flag is set.
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData.size(), accountChanged ? 1 : 0);
        QCOMPARE(f.container->read(HomeProvider::shouldRefreshHomeProvider), !accountChanged);
        QCOMPARE(f.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider), !accountChanged);
    }

    // The buyer field shows the draft's buyer, so the one shown is the one sent.
    // The buyer picked on the page (F3) is the batch's own: a sale saved on the quick or the
    // detailed form, which drops the buyer those forms share, or another buyer picked there, leaves
    // the field and what a submit sends as they were.
    void buyerStaysThroughOtherForms_data() {
        // The first two rows save a sale through another form. The third picks a buyer for those
        // forms and saves nothing.
        QTest::addColumn<QString>("other");
        QTest::newRow("快速记账 saved") << QStringLiteral("quick");
        QTest::newRow("明细记账 saved") << QStringLiteral("detail");
        QTest::newRow("another buyer picked on 明细记账") << QStringLiteral("pick");
    }
    void buyerStaysThroughOtherForms() {
        QFETCH(QString, other);
        signIn();
        seedGoods();
        // Both buyers are in the holder, so the picker has a choice to make and 王五 has to be found
        // by typing.
        hooks(f.container->notifier(BuyerProvider::buyerState))._setData({wang(), zhang()}, false, true);
        draft().replaceBatchSaleData(threeLines());
        auto *page = open();
        QVERIFY(page);
        QCOMPARE(page->buyerText(), QString());
        // F3 is sent from the submit button on purpose: the shortcut belongs to the page and
        // doesn't need the buyer field to have the keys.
        QTest::keyClick(page->submitButton(), Qt::Key_F3);
        QVERIFY(typeIntoPickerAndPick(m_window.get(), QStringLiteral("王五")));
        QTRY_COMPARE(page->buyerText(), QStringLiteral("王五"));
        settle();

        if (other == QStringLiteral("quick")) {
            // Pushed over the batch page, which stays alive beneath it and keeps listening to the
            // draft during the other sale.
            auto *quick = new SimpleRecordPage;
            m_nav->push(quick, {.name = QStringLiteral("/quick"), .transition = RouteTransition::None});
            settle();
            // The quick form works under sale type 1. The type has to go back to 2 after the pop,
            // before the batch is looked at again.
            draft().setSaleType(1);
            draft().setBuyerItem(zhang());
            draft().setGoodsItem(GoodsItem{.id = 5, .name = QStringLiteral("白菜")});
            quick->field(2)->lineEdit()->setFocus();
            QTest::keyClicks(quick->field(2)->lineEdit(), QStringLiteral("30"));
            QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
            QVERIFY(f.api->waitForRequests(1));
            QTRY_VERIFY(!quick->isSaving());
            // Proves that the save really dropped the shared buyer. Without this the check on the
            // batch's buyer further down would say little.
            QCOMPARE(f.container->read(AddSaleProvider::addSaleState).selectBuyerItem, std::nullopt);
            m_nav->pop();
            settle(400);
            draft().setSaleType(2);
        } else if (other == QStringLiteral("detail")) {
            // The detailed sale goes through the notifier without its page, as a line for buyer 15
            // under sale type 0.
            AddSaleItem one = line(QStringLiteral("白菜"), {}, QStringLiteral("10"), QStringLiteral("20"));
            one.buyer_id = 15;
            one.type = 0;
            draft().setSaleType(0);
            draft().setBuyerItem(zhang());
            draft().addSaleItem(one);
            QCoro::waitFor(draft().saveSale(ClearDraftOptions{.keepGoodsSelection = true}));
            QCOMPARE(f.api->requestCount(), 1);
            QCOMPARE(f.container->read(AddSaleProvider::addSaleState).selectBuyerItem, std::nullopt);
            draft().setSaleType(2);
        } else {
            draft().setBuyerItem(zhang());
        }
        settle();
        QCOMPARE(page->buyerText(), QStringLiteral("王五"));
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData.size(), 3);
        // One save has gone out already in the first two rows and none in the third, so the check
        // counts from here.
        const int before = int(sales().size());
        press(page);
        QTRY_COMPARE(sales().size(), before + 1);
        QVERIFY2(f.toast.shown.isEmpty(), qPrintable(f.toast.shown.join(QLatin1Char(' '))));
        // The last request is the batch's. Its lines have to carry 12; a 15 would mean that the
        // other forms' buyer had leaked in.
        const JsonValue sent = contentOf(sales().last());
        QCOMPARE(sent.size(), 3);
        for (qsizetype i = 0; i < sent.size(); ++i)
            QCOMPARE(sent.at(i).value(QStringLiteral("buyer_id")).toInt(), 12);
        // A successful submit ends the batch: its lines and its buyer go.
        QTRY_COMPARE(page->countText(), QStringLiteral("共 0 条"));
        QCOMPARE(page->buyerText(), QString());
    }

    // A picked day and time is what every line carries; another day is pointed out first.
    void pickedDateIsSent() {
        auto *page = openWithLines();
        QVERIFY(page);
        OverlayHost *host = OverlayHost::of(m_window.get());
        page->dateField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->dateField(), Qt::Key_Return);
        QTRY_VERIFY(host->topLayer() && host->topLayer()->findChild<DateTimePickerSheet *>());
        // The picker works in whole minutes, so the page's 23:50:07 shows up as 23:50:00.
        QCOMPARE(host->topLayer()->findChild<DateTimePickerSheet *>()->selectedDateTime(),
                 localTime(2026, 3, 5, 23, 50));
        const QDateTime picked = localTime(2026, 3, 3, 7, 15);
        // Closes the sheet with a value, as a pick in it would, and spares the case from turning
        // the wheels.
        host->topLayer()->close(picked);
        // The picker is followed by a second layer, the notice that the day isn't today. Waiting
        // for a layer without the picker keeps the two apart.
        QTRY_VERIFY(host->topLayer() && !host->topLayer()->findChild<DateTimePickerSheet *>());
        QVERIFY(e2eTexts(host->topLayer()).join(u'|').contains(QStringLiteral("不是今天。")));
        // The notice is closed without a value. It informs and doesn't ask, so the picked day
        // stays.
        host->topLayer()->close();
        QTRY_VERIFY(!host->topLayer());
        QCOMPARE(page->dateText(), QStringLiteral("2026-03-03"));
        press(page);
        QTRY_COMPARE(sales().size(), 1);
        const JsonValue content = contentOf(sales().first());
        // A comparison to the second of the picked 07:15, not just of the day, on each line sent.
        for (qsizetype i = 0; i < content.size(); ++i)
            QCOMPARE(content.at(i).value(QStringLiteral("sale_date")).toInt(), picked.toSecsSinceEpoch());
    }

    // An account reset empties the page; it follows the new account's draft.
    void accountResetEmptiesThePage() {
        auto *page = openWithLines(QSize(600, 800));
        QVERIFY(page);
        QCOMPARE(page->countText(), QStringLiteral("共 3 条"));
        // The page stays open during the reset and the new sign-in, and has to give up the old
        // account's lines and buyer by itself.
        SessionDataReset::clear(*f.container);
        signIn();
        settle();
        QCOMPARE(page->countText(), QStringLiteral("共 0 条"));
        QCOMPARE(page->buyerText(), QString());
        QVERIFY(page->emptyView()->isVisible());
        // mid(2) leaves just 土豆. The count is compared with no waiting in between, so the page has
        // to follow the draft at once.
        draft().replaceBatchSaleData(threeLines().mid(2));
        QCOMPARE(page->countText(), QStringLiteral("共 1 条"));
        QCOMPARE(page->compactList()->cardTexts(0).first(), QStringLiteral("土豆"));
    }

    // In the grid layout Tab runs from the page's controls into the grid's cells and out of
    // the grid on to the submit button; what is typed is what the page counts.
    void keyboardThroughTheGrid() {
        signIn();
        // Before open(), since the page chooses its layout from the stored value when it is built.
        MoStorage::setBatchExcelSheet(true);
        auto *page = open(QSize(1280, 800));
        QVERIFY(page);
        auto *sheet = qobject_cast<BatchExcelSheet *>(page->sheet());
        QVERIFY(sheet);
        page->modeSwitch()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->modeSwitch(), Qt::Key_Tab);
        // The grid takes the keys through its cell editor, so it is the editor and not the sheet
        // that has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sheet->editor()));
        // The grid starts with no lines. Typing into the first cell, the count, makes a line in
        // the draft with the first key, without Enter or leaving the cell.
        QTest::keyClicks(sheet->editor(), QStringLiteral("5"));
        QCOMPARE(page->countText(), QStringLiteral("共 1 条"));
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData.first().count, QStringLiteral("5"));
        int tabs = 0;
        // The limit of 60 keeps a grid that doesn't let go of the keys from hanging the run; the
        // comparison after the loop then fails.
        while (sheet->isAncestorOf(QApplication::focusWidget()) && tabs < 60) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++tabs;
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->submitButton()));
        // The way back as well: Shift+Tab from the submit button leads into the grid again.
        QTest::keyClick(page->submitButton(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    }

    // F2 picks goods from anywhere on the grid's page: for the line whose cell has the keys, else
    // for the new line; the picked line takes the keys on its count. The grid shows a current cell
    // only while it has the keys.
    void goodsByF2FromAnywhere() {
        signIn();
        seedGoods();
        MoStorage::setBatchExcelSheet(true);
        auto *page = open(QSize(1280, 800));
        QVERIFY(page);
        auto *sheet = qobject_cast<BatchExcelSheet *>(page->sheet());
        QVERIFY(sheet);
        OverlayHost *host = OverlayHost::of(m_window.get());
        const auto lines = [&] { return f.container->read(AddSaleProvider::addSaleState).saleData; };
        // One whole round: F2 from the given widget, the picker, the pick, the layer gone and the
        // keys back in the grid. The final wait matters, because the checks after it read the
        // current cell, which exists only with the focus.
        const auto pickByF2 = [&](QWidget *from, const QString &goods) {
            QTest::keyClick(from, Qt::Key_F2);
            QTRY_VERIFY(host->topLayer() && host->topLayer()->findChild<GoodsPickerSheet *>());
            QVERIFY(typeIntoPickerAndPick(m_window.get(), goods));
            QTRY_VERIFY(!host->topLayer());
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sheet->editor()));
        };
        // The one editor serves whichever cell is current, so this pointer stays good through the
        // three picks.
        QWidget *editor = sheet->editor();

        page->buyerField()->setFocus(Qt::TabFocusReason);
        pickByF2(page->buyerField(), QStringLiteral("白菜"));
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines().at(0).goods_name, QStringLiteral("白菜"));
        QCOMPARE(sheet->currentRow(), 0);
        QCOMPARE(sheet->currentColumn(), BatchSheetCol::count);
        // Typed with no click or Tab after the pick, which shows that the keys really are on the
        // count.
        QTest::keyClicks(editor, QStringLiteral("3"));
        QCOMPARE(lines().at(0).count, QStringLiteral("3"));

        // This time F2 comes from a cell of the first line, so that line's goods are replaced and
        // the number of lines stays at 1.
        pickByF2(editor, QStringLiteral("萝卜"));
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines().at(0).goods_name, QStringLiteral("萝卜"));
        QCOMPARE(sheet->currentRow(), 0);

        // The keys go on to the submit button: no cell is current, F2 starts a new line.
        page->submitButton()->setFocus(Qt::TabFocusReason);
        // With the focus gone from the grid the editor hides. That is how the page can tell this
        // F2, which adds a line, from the one before, which changed one.
        QVERIFY(!editor->isVisible());
        pickByF2(page->submitButton(), QStringLiteral("土豆"));
        QCOMPARE(lines().size(), 2);
        QCOMPARE(lines().at(0).goods_name, QStringLiteral("萝卜"));
        QCOMPARE(lines().at(1).goods_name, QStringLiteral("土豆"));
        QCOMPARE(sheet->currentRow(), 1);
        QCOMPARE(sheet->currentColumn(), BatchSheetCol::count);
    }

    // With the line form registered: a tap on a card opens it on that line, "取消" changes no
    // line, "确定" replaces the line and the card shows the change.
    void lineFormEditsACard() {
        signIn();
        seedGoods();
        draft().replaceBatchSaleData(threeLines());
        // Makes the real line form the one that cards open. The registration is static, and
        // cleanup() takes it back.
        BatchAddRecordPage::registerEntrySlots();
        auto *page = open(QSize(600, 800));
        QVERIFY(page);
        // Opens a card by keyboard and then waits for the fade and a little more, so that clicks
        // don't hit a form in transition. The result is a QPointer because the form is gone once
        // it closes.
        const auto openCard = [&](int index) -> QPointer<BatchAddRecordPage> {
            AppListView *list = page->compactList();
            list->setFocus(Qt::TabFocusReason);
            list->setCurrentIndex(list->model()->index(index, 0));
            QTest::keyClick(list, Qt::Key_Return);
            settle(Navigator::transitionMsecs(RouteTransition::Fade) + 120);
            return lineForm();
        };
        QPointer<BatchAddRecordPage> form = openCard(1);
        QVERIFY(form);
        // The form may fill its fields after it shows, hence the wait. Reading the second line's
        // goods and count proves that the right index was passed on.
        QTRY_COMPARE(form->engine()->text(ControllerType::goodsName), QStringLiteral("萝卜"));
        QCOMPARE(form->engine()->text(ControllerType::goodsCount), QStringLiteral("3"));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!lineForm());
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData, threeLines());
        form = openCard(1);
        QVERIFY(form);
        QTRY_COMPARE(form->engine()->text(ControllerType::goodsCount), QStringLiteral("3"));
        // The form works out the rest: 7 pieces at 2 make 14, the total expected on the card
        // below.
        form->engine()->setText(ControllerType::goodsCount, QStringLiteral("7"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!lineForm());
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData.at(1).count, QStringLiteral("7"));
        QVERIFY(page->compactList()->cardTexts(1).contains(QStringLiteral("7件 x ¥2/件 = ¥14")));
        QCOMPARE(page->countText(), QStringLiteral("共 3 条"));
    }

    // ---- layouts ----

    void modeSwitchIsStored() {
        signIn();
        MoStorage::setBatchExcelSheet(true);
        draft().replaceBatchSaleData(threeLines());
        auto *page = open();
        QVERIFY(page);
        // The gross/tare switch belongs to the grid and the add button to the list, so their
        // visibility goes with the layout.
        QVERIFY(page->isSheet());
        QVERIFY(page->sheet() && page->sheet()->isVisible());
        QVERIFY(page->grossTareSwitch()->isVisible());
        QVERIFY(!page->addButton()->isVisible());
        QVERIFY(!page->wideList()->isVisible());
        // A tap on "逐条": stored at once, the list shows the same lines.
        auto *mode = page->modeSwitch();
        // segmentRect(false) is the list's half of the switch and segmentRect(true) the grid's.
        // The click has to aim at a half, as each half stands for its own layout.
        QTest::mouseClick(mode, Qt::LeftButton, {}, mode->segmentRect(false).center());
        QVERIFY(!page->isSheet());
        QVERIFY(!MoStorage::batchExcelSheet());
        // sheet() is null in the list layout, so a pointer to the grid must not be kept across a
        // switch.
        QVERIFY(!page->sheet());
        QVERIFY(page->wideList()->isVisible());
        QVERIFY(page->addButton()->isVisible());
        QVERIFY(!page->grossTareSwitch()->isVisible());
        // Both layouts draw on the draft's lines, so switching neither copies nor loses them.
        QCOMPARE(page->wideList()->config().items, threeLines());
        // A tap on the chosen segment changes nothing.
        QTest::mouseClick(mode, Qt::LeftButton, {}, mode->segmentRect(false).center());
        QVERIFY(!page->isSheet());
        // After a restart (the store closed and opened again) a new page takes the stored
        // choice; the keys move it too.
        m_window.reset();
        // The old page is gone by now, so the next one can know the choice from the store alone.
        MoStorage::closeForTesting();
        QVERIFY(batchUsesExcelSheet());  // not open: the grid
        MoStorage::init();
        page = open();
        QVERIFY(page);
        QVERIFY(!page->isSheet());
        page->modeSwitch()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->modeSwitch(), Qt::Key_Right);
        QVERIFY(page->isSheet());
        QVERIFY(MoStorage::batchExcelSheet());
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData, threeLines());
        // The gross/tare switch is the draft's.
        QVERIFY(!page->grossTareSwitch()->value());
        QTest::mouseClick(page->grossTareSwitch(), Qt::LeftButton);
        QVERIFY(f.container->read(AddSaleProvider::isGrossTareMode));
        QVERIFY(page->grossTareSwitch()->value());
        // With the store not open nothing is written, and the page stays on what it reads: the grid.
        MoStorage::closeForTesting();
        // Aims at the list's half. The choice can't be stored, so page and switch both have to
        // stay on the grid instead of drifting apart.
        QTest::mouseClick(page->modeSwitch(), Qt::LeftButton, {}, page->modeSwitch()->segmentRect(false).center());
        QVERIFY(page->isSheet());
        QVERIFY(page->modeSwitch()->isSheet());
        // The store is opened again for the cases that follow, since init() writes the layout
        // choice to it.
        MoStorage::init();
    }

    void listFollowsWidth() {
        signIn();
        auto *page = open(QSize(1280, 800));
        QVERIFY(page);
        QVERIFY(page->emptyView()->isVisible());
        QCOMPARE(page->emptyView()->text(), BatchRecordPage::kEmptyText);
        QVERIFY(!page->swipeHint()->isVisible());
        // The page is open and empty at this point. The next checks come without waiting, so the
        // list has to replace the empty view as soon as the draft changes.
        draft().replaceBatchSaleData(threeLines());
        QVERIFY(!page->emptyView()->isVisible());
        QVERIFY(page->wideList()->isVisible());
        QVERIFY(page->swipeHint()->isVisible());
        QVERIFY(!page->isCompact());
        QVERIFY(page->wideList()->width() <= 1200);
        // Wide: buyer and date side by side.
        QCOMPARE(page->buyerField()->y(), page->dateField()->y());
        // Compact, wide, compact: the layout has to change in both directions on the same page.
        for (const QSize size : {QSize(700, 900), QSize(1280, 800), QSize(500, 900)}) {
            m_window->resize(size);
            settle();
            // The expected switch lies at a window width of 728: 500 and 700 fall below it and
            // 1280 above.
            const bool compact = size.width() < 720 + 8;
            QCOMPARE(page->isCompact(), compact);
            QCOMPARE(page->compactList()->isVisible(), compact);
            QCOMPARE(page->wideList()->isVisible(), !compact);
            // Compact puts the buyer above the date; wide has them on one line, where the
            // comparison is false.
            QCOMPARE(page->buyerField()->y() < page->dateField()->y(), compact);
            QVERIFY(page->submitButton()->geometry().bottom() < page->height());
        }
        QCOMPARE(page->compactList()->itemCount(), 3);
        // A field with the focus keeps it when the layout changes under it.
        page->dateField()->setFocus(Qt::TabFocusReason);
        // From the 500 of the last round back to wide, which moves the date field to another place
        // while it has the keys.
        m_window->resize(1280, 800);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->dateField()));
        // The grid has no width cap.
        page->setSheetMode(true);
        // The list stops at 1200. The grid has to use nearly the whole 1800, so 1700 leaves room
        // for margins.
        m_window->resize(1800, 800);
        settle();
        QVERIFY(page->sheet()->width() > 1700);
    }

    // The delete asks first, by the swipe action or by the Delete key.
    void deleteAsks_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("compact, confirmed") << QSize(600, 800) << true;
        QTest::newRow("compact, cancelled") << QSize(600, 800) << false;
        QTest::newRow("wide, confirmed") << QSize(1280, 800) << true;
    }
    void deleteAsks() {
        QFETCH(QSize, size);
        QFETCH(bool, confirm);
        signIn();
        draft().replaceBatchSaleData(threeLines());
        auto *page = open(size);
        QVERIFY(page);
        // The two lists have different types, and the cast gives both branches the common base
        // that the rest of the case works with.
        AppListView *list = page->isCompact() ? static_cast<AppListView *>(page->compactList()) : page->wideList();
        QVERIFY(list->isVisible());
        if (page->isCompact()) {
            // Opens the first card's swipe action and then clicks 20 pixels in from the right
            // edge, at half the row's height, where the action lies.
            list->openSwipe(0, false);
            const QRect row = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
        } else {
            // Delete acts on the current line, so the list needs both the focus and a current
            // index before the key.
            list->setFocus(Qt::TabFocusReason);
            list->setCurrentIndex(list->model()->index(0, 0));
            QTest::keyClick(list, Qt::Key_Delete);
        }
        settle();
        BaseDialog *box = dialog();
        QVERIFY(box);
        QVERIFY(e2eTexts(box).contains(QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("白菜")) + QStringLiteral("”这条记录吗？")));
        QTest::mouseClick(confirm ? box->confirmButton() : box->cancelButton(), Qt::LeftButton);
        settle(400);
        const QList<AddSaleItem> left = f.container->read(AddSaleProvider::addSaleState).saleData;
        // The whole lines are compared: a confirmed delete takes away the first and leaves the
        // other two in order, and a cancelled one leaves the batch as it was.
        QCOMPARE(left, confirm ? threeLines().mid(1) : threeLines());
    }

    void unnamedGoodsAsks() {
        signIn();
        // A copy of the first line with its goods name emptied. The question then has to fall back
        // to a general word instead of showing empty quotes.
        AddSaleItem unnamed = threeLines().first();
        unnamed.goods_name.clear();
        draft().replaceBatchSaleData({unnamed});
        auto *page = open(QSize(600, 800));
        QVERIFY(page);
        // Calls the page's handler directly, as the wording is the point here and the ways to it
        // are covered above. The dialog stays open and goes with the window.
        hooks(page)._confirmDeleteEntry(unnamed, 0);
        settle();
        QVERIFY(dialog());
        QVERIFY(e2eTexts(dialog()).contains(QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("该货品")) + QStringLiteral("”这条记录吗？")));
    }

    // A tap or Enter on a line, and "添加", open the line form through its slot.
    void linesOpenTheLineForm() {
        signIn();
        draft().replaceBatchSaleData(threeLines());
        // Notes what the page passes on: no index for a new line, otherwise the position of the
        // line to edit.
        QList<std::optional<int>> opened;
        // This opener only records, so no form covers the page and the next click or key still
        // reaches it. It refers to a local variable, which is why cleanup() has to remove it.
        AddSaleEntrySlots::setBatchLineFormOpener(
            [&](QWidget *, std::optional<int> index) { opened << index; });
        auto *page = open(QSize(600, 800));
        QVERIFY(page);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AppListView *list = page->compactList();
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened, (QList<std::optional<int>>{std::nullopt, 1, 2}));
    }

    // With the line form over the page its keys win: F2 picks the form's goods, the page's F3
    // and F4 wait until the form has closed, and Tab goes round the form alone.
    void lineFormKeysWinOverThePage() {
        signIn();
        seedGoods();
        draft().replaceBatchSaleData(threeLines());
        BatchAddRecordPage::registerEntrySlots();
        auto *page = open(QSize(1280, 800));
        QVERIFY(page);
        // Falls back to the window when nothing has the focus, since a key event in QTest needs a
        // widget to go to.
        const auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(); };
        page->addButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->addButton(), Qt::Key_Return);
        QTRY_VERIFY(lineForm());
        QPointer<BatchAddRecordPage> form = lineForm();
        // The form places the keys while it comes in; the next wait makes sure they are inside it
        // before a shortcut is sent.
        settle(Navigator::transitionMsecs(RouteTransition::Fade) + 120);
        QTRY_VERIFY(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
        OverlayHost *host = OverlayHost::of(m_window.get());
        // Both would open a picker on the page below. No layer may appear for either of them.
        for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4}) {
            QTest::keyClick(focused(), key);
            settle();
            QVERIFY2(!host->topLayer(), qPrintable(QKeySequence(key).toString()));
        }
        QTest::keyClick(focused(), Qt::Key_F2);
        QTRY_VERIFY(host->topLayer() && host->topLayer()->findChild<GoodsPickerSheet *>());
        // The form moves to its goods field when F2 opens the picker, which is the place it goes
        // on from after the pick.
        QCOMPARE(form->engine()->focusIndex(), int(ControllerType::goodsName));
        QVERIFY(typeIntoPickerAndPick(m_window.get(), QStringLiteral("白菜")));
        QTRY_VERIFY(!host->topLayer());
        QTRY_COMPARE(focused()->accessibleName(), QStringLiteral("货品数量"));
        // Fills the line by typing and Tab alone: 2 pieces, weight 10, price 2. The order of the
        // entries is the order in which Tab visits the fields.
        QTest::keyClicks(focused(), "2");
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), "10");  // 货品重量
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), "2");  // 单价
        // Tab stays in the form (the page under it is covered) and reaches "确定"; Enter presses it.
        for (int i = 0; i < 20 && focused() != form->saveButton(); ++i) {
            // Checked at every step, because a Tab that slipped out to the covered page could
            // still come round to the button later. The limit of 20 ends the loop if the button
            // isn't reached.
            QTest::keyClick(focused(), Qt::Key_Tab);
            QVERIFY2(form->isAncestorOf(focused()), qPrintable(focused()->accessibleName()));
        }
        QCOMPARE(focused(), form->saveButton());
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY2(!lineForm(), qPrintable(f.toast.shown.join(QLatin1Char(' '))));
        // Three lines were there and the form was opened for a new one, so it comes fourth and
        // last.
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData.size(), 4);
        QCOMPARE(f.container->read(AddSaleProvider::addSaleState).saleData.last().goods_name, QStringLiteral("白菜"));
        settle(Navigator::transitionMsecs(RouteTransition::Fade) + 120);
        // The form has faded out by now, and F3 has to work on the page again.
        QTest::keyClick(focused(), Qt::Key_F3);
        QTRY_VERIFY(host->topLayer() && host->topLayer()->findChild<BuyerPickerSheet *>());
    }

    // F2 pressed as soon as the line form shows, before it has placed the keyboard: the picked
    // goods still move the keyboard on to the count, where the typing goes.
    void goodsPickedAtOnceMovesToCount() {
        signIn();
        seedGoods();
        BatchAddRecordPage::registerEntrySlots();
        auto *page = open(QSize(1280, 800));
        QVERIFY(page);
        const auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(); };
        page->addButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->addButton(), Qt::Key_Return);
        QTRY_VERIFY(lineForm());
        QPointer<BatchAddRecordPage> form = lineForm();
        // Waits just until the keys are somewhere in the form and not for the fade to end, unlike
        // the case above. The short gap is what this case is about.
        QTRY_VERIFY(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(focused(), Qt::Key_F2);
        OverlayHost *host = OverlayHost::of(m_window.get());
        QTRY_VERIFY(host->topLayer() && host->topLayer()->findChild<GoodsPickerSheet *>());
        QVERIFY(typeIntoPickerAndPick(m_window.get(), QStringLiteral("萝卜")));
        QTRY_VERIFY(!host->topLayer());
        QCOMPARE(form->engine()->text(ControllerType::goodsName), QStringLiteral("萝卜"));
        QTRY_COMPARE(focused()->accessibleName(), QStringLiteral("货品数量"));
        // Typing straight away proves that the count really takes the keys, beyond having the
        // expected name.
        QTest::keyClicks(focused(), "5");
        QCOMPARE(form->engine()->text(ControllerType::goodsCount), QStringLiteral("5"));
    }

    // Tab runs in reading order; Enter on a field opens its picker; Ctrl+S submits.
    void keyboardOnly() {
        signIn();
        draft().replaceBatchSaleData(threeLines());
        auto *page = open(QSize(1280, 800));
        QVERIFY(page);
        page->buyerField()->setFocus(Qt::TabFocusReason);
        // The start field plus five Tabs make six entries, the number in the expected list.
        // Comparing the whole list also catches a control that slipped in between.
        QList<QWidget *> seen{QApplication::focusWidget()};
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        const QList<QWidget *> expected{page->buyerField(), page->dateField(), page->modeSwitch(),
                                        page->addButton(),  page->wideList(),  page->submitButton()};
        QCOMPARE(seen, expected);
        // Enter on the submit button sends; on a field it opens the picker.
        QTest::keyClick(page->submitButton(), Qt::Key_Return);
        // No buyer was set, so the refusal is the sign that Enter did press the button, and
        // nothing is sent.
        QCOMPARE(f.toast.shown, QStringList{QStringLiteral("请选择买家")});
        page->buyerField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->buyerField(), Qt::Key_Return);
        settle();
        OverlayHost *host = OverlayHost::of(m_window.get());
        QTRY_VERIFY(host->topLayer());
        // Escape goes to whatever has the keys inside the picker and has to close the layer.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!host->topLayer());
        // F4 the date, from anywhere on the page; F3 waits while a layer is up.
        QTest::keyClick(page->submitButton(), Qt::Key_F4);
        QTRY_VERIFY(host->topLayer() && host->topLayer()->findChild<DateTimePickerSheet *>());
        // The date picker has to remain the top layer; a buyer picker opened over it would make
        // the search below fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        settle();
        QVERIFY(host->topLayer()->findChild<DateTimePickerSheet *>());
    }

private:
    // The texts a dialog shows.
    static QStringList e2eTexts(QWidget *w) {
        // Gathers the texts from the whole tree under the widget, hidden ones included. The
        // callers therefore look for a text among them and don't rely on position or number.
        QStringList out;
        for (KitText *text : w->findChildren<KitText *>())
            out << text->text();
        return out;
    }
};

// Provides the main function with a QApplication, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBatchRecordPage)
#include "tst_batch_record_page.moc"
