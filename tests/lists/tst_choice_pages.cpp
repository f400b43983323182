/*
 * Opens the buyer and goods choice pages through the navigator on fake lists and checks searching,
 * choosing, grouping and layout. PickerEnv supplies the window, navigator, state container and
 * fake api, and is set up and torn down around each test. The search keyword lives in the
 * container: the field writes it after a pause and the page's rows follow it, so a test can type
 * or set the holder directly. Answers have to be registered before open(), because a page loads
 * its list on opening, and the value a page pops with ends up in a Popped.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest/QTest>

#include "common/user_providers.h"
#include "home/page/buyer/buyer_choice_list_page.h"
#include "pages/parts/entity_list_tile.h"
#include "pages/frames/master_list_search_panel.h"
#include "home/page/goods/goods_choice_list_page.h"
#include "list_page_fixture.h"
#include "provider/paged_list_binding.h"
#include "widgets/az_index_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/my_app_bar.h"
#include "widgets/search_text_field.h"

namespace {

JsonValue arrayOf(const QList<JsonValue> &rows) {
    JsonValue a = JsonValue::makeArray();
    for (const JsonValue &r : rows) a.append(r);
    return a;
}

// Clicks the middle of the list row that shows `item`.
void clickItem(AzIndexListView *list, int item) {
    // Item numbers leave out header and block rows, so in a grouped list item 2 is not row 2 and
    // has to be mapped.
    const QRect r = list->visualRect(list->model()->index(list->rowForItem(item), 0));
    // Centred across the row but 20 px below its top, so the row must be taller than that.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), r.top() + 20));
}

}  // namespace

class TstChoicePages : public QObject {
    Q_OBJECT

    PickerEnv m_env;

    // Served in id order, but shown by initials: ls, wm, zs. Buyer 1 is therefore the last item,
    // and buyer 3, who has no name, is filed under W.
    void serveBuyers() {
        m_env.api->on("buyer_list", FakeApi::ok(arrayOf({buyerJson(1, "张三", "zs", "13800001111"),
                                                         buyerJson(2, "李四", "ls", "13900002222"),
                                                         buyerJson(3, "", "wm")})));
    }
    // Only goods 1 can be a favourite. By initials the order is bc, pg, td, so goods 3, the one
    // given a price of 12.5, is shown second.
    void serveGoods(bool favourite) {
        m_env.api->on("goods_list", FakeApi::ok(arrayOf({goodsJson(1, "白菜", "bc", "箱", favourite ? "1" : "0"),
                                                         goodsJson(2, "土豆", "td", "斤"),
                                                         goodsJson(3, "苹果", "pg", "箱", "0", "12.5")})));
    }
    // calls tells a pop without a choice (1 and an invalid result) from no pop at all (0).
    struct Popped {
        int calls = 0;
        QVariant result;
    };
    // The callback writes through a reference, so `out` has to be alive when the page pops.
    template <class Page>
    Page *open(const QString &path, Popped &out) {
        return openPage<Page>(m_env.nav, path, {.resultCallback = [&out](const QVariant &r) {
                                                    ++out.calls;
                                                    out.result = r;
                                                }});
    }
    QString buyerKeyword() { return m_env.container->read(BuyerProvider::searchKeyword); }
    QString goodsKeyword() { return m_env.container->read(GoodsProvider::searchKeyword); }

private Q_SLOTS:
    void init() { m_env.setUp(QSize(1280, 720)); }
    void cleanup() { m_env.tearDown(); }

    // Opening empties a keyword left over; a popped buyer page empties it again.
    void keywordEmptiedOnOpeningAndLeaving() {
        serveBuyers();
        serveGoods(false);
        // Both keywords are set before either page opens, so finding them empty afterwards shows
        // that the opening cleared them.
        m_env.container->holder(BuyerProvider::searchKeyword).setState("张");
        m_env.container->holder(GoodsProvider::searchKeyword).setState("箱");
        Popped out;
        auto *buyers = open<BuyerChoiceListPage>("/buyer_choice_list_page", out);
        QCOMPARE(buyerKeyword(), QString());
        QVERIFY(buyers->searchPanel()->field()->lineEdit()->text().isEmpty());
        // Filled again, or the check after the pop would pass on the keyword already emptied by
        // the opening.
        m_env.container->holder(BuyerProvider::searchKeyword).setState("李");
        // Escape leaves the page without a choice, so the callback runs with an invalid QVariant.
        QTest::keyClick(buyers->searchPanel()->field()->lineEdit(), Qt::Key_Escape);
        QTRY_COMPARE(out.calls, 1);
        QVERIFY(!out.result.isValid());
        QCOMPARE(buyerKeyword(), QString());
        Popped goodsOut;
        open<GoodsChoiceListPage>("/goods_choice_list_page", goodsOut);
        QCOMPARE(goodsKeyword(), QString());
    }

    // The field reports 300 ms after the last key; the clear icon at once.
    void searchDebounce() {
        serveBuyers();
        Popped out;
        auto *page = open<BuyerChoiceListPage>("/buyer_choice_list_page", out);
        // Waits for the loaded list, so the row counts below reflect the keyword and not a pending
        // answer.
        QTRY_COMPARE(page->rows().size(), 3);
        QLineEdit *edit = page->searchPanel()->field()->lineEdit();
        int filters = 0;
        // Counts changes of the keyword and not keystrokes: the two keys below may add only one.
        auto sub = m_env.container->subscribe(BuyerProvider::searchKeyword, this, [&] { ++filters; });
        QTest::keyClicks(edit, "1");
        QTest::qWait(100);
        QTest::keyClicks(edit, "3");
        QVERIFY(page->searchPanel()->field()->clearButton()->isVisible());
        // About 350 ms after the first key but only 250 after the second. A wait that the second
        // key did not restart would have ended by now and made the count 1.
        QTest::qWait(250);
        QCOMPARE(filters, 0);
        QTRY_COMPARE(filters, 1);
        QCOMPARE(buyerKeyword(), QStringLiteral("13"));
        // \"13\" is found in both mobiles, 13800001111 and 13900002222; the buyer served without
        // one drops out.
        QCOMPARE(page->rows().size(), 2);
        QTest::mouseClick(page->searchPanel()->field()->clearButton(), Qt::LeftButton);
        // Compared without waiting, since clearing must skip the pause that typing goes through.
        QCOMPARE(buyerKeyword(), QString());
        QCOMPARE(page->rows().size(), 3);
    }

    void buyerSearch_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("grouped");
        // A keyword of blanks counts as no keyword, so the full grouped list stays.
        QTest::newRow("blanks: A-Z") << "   " << QStringList{"李四", "", "张三"} << true;
        QTest::newRow("by mobile") << "13800" << QStringList{"张三"} << false;
        // The initials are served as \"zs\", so this row needs a match that ignores case.
        QTest::newRow("by initials, upper case") << "ZS" << QStringList{"张三"} << false;
        QTest::newRow("nothing") << "xyz" << QStringList{} << false;
    }
    void buyerSearch() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        QFETCH(bool, grouped);
        serveBuyers();
        Popped out;
        auto *page = open<BuyerChoiceListPage>("/buyer_choice_list_page", out);
        QTRY_COMPARE(page->rows().size(), 3);
        // Set on the holder, past the field and its pause, so the rows can be compared at once.
        m_env.container->holder(BuyerProvider::searchKeyword).setState(keyword);
        QStringList shown;
        for (const BuyerItem &b : page->rows()) shown << b.name;
        // Compares the order as well as the names; the empty string in the first data row is the
        // unnamed buyer.
        QCOMPARE(shown, names);
        // With no match the empty view replaces the list, so there is no grouping to check.
        if (names.isEmpty()) {
            QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::empty);
            QCOMPARE(page->binding()->emptyView()->shownText(), QStringLiteral("没有找到匹配的买家"));
            return;
        }
        QCOMPARE(page->list()->isGrouped(), grouped);
        QCOMPARE(page->list()->indexBar()->isVisible(), grouped);
        QCOMPARE(page->list()->isHeaderRow(0), grouped);
        // One tag for each first initial present: ls, wm and zs.
        if (grouped) QCOMPARE(page->indexTags(), (QStringList{"L", "W", "Z"}));
    }

    // A tap pops with the buyer; Enter on a row does the same.
    void chooseBuyer_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void chooseBuyer() {
        QFETCH(bool, byKey);
        serveBuyers();
        Popped out;
        auto *page = open<BuyerChoiceListPage>("/buyer_choice_list_page", out);
        QTRY_COMPARE(page->rows().size(), 3);
        if (byKey) {
            page->list()->setFocus(Qt::TabFocusReason);
            // Enter acts on the current row, so that row is set first; focus alone does not pick
            // item 2.
            page->list()->setCurrentIndex(page->list()->model()->index(page->list()->rowForItem(2), 0));
            QTest::keyClick(page->list(), Qt::Key_Return);
        } else {
            clickItem(page->list(), 2);
        }
        QTRY_COMPARE(out.calls, 1);
        // Item 2 is the third in A-Z order, 张三, whose id is 1.
        QCOMPARE(out.result.value<BuyerItem>().id, 1);
        QCOMPARE(buyerKeyword(), QString());
    }

    // A buyer account reads 卖家 in the title, the unnamed row and the empty state.
    void buyerAccountWording() {
        UserInfo account;
        account.user_type = 2;
        // Stored before the new container is created, so the state built in it starts with this
        // account in place.
        MoStorage::setUserinfo(account);
        m_env.container = std::make_unique<StateContainer>();
        m_env.container->installAsInstance();
        m_env.api->on("buyer_list", FakeApi::ok(JsonValue::makeArray()));
        Popped out;
        auto *page = open<BuyerChoiceListPage>("/buyer_choice_list_page", out);
        // Compared right after opening: the wording comes from the account and does not wait for
        // the list.
        QCOMPARE(page->appBar()->title(), QStringLiteral("选择卖家"));
        QCOMPARE(page->counterpartyWord(), QStringLiteral("卖家"));
        QTRY_COMPARE(page->binding()->shown(), PagedListBinding::Shown::empty);
        QCOMPARE(page->binding()->emptyView()->shownText(), QStringLiteral("暂无卖家"));
    }

    // A chooser loads on opening only while the list is not loaded.
    void loadsOnlyWhenNotLoaded() {
        serveBuyers();
        serveGoods(false);
        Popped a, b;
        open<BuyerChoiceListPage>("/buyer_choice_list_page", a);
        QTRY_COMPARE(m_env.api->requestsTo("buyer_list").size(), 1);
        open<GoodsChoiceListPage>("/goods_choice_list_page", b);
        QTRY_COMPARE(m_env.api->requestsTo("goods_list").size(), 1);
        // Waits for the answer and not just the request; a page reopened earlier would still find
        // the list not loaded and ask again.
        QTRY_VERIFY(m_env.goods().state().isLoaded);
        NavigatorUtils::pop(m_env.nav->topPage());
        NavigatorUtils::pop(m_env.nav->topPage());
        // Depth 1 means both choosers are gone and only the page below them is left.
        QTRY_COMPARE(m_env.nav->depth(), 1);
        Popped c, d;
        open<BuyerChoiceListPage>("/buyer_choice_list_page", c);
        open<GoodsChoiceListPage>("/goods_choice_list_page", d);
        // Leaves time for an unwanted second request to show up before the counts are compared.
        QTest::qWait(100);
        QCOMPARE(m_env.api->requestsTo("buyer_list").size(), 1);
        QCOMPARE(m_env.api->requestsTo("goods_list").size(), 1);
    }

    // No favourites: the bar still starts with "★" and the block is empty.
    void goodsWithoutFavourites() {
        serveGoods(false);
        Popped out;
        auto *page = open<GoodsChoiceListPage>("/goods_choice_list_page", out);
        QTRY_COMPARE(page->rows().size(), 3);
        // \"★\" comes first, then the first initials of bc, pg and td.
        QCOMPARE(page->indexLetters(), (QStringList{"★", "B", "P", "T"}));
        QCOMPARE(page->list()->indexBar()->letters(), page->indexLetters());
        // Row 0 is the favourites block; with no favourites it has a height of 0.
        QCOMPARE(page->list()->rowExtent(0), 0);
        QCOMPARE(page->searchPanel()->metrics()->total(), 3);
        QCOMPARE(page->searchPanel()->metrics()->favourites(), 0);
    }

    // A favourite: a button in the block and a row with the "常用" chip; "★" jumps to the block;
    // a button chooses.
    void goodsFavouriteBlock() {
        serveGoods(true);
        // A low window makes the list overflow, without which the jumps below could not move the
        // scroll bar.
        m_env.window->resize(1280, 400);
        Popped out;
        auto *page = open<GoodsChoiceListPage>("/goods_choice_list_page", out);
        QTRY_COMPARE(page->rows().size(), 3);
        QCOMPARE(page->favourites().size(), 1);
        QVERIFY(page->list()->rowExtent(0) > 0);
        const GoodsItem cabbage = page->rows()[0];
        QCOMPARE(GoodsChoiceListPage::tileFor(cabbage, false).trailing->label, QStringLiteral("常用"));
        // The second row is 苹果, which is no favourite, so its chip shows the unit instead.
        QCOMPARE(GoodsChoiceListPage::tileFor(page->rows()[1], false).trailing->label, QStringLiteral("箱"));
        QCOMPARE(GoodsChoiceListPage::tileFor(page->rows()[1], false).subtitle, QStringLiteral("单位：箱 · 售价：12.5"));
        QCOMPARE(page->searchPanel()->metrics()->favourites(), 1);
        // Scrolls away from the top first, so that the jump back to 0 can be seen.
        page->list()->jumpToGroup("T");
        QVERIFY(page->list()->verticalScrollBar()->value() > 0);
        AzIndexBar *bar = page->list()->indexBar();
        // Letter 0 is \"★\", the first entry of the bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->letterRect(0).center());
        QCOMPARE(page->list()->verticalScrollBar()->value(), 0);
        // The button rectangles are relative to the block, so they are moved by the top left of
        // row 0 to become viewport positions. Width and text scale are the page's own, so the
        // result matches where the page laid the button out.
        const QRect button = GoodsChoiceListPage::buttonRects(page->favourites(), page->list()->viewport()->width(),
                                                              page->textScale())
                                 .first()
                                 .translated(page->list()->visualRect(page->list()->model()->index(0, 0)).topLeft());
        // The block has to be in view for this click, which the jump to \"★\" has just ensured.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, button.center());
        QTRY_COMPARE(out.calls, 1);
        QCOMPARE(out.result.value<GoodsItem>().id, 1);
    }

    // "箱": plain rows of that unit, no headers, no block; the clear icon brings the A-Z list at once.
    void goodsSearchByUnit() {
        serveGoods(true);
        Popped out;
        auto *page = open<GoodsChoiceListPage>("/goods_choice_list_page", out);
        QTRY_COMPARE(page->rows().size(), 3);
        QLineEdit *edit = page->searchPanel()->field()->lineEdit();
        // keyClicks() sends Latin-1 characters only, so the Chinese one goes in through insert().
        edit->insert(QStringLiteral("箱"));
        // 白菜 and 苹果 are sold by 箱, 土豆 by 斤. The check waits because the field's pause applies here
        // too.
        QTRY_COMPARE(page->rows().size(), 2);
        QVERIFY(!page->list()->isGrouped());
        // As many rows as matches, so no header or block row is left among them.
        QCOMPARE(page->list()->rowCount(), 2);
        QVERIFY(!page->list()->isHeaderRow(0));
        QVERIFY(!page->list()->isBlockRow(0));
        QTest::mouseClick(page->searchPanel()->field()->clearButton(), Qt::LeftButton);
        // Checked without waiting: the clear icon restores groups, rows and block within the
        // click.
        QVERIFY(page->list()->isGrouped());
        QCOMPARE(page->rows().size(), 3);
        QVERIFY(page->list()->isBlockRow(0));
        QTest::keyClicks(edit, "xyz");
        QTRY_COMPARE(page->binding()->shown(), PagedListBinding::Shown::empty);
        QCOMPARE(page->binding()->emptyView()->shownText(), QStringLiteral("没有找到匹配的货品"));
    }

    // Layout: the wide search panel beside the list, the compact one above it, both ways.
    void searchPanelFollowsWidth() {
        serveGoods(false);
        m_env.window->resize(1280, 800);
        Popped out;
        auto *page = open<GoodsChoiceListPage>("/goods_choice_list_page", out);
        // The layout follows the resize with a delay, so it is awaited before the panel is
        // checked.
        QTRY_VERIFY(page->isTabletLayout());
        QVERIFY(page->searchPanel()->isWide());
        QCOMPARE(page->searchPanel()->field()->boxHeight(), 44.0);
        // Narrow enough to leave the tablet layout; the later resize checks that the same page can
        // switch back.
        m_env.window->resize(500, 900);
        QTRY_VERIFY(!page->isTabletLayout());
        QVERIFY(!page->searchPanel()->isWide());
        QCOMPARE(page->searchPanel()->field()->boxHeight(), 40.0);
        QCOMPARE(page->bodyPadding(), QMargins(12, 12, 12, 12));
        m_env.window->resize(1280, 800);
        QTRY_VERIFY(page->searchPanel()->isWide());
    }
};

QTEST_MAIN(TstChoicePages)
#include "tst_choice_pages.moc"
