/*
 * Drives the batch entry grid with keys and clicks and checks that the grid and the sales draft
 * stay in step. init() signs in and supplies one goods item; open() fills the draft, puts the
 * sheet above a button on a page and pushes that page, so it must run before anything touches
 * m_sheet, m_after or editor(). Typing goes from the one editor through the sheet's model to
 * lines(). Changes made through draft() travel the other way, and settle() lets them arrive before
 * the rows are read. Below the real rows the grid keeps a draft row, which the model's rowCount()
 * does not count.
 */
#include <QtTest/QTest>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "pickers/picker_fixture.h"
#include "support/widget_helpers.h"
#include "support/picker_helpers.h"

using Col = BatchSheetCol;

namespace {


// The one item in the picker: "td" is what the tests type to find it. When picked, its fields
// change names: unit_price "2.5" lands in the line's unit, and unit "箱" in its unit_name.
GoodsItem potato() {
    GoodsItem g;
    g.id = 4;
    g.name = QStringLiteral("土豆");
    g.unit = QStringLiteral("箱");
    g.unit_price = QStringLiteral("2.5");
    g.initials = QStringLiteral("td");
    return g;
}

// A line charged by count, with is_mljq off and no weight, so the toggle tests know both starting
// values.
AddSaleItem countLine(const QString &goods, const QString &count) {
    AddSaleItem l;
    l.goods_name = goods;
    l.count = count;
    l.weight = QString();
    l.is_calculate_by_count = 1;
    l.is_mljq = 0;
    l.unit_name = QStringLiteral("件");
    l.type = 3;
    return l;
}

}  // namespace

// The grid driven as a user would: keys into the one editor, clicks on painted cells, the goods
// picker, and changes of the draft made elsewhere.
class TestBatchExcelSheet : public QObject {
    Q_OBJECT

    PickerEnv env;
    // Set by open() and owned by the page they are laid out in, not by the test.
    BatchExcelSheet *m_sheet = nullptr;
    QPushButton *m_after = nullptr;

    AddSaleNotifier &draft() { return env.container->notifier(AddSaleProvider::addSaleState); }
    // Reads the draft and not the grid's model, so a check on it proves that the grid has
    // published the change.
    const QList<AddSaleItem> &lines() { return draft().state().saleData; }

    void signIn(bool penny = true) {
        UserInfo u;
        u.id = 3;
        u.user_type = 1;
        u.book_id = 8;
        u.token = QStringLiteral("tok");
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
        BookInfo b;
        // The same id as the user's book_id above, so that user and book agree.
        b.id = 8;
        b.is_penny = penny ? 1 : 0;
        env.container->notifier(BookProviders::bookInfo).onSuccess(b);
        env.setGoods({potato()});
    }
    BatchExcelSheet *open(const QList<AddSaleItem> &start = {}) {
        // Comes before the sheet is built, so the sheet starts with these rows. An empty list is
        // written too, which leaves only the draft row.
        draft().replaceBatchSaleData(start);
        auto *page = new QWidget;
        auto *lay = new QVBoxLayout(page);
        m_sheet = new BatchExcelSheet;
        // Stands after the sheet, giving Tab somewhere to go when it leaves the grid and Backtab a
        // place to come from.
        m_after = new QPushButton(QStringLiteral("提交批量记录"));
        lay->addWidget(m_sheet, 1);
        lay->addWidget(m_after);
        env.nav->push(page, {.name = QStringLiteral("/sheet"), .transition = RouteTransition::None});
        settle();
        return m_sheet;
    }
    QLineEdit *editor() { return m_sheet->editor(); }
    // Sends the key to whatever has the focus, as a real keyboard would. This lets one helper
    // follow the focus from the editor to the button and back.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    // Cells are painted and not widgets, so a click has to be aimed at the cell's rectangle within
    // the rows' viewport. An empty rectangle means that the cell is not there to click.
    void clickCell(int row, Col col) {
        const QRect r = m_sheet->cellRect(row, col);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(m_sheet->rowsViewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    void init() {
        env.setUp();
        signIn();
    }
    void cleanup() {
        m_sheet = nullptr;
        env.tearDown();
    }

    // Each key reaches the draft at once: the page's count and debt follow the typing.
    void editorCommitsEveryKey() {
        open();
        // In an empty grid row 0 is the draft row. The first key turns it into a real line:
        // rowCount() becomes 1 while the current row stays 0, so the user keeps typing in the same
        // place.
        m_sheet->focusCell(0, Col::count);
        QVERIFY(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_5);
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].count, QStringLiteral("5"));
        QCOMPARE(m_sheet->model().rowCount(), 1);
        QCOMPARE(m_sheet->currentRow(), 0);
        QTest::keyClick(editor(), Qt::Key_0);
        QCOMPARE(lines()[0].count, QStringLiteral("50"));
        // A refused key changes nothing.
        QTest::keyClick(editor(), Qt::Key_Minus);
        QCOMPARE(editor()->text(), QStringLiteral("50"));
        // Switches the new line to charging by count. No weight is entered, so the total can come
        // only from count times price: 50 × 4.1 = 205.
        m_sheet->toggleByCount(0);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(m_sheet->currentColumn(), Col::price);
        QTest::keyClicks(editor(), "4.1");
        QCOMPARE(lines()[0].total_amount, QStringLiteral("205"));
        QCOMPARE(lines()[0].should_amount, QStringLiteral("205"));
        QCOMPARE(draft().getDebtAmount(QStringLiteral("100")), Decimal::fromInt(205));
    }

