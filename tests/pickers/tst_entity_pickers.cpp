/*
 * Exercises the buyer and goods pickers: their frame, ordering, search, keyboard use, closing,
 * loading and the add page that can open above them. openBuyers() and openGoods() show a picker
 * over the current page and record its callback in an Outcome, and the tests then act on the
 * widgets and compare that record. Recently picked buyers pass from one opening to the next
 * through a text in MoStorage, which tests seed before opening and read back after a pick. The
 * last two tests use plain widgets to check the overlay layer beneath the pickers.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QtTest/QTest>

#include "common/user_info.h"
#include "home/page/buyer/add_buyer_page.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "picker_fixture.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/text_field_item.h"
#include "support/rows.h"

namespace {

// A buyer made without a mobile has none at all, which is not the same as an empty one.
BuyerItem buyer(qint64 id, const QString &name, const QString &initials = {}, std::optional<QString> mobile = {}) {
    return BuyerItem{.id = id, .name = name, .mobile = mobile, .initials = initials};
}

// The favourite mark is kept as the text "1" or "0" in is_often, so the flag is translated here.
GoodsItem goodsItem(qint64 id, const QString &name, const QString &initials, const QString &unit = "件",
                    bool favourite = false) {
    return GoodsItem{.id = id, .name = name, .unit = unit, .unit_price = "0", .is_often = favourite ? "1" : "0",
                     .initials = initials};
}

// The outcome of one opening of a picker.
template <class T>
struct Outcome {
    // Counts callbacks. Together with chosen it tells a picker still open (0) from one closed
    // without a choice (1 and empty), and it exposes a callback that runs twice.
    int calls = 0;
    std::optional<T> chosen;
};

}  // namespace

class TstEntityPickers : public QObject {
    Q_OBJECT

    PickerEnv m_env;

    // The callback writes into out by reference, so the Outcome must live at least as long as the
    // picker can still report.
    BuyerPickerSheet *openBuyers(Outcome<BuyerItem> &out, std::optional<qint64> current = std::nullopt) {
        BuyerPickerSheet *sheet = showBuyerPicker(m_env.nav->topPage(), current, [&out](const auto &b) {
            ++out.calls;
            out.chosen = b;
        });
        QCoreApplication::processEvents();
        return sheet;
    }
    // The goods twin of openBuyers(), with the same rule for the lifetime of out.
    GoodsPickerSheet *openGoods(Outcome<GoodsItem> &out, std::optional<qint64> selected = std::nullopt) {
        GoodsPickerSheet *sheet = showGoodsPicker(m_env.nav->topPage(), selected, [&out](const auto &g) {
            ++out.calls;
            out.chosen = g;
        });
        QCoreApplication::processEvents();
        return sheet;
    }
    // Returns the raw text and not the parsed ids, so tests also see entries that read() or the
    // picker would skip. The key is worked out at each call and follows the current book.
    static QString storedRecent() { return MoStorage::sp().value(RecentBuyerStore::key()).toString(); }

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    // A window whose shorter side is at least 600 gets a dialog, otherwise a sheet. The dialog
    // sizes fit 80 less than the window up to 680 wide, and 52% of the height up to 480: 0.52 *
    // 700 = 364. The sheets fit half the height up to 440: 844 / 2 = 422, while 900 / 2 = 450 is
    // cut to 440.
    void frameFollowsWindowSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1000x700 dialog") << QSize(1000, 700) << false << QSize(680, 364);
        QTest::newRow("700x1200 dialog") << QSize(700, 1200) << false << QSize(620, 480);
        QTest::newRow("shortest side 600") << QSize(600, 900) << false << QSize(520, 468);
        QTest::newRow("shortest side 599") << QSize(599, 900) << true << QSize(599, 440);
        QTest::newRow("390x844 sheet") << QSize(390, 844) << true << QSize(390, 422);
        QTest::newRow("500x1000 sheet") << QSize(500, 1000) << true << QSize(500, 440);
    }
    // The rule, and the frame as actually placed in a window of that size.
    void frameFollowsWindowSize() {
        QFETCH(QSize, window);
        QFETCH(bool, sheet);
        QFETCH(QSize, size);
        // The pure calculation is checked first, so a failure here points to the rule and a later
        // one to the placing.
        const auto g = EntityPickerFrame::geometryFor(window);
        QCOMPARE(g.sheet, sheet);
        QCOMPARE(g.size, size);
        m_env.window->resize(window);
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        OverlayLayer *layer = OverlayLayer::containing(picker);
        QCOMPARE(layer->kind(), sheet ? OverlayLayer::Kind::BottomSheet : OverlayLayer::Kind::Dialog);
        QTRY_COMPARE(picker->geometry().size(), size);
        // QRect::bottom() is the last row inside the rectangle, hence the 1 taken off for a sheet
        // that touches the window's edge.
        if (sheet) QTRY_COMPARE(picker->geometry().bottom(), window.height() - 1);
    }

    // Wide to narrow and back: the dialog turns into a full-width sheet and back again.
    void frameSwitchesWithTheWindow() {
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        // Fetched once and kept: the same layer has to change its kind, not be replaced by
        // another.
        OverlayLayer *layer = OverlayLayer::containing(picker);
        QCOMPARE(layer->kind(), OverlayLayer::Kind::Dialog);
        m_env.window->resize(390, 844);
        QTRY_COMPARE(layer->kind(), OverlayLayer::Kind::BottomSheet);
        // Half of 844 is 422, so the sheet covers the lower half over the full width.
        QTRY_COMPARE(picker->geometry(), QRect(0, 844 - 422, 390, 422));
        m_env.window->resize(1000, 700);
        QTRY_COMPARE(layer->kind(), OverlayLayer::Kind::Dialog);
        QTRY_COMPARE(picker->geometry().size(), QSize(680, 364));
        // Changing the frame is not closing, so nothing may have been reported.
        QCOMPARE(out.calls, 0);
    }

    // Both limits belong to the larger count: 640 already has 5 columns and 840 already has 6.
    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("639") << 639 << 4;
        QTest::newRow("640") << 640 << 5;
        QTest::newRow("839") << 839 << 5;
        QTest::newRow("840") << 840 << 6;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(PickerChipGrid::columnsFor(width), columns);
    }

    // Pieces that are no number, and ids of zero or less, are skipped; the rest keep their order.
    void recentStoreReads_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("junk pieces dropped") << "12,abc,-3,,7" << QList<qint64>{12, 7};
        QTest::newRow("zero dropped") << "0,5" << QList<qint64>{5};
        QTest::newRow("empty") << "" << QList<qint64>{};
    }
    void recentStoreReads() {
        QFETCH(QString, stored);
        QFETCH(QList<qint64>, ids);
        // The key ends in the book id, which is 0 until setBookId() is called.
        QCOMPARE(RecentBuyerStore::key(), QStringLiteral("recent_buyer_ids_0"));
        MoStorage::sp().setValue(RecentBuyerStore::key(), stored);
        QCOMPARE(RecentBuyerStore::read(), ids);
        // From here on the key is another one, so the ids just stored under book 0 are out of
        // sight though still there.
        MoStorage::setBookId(42);
        QCOMPARE(RecentBuyerStore::key(), QStringLiteral("recent_buyer_ids_42"));
        QVERIFY(RecentBuyerStore::read().isEmpty());  // each book keeps its own list
    }

    // 8 stored ids of which the first 3 have no buyer: the next 4 lead; a pick of someone else
    // stores that id and the first 7 old ones, missing ones included.
    void recentBuyersLeadAndArePicked() {
        QList<BuyerItem> rows;
        // Identical initials for everyone, so they cannot set the order, and the rest are expected
        // by id.
        for (int id = 1; id <= 12; ++id) rows << buyer(id, QStringLiteral("买家%1").arg(id), "m");
        m_env.setBuyers(rows);
        MoStorage::sp().setValue(RecentBuyerStore::key(), "90,91,92,5,3,8,1,11");
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        // 5, 3, 8 and 1 fill the four leading places. 11 is recent too but comes fifth, so the
        // ordinary order begins with 2 and 4.
        QCOMPARE(idsOf(picker->shownBuyers()).mid(0, 6), (QList<qint64>{5, 3, 8, 1, 2, 4}));
        // Leading buyers are moved and not copied; the list still has 12 entries.
        QCOMPARE(picker->shownBuyers().size(), 12);
        // onPick takes a position in the shown list, so the id is turned into its index first.
        picker->grid()->onPick(idsOf(picker->shownBuyers()).indexOf(12));
        QTRY_COMPARE(out.calls, 1);
        QCOMPARE(out.chosen->id, qint64(12));
        // Eight ids are kept: the new one in front pushes the last, 11, out of the list.
        QCOMPARE(storedRecent(), QStringLiteral("12,90,91,92,5,3,8,1"));

        // Picking the one already first leaves the text as it was.
        Outcome<BuyerItem> again;
        picker = openBuyers(again);
        // The missing 90, 91 and 92 are passed over when showing, but they still take up places in
        // the stored text.
        QCOMPARE(picker->shownBuyers().first().id, qint64(12));
        picker->grid()->onPick(0);
        QTRY_COMPARE(again.calls, 1);
        QCOMPARE(storedRecent(), QStringLiteral("12,90,91,92,5,3,8,1"));
    }

    void searchMovesNothingToTheFront() {
        m_env.setBuyers({buyer(1, "张三", "zs", QStringLiteral("13800001111")), buyer(2, "张四", "zs2"),
                         buyer(3, "李四", "ls")});
        MoStorage::sp().setValue(RecentBuyerStore::key(), "2");
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        // Buyer 2 leads as the recent one; the others follow by initials, "ls" before "zs".
        QCOMPARE(idsOf(picker->shownBuyers()), (QList<qint64>{2, 3, 1}));
        // Blanks around the query and its case do not matter. The result starts with 1 although 2
        // is the recent buyer, because a search uses the plain order.
        QTest::keyClicks(picker->searchEdit(), " ZS ");
        QCOMPARE(idsOf(picker->shownBuyers()), (QList<qint64>{1, 2}));
        // The mobile is searched as well, and a run of digits from its middle is enough.
        picker->searchEdit()->setText("0000111");
        QCOMPARE(idsOf(picker->shownBuyers()), (QList<qint64>{1}));
        picker->searchEdit()->setText("王");
        QCOMPARE(picker->body(), EntityPickerFrame::Body::empty);
        QCOMPARE(picker->emptyMessage(), QStringLiteral("没有找到匹配的买家"));
        // A search without a match does not offer the add button in the empty area, unlike a list
        // that has no buyers at all.
        QVERIFY(picker->emptyAddButton()->isHidden());
    }

    // Without an open store nothing is read or written, and picking still works.
    void closedStoreKeepsPickingWorking() {
        m_env.setBuyers({buyer(1, "张三", "zs"), buyer(2, "李四", "ls")});
        MoStorage::sp().setValue(RecentBuyerStore::key(), "2");
        MoStorage::closeForTesting();
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        // The initials put "ls" before "zs", which gives 2 and then 1.
        QCOMPARE(idsOf(picker->shownBuyers()), (QList<qint64>{2, 1}));  // no recent first
        picker->grid()->onPick(1);
        QTRY_COMPARE(out.calls, 1);
        QCOMPARE(out.chosen->id, qint64(1));
        // The store has to be open again to look inside. The old text is unchanged, so the pick of
        // buyer 1 wrote nothing.
        MoStorage::init();
        QCOMPARE(storedRecent(), QStringLiteral("2"));
    }

    // Favourites come first and each group keeps the order it came in. This holds for searches
    // too: "cd" finds both C and D, and D leads as a favourite.
    void goodsArrange_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("favourites B, D first") << "" << QList<qint64>{2, 4, 1, 3};
        QTest::newRow("query matching C and D") << "cd" << QList<qint64>{4, 3};
        QTest::newRow("unit 箱") << "箱" << QList<qint64>{4, 1};
        QTest::newRow("blanks and case") << "  B  " << QList<qint64>{2};
        QTest::newRow("id 0 never, even by name") << "零" << QList<qint64>{};
    }
    void goodsArrange() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        // The list is given in its sorted order, as arrange() only filters it and moves
        // favourites. Item 0 sits first so that a missing filter on the id would show at once.
        const QList<GoodsItem> sorted{goodsItem(0, "零", "l"), goodsItem(1, "A", "a", "箱"),
                                      goodsItem(2, "B", "b", "件", true), goodsItem(3, "C", "cd1"),
                                      goodsItem(4, "D", "cd2", "箱", true)};
        // arrange() expects a query already trimmed and in lower case, so the test does that step
        // for the rows with blanks and capitals.
        QCOMPARE(idsOf(GoodsPickerSheet::arrange(sorted, query.trimmed().toLower())), ids);
    }

    // The current item is marked whatever else it is; a favourite shows a faint accent border.
    void markedChipLook() {
        // Items 2 and 3 are both favourites, so marking 2 shows that the look of the current item
        // wins over that of a favourite.
        m_env.setGoods({goodsItem(1, "A", "a"), goodsItem(2, "B", "b", "件", true), goodsItem(3, "C", "c", "件", true)});
        Outcome<GoodsItem> out;
        GoodsPickerSheet *picker = openGoods(out, 2);
        PickerChipGrid *grid = picker->grid();
        QCOMPARE(idsOf(picker->shownGoods()), (QList<qint64>{2, 3, 1}));
        const QColor amber = QColor::fromRgba(0xFFB86B2D);
        const auto marked = grid->chipLook(0);
        QCOMPARE(marked.border, amber);
        QCOMPARE(marked.borderWidth, 1.4);
        // Its label in the accent's hue, as dark (or light) as it takes to read on the chip's tint.
        QVERIFY(KitColors::contrast(marked.text, KitColors::over(marked.fill, entityPalette(grid).surface)) >= 4.5);
        QVERIFY(qAbs(marked.text.hslHue() - amber.hslHue()) <= 10);
        const auto favourite = grid->chipLook(1);
        QCOMPARE(favourite.borderWidth, 1.0);
        // rgb() leaves the alpha out, so this line compares the colour alone and the next one its
        // strength.
        QCOMPARE(favourite.border.rgb(), amber.rgb());
        // Alpha is stored in whole steps and need not be exactly 0.45.
        QVERIFY(qAbs(favourite.border.alphaF() - 0.45) < 0.01);
        QVERIFY(grid->chipLook(2).border.rgb() != amber.rgb());
        // A favourite that is not current has the ordinary fill; its border is what sets it apart.
        QVERIFY(grid->chipLook(2).fill == favourite.fill);

        Outcome<BuyerItem> buyersOut;
        // A name of blanks only gets a placeholder as its label, so the chip is not left empty.
        m_env.setBuyers({buyer(5, "  ", "w")});
        OverlayLayer *goodsLayer = OverlayLayer::containing(picker);
        // The goods picker has to be gone before the buyer picker opens; closing it counts as one
        // callback.
        goodsLayer->close();
        QTRY_COMPARE(out.calls, 1);
        BuyerPickerSheet *buyers = openBuyers(buyersOut, 5);
        QCOMPARE(buyers->grid()->chips().first().label, QStringLiteral("未命名买家"));
        // Buyers are marked in an accent of their own, not in the amber used for goods.
        QCOMPARE(buyers->grid()->chipLook(0).border, QColor::fromRgba(0xFF2E7D57));
    }

    // Keyboard alone: search focused at once, Down into the grid, arrows move the ring, Enter picks.
    void keyboardPicks() {
        // The initials a to f put ids 1 to 6 at indexes 0 to 5, so an index plus one is the id.
        m_env.setBuyers({buyer(1, "甲", "a"), buyer(2, "乙", "b"), buyer(3, "丙", "c"), buyer(4, "丁", "d"),
                         buyer(5, "戊", "e"), buyer(6, "己", "f")});
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out, 1);
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), picker->grid());
        QCOMPARE(picker->grid()->ringIndex(), 0);
        const int cols = picker->grid()->columns();
        QTest::keyClick(picker->grid(), Qt::Key_Right);
        QTest::keyClick(picker->grid(), Qt::Key_Down);
        // Right leads to index 1 and Down adds one row. Past the end the ring stops at the last
        // chip: with 5 columns 1 + 5 = 6 becomes 5.
        QCOMPARE(picker->grid()->ringIndex(), std::min(1 + cols, 5));
        // Up from the first row goes back to the search; typed text lands there too.
        QTest::keyClick(picker->grid(), Qt::Key_Up);
        // With 4 or 5 columns the ring stood in the second row, so the first Up reaches the top
        // row and this one leaves the grid.
        QTest::keyClick(picker->grid(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), picker->searchEdit());
        QTest::keyClick(picker->searchEdit(), Qt::Key_Down);
        // The pick below is buyer 2 at index 1, so the ring must have been at index 0 when the
        // grid got the focus back.
        QTest::keyClick(picker->grid(), Qt::Key_Right);
        QTest::keyClick(picker->grid(), Qt::Key_Return);
        QTRY_COMPARE(out.calls, 1);
        QCOMPARE(out.chosen->id, qint64(2));

        // Enter in the search picks the only match.
        Outcome<BuyerItem> second;
        picker = openBuyers(second);
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchEdit());
        // "e" occurs only in the initials of buyer 5, so Return has a single match to take.
        QTest::keyClicks(picker->searchEdit(), "e");
        QTest::keyClick(picker->searchEdit(), Qt::Key_Return);
        QTRY_COMPARE(second.calls, 1);
        QCOMPARE(second.chosen->id, qint64(5));

        // Tab reaches "新增" and "关闭"; Esc closes with none.
        Outcome<BuyerItem> third;
        picker = openBuyers(third);
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchEdit());
        // Tab goes from the search straight to the add button; the grid is entered with Down.
        QTest::keyClick(picker->searchEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker->addButton());
        QTest::keyClick(picker->addButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker->closeButton());
        QTest::keyClick(picker->closeButton(), Qt::Key_Escape);
        QTRY_COMPARE(third.calls, 1);
        // Leaving with Escape is still reported, once, but with an empty choice.
        QVERIFY(!third.chosen);
    }

    // The number selects the way of closing, and 2 also makes the window narrow so that the picker
    // is a sheet.
    void closingGivesNone_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("关闭") << 0;
        QTest::newRow("tap outside the dialog") << 1;
        QTest::newRow("tap above the sheet") << 2;
    }
    void closingGivesNone() {
        QFETCH(int, how);
        if (how == 2) m_env.window->resize(390, 844);
        m_env.setGoods({goodsItem(1, "A", "a")});
        Outcome<GoodsItem> out;
        GoodsPickerSheet *picker = openGoods(out);
        OverlayLayer *layer = OverlayLayer::containing(picker);
        // Clicks on a layer that is still moving in could miss the button or the area outside.
        QTest::qWait(300);  // the entrance has settled
        if (how == 0) QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
        else QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        // The other ways click at (5, 5), which lies outside both the centred dialog and the sheet
        // in the lower part of the window.
        QTRY_COMPARE(out.calls, 1);
        QVERIFY(!out.chosen);
        // Waits for a possible second callback, as closing must be reported exactly once.
        QTest::qWait(50);
        QCOMPARE(out.calls, 1);
    }

    // One load when neither loaded nor loading; a failed first load shows the empty state and a
    // second opening sends nothing. A buyer account reads 卖家.
    void loadsOnceAndShowsEmptyAfterFailure() {
        UserInfo seller;
        seller.user_type = 2;
        // The user type is stored before the new container is made, so whatever reads it from
        // there finds the buyer account.
        MoStorage::setUserinfo(seller);
        // Swapped for a fresh one so that no buyer list counts as loaded; it must be installed
        // again because the old container is destroyed here.
        m_env.container = std::make_unique<StateContainer>();
        m_env.container->installAsInstance();
        m_env.api->on("buyer_list", FakeApi::error(500, "服务器异常").withDelay(30));
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        // The reply takes 30 ms, so the picker is seen first in its loading state.
        QCOMPARE(picker->body(), EntityPickerFrame::Body::spinner);
        QTRY_COMPARE(m_env.api->requestsTo("buyer_list").size(), 1);
        QTRY_COMPARE(picker->body(), EntityPickerFrame::Body::empty);
        QCOMPARE(picker->emptyMessage(), QStringLiteral("暂无卖家"));
        QCOMPARE(picker->emptyAddButton()->text(), QStringLiteral("新增卖家"));
        QCOMPARE(m_env.toast.shown, QStringList{"服务器异常"});
        OverlayLayer::containing(picker)->close();
        QTRY_COMPARE(out.calls, 1);
        Outcome<BuyerItem> again;
        openBuyers(again);
        // Longer than the delay of the reply, so a second request would have been sent and counted
        // by now. A failed load is not repeated by opening the picker again.
        QTest::qWait(100);
        QCOMPARE(m_env.api->requestsTo("buyer_list").size(), 1);
    }

    // "新增" opens the add page above the picker; saving closes the picker with the new buyer
    // (remembered), going back without saving finds the picker as it was.
    void addPageShowsAboveThePicker() {
        m_env.setBuyers({buyer(3, "张三", "zs"), buyer(9, "李四", "ls")});
        Outcome<BuyerItem> out;
        BuyerPickerSheet *picker = openBuyers(out);
        OverlayLayer *layer = OverlayLayer::containing(picker);
        // Matches no buyer; the text is there to show that the picker keeps its state while the
        // page is open.
        QTest::keyClicks(picker->searchEdit(), "zz");
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        QCOMPARE(m_env.nav->depth(), 2);
        auto *page = qobject_cast<AddBuyerPage *>(m_env.nav->topPage());
        QVERIFY(page);
        // The picker is hidden and not closed, so its layer and pointers remain usable for the way
        // back.
        QVERIFY(!layer->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), page->nameField()->lineEdit());

        // Back without saving.
        QTest::keyClick(page->nameField()->lineEdit(), Qt::Key_Escape);
        QCOMPARE(m_env.nav->depth(), 1);
        QVERIFY(layer->isVisible());
        QCOMPARE(picker->searchEdit()->text(), QStringLiteral("zz"));
        // Any widget inside the picker will do. The check is retried because the focus may return
        // a moment later.
        QTRY_VERIFY(picker->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(out.calls, 0);

        // Again, and save: the reply is the newest buyer.
        m_env.api->on("add_buyer", FakeApi::ok(buyerJson(50, "王五", "ww")).withDelay(20));
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        page = qobject_cast<AddBuyerPage *>(m_env.nav->topPage());
        QTRY_COMPARE(QApplication::focusWidget(), page->nameField()->lineEdit());
        page->nameField()->lineEdit()->insert(QStringLiteral("王五"));
        QTest::keyClick(page->nameField()->lineEdit(), Qt::Key_Return);
        // A single callback for the whole detour: opening the page, going back and opening it
        // again reported nothing.
        QTRY_COMPARE(out.calls, 1);
        QCOMPARE(out.chosen->id, qint64(50));
        QCOMPARE(m_env.nav->depth(), 1);
        // Nothing was stored before, so the list consists of the new buyer alone.
        QCOMPARE(storedRecent(), QStringLiteral("50"));
        QCOMPARE(m_env.api->requestsTo("add_buyer").size(), 1);
    }

    // A goods item added through the picker comes back as the choice.
    void goodsAddPageReturnsTheNewGoods() {
        m_env.setGoods({goodsItem(4, "苹果", "pg")});
        Outcome<GoodsItem> out;
        GoodsPickerSheet *picker = openGoods(out);
        m_env.api->on("add_goods", FakeApi::ok(goodsJson(77, "香蕉", "xj", "箱")).withDelay(20));
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        QCOMPARE(m_env.nav->depth(), 2);
        QWidget *page = m_env.nav->topPage();
        // The page is searched by object name, so renaming goodsName or goodsUnit breaks this
        // test.
        auto *name = page->findChild<QLineEdit *>("goodsName");
        QTRY_COMPARE(QApplication::focusWidget(), name);
        name->insert(QStringLiteral("香蕉"));
        // A sheet opened from the page shows above it, not hidden with the picker.
        QTest::mouseClick(page->findChild<QLineEdit *>("goodsUnit"), Qt::LeftButton);
        OverlayLayer *unitSheet = m_env.topLayer();
        // The hidden picker is still an open layer, so the test makes sure that the top layer is
        // another one.
        QVERIFY(unitSheet && unitSheet != OverlayLayer::containing(picker));
        QVERIFY(unitSheet->isVisible());
        QVERIFY(!OverlayLayer::containing(picker)->isVisible());
        unitSheet->close();
        QTRY_VERIFY(!unitSheet->isVisible());
        // Closing the sheet must not bring the picker back while the page still covers it.
        QVERIFY(!OverlayLayer::containing(picker)->isVisible());
        page->findChild<QLineEdit *>("goodsUnit")->setText("箱");
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(out.calls, 1);
        QCOMPARE(out.chosen->id, qint64(77));
    }

    // A page that replaces the covering page keeps the dialog hidden; popping it shows the
    // dialog again with its focus. Dialogs opened before no route was pushed stay as they are.
    void coverFollowsAReplacedPage() {
        auto *card = new QWidget;
        card->setMinimumSize(200, 80);
        auto *content = new QLineEdit(card);
        // The layer is shown with no page above it, so its line edit gets the focus that has to
        // return at the end.
        OverlayLayer *dialog = OverlayHost::of(m_env.window.get())->showDialog(card, true);
        QTRY_COMPARE(QApplication::focusWidget(), content);
        auto *a = new QLineEdit;
        // Without a transition the page is in place at once, and the dialog can be checked right
        // after the push.
        m_env.nav->push(a, {.name = "/a", .transition = RouteTransition::None});
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), a);
        auto *b = new QLineEdit;
        // Replacing removes one covering page and adds another. The dialog must not reappear in
        // between, since a page covers it before and after.
        m_env.nav->pushReplacement(b, {.name = "/b", .transition = RouteTransition::None});
        QCoreApplication::processEvents();
        QVERIFY(!dialog->isVisible());
        QTest::keyClick(b, Qt::Key_Escape);  // back
        // Back to the first page: the replacement took the place of "/a", so a single step back is
        // enough.
        QCOMPARE(m_env.nav->depth(), 1);
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), content);
        dialog->close();
    }

    // The sheet keeps its default cap unless asked otherwise.
    void sheetWidthOption() {
        auto *plain = new QWidget;
        plain->setMinimumHeight(100);
        OverlayLayer *a = OverlayHost::of(m_env.window.get())->showBottomSheet(plain);
        QTRY_COMPARE(plain->width(), 640);
        auto *wide = new QWidget;
        wide->setMinimumHeight(100);
        OverlayHost::SheetOptions o;
        // maxWidth gets the available width and returns the limit. Returning it unchanged lifts
        // the default of 640, and the sheet fills the 1280 of the window.
        o.maxWidth = [](int w) { return w; };
        OverlayLayer *b = OverlayHost::of(m_env.window.get())->showBottomSheet(wide, o);
        QTRY_COMPARE(wide->width(), 1280);
        // The upper sheet is closed before the one beneath it.
        b->close();
        a->close();
    }
};

QTEST_MAIN(TstEntityPickers)
#include "tst_entity_pickers.moc"
