/*
 * Drives the sale-entry widgets with simulated keys, clicks and resizes, then reads the outcome
 * from the widgets, the state container, recorded callbacks or recorded toasts. Qt Test runs
 * init() before and cleanup() after each test, so storage, container and toast recorder start
 * fresh. The form-row tests mostly share buildForm(), where a row's tap writes the focus index and
 * a change of that index comes back as a row's focus change. The overlay tests turn on a manual
 * clock and step the show with advance(), which makes exact millisecond checks possible. Checks
 * that depend on queued work call settle() or poll with a QTRY macro first.
 */
#include <QtTest/QTest>

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QThreadPool>
#include <QVBoxLayout>

#include "common/mo_storage.h"
#include "data/sale_input_manager.h"
#include "e2e/e2e_driver.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_calculator.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "state/state_container.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/animated_counter_text.h"
#include "util/string_extension.h"
#include "widgets/entity_control_styles.h"

namespace {
}  // namespace

// Keyboard and pointer behaviour of the form row, the draft cards, the calculator and the
// save-success overlay.
class TestRecordWidgets : public QObject {
    Q_OBJECT

    std::optional<TestStore> m_store;
    // Built after MoStorage::init() and reset before the storage closes, so it exists only while
    // there is a store behind it.
    std::unique_ptr<StateContainer> c;
    // Toast keeps a pointer to this member between init() and cleanup(); the tests read the
    // messages back from its shown list.
    RecordingToast toast;

    // A small form of kind 0: goods picker, count, computed total, price, tare, note.
    struct Form {
        // Parent of the rows, so they are deleted with it; the pointers in rows own nothing.
        QWidget window;
        // In layout order, which is not the field index. Positions 0 to 5 hold fields 0, 2, 5, 4,
        // 15 and 13: picker, count, computed total, price, tare, note. So rows[3] is the price row
        // while the focus index for it is 4.
        QList<AddSaleFormField *> rows;
        // Field indexes, not row positions, in the order the keypad rows were tapped. The picker
        // counts separately, and the computed and note rows leave no trace here.
        QList<int> taps;
        int pickerTaps = 0;
        // One pair per report from a focus scope: the field index, then true for focus gained and
        // false for focus lost.
        QList<QPair<int, bool>> focusCalls;
    };
    // Builds and shows the form on the container that init() made. Returns null if the window is
    // never exposed, which is why callers check the result before using it.
    std::unique_ptr<Form> buildForm() {
        auto f = std::make_unique<Form>();
        SaleInputManager &m = c->notifier(SaleInputProviders::saleInputManagerProvider(0));
        const auto metrics = AddSaleFormLayoutMetrics::fromMaxWidth({}, true, 1.0, 560);
        auto *col = new QVBoxLayout(&f->window);
        // Makes the parameters of a row that is typed into and also reports taps. It captures by
        // reference, so it must not outlive this call; the onTap it creates takes copies instead.
        const auto keypad = [&](const QString &label, int index) {
            AddSaleFormField::Params p;
            p.metrics = metrics;
            p.label = label;
            p.controller = m.field(index);
            // The raw pointer stays good after the return, because moving the unique_ptr hands
            // over the same heap object. A Form held by value would leave these callbacks pointing
            // at a dead copy.
            p.onTap = [this, raw = f.get(), index] {
                raw->taps << index;
                // Tapping or focusing a row publishes its field index, and the scopes created
                // below listen to that index. Without this the provider would not follow a Tab or
                // a click.
                c->holder(SaleInputProviders::focusIndexProvider(0)).setState(index);
            };
            p.suffixUnit = QStringLiteral("元");
            return p;
        };
        AddSaleFormField::Params picker;
        picker.metrics = metrics;
        picker.label = QStringLiteral("货品名称");
        picker.hintText = QStringLiteral("点击选择");
        picker.controller = m.field(0);
        picker.showPickerArrow = true;
        // Only counts. It leaves the focus index alone, so picking goods does not pull the
        // keyboard focus away from the row being typed in.
        picker.onTap = [raw = f.get()] { ++raw->pickerTaps; };
        picker.shortcut = QKeySequence(Qt::Key_F2);
        AddSaleFormField::Params computed;
        computed.metrics = metrics;
        computed.label = QStringLiteral("货品总价");
        // No onTap is given for this row: its value is computed, so it takes neither Tab nor taps.
        computed.controller = m.field(5);
        computed.showInputBorder = false;
        AddSaleFormField::Params note;
        note.metrics = metrics;
        note.label = QStringLiteral("备注");
        note.controller = m.field(13);
        // An editable row of up to three lines; the tests reach its editor through textEdit(),
        // where the other rows use lineEdit().
        note.readOnly = false;
        note.maxLines = 3;
        note.minHeight = 64;
        // Does nothing on purpose for the index: entering the note leaves the provider at the last
        // keypad field.
        note.onTap = [] {};
        const QList<AddSaleFormField::Params> params{picker, keypad(QStringLiteral("货品数量"), 2), computed,
                                                     keypad(QStringLiteral("单价"), 4),
                                                     keypad(QStringLiteral("皮重"), 15), note};
        // Runs parallel to params, so both lists must keep the same order. At i = 3 the price
        // parameters meet field 4; a swap would tie a row to another row's focus index.
        const QList<int> indexes{0, 2, 5, 4, 15, 13};
        for (qsizetype i = 0; i < params.size(); ++i) {
            auto *row = new AddSaleFormField(params[i], &f->window);
            col->addWidget(row);
            f->rows << row;
            const int index = indexes[i];
            // Turns changes of the focus index into calls on this row. The row is passed as the
            // last argument and no pointer is kept here.
            new DetailRecordFocusScope(0, index, [row, raw = f.get(), index](bool on) {
                raw->focusCalls << qMakePair(index, on);
                // Updates the row's own focus look and moves the keyboard focus, after the call
                // has been recorded.
                row->setFocusRow(on);
            }, row);
        }
        // Installs the form-wide save keys for kind 0; saveShortcutsAndPickerKey() counts them
        // through savableProvider(0).
        AddSaleFormShortcuts::install(&f->window, 0);
        f->window.resize(640, 480);
        f->window.show();
        // Keyboard focus checks mean nothing on a window that is not on screen yet.
        if (!QTest::qWaitForWindowExposed(&f->window))
            return nullptr;
        // Building and showing the form may already have reported focus, so the record is emptied
        // to leave each test only its own moves.
        f->focusCalls.clear();
        return f;
    }

private Q_SLOTS:
    // Order matters: leftover storage is closed, the test store is put in place, and only then is
    // storage opened and the container built on it. cleanup() undoes these steps from the last to
    // the first.
    void init() {
        MoStorage::closeForTesting();
        m_store.emplace();
        MoStorage::init();
        c = std::make_unique<StateContainer>();
        // The widgets below are built without being handed a container, so they have to find this
        // one as the installed instance.
        c->installAsInstance();
        Toast::setPresenter(&toast);
        toast.shown.clear();
        // With the manual clock the overlay moves only when a test calls advance(), so machine
        // speed has no effect on the checks.
        SaleSaveSuccessOverlay::setManualClock(true);
        AnimatedCounterText::setReducedMotion(false);
    }
    void cleanup() {
        // Both switches are static and outlast a test. They are reset here because a failed check
        // returns from the test function early, while cleanup() still runs.
        SaleSaveSuccessOverlay::setManualClock(false);
        AnimatedCounterText::setReducedMotion(false);
        Toast::setPresenter(nullptr);
        // Goes before the storage is closed and the test store is dropped, the reverse of init().
        c.reset();
        MoStorage::closeForTesting();
        m_store.reset();
    }