    // One line is open, so row 0 is that line and row 1 the draft row. Tab stops only at the typed
    // columns, count to note, and passes from the note of one row to the count of the next.
    void tabAndEnterWalkTheCells() {
        open({countLine("白菜", "1")});
        m_sheet->focusCell(0, Col::count);
        const QList<Col> order = {Col::weight, Col::price, Col::real, Col::note};
        for (Col c : order) {
            key(Qt::Key_Tab);
            QCOMPARE(m_sheet->currentColumn(), c);
            QVERIFY(editor()->hasFocus());
        }
        key(Qt::Key_Tab);
        QCOMPARE(m_sheet->currentRow(), 1);
        QCOMPARE(m_sheet->currentColumn(), Col::count);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_sheet->currentRow(), 0);
        QCOMPARE(m_sheet->currentColumn(), Col::note);
        // Enter goes down the column; the draft row is the end.
        m_sheet->focusCell(0, Col::price);
        key(Qt::Key_Return);
        QCOMPARE(m_sheet->currentRow(), 1);
        QCOMPARE(m_sheet->currentColumn(), Col::price);
        key(Qt::Key_Return);
        QCOMPARE(m_sheet->currentRow(), 1);
        QVERIFY(editor()->hasFocus());
        // Past the draft row's last cell the keyboard leaves the grid.
        m_sheet->focusCell(1, Col::note);
        key(Qt::Key_Tab);
        QVERIFY(m_after->hasFocus());
        QVERIFY(!editor()->isVisible());
        // And Tab back from outside comes into the draft row's last cell.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(editor()->hasFocus());
        QCOMPARE(m_sheet->currentRow(), 1);
        QCOMPARE(m_sheet->currentColumn(), Col::note);
    }

    void f2PicksGoodsAndFocusesTheCount() {
        open();
        m_sheet->focusCell(0, Col::price);
        key(Qt::Key_F2);
        // Retried, since the picker need not be up when the key press returns.
        QTRY_VERIFY(env.topLayer());
        QVERIFY(env.topLayer()->findChild<GoodsPickerSheet *>());
        QVERIFY(typeIntoPickerAndPick(env.window.get(), QStringLiteral("td")));
        QTRY_VERIFY(!env.topLayer());
        QTRY_VERIFY(editor()->hasFocus());
        QCOMPARE(m_sheet->currentRow(), 0);
        // The key was pressed in the price cell, yet the keyboard comes back in the count, the
        // first cell to fill once the goods are known.
        QCOMPARE(m_sheet->currentColumn(), Col::count);
        QCOMPARE(m_sheet->model().rowCount(), 1);
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].goods_name, QStringLiteral("土豆"));
        // This is the price, despite the field's name; the unit's name is checked in the next
        // line.
        QCOMPARE(lines()[0].unit, QStringLiteral("2.5"));
        QCOMPARE(lines()[0].unit_name, QStringLiteral("箱"));
        // A click on the goods cell opens the picker too; closing it changes nothing.
        clickCell(0, Col::goods);
        QTRY_VERIFY(env.topLayer());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!env.topLayer());
        QCOMPARE(lines()[0].goods_name, QStringLiteral("土豆"));
    }

    // Two rows from the keyboard alone: F2 and the picker's search, then Tab and Enter.
    void twoRowsByKeyboardOnly() {
        open();
        // Starts outside the grid, so the test also covers getting in without a mouse.
        m_after->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Backtab, Qt::ShiftModifier);  // into the draft row's last cell
        QVERIFY(editor()->hasFocus());
        for (int row = 0; row < 2; ++row) {
            key(Qt::Key_F2);
            QTRY_VERIFY(env.topLayer());
            QVERIFY(env.topLayer()->findChild<GoodsPickerSheet *>());
            // Each round starts in the draft row, and the pick turns it into a real line whose
            // cells are then filled.
            QVERIFY(typeIntoPickerAndPick(env.window.get(), QStringLiteral("td")));
            QTRY_VERIFY(!env.topLayer());
            QTRY_VERIFY(editor()->hasFocus());
            QCOMPARE(m_sheet->currentColumn(), Col::count);
            QTest::keyClicks(editor(), "3");
            key(Qt::Key_Tab);
            QTest::keyClicks(editor(), "10");  // weight
            key(Qt::Key_Tab);
            QCOMPARE(m_sheet->currentColumn(), Col::price);
            QCOMPARE(editor()->text(), QStringLiteral("2.5"));  // the goods' preset price
            key(Qt::Key_Tab);
            QTest::keyClicks(editor(), "20");  // received
            key(Qt::Key_Return);
            // Enter in the received cell goes down to the new draft row, where the next round
            // presses F2.
            QCOMPARE(m_sheet->currentRow(), row + 1);
        }
        QCOMPARE(lines().size(), 2);
        for (const AddSaleItem &l : lines()) {
            QCOMPARE(l.goods_name, QStringLiteral("土豆"));
            // A new line is charged by weight: 10 × 2.5 = 25. By count it would be 3 × 2.5 = 7.5.
            // With 20 received, 5 is left as debt.
            QCOMPARE(l.total_amount, QStringLiteral("25"));
            QCOMPARE(l.debt, QStringLiteral("5"));
        }
    }

    void deleteAndCheckBoxes() {
        open({countLine("白菜", "1"), countLine("土豆", "2"), countLine("萝卜", "3")});
        // Removes "土豆" from the middle. "萝卜" moves up to row 1, and the draft row is then row 2,
        // which the next click aims at.
        clickCell(1, Col::remove);
        QCOMPARE(lines().size(), 2);
        QCOMPARE(lines()[1].goods_name, QStringLiteral("萝卜"));
        // The draft row has no delete button.
        clickCell(2, Col::remove);
        QCOMPARE(lines().size(), 2);
        // Each click flips one flag from the value set by countLine(): is_mljq from 0 to 1, then
        // charging by count from 1 to 0.
        clickCell(0, Col::mljq);
        QCOMPARE(lines()[0].is_mljq, 1);
        clickCell(0, Col::byCount);
        QCOMPARE(lines()[0].is_calculate_by_count, 0);
        // The same from the keyboard, on the row being typed in.
        m_sheet->focusCell(1, Col::note);
        key(Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(lines()[1].is_calculate_by_count, 0);
        key(Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(lines()[1].is_mljq, 1);
        // Deletes the row being typed in. The current row number stays 1, which is now the draft
        // row, so the editor keeps the focus instead of vanishing with its line.
        key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].goods_name, QStringLiteral("白菜"));
        QVERIFY(editor()->hasFocus());
        QCOMPARE(m_sheet->currentRow(), 1);  // now the draft row
    }

    // A change made elsewhere comes in, except into the row being typed in, whose next key
    // writes its own values back.
    void mergeKeepsTheFocusedRow() {
        open({countLine("白菜", "1"), countLine("土豆", "2")});
        m_sheet->focusCell(0, Col::count);
        // A copy, so that both lines can be changed and handed in as one new list.
        QList<AddSaleItem> changed = lines();
        changed[0].count = QStringLiteral("9");
        changed[1].count = QStringLiteral("8");
        draft().replaceBatchSaleData(changed);
        settle();
        QCOMPARE(editor()->text(), QStringLiteral("1"));
        QCOMPARE(m_sheet->model().row(1).text(Col::count), QStringLiteral("8"));
        // Puts the cursor behind the "1" and drops any selection, so the next key adds to the text
        // and does not replace it.
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_2);
        // The 9 written from outside is lost: the focused row publishes its own "1" plus the typed
        // "2". The other line keeps the merged 8, so publishing one row does not bring back its
        // old 2.
        QCOMPARE(lines()[0].count, QStringLiteral("12"));
        QCOMPARE(lines()[1].count, QStringLiteral("8"));
    }

    void railTapAddsARowAboveTheDraftRow() {
        open({countLine("白菜", "1")});
        m_sheet->focusCell(1, Col::note);
        QTest::keyClicks(editor(), "");  // nothing typed: still the draft row
        // Adds the line straight to the draft, not through the grid's picker.
        draft().addSaleData(batchSheetItemFromGoods(potato(), false));
        settle();
        QCOMPARE(m_sheet->model().rowCount(), 2);
        QCOMPARE(m_sheet->model().row(1).text(Col::goods), QStringLiteral("土豆"));
        QCOMPARE(m_sheet->model().row(1).text(Col::price), QStringLiteral("2.5"));
        // The draft row has moved from 1 to 2, and the current row has moved with it. Had it
        // stayed at 1, the next key would have changed the new potato line.
        QCOMPARE(m_sheet->currentRow(), 2);  // the keyboard stays in the draft row
        // A successful submit empties the list: every row goes.
        draft().clearDraft({.clearBatchData = true});
        settle();
        QCOMPARE(m_sheet->model().rowCount(), 0);
    }

    // Switching the weighing or the unit rewrites every line as the grid now shows it.
    void weighingSwitchesRepublish() {
        // Set before open(), so the sheet comes up with the gross and tare columns.
        draft().setGrossTareMode(true);
        AddSaleItem l = countLine("白菜", "");
        l.is_calculate_by_count = 0;
        l.gross_weight = QStringLiteral("100");
        l.tare_weight = QStringLiteral("5");
        // Agrees with the two values above: 100 − 5 = 95.
        l.weight = QStringLiteral("95");
        l.weight_unit = 1;
        open({l});
        // An invalid rectangle is how the sheet reports a column that is not shown; the same call
        // checks below that the column has gone.
        QVERIFY(m_sheet->cellRect(0, Col::gross).isValid());
        // Puts the editor in a column that the next step takes away.
        m_sheet->focusCell(0, Col::tare);
        draft().setGrossTareMode(false);
        QVERIFY(!m_sheet->cellRect(0, Col::gross).isValid());
        // The editor leaves the column that went, and takes the count's filter.
        QCOMPARE(m_sheet->currentColumn(), Col::count);
        QVERIFY(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_Minus);
        QCOMPARE(editor()->text(), QString());
        settle();
        QCOMPARE(lines()[0].gross_weight, QStringLiteral("0"));
        QCOMPARE(lines()[0].tare_weight, QStringLiteral("0"));
        // The net weight survives, although gross and tare are reset to "0". Working it out again
        // from those two would give 0.
        QCOMPARE(lines()[0].weight, QStringLiteral("95"));
        draft().setWeightByKg(true);
        settle();
        // The unit was 1 and becomes 2 without any typing: the switch alone rewrites the line in
        // the draft.
        QCOMPARE(lines()[0].weight_unit, 2);
        bool titled = false;
        // Looks for the title among all the columns, so the check does not depend on the column's
        // position.
        for (const auto &c : m_sheet->tableLayout().columns)
            titled = titled || c.title == QStringLiteral("重量(公斤)");
        QVERIFY(titled);
    }

    void followsResizesBothWays() {
        open({countLine("白菜", "1")});
        QAbstractScrollArea *area = m_sheet->scrollArea();
        // At the starting width all columns fit, so there must be no sideways scrolling until the
        // window shrinks to 900.
        QVERIFY(!m_sheet->tableLayout().scrolls);
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        env.window->resize(900, 700);
        settle();
        QVERIFY(m_sheet->tableLayout().scrolls);
        QVERIFY(area->horizontalScrollBar()->isVisible());
        // The editor follows the sideways scroll: the note cell is brought into view.
        m_sheet->focusCell(0, Col::note);
        QVERIFY(area->horizontalScrollBar()->value() > 0);
        // The whole editor has to lie inside the viewport. A scroll that shows only part of the
        // cell is not enough.
        QVERIFY(area->viewport()->rect().contains(editor()->geometry()));
        env.window->resize(1280, 720);
        settle();
        QVERIFY(!m_sheet->tableLayout().scrolls);
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        // Once everything fits again, the scroll offset must return to 0; a leftover one would
        // keep the first columns out of view with no bar to bring them back.
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
    }
};

QTEST_MAIN(TestBatchExcelSheet)
#include "tst_batch_excel_sheet.moc"
