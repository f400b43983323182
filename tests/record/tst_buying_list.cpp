/*
 * Checks how a buyer's purchase lines are judged and worded, then how the page that lists them
 * behaves. The first half feeds table rows straight to the BuyerRecordLine functions; the second
 * opens a BuyerRecordPage in a shown window and works it by mouse, keyboard and window width. Both
 * halves share the draft notifier in the fixture's container: tests put lines there, the page
 * shows them, and the unsettled sum is read back from it. A page test signs the buyer in and, if
 * it needs lines, fills the draft before opening the page. Later draft changes must reach the open
 * page by themselves.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QLabel>
#include <QMenu>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/buyer_record_line.h"
#include "home/page/add_sale/buyer_record_page.h"
#include "login/auth_test_fixture.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_table.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "util/string_extension.h"

// Makes the item usable as a QVariant type, which the addColumn and QFETCH calls need. It has to
// stand at global scope, before the first use.
Q_DECLARE_METATYPE(AddSaleItem)

namespace {

namespace Line = BuyerRecordLine;


// A complete line bought by weight from seller 7: 应付 100, nothing paid, no stored debt.
AddSaleItem line(const QString &name = QStringLiteral("白菜")) {
    AddSaleItem l;
    // A nonzero id counts as having a seller; the tests set it back to 0 to make a line
    // incomplete.
    l.buyer_id = 7;
    l.goods_name = name;
    l.weight = QStringLiteral("50");
    l.unit = QStringLiteral("2");
    // Agrees with the fields above, 50 x 2 = 100. The debt stays unset, so debt texts fall back to
    // should minus paid.
    l.total_amount = QStringLiteral("100");
    l.should_amount = QStringLiteral("100");
    return l;
}

// Takes the line by value, so the change works on a copy. Calls can be nested, and the inner
// change is applied first: with(with(line(), boxes), f) lets f override what boxes set.
template <class F>
AddSaleItem with(AddSaleItem l, F change) {
    change(l);
    return l;
}

}  // namespace

// The buying list of a buyer account: the rules of a line (amounts, completeness, settled
// states, texts) and the page that shows them.
class TestBuyingList : public QObject {
    Q_OBJECT

    AuthFixture f;
    // Empty in the rule tests, which open no window; dialog() allows for that.
    std::unique_ptr<QWidget> m_window;
    // Set by open() and cleared together with the window, so topRoute() must not be called before
    // a page is open.
    Navigator *m_nav = nullptr;

    // Looked up on each call, so a test gets the notifier of the container that its own init()
    // prepared.
    AddSaleNotifier &draft() { return f.container->notifier(AddSaleProvider::addSaleState); }
    // The text lands in the book's round-off limit. The blank default makes that limit 100.
    void signInBuyer(const QString &ml = QString()) {
        f.container->notifier(UserProviders::userInfo).loginSuccess(authSampleUser(2));
        BookInfo b = authSampleBook();
        b.ml_amount = ml;
        f.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // Returns null when the window never gets exposed, and callers check that with QVERIFY. The
    // macro can't be used in here, because on failure it returns without a value.
    BuyerRecordPage *open(int width, int height = 800) {
        m_window = std::make_unique<QWidget>();
        auto *page = new BuyerRecordPage;
        // The page is the bottom entry of the navigator, so forms opened later lie above it and
        // pop() leads back to it.
        m_nav = navigatorIn(m_window.get(), QSize(width, height), page, QStringLiteral("/add_sale_page"));
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        settle();
        return page;
    }
    // Keeps the height, so a layout change after this comes from the width alone.
    void resizeWindow(int width) {
        m_window->resize(width, m_window->height());
        settle();
    }
    // Depth counts from 1, so the top entry is at depth - 1.
    QString topRoute() const { return m_nav->routeNames().value(m_nav->depth() - 1); }
    // Searches the window's whole object tree and returns null when no dialog is there. The tests
    // use that null to tell that a dialog has closed.
    BaseDialog *dialog() const { return m_window ? m_window->findChild<BaseDialog *>() : nullptr; }
    QString dialogMessage() const {
        BaseDialog *d = dialog();
        // The question is taken from the first KitText inside the dialog's content. Without a
        // dialog the result is an empty string, so a comparison fails instead of crashing.
        return d ? d->content()->findChild<KitText *>()->text() : QString();
    }
    // Drags a card sideways by `dx` from its middle.
    void drag(AppListView *list, int item, int dx) {
        const QRect r = list->visualRect(list->model()->index(item, 0));
        // Pressing 30 pixels below the card's top, at its horizontal middle, leaves room to move
        // either way.
        const QPoint from(r.center().x(), r.top() + 30);
        QWidget *vp = list->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // The pointer travels in two steps: for dx = 120 it goes to 30 and then to 120 pixels,
        // where the button is released.
        QTest::mouseMove(vp, from + QPoint(dx / 4, 0));
        QTest::mouseMove(vp, from + QPoint(dx, 0));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so no row sees the lines or toasts of the
    // one before.
    void init() { f.setUp(); }
    void cleanup() {
        // The widgets go first, while the container they work with still exists; the fixture is
        // torn down last.
        m_window.reset();
        m_nav = nullptr;
        f.tearDown();
    }

    // ---- the rules of one line ----

    void lineStatus_data() {
        // Each row gives a line and the book's limit, then the raw debt text, the status text,
        // whether it counts as settled (which also picks the colour), and the sum when the line is
        // alone in the draft.
        QTest::addColumn<AddSaleItem>("item");
        QTest::addColumn<QString>("ml");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("unsettledSum");

        // Marks a line as a round-off one. Such a line is settled when its debt is within the
        // limit or when its state is 1.
        const auto mljq = [](AddSaleItem l, const QString &debt, qint64 state) {
            l.is_mljq = 1;
            l.debt = debt;
            l.state = state;
            return l;
        };
        // A blank limit means 100, and 50 is within it. The missing seller doesn't matter: for a
        // round-off line this rule comes before completeness.
        QTest::newRow("round-off 50, blank limit, incomplete")
            << with(mljq(line(), "50", 0), [](AddSaleItem &l) { l.buyer_id = 0; }) << "" << "50" << "抹零结清" << true
            << "0";
        // 150 is above the default limit of 100, so it is state 1 alone that settles this line.
        QTest::newRow("round-off 150 settled by the server") << mljq(line(), "150", 1) << "" << "150" << "抹零结清" << true
                                                             << "0";
        QTest::newRow("round-off 150 over the limit") << mljq(line(), "150", 0) << "100" << "150" << "150" << false
                                                      << "150";
        // The limit is inclusive and compared as a number: " 100 " is trimmed and 100.00 equals
        // 100.
        QTest::newRow("round-off exactly at the limit") << mljq(line(), "100.00", 0) << " 100 " << "100.00" << "抹零结清"
                                                        << true << "0";
        QTest::newRow("round-off within a limit of 20.5") << mljq(line(), "20.5", 0) << "20.5" << "20.5" << "抹零结清"
                                                          << true << "0";
        // One hundredth over the limit is enough to owe the whole 20.51, not just the part above
        // the limit.
        QTest::newRow("round-off 20.51 over a limit of 20.5") << mljq(line(), "20.51", 0) << "20.5" << "20.51" << "20.51"
                                                              << false << "20.51";
        // The status shows a derived debt, 100 - 0 = 100, but the sum reads stored debts and so
        // stays 0.
        QTest::newRow("no debt field: should - real, not summed") << line() << "" << "100" << "100" << false << "0";
        // The derived debt is 100 - 40.5 = 59.5; again nothing is stored, so nothing is summed.
        QTest::newRow("paid part, no debt field")
            << with(line(), [](AddSaleItem &l) { l.real_amount = "40.5"; }) << "" << "59.5" << "59.5" << false << "0";
        // The difference is numeric and comes out as "0", not "0.00". A complete line with that
        // debt reads as settled.
        QTest::newRow("should 100.00 against paid 100")
            << with(line(), [](AddSaleItem &l) {
                   l.should_amount = "100.00";
                   l.real_amount = "100";
               })
            << "" << "0" << "已结清" << true << "0";
        // With should unset, the total takes its place: 80 - 80 = 0.
        QTest::newRow("no should: the total counts")
            << with(line(), [](AddSaleItem &l) {
                   l.should_amount.reset();
                   l.total_amount = "80";
                   l.real_amount = "80";
               })
            << "" << "0" << "已结清" << true << "0";
        QTest::newRow("complete, debt 0") << with(line(), [](AddSaleItem &l) { l.debt = "0"; }) << "" << "0" << "已结清"
                                          << true << "0";
        // A negative debt counts as settled, yet it still enters the sum and lowers it by 20.
        QTest::newRow("overpaid") << with(line(), [](AddSaleItem &l) { l.debt = "-20"; }) << "" << "-20" << "已结清"
                                  << true << "-20";
        // Zero debt alone doesn't settle an ordinary line. Without a goods name it stays red and
        // shows "0".
        QTest::newRow("incomplete, debt 0")
            << with(line(), [](AddSaleItem &l) {
                   l.debt = "0";
                   l.goods_name.clear();
               })
            << "" << "0" << "0" << false << "0";
        // The debt text keeps the stored "30.10", while the status and the sum drop the trailing
        // zero.
        QTest::newRow("stored debt 30.10") << with(line(), [](AddSaleItem &l) { l.debt = "30.10"; }) << "" << "30.10"
                                           << "30.1" << false << "30.1";
        QTest::newRow("unreadable debt counts 0 but shows as stored")
            << with(line(), [](AddSaleItem &l) { l.debt = "abc"; }) << "" << "abc" << "已结清" << true << "0";
    }
    void lineStatus() {
        QFETCH(AddSaleItem, item);
        QFETCH(QString, ml);
        QFETCH(QString, debt);
        QFETCH(QString, status);
        QFETCH(bool, settled);
        QFETCH(QString, unsettledSum);
        BookInfo book;
        book.ml_amount = ml;
        // The limit goes through mlText first, as a blank amount has to become "100" before status
        // and isSettled use it.
        const QString limit = Line::mlText(book);
        QCOMPARE(Line::debtText(item), debt);
        const Line::Status s = Line::status(item, limit);
        QCOMPARE(s.text, status);
        QCOMPARE(s.color, settled ? Line::kSettledGreen : Line::kOwedRed);
        QCOMPARE(Line::isSettled(item, limit), settled);
        // 未结款 adds the stored debts only, round-off lines within the limit or settled left out.
        signInBuyer(ml);
        draft().replaceBatchSaleData({item});
        // The draft holds just this line, so the sum shows whether the line was counted or left
        // out.
        QCOMPARE(draft().getDebtAmount(limit).toString(), unsettledSum);
    }

    // The text and the limit are separate results: the text is the trimmed input, or "100" when
    // blank, and the limit is the number read from it.
    void limitText_data() {
        QTest::addColumn<bool>("hasBook");
        QTest::addColumn<QString>("ml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("limit");
        QTest::newRow("no book") << false << "" << "100" << "100";
        QTest::newRow("blank") << true << "   " << "100" << "100";
        QTest::newRow("trimmed") << true << " 50 " << "50" << "50";
        // The text is kept as typed, but since it can't be read as a number the limit falls back
        // to 100.
        QTest::newRow("unreadable") << true << "5o" << "5o" << "100";
    }
    void limitText() {
        QFETCH(bool, hasBook);
        QFETCH(QString, ml);
        QFETCH(QString, text);
        QFETCH(QString, limit);
        BookInfo book;
        book.ml_amount = ml;
        // A missing book is passed as an empty optional, which must give the same text as a book
        // with a blank amount.
        const QString got = Line::mlText(hasBook ? std::optional<BookInfo>(book) : std::nullopt);
        QCOMPARE(got, text);
        QCOMPARE(Line::mlLimit(got).toString(), limit);
    }

    void completeness_data() {
        QTest::addColumn<AddSaleItem>("item");
        QTest::addColumn<bool>("complete");
        // Turns a line into one counted by pieces: the count takes over from the weight, and 90 in
        // should makes up for the missing total.
        const auto byPieces = [](AddSaleItem &l) {
            l.is_calculate_by_count = 1;
            l.count = "3";
            l.weight.reset();
            l.total_amount.reset();
            l.should_amount = "90";
        };
        QTest::newRow("by weight, all there") << line() << true;
        QTest::newRow("no seller") << with(line(), [](AddSaleItem &l) { l.buyer_id = 0; }) << false;
        QTest::newRow("no goods") << with(line(), [](AddSaleItem &l) { l.goods_name.clear(); }) << false;
        QTest::newRow("by weight without weight") << with(line(), [](AddSaleItem &l) { l.weight = ""; }) << false;
        // By weight, a count can't stand in for the weight; the row without a count below checks
        // the reverse.
        QTest::newRow("by weight, a count but no weight") << with(line(), [](AddSaleItem &l) {
            l.weight.reset();
            l.count = "3";
        }) << false;
        QTest::newRow("by pieces, count, no total, should set") << with(line(), byPieces) << true;
        QTest::newRow("by pieces without count") << with(with(line(), byPieces), [](AddSaleItem &l) {
            l.count.reset();
            l.weight = "20";
        }) << false;
        // An empty string and an unset field both count as missing, and at least one of the two
        // amounts is needed.
        QTest::newRow("neither total nor should") << with(line(), [](AddSaleItem &l) {
            l.total_amount = "";
            l.should_amount.reset();
        }) << false;
        QTest::newRow("total without should") << with(line(), [](AddSaleItem &l) { l.should_amount.reset(); }) << true;
        // Paid in full with a debt of 0, the line is still incomplete, because no amount makes up
        // for a missing seller.
        QTest::newRow("seller 0 with every amount") << with(line(), [](AddSaleItem &l) {
            l.buyer_id = 0;
            l.real_amount = "100";
            l.debt = "0";
        }) << false;
    }
    void completeness() {
        QFETCH(AddSaleItem, item);
        QFETCH(bool, complete);
        QCOMPARE(Line::isComplete(item), complete);
    }

    void detailText_data() {
        QTest::addColumn<AddSaleItem>("item");
        QTest::addColumn<QString>("text");
        // Ten boxes weighing 200 in all at 3 each give 200 x 3 = 600. The price goes with the
        // weight; the count is just shown in front.
        const auto boxes = [](AddSaleItem &l) {
            l.count = "10";
            l.unit_name = QStringLiteral("箱");
            l.weight = "200";
            l.unit = "3";
            l.total_amount = "600";
        };
        QTest::newRow("by weight with a unit name") << with(line(), boxes) << "10箱/200斤 x 3元/斤 = 600元";
        // Without a unit name the count falls back to "个".
        QTest::newRow("no unit name") << with(with(line(), boxes), [](AddSaleItem &l) { l.unit_name.reset(); })
                                      << "10个/200斤 x 3元/斤 = 600元";
        // A weight_unit of 2 switches both the weight and the price to 公斤. 200 x 3.5 = 700, and
        // the zeros of "3.50" and "700.00" are dropped.
        QTest::newRow("kilograms, amounts tidied") << with(with(line(), boxes), [](AddSaleItem &l) {
            l.weight_unit = 2;
            l.unit = "3.50";
            l.total_amount = "700.00";
        }) << "10箱/200公斤 x 3.5元/公斤 = 700元";
        // By pieces the weight part disappears and the price is per unit name: 4 x 25 = 100.
        QTest::newRow("by pieces") << with(line(), [](AddSaleItem &l) {
            l.is_calculate_by_count = 1;
            l.count = "4";
            l.unit_name = "件";
            l.weight.reset();
            l.unit = "25";
            l.total_amount = "100";
        }) << "4件 x 25元/件 = 100元";
        QTest::newRow("by pieces, no unit name") << with(line(), [](AddSaleItem &l) {
            l.is_calculate_by_count = 1;
            l.count = "4";
            l.weight.reset();
            l.unit = "25";
            l.total_amount = "100";
        }) << "4个 x 25元/个 = 100元";
        // Without a price the line's own total text stands.
        QTest::newRow("total without a price") << with(line(), [](AddSaleItem &l) { l.unit.reset(); })
                                               << "50斤 x 元/斤 = 100元";
        QTest::newRow("nothing to describe") << AddSaleItem() << "待完善明细";
        // A weight with neither price nor total isn't enough for a description, so the placeholder
        // stays.
        QTest::newRow("a weight only") << with(AddSaleItem(), [](AddSaleItem &l) { l.weight = "5"; }) << "待完善明细";
    }
    void detailText() {
        QFETCH(AddSaleItem, item);
        QFETCH(QString, text);
        QCOMPARE(Line::detailText(item), text);
    }

    void amountAndDateTexts() {
        QCOMPARE(Line::amountText(QString()), QStringLiteral("0"));
        QCOMPARE(Line::amountText(QStringLiteral("12.50")), QStringLiteral("12.5"));
        // Rounds half up to two places on the decimal text. A binary double holds slightly less
        // than 1.005 and would give 1 here, so this row guards the decimal arithmetic.
        QCOMPARE(Line::amountText(QStringLiteral("1.005")), QStringLiteral("1.01"));
        QCOMPARE(Line::amountText(QStringLiteral("x")), QStringLiteral("0"));
        QCOMPARE(Line::shouldText(AddSaleItem()), QStringLiteral("0"));
        // Unlike should, which falls back to "0", an unset paid amount stays an empty text.
        QCOMPARE(Line::realText(AddSaleItem()), QString());

        // Pins "now" to a late local hour, so that the fallback for missing dates below has a
        // known day.
        FixedClock clock(localTime(2025, 11, 9, 23, 30));
        // A timestamp of 0 or below means no date, and today's is shown instead. Month and day
        // carry no leading zeros and no year.
        QCOMPARE(Line::saleDateText(0), QStringLiteral("11-9"));
        QCOMPARE(Line::saleDateText(-5), QStringLiteral("11-9"));
        // Seconds since the epoch are turned back into local time. The first and the last minute
        // of a day show up a shift in either direction.
        QCOMPARE(Line::saleDateText(localTime(2024, 3, 7, 0, 0).toSecsSinceEpoch()), QStringLiteral("3-7"));
        QCOMPARE(Line::saleDateText(localTime(2024, 12, 25, 23, 59).toSecsSinceEpoch()), QStringLiteral("12-25"));
    }

    void settleChecksAndDeleteQuestion_data() {
        QTest::addColumn<QList<AddSaleItem>>("lines");
        QTest::addColumn<QString>("refusal");
        const AddSaleItem noSeller = with(line(), [](AddSaleItem &l) { l.buyer_id = 0; });
        QTest::newRow("no lines") << QList<AddSaleItem>{} << "请先添加记账";
        QTest::newRow("one incomplete") << QList<AddSaleItem>{line(), noSeller} << "有 1 条记录未完成，请完善后再提交";
        // A default item is incomplete too, so two of these three lines are counted.
        QTest::newRow("two incomplete") << QList<AddSaleItem>{noSeller, line(), AddSaleItem()}
                                        << "有 2 条记录未完成，请完善后再提交";
        QTest::newRow("all complete") << QList<AddSaleItem>{line(), line("土豆")} << "";
    }
    void settleChecksAndDeleteQuestion() {
        QFETCH(QList<AddSaleItem>, lines);
        QFETCH(QString, refusal);
        // An empty optional means the settlement may go ahead; the table writes that as an empty
        // string.
        QCOMPARE(Line::settleRefusal(lines).value_or(QString()), refusal);
        // The name is wrapped by isolated(), so the expected text has to be built with the same
        // helper. A nameless line is called "该货品" in the question.
        QCOMPARE(Line::deleteMessage(line()), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("白菜")) + QStringLiteral("”这条记录吗？"));
        QCOMPARE(Line::deleteMessage(AddSaleItem()), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("该货品")) + QStringLiteral("”这条记录吗？"));
    }

    // ---- the page ----

    // 719 is compact, 720 the card list; the page follows the window both ways.
    void layoutFollowsWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("719") << 719 << true;
        QTest::newRow("720") << 720 << false;
    }
    void layoutFollowsWindowWidth() {
        QFETCH(int, width);
        QFETCH(bool, compact);
        signInBuyer();
        // The second line has a stored debt and the first doesn't, so the summary must show 20,
        // not 120.
        draft().replaceBatchSaleData({line(), with(line("土豆"), [](AddSaleItem &l) { l.debt = "20"; })});
        BuyerRecordPage *page = open(width);
        QVERIFY(page);
        // A failing macro in here leaves just the lambda. The failure is still recorded, but the
        // test runs on to the next step.
        const auto check = [&](bool expectCompact) {
            QCOMPARE(page->isCompact(), expectCompact);
            QCOMPARE(page->compactList()->isVisible(), expectCompact);
            // The card list is tested for null first, since in a compact window it need not exist.
            QCOMPARE(page->cardList() && page->cardList()->isVisible(), !expectCompact);
            QCOMPARE(page->hintText(), expectCompact ? QStringLiteral("右滑列表项，可以删除对应记录")
                                                     : QStringLiteral("左滑列表项，可以删除对应记录"));
            QVERIFY(page->settleButton()->isVisible());
        };
        check(compact);
        QCOMPARE(page->summary()->count(), 2);
        QCOMPARE(page->summary()->debt(), QStringLiteral("20"));
        // Crosses the breakpoint and then returns, so both directions are covered from either
        // starting width.
        resizeWindow(compact ? 720 : 719);
        check(!compact);
        resizeWindow(width);
        check(compact);
        // The wide cards get the page's figures: its status, 应付, and the date.
        if (!compact) {
            const auto &cfg = page->cardList()->config();
            QCOMPARE(cfg.shouldLabel, QStringLiteral("应付"));
            QCOMPARE(cfg.realLabel, QStringLiteral("已付"));
            QCOMPARE(cfg.statusLabel, QStringLiteral("欠款"));
            // The card's status comes from the same line rules: no stored debt, so 100 - 0 = 100.
            QCOMPARE(cfg.statusOf(line()).text, QStringLiteral("100"));
            QCOMPARE(page->cardList()->itemCount(), 2);
        }
    }

    // An incomplete line with debt 0: "欠 0" in a compact card, the badge "已结清" in the wide list.
    void incompleteZeroDebtByWidth() {
        signInBuyer();
        // With no seller the line is incomplete, so its zero debt doesn't make it settled.
        const AddSaleItem l = with(line(), [](AddSaleItem &i) {
            i.debt = "0";
            i.buyer_id = 0;
        });
        draft().replaceBatchSaleData({l});
        BuyerRecordPage *page = open(719);
        QVERIFY(page);
        QVERIFY(!Line::isSettled(l, QStringLiteral("100")));
        resizeWindow(720);
        const AddSaleDraftListStatus s = page->cardList()->config().statusOf(l);
        QCOMPARE(s.text, QStringLiteral("0"));
        // The wide list goes by the status text alone: "0" hides the debt figure and brings up the
        // badge, although isSettled is false for this line.
        QVERIFY(AddSaleDraftCardList::hideDebtMetric(s.text));
        QCOMPARE(AddSaleDraftCardList::settledBadge(s.text), QStringLiteral("已结清"));
    }

    void emptyViews_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("offersAdd");
        QTest::newRow("compact") << 719 << "点击左边货品开始记账" << false;
        QTest::newRow("wide") << 1280 << "点击左侧货品，或点右上角添加开始记账" << true;
    }
    void emptyViews() {
        QFETCH(int, width);
        QFETCH(QString, hint);
        QFETCH(bool, offersAdd);
        signInBuyer();
        BuyerRecordPage *page = open(width);
        QVERIFY(page);
        QVERIFY(page->emptyView()->isVisible());
        QVERIFY(!page->settleButton()->isVisible());
        QCOMPARE(page->hintText(), QString());
        QVERIFY(page->findChildren<KitText *>().size() > 0);
        // Some label under the empty view must be visible and carry exactly this hint; a hidden
        // one with the right text doesn't count.
        bool hintShown = false;
        for (KitText *t : page->emptyView()->findChildren<KitText *>())
            hintShown = hintShown || (t->isVisible() && t->text() == hint);
        QVERIFY(hintShown);
        QCOMPARE(page->emptyAddButton()->isVisible(), offersAdd);
        // "添加" (and "添加货品") open the detailed form over the list for a new line.
        QTest::mouseClick(offersAdd ? page->emptyAddButton() : page->addButton(), Qt::LeftButton);
        QTRY_COMPARE(topRoute(), QStringLiteral("/detail_record_overlay"));
        // A line saved there shows at once; without lines the list goes again.
        m_nav->pop();
        // Stands in for saving the form: the line goes straight into the draft, and the page has
        // to follow without being reopened.
        draft().addSaleData(line());
        settle();
        QVERIFY(!page->emptyView()->isVisible());
        QVERIFY(page->settleButton()->isVisible());
        draft().removeSaleData(0);
        settle();
        QVERIFY(page->emptyView()->isVisible());
        QVERIFY(!page->settleButton()->isVisible());
    }

    // "扎帐保存": incomplete lines are refused with their count, else the settlement opens.
    void settleButton() {
        signInBuyer();
        int opened = 0;
        // Puts a plain label behind the settlement route and counts how often it is built, so the
        // test needs none of the real page.
        RouteTable::define(MoRoutes::router(), QStringLiteral("/car_settle_save_page"), [&](const RouteArgs &) {
            ++opened;
            return new QLabel(QStringLiteral("settle"));
        });
        draft().replaceBatchSaleData({line(), with(line("土豆"), [](AddSaleItem &l) { l.buyer_id = 0; })});
        BuyerRecordPage *page = open(1280);
        QVERIFY(page);
        QTest::mouseClick(page->settleButton(), Qt::LeftButton);
        settle();
        // Compares the whole list of toasts, so a second message would fail as well.
        QCOMPARE(f.toast.shown, QStringList{QStringLiteral("有 1 条记录未完成，请完善后再提交")});
        QCOMPARE(opened, 0);
        // Completed, by the keyboard.
        draft().updateSaleDataAt(1, line("土豆"));
        settle();
        page->settleButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->settleButton(), Qt::Key_Space);
        QTRY_COMPARE(opened, 1);
        QCOMPARE(topRoute(), QStringLiteral("/car_settle_save_page"));
        QCOMPARE(draft().state().saleData.size(), 2);  // the lines stay until the load is saved
        // Called with no lines (no button then), it says so.
        m_nav->pop();
        draft().replaceBatchSaleData({});
        // Calls the handler directly, because the button is hidden once the draft is empty.
        hooks(page)._onSave();
        QCOMPARE(f.toast.shown.last(), QStringLiteral("请先添加记账"));
    }

    // Delete asks first: "取消" keeps the line, "确定" removes it; an index gone by then is ignored.
    void deleteAsksFirst_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("compact") << 719;
        QTest::newRow("wide") << 1280;
    }
    void deleteAsksFirst() {
        QFETCH(int, width);
        signInBuyer();
        // The second line has no goods name, so its question must use the general wording.
        draft().replaceBatchSaleData({line(), line(QString())});
        BuyerRecordPage *page = open(width);
        QVERIFY(page);
        AppListView *list = page->isCompact() ? page->compactList() : page->cardList();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogMessage(), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("该货品")) + QStringLiteral("”这条记录吗？"));
        QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
        // Waits until the dialog is really gone; otherwise the next dialog() could find the old
        // one.
        QTRY_VERIFY(!dialog());
        QCOMPARE(draft().state().saleData.size(), 2);

        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogMessage(), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("白菜")) + QStringLiteral("”这条记录吗？"));
        QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(draft().state().saleData.size(), 1);
        // The nameless line is the one left, which proves that row 0 was removed and not the row
        // asked about first.
        QCOMPARE(draft().state().saleData.first().goods_name, QString());

        // Asked about line 1, which is gone before "确定".
        draft().addSaleData(line("土豆"));
        settle();
        // The hook asks about index 1 directly, so the line can be taken away while the question
        // is open.
        hooks(page)._confirmDeleteEntry(line("土豆"), 1);
        QTRY_VERIFY(dialog());
        draft().removeSaleData(1);
        QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(draft().state().saleData.size(), 1);
    }

    // Without a mouse: Tab goes 添加 → the cards → 扎帐保存; Enter on a card opens it, the menu
    // key offers "删除".
    void keyboardAlone_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("compact") << 719;
        QTest::newRow("wide") << 1280;
    }
    void keyboardAlone() {
        QFETCH(int, width);
        signInBuyer();
        draft().replaceBatchSaleData({line(), line("土豆")});
        BuyerRecordPage *page = open(width);
        QVERIFY(page);
        AppListView *list = page->isCompact() ? page->compactList() : page->cardList();
        page->addButton()->setFocus(Qt::TabFocusReason);
        // The key goes to whichever widget holds the focus, so the step depends on the real tab
        // order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->settleButton());
        QTest::keyClick(page->settleButton(), Qt::Key_Backtab);
        // Makes the second card current; both the menu key and Enter below act on the current
        // card.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Menu);
        QMenu *menu = nullptr;
        // The assignment is repeated on each retry until the menu turns up as a child of the list.
        QTRY_VERIFY((menu = list->findChild<QMenu *>()));
        QCOMPARE(menu->actions().size(), 1);
        // Triggers the action itself, so nothing depends on where the menu pops up.
        menu->actions().first()->trigger();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogMessage(), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("土豆")) + QStringLiteral("”这条记录吗？"));
        QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(topRoute(), QStringLiteral("/detail_record_overlay"));
    }

    // The compact cards open "删除" whichever way they are swiped; a tap opens the line.
    void compactCardsSwipeBothWays() {
        signInBuyer();
        draft().replaceBatchSaleData({line(), line("土豆")});
        BuyerRecordPage *page = open(480);
        QVERIFY(page);
        AppListView *list = page->compactList();
        // Right: the action at the left edge.
        drag(list, 1, 120);
        QVERIFY(list->isSwipeOpen(1, AppListView::SwipeSide::Leading));
        // The drag went 120 pixels, but the open card comes to rest at 80. The later offset of -80
        // mirrors this.
        QCOMPARE(list->swipeOffset(), 80.0);
        const QRect r = list->visualRect(list->model()->index(1, 0));
        // 40 pixels in from the left edge is the middle of the strip that the 80 pixel swipe
        // uncovers.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, r.top() + 40));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogMessage(), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("土豆")) + QStringLiteral("”这条记录吗？"));
        // Tapping the action closes the swipe at once, while the question is still open.
        QVERIFY(!list->isSwipeOpen(1));
        QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        // Left: the action at the right edge.
        drag(list, 0, -120);
        QVERIFY(list->isSwipeOpen(0, AppListView::SwipeSide::Trailing));
        QCOMPARE(list->swipeOffset(), -80.0);
        const QRect r0 = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r0.right() - 40, r0.top() + 40));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogMessage(), QStringLiteral("确定删除“") + StringExtension::isolated(QStringLiteral("白菜")) + QStringLiteral("”这条记录吗？"));
        QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        // The first line is deleted here, so "土豆" moves up to index 0, which the steps below use.
        QCOMPARE(draft().state().saleData.size(), 1);
        // The menu key offers "删除" once for both sides.
        std::unique_ptr<QMenu> menu(list->buildContextMenu(0));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        // A tap on a card edits that line over the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(topRoute(), QStringLiteral("/detail_record_overlay"));
    }
};

// Supplies main() with an application object, which must exist before widgets are created. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBuyingList)
#include "tst_buying_list.moc"
