/*
 * Drives the app's single-line inputs as a user would, with keys, pastes and clicks, then reads
 * back their text, counters, callbacks and layout. The first tests type and paste into
 * TextFieldItem, whose filter and length limit decide what stays in the line edit. The next ones
 * follow SearchTextField from a key through its delay to the callbacks, logging events in a local
 * list so that their order can be compared. The last ones put FocusBorderTextField in windows of
 * set widths and check how it lays out and answers taps.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "support/widget_helpers.h"
#include "widgets/focus_border_text_field.h"
#include "widgets/kit_text.h"
#include "widgets/search_text_field.h"
#include "widgets/text_field_item.h"

// Qt Test runs the private slots in the order they are declared and calls a slot named with _data
// first, to fill the rows of its namesake. The tests build their own widgets and share no fields,
// so they can be moved or run singly.
class TstTextInputs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without a hint the placeholder is 请输入 followed by the label; a hint given as third argument
    // replaces it whole.
    void hintFromLabel() {
        TextFieldItem phone(QStringLiteral("手机号"));
        QCOMPARE(phone.lineEdit()->placeholderText(), QStringLiteral("请输入手机号"));
        TextFieldItem unit(QStringLiteral("单位"), false, QStringLiteral("点击选择常用单位"));
        QCOMPARE(unit.lineEdit()->placeholderText(), QStringLiteral("点击选择常用单位"));
    }

    // What the field holds after typing `keys` into an empty field.
    void typingThroughTheFilter_data() {
        // The keyboard type travels as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        const int dec = int(TextFieldItem::KeyboardType::Decimal);
        const int phone = int(TextFieldItem::KeyboardType::Phone);
        const int number = int(TextFieldItem::KeyboardType::Number);
        QTest::newRow("lone point becomes 0.") << dec << "." << "0.";
        QTest::newRow("point then digits") << dec << ".5" << "0.5";
        QTest::newRow("third decimal refused") << dec << "1.234" << "1.23";
        QTest::newRow("exactly 1000000") << dec << "1000000" << "1000000";
        // The limit is inclusive and checked at each key: seven digits reach 1000000, and the
        // eighth would make 10000000, so that key alone is lost.
        QTest::newRow("above 1000000 refused") << dec << "10000000" << "1000000";
        // "1000000." and "1000000.0" still equal the limit and pass; the final 1 would exceed it,
        // so the text stops one key short.
        QTest::newRow("1000000.01 refused") << dec << "1000000.01" << "1000000.0";
        // A refused key leaves the text as it was and later keys go on from there: 1, then e
        // refused, then 3 gives 13.
        QTest::newRow("exponent refused") << dec << "1e3" << "13";
        QTest::newRow("sign refused") << dec << "-5" << "5";
        QTest::newRow("second point refused") << dec << "1.2.3" << "1.23";
        QTest::newRow("phone drops letters and signs") << phone << "1a3-8+0" << "1380";
        QTest::newRow("number digits pass") << number << "007" << "007";
    }
    void typingThroughTheFilter() {
        QFETCH(int, kind);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TextFieldItem field(QStringLiteral("金额"), false, {}, TextFieldItem::KeyboardType(kind));
        field.show();
        // Keys arrive one by one, so the filter judges each against what the earlier ones left in
        // the field.
        QTest::keyClicks(field.lineEdit(), keys);
        QCOMPARE(field.lineEdit()->text(), shown);
    }

    void lonePointPutsCaretAfterIt() {
        TextFieldItem field(QStringLiteral("金额"), false, {}, TextFieldItem::KeyboardType::Decimal);
        field.show();
        QTest::keyClick(field.lineEdit(), Qt::Key_Period);
        // The point was expanded to "0.", two characters, so the caret must stand at 2. Left at 1,
        // a following 5 would give "05." instead of "0.5".
        QCOMPARE(field.lineEdit()->cursorPosition(), 2);
    }

    void pastedTextIntoPhoneKeepsDigits() {
        TextFieldItem field(QStringLiteral("手机号"), false, {}, TextFieldItem::KeyboardType::Phone);
        field.show();
        // insert() brings the whole string in one edit, as a paste does. The plus, the blank and
        // the hyphen drop out and the nine digits stay in order.
        field.lineEdit()->insert(QStringLiteral("+86 138-0000"));
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("861380000"));
    }

    // A single-line field drops line breaks and control characters of pasted text; a money field
    // refuses such a paste whole; a multi-line note keeps its breaks.
    void pastedLineBreaks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("name") << "name" << QStringLiteral("张三\n李") << QStringLiteral("张三李");
        QTest::newRow("name, CR LF and tab") << "name" << QStringLiteral("\t王五\r\n") << QStringLiteral("王五");
        QTest::newRow("name, line separator") << "name" << QStringLiteral("赵\u2028六") << QStringLiteral("赵六");
        QTest::newRow("name keeps blanks") << "name" << QStringLiteral("张 三") << QStringLiteral("张 三");
        // The break must go before the limit is applied: the paste has six characters with it and
        // exactly five without, so nothing is cut.
        QTest::newRow("name at its limit") << "limited" << QStringLiteral("一二\n三四五") << QStringLiteral("一二三四五");
        QTest::newRow("search box") << "search" << QStringLiteral("白\n菜") << QStringLiteral("白菜");
        // Dropping the break here would join the two numbers into 125, an amount nobody copied, so
        // the field stays empty.
        QTest::newRow("money refuses") << "money" << QStringLiteral("12\n5") << QString();
    }
    void pastedLineBreaks() {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        // Owns whichever field the row builds; `edit` is merely a pointer into it and is valid as
        // long as the host is.
        std::unique_ptr<QWidget> host;
        QLineEdit *edit = nullptr;
        if (field == QLatin1String("search")) {
            auto *search = new SearchTextField(SearchTextField::Options{});
            host.reset(search);
            edit = search->lineEdit();
        } else {
            const auto kind = field == QLatin1String("money") ? TextFieldItem::KeyboardType::Decimal
                                                              : TextFieldItem::KeyboardType::Text;
            // The last argument is the length limit. The rows that pass 0 still keep their text,
            // so 0 means no limit rather than no characters.
            auto *item = new TextFieldItem(QStringLiteral("姓名"), false, {}, kind,
                                           field == QLatin1String("limited") ? 5 : 0);
            host.reset(item);
            edit = item->lineEdit();
        }
        host->show();
        edit->setFocus();
        // The clipboard is shared by the whole application, so it is set right before the paste
        // that reads it.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), kept);
    }

    void lengthCounter() {
        TextFieldItem field(QStringLiteral("姓名"), true, {}, TextFieldItem::KeyboardType::Text, 15);
        field.show();
        // Seventeen letters against a limit of 15: the last two are refused. A full field, 15/15,
        // does not yet count as over the limit.
        QTest::keyClicks(field.lineEdit(), QStringLiteral("abcdefghijklmnopq"));
        QCOMPARE(field.lineEdit()->text().size(), 15);
        QCOMPARE(field.counter()->text(), QStringLiteral("15/15"));
        QVERIFY(!field.counterOverLimit());
        // Taken while the field is within its limit, to show below that the colour really changes.
        const QColor muted = field.counter()->currentColor();
        // The page itself may put more into the field: the counter turns red.
        field.lineEdit()->setText(QStringLiteral("0123456789abcdef"));
        // The limit holds back typing but does not cut text set by code: all sixteen characters
        // stay and are counted.
        QCOMPARE(field.counter()->text(), QStringLiteral("16/15"));
        QVERIFY(field.counterOverLimit());
        QCOMPARE(field.counter()->currentColor(), QColor(0xE5, 0x39, 0x35));
        QVERIFY(muted != field.counter()->currentColor());
        QVERIFY(field.findChild<KitText *>(QStringLiteral("requiredMark")));
    }

    // The limit counts characters as seen: a character outside the basic plane counts once.
    void lengthLimitCountsCharacters() {
        TextFieldItem field(QStringLiteral("姓名"), true, {}, TextFieldItem::KeyboardType::Text, 3);
        field.show();
        // Four bytes of UTF-8, which QString stores as two UTF-16 units. With "ab" the text's
        // size() is therefore 4, while the counter must say 3.
        const QString apple = QString::fromUtf8("\xF0\x9F\x8D\x8E");
        field.lineEdit()->insert(QStringLiteral("ab") + apple);
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("ab") + apple);
        QCOMPARE(field.counter()->text(), QStringLiteral("3/3"));
        // The field is full at three characters, so one more leaves the text untouched.
        field.lineEdit()->insert(QStringLiteral("c"));
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("ab") + apple);
    }

    // Typing neither changes a read-only field nor counts as a tap; a click on the inner line
    // edit, not just on the item around it, runs the callback once.
    void readOnlyFieldRunsTap() {
        int taps = 0;
        TextFieldItem field(QStringLiteral("单位"), false, QStringLiteral("点击选择常用单位"),
                            TextFieldItem::KeyboardType::Text, 0, true, [&] { ++taps; });
        field.show();
        QTest::keyClicks(field.lineEdit(), QStringLiteral("kg"));
        QCOMPARE(field.lineEdit()->text(), QString());
        QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // Search debounce.
    void twoQuickKeysGiveOneSearch() {
        // The callback writes to these by reference. Declared before the field, they are destroyed
        // after it.
        QStringList calls;
        QList<qint64> at;
        QElapsedTimer clock;
        SearchTextField::Options o;
        o.hintText = QStringLiteral("搜索买家");
        o.onChanged = [&](const QString &t) {
            calls << t;
            at << clock.elapsed();
        };
        SearchTextField field(o);
        field.resize(300, 40);
        field.show();
        clock.start();
        QTest::keyClick(field.lineEdit(), Qt::Key_A);
        QTest::qWait(100);
        // Read before the second key is sent, so the gap measured below covers the whole delay
        // that key started.
        const qint64 second = clock.elapsed();
        QTest::keyClick(field.lineEdit(), Qt::Key_B);
        QTest::qWait(150);
        // About 250 ms have passed since the first key but only 150 since the second: nothing may
        // be reported yet, as the second key starts the wait afresh.
        QCOMPARE(calls.size(), 0);
        QTRY_COMPARE(calls.size(), 1);
        QCOMPARE(calls.first(), QStringLiteral("ab"));
        QVERIFY(at.first() - second >= SearchTextField::kDebounceMs);
        // Leaves time for a stray second call, such as one for the first key alone.
        QTest::qWait(400);
        QCOMPARE(calls.size(), 1);
    }

    // Enter before the pause: the search runs at once, before whoever handles Enter, and once.
    void enterRunsThePendingSearch() {
        QStringList events;
        SearchTextField::Options o;
        o.onChanged = [&](const QString &t) { events << QStringLiteral("changed:") + t; };
        SearchTextField field(o);
        field.resize(300, 40);
        field.show();
        // Plays the page's own Enter handler. Both callbacks write to one list, so the list shows
        // which ran first.
        connect(field.lineEdit(), &QLineEdit::returnPressed, this, [&] { events << QStringLiteral("enter"); });
        QTest::keyClicks(field.lineEdit(), QStringLiteral("zs"));
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(events, (QStringList{QStringLiteral("changed:zs"), QStringLiteral("enter")}));
        // Outlasts the delay: had Enter left the timer running, "zs" would be reported a second
        // time.
        QTest::qWait(SearchTextField::kDebounceMs + 100);
        QCOMPARE(events.size(), 2);
        // Nothing waiting: Enter searches nothing again.
        QTest::keyClick(field.lineEdit(), Qt::Key_Enter);
        // The third event is the Enter itself; no "changed:" comes with it.
        QCOMPARE(events.size(), 3);
    }

    void clearButton() {
        QStringList events;
        SearchTextField::Options o;
        o.onChanged = [&](const QString &t) { events << QStringLiteral("changed:") + t; };
        o.onClear = [&] { events << QStringLiteral("clear"); };
        SearchTextField field(o);
        field.resize(300, 40);
        field.show();
        // A child of an unshown window is never visible, so this check means something only after
        // show().
        QVERIFY(!field.clearButton()->isVisible());
        QTest::keyClick(field.lineEdit(), Qt::Key_X);
        QVERIFY(field.hasText());
        QVERIFY(field.clearButton()->isVisible());  // at once, not after the delay
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        // The click reports the clearing first and then the empty text, both at once. The typed x
        // was still waiting for its delay and is never reported.
        QCOMPARE(events, (QStringList{QStringLiteral("clear"), QStringLiteral("changed:")}));
        QVERIFY(!field.clearButton()->isVisible());
        // The emptied field starts its own timer, which reports the empty text again.
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events.last(), QStringLiteral("changed:"));
    }

    void prefilledControllerShowsNoClearUntilChanged() {
        SearchTextField field(SearchTextField::Options{});
        // With its signals blocked the line edit takes the text without telling the field.
        // hasText() thus follows reported changes, not the content, and stays false over "abc".
        field.lineEdit()->blockSignals(true);
        field.lineEdit()->setText(QStringLiteral("abc"));
        field.lineEdit()->blockSignals(false);
        field.resize(300, 40);
        field.show();
        QVERIFY(!field.hasText());
        QVERIFY(!field.clearButton()->isVisible());
    }

    void landscapePhoneCapsTheBox_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("expected");
        QTest::addColumn<bool>("marginDropped");
        // The cap of 32 is an upper bound: 44 comes down to 32, while 30 in the next row stays.
        // The margin goes in both rows, whether or not the height was capped.
        QTest::newRow("landscape phone, 44 capped") << QSize(900, 500) << 44.0 << 32.0 << true;
        QTest::newRow("landscape phone, 30 kept") << QSize(900, 500) << 30.0 << 30.0 << true;
        QTest::newRow("desktop, 44 kept") << QSize(1280, 800) << 44.0 << 44.0 << false;
    }
    void landscapePhoneCapsTheBox() {
        QFETCH(QSize, window);
        QFETCH(qreal, height);
        QFETCH(qreal, expected);
        QFETCH(bool, marginDropped);
        SearchTextField::Options o;
        o.height = height;
        o.margin = QMargins(8, 8, 8, 8);
        auto *field = new SearchTextField(o);
        QScopedPointer<QWidget> win(windowOf(window, field));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        QCOMPARE(field->boxHeight(), expected);
        QCOMPARE(field->effectiveMargin(), marginDropped ? QMargins() : QMargins(8, 8, 8, 8));
    }

    // Tap-to-pick field.
    void dateFieldPlainTextBelow720_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("plain");
        // Plain text needs both a window under 720, with 720 itself excluded, and a date label.
        // 卖货日期 counts as one at 500, 买家 does not.
        QTest::newRow("日期 at 700") << "日期" << 700 << true;
        QTest::newRow("日期 at 720") << "日期" << 720 << false;
        QTest::newRow("卖货日期 at 500") << "卖货日期" << 500 << true;
        QTest::newRow("买家 at 500") << "买家" << 500 << false;
    }
    void dateFieldPlainTextBelow720() {
        QFETCH(QString, label);
        QFETCH(int, width);
        QFETCH(bool, plain);
        FocusBorderTextField::Options o;
        o.label = label;
        auto *field = new FocusBorderTextField(o, {});
        QScopedPointer<QWidget> win(windowOf(QSize(width, 600), field));
        QCOMPARE(field->usesPlainDateText(), plain);
    }

    void narrowLabelBoxNeverBelow32() {
        FocusBorderTextField::Options o;
        o.label = QStringLiteral("买家");
        // Below the floor of 32 on purpose: at 429 the label box is raised to 32, and at 430, no
        // longer narrow, it returns to the 28.8 asked for.
        o.labelWidth = 28.8;
        auto *field = new FocusBorderTextField(o, {});
        QScopedPointer<QWidget> win(windowOf(QSize(429, 600), field));
        QVERIFY(field->isNarrow());
        QCOMPARE(field->labelBoxWidth(), 32.0);
        win->resize(430, 600);
        QVERIFY(!field->isNarrow());
        QCOMPARE(field->labelBoxWidth(), 28.8);
    }

    void tapAnywhereRunsOnTap() {
        int taps = 0;
        FocusBorderTextField::Options o;
        o.label = QStringLiteral("买家");
        o.hintText = QStringLiteral("请选择买家");
        auto *field = new FocusBorderTextField(o, [&] { ++taps; });
        QScopedPointer<QWidget> win(windowOf(QSize(800, 600), field));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        // Both clicks go to the field itself at points in its own coordinates, first on the label,
        // then in the middle of the value box; each must run the callback once.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));  // on the label
        QTest::mouseClick(field, Qt::LeftButton, {}, field->valueBoxRect().center().toPoint());
        QCOMPARE(taps, 2);
        QTest::keyClicks(field, QStringLiteral("ab"));
        // The callback here just counts, so the value also shows that a tap by itself fills
        // nothing in.
        QCOMPARE(field->value(), QString());  // never typed
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TstTextInputs)
#include "tst_text_inputs.moc"