    // Walks the form by keyboard. From the count row, Tab goes to price, tare and note, passing
    // over the computed total that lies between count and price.
    void tabVisitsTypedRowsOnly() {
        auto f = buildForm();
        QVERIFY(f);
        QCOMPARE(f->rows[0]->lineEdit()->focusPolicy(), Qt::NoFocus);  // picker
        QCOMPARE(f->rows[2]->lineEdit()->focusPolicy(), Qt::NoFocus);  // computed
        f->rows[1]->lineEdit()->setFocus();
        settle();
        // Keys are sent to whatever holds the focus now, so each step also relies on the one
        // before having landed correctly.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->rows[3]->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->rows[4]->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->rows[5]->textEdit());
        // Qt reports Shift+Tab as Key_Backtab, so the key and the modifier are both given.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f->rows[4]->lineEdit());
        // Enter in a one-line row moves on like Tab.
        QTest::keyClick(f->rows[3]->lineEdit(), Qt::Key_Return);
        // Puts the focus back at the count row, so the next Return has a known start and must land
        // on price.
        f->rows[1]->lineEdit()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->rows[3]->lineEdit());
        // Each focus move ran the row's tap, so the form's focused field followed.
        QCOMPARE(c->read(SaleInputProviders::focusIndexProvider(0)), 4);
        // 15 is the tare field: passing through with Tab was enough to run its tap.
        QVERIFY(f->taps.contains(15));
    }

    // Reaching a filled row by Tab or by click leaves the whole value selected, so the next key
    // replaces it instead of adding to it.
    void focusSelectsAll() {
        auto f = buildForm();
        QVERIFY(f);
        SaleInputManager &m = c->notifier(SaleInputProviders::saleInputManagerProvider(0));
        // Written through the manager, not the widget: row and manager share the field, so the
        // text shows in the row.
        m.field(4)->setText(QStringLiteral("12.5"));
        f->rows[1]->lineEdit()->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        // Polls, since the selection may be made only after the focus event has been handled.
        QTRY_COMPARE(f->rows[3]->lineEdit()->selectedText(), QStringLiteral("12.5"));
        QCOMPARE(f->taps.last(), 4);
        // With "12.5" selected, typing 8 gives "8". Had the cursor just been placed at the end,
        // the field would read "12.58".
        QTest::keyClicks(f->rows[3]->lineEdit(), QStringLiteral("8"));
        QCOMPARE(m.field(4)->text(), QStringLiteral("8"));  // the key replaced the value
        // A click focuses, runs the tap and also ends with everything selected.
        m.field(2)->setText(QStringLiteral("30"));
        // The point is near the left edge, where an ordinary click would only place the cursor and
        // drop the selection.
        QTest::mouseClick(f->rows[1]->lineEdit(), Qt::LeftButton, {}, QPoint(4, 8));
        settle();
        QTRY_COMPARE(f->rows[1]->lineEdit()->selectedText(), QStringLiteral("30"));
        QCOMPARE(c->read(SaleInputProviders::focusIndexProvider(0)), 2);
        // An empty row gets no selection.
        m.field(15)->clear();
        QTest::mouseClick(f->rows[4]->lineEdit(), Qt::LeftButton, {}, QPoint(4, 8));
        settle();
        QTRY_VERIFY(!f->rows[4]->lineEdit()->hasSelectedText());
    }

    // The row column is a position in Form::rows: 4 is tare, 3 is price, 1 is count. Of the rows
    // tried, only tare takes a minus sign.
    void typingFilter_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("tare minus") << 4 << "-" << "-";
        QTest::newRow("tare minus point") << 4 << "-." << "-.";
        QTest::newRow("tare negative") << 4 << "-1.5" << "-1.5";
        QTest::newRow("price refuses minus") << 3 << "-" << "";
        QTest::newRow("second point") << 3 << "1.2.3" << "1.23";
        QTest::newRow("letters") << 1 << "1a2" << "12";
    }
    // Types one character at a time, so a refused key is dropped and the next still counts. For
    // "1.2.3" the second point is refused and the 3 is kept, giving "1.23".
    void typingFilter() {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        auto f = buildForm();
        QVERIFY(f);
        QLineEdit *edit = f->rows[row]->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), text);
        // A refused key must not move the cursor either: it ends right behind the last accepted
        // character.
        QCOMPARE(edit->cursorPosition(), int(text.size()));
    }

    // Sends the save keys from a one-line row and from the note, then checks that picker and
    // computed rows leave the focus alone.
    void saveShortcutsAndPickerKey() {
        auto f = buildForm();
        QVERIFY(f);
        f->rows[1]->lineEdit()->setFocus();
        QTest::keyClick(f->rows[1]->lineEdit(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(f->rows[1]->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
        f->rows[5]->textEdit()->setFocus();
        // Key_Enter with the keypad modifier is the number pad's key, distinct from Key_Return
        // above. In a multi-line editor it would normally break the line.
        QTest::keyClick(f->rows[5]->textEdit(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(f->rows[5]->textEdit()->toPlainText(), QString());  // no new line in the note
        // One step per shortcut: Ctrl+S, Ctrl+Return and Ctrl+Enter. The container is new for this
        // test, so nothing else has been counted.
        QCOMPARE(c->read(SaleInputProviders::savableProvider(0)), 3);
        QCOMPARE(QApplication::focusWidget(), f->rows[5]->textEdit());
        // Pressed while the note has the focus, so the picker's key works from another row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(f->pickerTaps, 1);
        // A tap on the picker runs its tap and leaves the keyboard focus where it was.
        QTest::mouseClick(f->rows[0], Qt::LeftButton, {}, f->rows[0]->inputBoxRect().center());
        QCOMPARE(f->pickerTaps, 2);
        QCOMPARE(QApplication::focusWidget(), f->rows[5]->textEdit());
        // A computed row ignores taps.
        QTest::mouseClick(f->rows[2], Qt::LeftButton, {}, f->rows[2]->inputBoxRect().center());
        QCOMPARE(QApplication::focusWidget(), f->rows[5]->textEdit());
    }

    // The opposite direction to tabVisitsTypedRowsOnly(): only the provider is written, and the
    // keyboard focus has to follow.
    void focusIndexMovesKeyboardFocus() {
        auto f = buildForm();
        QVERIFY(f);
        c->holder(SaleInputProviders::focusIndexProvider(0)).setState(2);
        settle();
        QTRY_COMPARE(QApplication::focusWidget(), f->rows[1]->lineEdit());
        // Drops the reports of the first move, so that the comparison below covers only the step
        // from field 2 to field 4.
        f->focusCalls.clear();
        c->holder(SaleInputProviders::focusIndexProvider(0)).setState(4);
        settle();
        QTRY_COMPARE(QApplication::focusWidget(), f->rows[3]->lineEdit());
        // Only the row that lost and the row that gained the index heard of it, once each.
        QCOMPARE(f->focusCalls, (QList<QPair<int, bool>>{{2, false}, {4, true}}));
        QVERIFY(f->rows[3]->params().isFocus);
        QVERIFY(!f->rows[1]->params().isFocus);
        // The keypad and the input edit the same field.
        c->notifier(SaleInputProviders::saleInputManagerProvider(0)).onKeyTap(QStringLiteral("7"), *c);
        // The focus index is still 4, so the keypad's 7 goes to the price field, and the row shows
        // it without being typed into.
        QCOMPARE(f->rows[3]->lineEdit()->text(), QStringLiteral("7"));
    }

    void helperLineOnlyWhileFocused() {
        AddSaleFormField::Params p;
        p.metrics = AddSaleFormLayoutMetrics::fromMaxWidth({}, true, 1.0, 560);
        p.label = QStringLiteral("实收");
        p.helperText = QStringLiteral("按回车跳到下一项");
        p.onTap = [] {};
        AddSaleFormField row(p);
        // Height without the helper line. The row is never shown, so the test rests on sizeHint()
        // alone, and losing focus must bring back exactly this number.
        const int plain = row.sizeHint().height();
        row.setFocusRow(true);
        QVERIFY(row.sizeHint().height() > plain);
        row.setFocusRow(false);
        QCOMPARE(row.sizeHint().height(), plain);
    }

    // A picked name of the longest allowed length shows its start and ends in "…" in a narrow
    // box, and shows whole in a wide one.
    void pickedNameElidesInItsBox_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("narrow") << 300 << true;
        QTest::newRow("wide") << 700 << false;
    }
    void pickedNameElidesInItsBox() {
        QFETCH(int, width);
        QFETCH(bool, elided);
        const QString name = QStringLiteral("红富士苹果特级大果精选一级礼盒");
        QWidget window;
        AddSaleFormField::Params p;
        // The metrics come from the same width as the window and the row, so the box really is
        // narrow or wide as the data row says.
        p.metrics = AddSaleFormLayoutMetrics::fromMaxWidth({}, true, 1.0, width);
        p.label = QStringLiteral("货品名称");
        p.showPickerArrow = true;
        p.onTap = [] {};
        auto *row = new AddSaleFormField(p, &window);
        row->lineEdit()->setText(name);
        // A line edit normally scrolls to keep its cursor in view, which would show the tail of a
        // long name; the narrow case demands the start instead.
        row->lineEdit()->setCursorPosition(name.size());  // as typing or a pick leaves it
        window.resize(width, 120);
        row->resize(width, row->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Reads what is painted. text() would return the whole name in both cases and so could not
        // tell them apart.
        const QStringList shown = e2e::drawnStrings(row->lineEdit());
        QCOMPARE(shown.size(), 1);
        if (elided) {
            QVERIFY2(shown.first().endsWith(QChar(0x2026)), qPrintable(shown.first()));
            // Two leading characters are enough to prove the cut is at the end; how many fit
            // depends on the font.
            QVERIFY2(shown.first().startsWith(name.left(2)), qPrintable(shown.first()));
        } else {
            QCOMPARE(shown.first(), name);
        }
    }

    // The row switches between painted date text and its line edit by window width. The metrics
    // stay at 500 throughout, so only the resize can cause the change. The switch lies above 700
    // and no higher than 720, and it works in both directions.
    void dateRowByWindowWidth() {
        QWidget window;
        AddSaleFormField::Params p;
        p.metrics = AddSaleFormLayoutMetrics::fromMaxWidth({}, false, 1.0, 500);
        p.label = QStringLiteral("卖货日期");
        p.showPickerArrow = true;
        p.onTap = [] {};
        auto *row = new AddSaleFormField(p, &window);
        window.resize(700, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(row->showsDateText());
        QVERIFY(!row->lineEdit()->isVisible());
        window.resize(720, 200);
        settle();
        // Polled, as the row may react only after the resize has been delivered.
        QTRY_VERIFY(!row->showsDateText());
        QVERIFY(row->lineEdit()->isVisible());
        window.resize(700, 200);
        settle();
        QTRY_VERIFY(row->showsDateText());
    }

    // The option reports the wanted value through the callback and leaves storing it to the
    // caller.
    void inlineOptionTogglesThroughCaller() {
        bool value = false;
        AddSaleInlineOption option(QStringLiteral("按件计价"), false, [&](bool v) { value = v; }, 12, false);
        // It is neither shown nor laid out here, so it needs a size for the click to hit it.
        option.resize(option.sizeHint());
        QTest::mouseClick(&option, Qt::LeftButton);
        QVERIFY(value);
        QVERIFY(!option.value());  // the pill keeps no state of its own
        // A Tab stop, not taken by a click; Space switches it.
        QCOMPARE(option.focusPolicy(), Qt::TabFocus);
        // Reset so that the next check can pass only through the Space key. The option still holds
        // false, so it asks for true a second time.
        value = false;
        QTest::keyClick(&option, Qt::Key_Space);
        QVERIFY(value);
    }

    void draftCardsDelete() {
        AddSaleItem a, b;
        a.goods_name = QStringLiteral("白菜");
        b.goods_name = QStringLiteral("萝卜");
        QList<QPair<QString, int>> deleted;
        QList<int> opened;
        // The callbacks are written before the list exists, so the delete callback reaches it
        // through this pointer, which is set right after construction and before any input.
        AddSaleDraftCardList *listRef = nullptr;
        bool closedFirst = false;
        AddSaleDraftCardList::Config cfg;
        cfg.items = {a, b};
        cfg.shouldLabel = QStringLiteral("应收");
        cfg.realLabel = QStringLiteral("已收");
        cfg.statusLabel = QStringLiteral("状态");
        cfg.statusOf = [](const AddSaleItem &) { return AddSaleDraftListStatus{QStringLiteral("未完成"), Qt::magenta}; };
        cfg.shouldAmountOf = [](const AddSaleItem &) { return QStringLiteral("0"); };
        cfg.onTapEntry = [&](int i) { opened << i; };
        cfg.onDeleteEntry = [&](const AddSaleItem &item, int i) {
            // -1 means no card is swiped open. Sampling it inside the callback shows the card was
            // closed before the caller heard of the delete.
            closedFirst = listRef->openSwipeItem() == -1;
            deleted << qMakePair(item.goods_name, i);
        };
        AddSaleDraftCardList list(cfg);
        listRef = &list;
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Swipe the second card open, then tap its action.
        const int y = AddSaleDraftCardList::cardHeight() + AddSaleDraftCardList::kCardGap + 40;
        QWidget *vp = list.viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(500, y));
        // The drag goes left from 500 to 380 in steps of 20, so the list sees a gradual swipe of
        // 120 pixels and not one jump.
        for (int x = 480; x >= 380; x -= 20)
            QTest::mouseMove(vp, QPoint(x, y));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(380, y));
        QCOMPARE(list.openSwipeItem(), 1);
        // 30 pixels from the right edge, where the open card shows its delete action.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(vp->width() - 30, y));
        QCOMPARE(deleted, (QList<QPair<QString, int>>{{QStringLiteral("萝卜"), 1}}));
        QVERIFY(closedFirst);
        QCOMPARE(list.config().items.size(), 2);  // removing the line is the page's business
        // The context menu offers the same action; Enter opens the current card.
        std::unique_ptr<QMenu> menu(list.buildContextMenu(0));
        QVERIFY(menu);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("删除"));
        // Runs the same onDeleteEntry as the swipe, here for the first card, so the name and index
        // 0 are recorded.
        menu->actions().first()->trigger();
        QCOMPARE(deleted.last(), qMakePair(QStringLiteral("白菜"), 0));
        list.setFocus();
        list.setCurrentIndex(list.model()->index(1, 0));
        QTest::keyClick(&list, Qt::Key_Return);
        // Exactly one entry: Enter opened card 1, while the swipe and the tap on delete opened
        // none.
        QCOMPARE(opened, QList<int>{1});
    }

    void calculatorKeys() {
        // Declared before the window, so it outlives the dialog, which is a child of that window
        // and keeps a pointer to it.
        CalcHistory history;
        QWidget window;
        window.resize(1000, 700);
        auto *dialog = new AddSaleCalculatorDialog(&history, [] {}, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The dialog takes its size from the window size passed in; a 1000 by 700 window gives 720
        // by 520.
        dialog->applyWindow(window.size());
        QCOMPARE(dialog->size(), QSize(720, 520));
        QVERIFY(!dialog->clearButton()->isVisible());
        QCOMPARE(dialog->emptyHistoryText(), QStringLiteral("按 = 后会在这里显示最近 10 条结果"));
        FloatingCalculator *calc = dialog->calculator();
        calc->setFocus();
        QTest::keyClicks(calc, QStringLiteral("(1+2)*3"));
        QTest::keyClick(calc, Qt::Key_Return);
        // A second Enter on a finished result changes nothing: the display stays at 9 and the
        // history keeps one item.
        QTest::keyClick(calc, Qt::Key_Enter);
        QCOMPARE(calc->displayText(), QStringLiteral("9"));
        QCOMPARE(history.items().size(), 1);
        // The typed * is stored as ×, just as / becomes ÷ further down.
        QCOMPARE(history.items().first().expression, QStringLiteral("(1+2)×3"));
        QVERIFY(dialog->clearButton()->isVisible());
        // Dividing by zero keeps the expression and adds nothing.
        QTest::keyClicks(calc, QStringLiteral("5/0"));
        QTest::keyClick(calc, Qt::Key_Return);
        QCOMPARE(calc->errorText(), QStringLiteral("不能除以0"));
        // The 5 typed after the result 9 started a new expression; otherwise this would read 95÷0.
        QCOMPARE(calc->expression(), QStringLiteral("5÷0"));
        QCOMPARE(history.items().size(), 1);
        // Removes the 0 and leaves "5÷". With "4%" added, the sum is 5 ÷ 0.04 = 125, which also
        // shows that the expression can be mended after the error.
        QTest::keyClick(calc, Qt::Key_Backspace);
        QTest::keyClicks(calc, QStringLiteral("4%"));
        QTest::keyClick(calc, Qt::Key_Return);
        QCOMPARE(calc->displayText(), QStringLiteral("125"));
        QCOMPARE(history.items().size(), 2);
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        QVERIFY(history.items().isEmpty());
        QVERIFY(!dialog->clearButton()->isVisible());
        QCOMPARE(dialog->emptyHistoryText(), QStringLiteral("按 = 后会在这里显示最近 10 条结果"));
        // Follows the window both ways.
        dialog->applyWindow(QSize(400, 800));
        // 400 less 32 pixels; the 720 used in the large window would not fit.
        QCOMPARE(dialog->width(), 368);
        dialog->applyWindow(QSize(1000, 700));
        QCOMPARE(dialog->size(), QSize(720, 520));
    }

    // The stage asks its builder for a panel with the width and height available, and asks again
    // when the size changes. A tap beside the panel dismisses.
    void overlayStageAndSheet() {
        int dismissed = 0;
        QList<QPair<double, double>> built;
        AddSaleOverlayStage stage(
            new QWidget, [&](double w, double h) -> QWidget * {
                // Records each size the stage offers, so the tests can look at the latest one.
                built << qMakePair(w, h);
                auto *body = new QLabel(QStringLiteral("表单"));
                body->setMinimumHeight(400);
                auto *footer = new QLabel(QStringLiteral("按钮"));
                footer->setFixedHeight(48);
                return new AddSaleOverlaySheet(w, h, QMargins(12, 12, 12, 12), body, footer, Qt::gray);
            },
            [&] { ++dismissed; });
        stage.resize(800, 600);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // At 800 by 600 the width is 560 and the height is 600 - 32 = 568.
        QCOMPARE(built.last(), qMakePair(560.0, 568.0));
        // The cast holds because the builder above returns nothing but this type. The pointer is
        // not used after the next resize, since that builds another panel.
        auto *sheet = static_cast<AddSaleOverlaySheet *>(stage.panel());
        QVERIFY(sheet->isFooterPinned());
        QCOMPARE(sheet->width(), 560);
        QVERIFY(sheet->geometry().bottom() <= 600 - 12);
        QTest::mouseClick(&stage, Qt::LeftButton, {}, sheet->geometry().center());
        QCOMPARE(dismissed, 0);  // the panel takes its own taps
        // A point in the corner, outside the panel, so this tap counts as a dismissal.
        QTest::mouseClick(&stage, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dismissed, 1);
        // Phone width: a new panel at the top, as wide as the stage less its margins.
        stage.resize(400, 700);
        settle();
        // 400 - 28 = 372 and 700 - 34 = 666. Polled, as the new panel may be built after the
        // resize.
        QTRY_COMPARE(built.last(), qMakePair(372.0, 666.0));
        QCOMPARE(stage.panel()->y(), 6);
        // With only 184 pixels of height the footer is not pinned, unlike in the 568-pixel sheet
        // above.
        AddSaleOverlaySheet low(300, 184, {}, new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")), Qt::gray);
        QVERIFY(!low.isFooterPinned());
    }

    // ---- save-success overlay, stepped by hand ----

    void overlayTapFinishesQuickly() {
        QWidget window;
        window.resize(1280, 720);
        auto *edit = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        AddSaleItem item;
        item.total_amount = QStringLiteral("120");
        // The line edit is only the starting point: the overlay covers the whole window that
        // contains it, as the geometry check shows.
        showSaleSaveSuccessOn(edit, SaleSaveSuccessInfo::fromItem(QStringLiteral("张三"), item));
        // The overlay is deleted when its show ends. A QPointer turns null at that moment, so the
        // test can wait for it without touching a dead object.
        QPointer<SaleSaveSuccessOverlay> o = SaleSaveSuccessOverlay::active();
        QVERIFY(o);
        QVERIFY(!o->isInserted());  // waits for the end of the frame
        settle();
        QTRY_VERIFY(o->isInserted());
        QCOMPARE(o->geometry(), window.rect());
        QCOMPARE(o->info().amount, Decimal::fromInt(120));
        QVERIFY(o->accessibleName().startsWith(QStringLiteral("记账成功，")));
        QVERIFY(o->accessibleName().endsWith(QStringLiteral("，") + StringExtension::isolated(QStringLiteral("张三")) + QStringLiteral("，已入账")));
        // Keys typed during the show reach the form below.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
        QCOMPARE(edit->text(), QStringLiteral("42"));
        o->advance(500);
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(10, 10));
        // The tap shortens what is left of the show to 160 ms. Stepping 159 and then 1 proves that
        // it ends at that point and not a step earlier.
        QCOMPARE(o->remainingMs(), 160.0);
        QVERIFY(!o->isDismissed());
        o->advance(159);
        QVERIFY(!o->isDismissed());
        o->advance(1);
        QVERIFY(o->isDismissed());
        QCOMPARE(o->value(), 1.0);
        settle();
        QTRY_VERIFY(!SaleSaveSuccessOverlay::active());
        QTRY_VERIFY(!o);
    }

    // The stage and the card are painted from a pool thread when one is free; with none free the
    // frame is painted in place and looks the same, the card entering and in place.
    void overlayPaintsTheSameWithoutAFreePoolThread_data() {
        // How far into the show the compared frame is taken. The rows cover entrance, rest, seal
        // and fade, where different shapes are moving.
        QTest::addColumn<double>("ms");
        QTest::addColumn<SaleSuccessScene>("scene");
        QTest::newRow("card entering, rings and burst") << 330.0 << SaleSuccessScene::book;
        QTest::newRow("card in place, rings and burst") << 700.0 << SaleSuccessScene::book;
        QTest::newRow("seal stamped, large and turned") << 800.0 << SaleSuccessScene::book;
        QTest::newRow("repayment card rising") << 250.0 << SaleSuccessScene::repay;
        QTest::newRow("repayment seal stamped") << 800.0 << SaleSuccessScene::repay;
        QTest::newRow("fading out") << 1800.0 << SaleSuccessScene::book;
    }
    void overlayPaintsTheSameWithoutAFreePoolThread() {
        QFETCH(double, ms);
        QFETCH(SaleSuccessScene, scene);
        QWidget window;
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SaleSaveSuccessInfo info = SaleSaveSuccessInfo::fromItems({AddSaleItem(), AddSaleItem()}, *Decimal::parse(u"88.5"));
        info.scene = scene;
        showSaleSaveSuccessOn(&window, info);
        QPointer<SaleSaveSuccessOverlay> o = SaleSaveSuccessOverlay::active();
        // The pointer is tested before the call, since the overlay could be gone while this polls.
        QTRY_VERIFY(o && o->isInserted());
        o->advance(ms);
        // The glow is drawn ahead on a worker; until it is done a frame leaves it out.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // Paints the current moment into an image. The clock is not advanced between the two
        // calls, so any difference comes from the way of painting.
        const auto frame = [&] {
            QImage image(o->size(), QImage::Format_ARGB32_Premultiplied);
            // A plain white ground makes transparent parts compare equal in both images.
            image.fill(Qt::white);
            QPainter p(&image);
            o->paintFrame(p);
            return image;
        };
        const QImage layered = frame();
        // A static switch, so it is turned off again before the next check can leave the function.
        SaleSaveSuccessOverlay::setPaintInPlace(true);
        const QImage inPlace = frame();
        SaleSaveSuccessOverlay::setPaintInPlace(false);
        QVERIFY(layered != QImage(layered.size(), layered.format()));
        const int most = largestChannelDifference(layered, inPlace);
        // Compositing a layer rounds a level or a few apart; a shape missing or misplaced is far more.
        QVERIFY2(most <= 8, qPrintable(QString::number(most)));
        // Ends the show here rather than leaving it active for the next test.
        o->dismissNow();
    }

    // The stage's bounds grow frame by frame (burst, widening rings): its layer and the card's are
    // each made once per show, before its first frame, not anew for every size.
    void overlayMakesItsLayersOncePerShow() {
        QWidget window;
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showSaleSaveSuccessOn(&window, SaleSaveSuccessInfo::fromItems({AddSaleItem(), AddSaleItem()}, *Decimal::parse(u"88.5")));
        QPointer<SaleSaveSuccessOverlay> o = SaleSaveSuccessOverlay::active();
        QTRY_VERIFY(o && o->isInserted());
        // Both layers exist before the first paintFrame() call below.
        QCOMPARE(o->layersMade(), 2);
        QImage image(o->size(), QImage::Format_ARGB32_Premultiplied);
        // 60 steps of 16 ms cover 960 ms of the show, long enough for the painted bounds to change
        // many times.
        for (int frame = 0; frame < 60; ++frame) {
            o->advance(16);
            QPainter p(&image);
            o->paintFrame(p);
        }
        QCOMPARE(o->layersMade(), 2);
        o->dismissNow();
    }

    // Qt's raster helpers run in the global pool; the show's layers take two of its threads each
    // frame, so it lends the pool two more while it runs, and only then.
    void overlayLendsThePoolItsLayerThreads() {
        QThreadPool *pool = QThreadPool::globalInstance();
        // Read before any show starts; the checks below are relative to it, as the pool's size
        // depends on the machine.
        const int base = pool->maxThreadCount();
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showSaleSaveSuccessOn(&window, SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(1)));
        QPointer<SaleSaveSuccessOverlay> first = SaleSaveSuccessOverlay::active();
        QTRY_VERIFY(first && first->isInserted());
        QCOMPARE(pool->maxThreadCount(), base + 2);
        // Replaced by a newer show: the lent threads are not counted twice once the first is gone.
        showSaleSaveSuccessOn(&window, SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(2)));
        QPointer<SaleSaveSuccessOverlay> second = SaleSaveSuccessOverlay::active();
        QTRY_VERIFY(!first);
        QTRY_VERIFY(second && second->isInserted());
        // Still two above the base. If each show simply added its own, or the first took them back
        // while the second runs, this would be base + 4 or base.
        QCOMPARE(pool->maxThreadCount(), base + 2);
        second->advance(SaleSaveSuccessOverlay::kDurationMs);
        // Waits until the overlay is deleted, so the thread count is read only after it has had
        // the chance to give the threads back.
        QTRY_VERIFY(!second);
        QCOMPARE(pool->maxThreadCount(), base);
    }

    void overlayTapDuringFadeEndsAtOnce() {
        QWidget window;
        window.resize(420, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showSaleSaveSuccessOn(&window, SaleSaveSuccessInfo::fromItems({AddSaleItem(), AddSaleItem()}));
        QPointer<SaleSaveSuccessOverlay> o = SaleSaveSuccessOverlay::active();
        settle();
        // 1700 ms is past kFadeStart, as the next two checks confirm, so the overlay is already
        // partly transparent.
        o->advance(1700);
        QVERIFY(o->value() > SaleSaveSuccessOverlay::kFadeStart);
        QVERIFY(SaleSaveSuccessOverlay::overlayOpacity(o->value()) < 1.0);
        // Takes effect in the call itself, without the 160 ms run-out that a tap early in the show
        // gets.
        o->dismissNow();
        QVERIFY(o->isDismissed());
        settle();
        QTRY_VERIFY(!o);
    }

    void overlayReplacedByNewerCall() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SaleSaveSuccessInfo first = SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(1));
        SaleSaveSuccessInfo second = SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(2));
        // Two calls in one frame: only the second is ever inserted.
        showSaleSaveSuccessOn(&window, first);
        QPointer<SaleSaveSuccessOverlay> a = SaleSaveSuccessOverlay::active();
        showSaleSaveSuccessOn(&window, second);
        QPointer<SaleSaveSuccessOverlay> b = SaleSaveSuccessOverlay::active();
        QVERIFY(a != b);
        // Either state is right at this point: already deleted, or still waiting and not inserted.
        QVERIFY(!a || !a->isInserted());
        settle();
        QTRY_VERIFY(!a);
        QVERIFY(b && b->isInserted());
        QCOMPARE(b->info().amount, Decimal::fromInt(2));
        // A call while one shows removes it at once and starts from the beginning.
        b->advance(900);
        showSaleSaveSuccessOn(&window, first);
        // The old overlay is hidden within the call, but the object lives on until the event loop
        // deletes it, hence the polling below.
        QVERIFY(b && !b->isVisible());
        settle();
        QTRY_VERIFY(!b);
        QCOMPARE(SaleSaveSuccessOverlay::active()->info().amount, Decimal::fromInt(1));
        // The replaced show stood at 900 ms; the new one takes over none of that progress.
        QCOMPARE(SaleSaveSuccessOverlay::active()->value(), 0.0);
        SaleSaveSuccessOverlay::active()->advance(SaleSaveSuccessOverlay::kDurationMs);
        settle();
        QTRY_VERIFY(!SaleSaveSuccessOverlay::active());
    }

    void overlayReducedMotion() {
        // Set before the show is made, so it opens at kReducedStart instead of 0.
        AnimatedCounterText::setReducedMotion(true);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showSaleSaveSuccessOn(&window, SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(5)));
        QPointer<SaleSaveSuccessOverlay> o = SaleSaveSuccessOverlay::active();
        settle();
        QCOMPARE(o->value(), SaleSaveSuccessOverlay::kReducedStart);
        // Compared with a small tolerance because the remaining time is a computed floating-point
        // value.
        QCOMPARE_LE(std::abs(o->remainingMs() - 417.6), 1e-6);
        // 417 falls short of 417.6, so the show must still be running; one more millisecond passes
        // the end.
        o->advance(417);
        QVERIFY(!o->isDismissed());
        o->advance(1);
        QVERIFY(o->isDismissed());
        // Switched on while a show runs: the short run starts then, once.
        AnimatedCounterText::setReducedMotion(false);
        showSaleSaveSuccessOn(&window, SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(6)));
        QPointer<SaleSaveSuccessOverlay> later = SaleSaveSuccessOverlay::active();
        settle();
        later->advance(100);
        AnimatedCounterText::setReducedMotion(true);
        // A step of zero lets the overlay notice the switch without using up any of the shortened
        // run.
        later->advance(0);
        QCOMPARE(later->value(), SaleSaveSuccessOverlay::kReducedStart);
        later->advance(400);
        QVERIFY(!later->isDismissed());
        // 400 + 17.6 makes up the full 417.6. Had the second step restarted the short run, the
        // overlay would still be showing here.
        later->advance(17.6);
        QVERIFY(later->isDismissed());
    }

    void overlayWithoutWindowIsAToast() {
        showSaleSaveSuccessOn(nullptr, SaleSaveSuccessInfo::fromItems({AddSaleItem()}));
        // Never shown, so there is no visible window to cover, and the message goes to the toast
        // just as with a null widget.
        QWidget hidden;
        showSaleSaveSuccessOn(&hidden, SaleSaveSuccessInfo::fromItems({AddSaleItem()}, Decimal::fromInt(1), {}, QStringLiteral("扎帐成功")));
        // The first call gives no message and gets the default text; the second passes its own as
        // the last argument.
        QCOMPARE(toast.shown, (QStringList{QStringLiteral("记账成功"), QStringLiteral("扎帐成功")}));
        QVERIFY(!SaleSaveSuccessOverlay::active());
    }
};

// Supplies main() and runs the private slots as tests. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestRecordWidgets)
#include "tst_record_widgets.moc"
