/*
 * Tests the date picker from its pure resolve step, which fills in missing bounds and the opening
 * day, up to a dialog driven by mouse, wheel and keys. Most dialog tests fix the clock, show a
 * window, open the picker, fetch the dialog from the top overlay layer, act on it, and then either
 * await the task's result or close the layer. The clock has to be fixed before the picker opens,
 * because the default day and range come from it, and it is read again for the time of day when
 * today is confirmed.
 */
#include <QApplication>
#include <QDir>
#include <QtTest/QTest>

#include <stdexcept>

#include "common/clock.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"

namespace {

// Shows the window at once but does not wait for it. Each test waits for exposure itself, since a
// failed QVERIFY in here would only leave the constructor and let the test run on.
struct Window {
    QWidget win;
    explicit Window(QSize size = QSize(420, 760)) {
        win.resize(size);
        win.show();
    }
};

// Null both when no layer is open and when the top layer holds something else, so callers check
// the result once before using it.
DatePickerDialog *dialogOf(QWidget *win) {
    OverlayLayer *layer = OverlayHost::of(win)->topLayer();
    return layer ? qobject_cast<DatePickerDialog *>(layer->content()) : nullptr;
}

// Clicks the middle of the day's cell. The check for an empty rectangle matters because its centre
// would be an unrelated point, and a click there could pass for a refused day.
void clickDay(CalendarMonthView *view, QDate day) {
    const QRect cell = view->cellRect(day);
    QVERIFY(!cell.isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, {}, cell.center());
}

}  // namespace

class TstDatePickerDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each data row, even a failed one, so the dark row of looks cannot
    // leak its theme into later tests.
    void cleanup() { KitTheme::setDark(false); }

    void resolve_data() {
        QTest::addColumn<QDateTime>("initial");
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QDateTime>("expInitial");
        QTest::addColumn<QDateTime>("expFirst");
        QTest::addColumn<QDateTime>("expLast");
        const QDateTime none;
        // An invalid date stands for an argument not given. With the clock in 2025 the range runs
        // from 1 January a hundred years back, 1925, to 1 January ten years on, 2035.
        QTest::newRow("defaults from now") << none << none << none << localTime(2025, 6, 10, 15, 42, 17)
                                           << localTime(1925, 1, 1) << localTime(2035, 1, 1);
        // The bounds count from the initial day's year, not the clock's: 2000 gives 1900 to 2010.
        QTest::newRow("defaults follow the initial's year")
            << localTime(2000, 5, 5) << none << none << localTime(2000, 5, 5) << localTime(1900, 1, 1)
            << localTime(2010, 1, 1);
        // The fallback is first, not the nearer bound: 10 June lies after 1 March, yet the picker
        // opens on 1 January.
        QTest::newRow("initial after last opens on first")
            << localTime(2025, 6, 10) << localTime(2025, 1, 1) << localTime(2025, 3, 1)
            << localTime(2025, 1, 1) << localTime(2025, 1, 1) << localTime(2025, 3, 1);
        QTest::newRow("initial before first opens on first")
            << localTime(2024, 6, 10) << localTime(2025, 1, 1) << localTime(2025, 3, 1)
            << localTime(2025, 1, 1) << localTime(2025, 1, 1) << localTime(2025, 3, 1);
    }
    void resolve() {
        QFETCH(QDateTime, initial);
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, expInitial);
        QFETCH(QDateTime, expFirst);
        QFETCH(QDateTime, expLast);
        auto opt = [](const QDateTime &d) { return d.isValid() ? std::optional(d) : std::nullopt; };
        // The current time is passed in as an argument, so this test needs no fixed clock.
        const auto d = DatePickerDialog::resolve(opt(initial), opt(first), opt(last), localTime(2025, 6, 10, 15, 42, 17));
        QCOMPARE(d.initial, expInitial);
        QCOMPARE(d.first, expFirst);
        QCOMPARE(d.last, expLast);
    }

    void firstAfterLastFails() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // First is one day after last. The call itself returns normally and opens no layer; the
        // error travels in the task and is thrown only when the task is awaited, which is why the
        // try block starts later.
        auto task = MoDateUtils::openDatePicker(&w.win, std::nullopt, localTime(2025, 3, 2), localTime(2025, 3, 1));
        QVERIFY(!OverlayHost::of(&w.win)->topLayer());
        try {
            waitTask(std::move(task));
            // Reached only when waitTask returns without throwing. An exception of another type is
            // not caught here and fails the test as well.
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("firstDate 不能晚于 lastDate"));
        }
    }

    // Today gives the moment the picker closes; any other day its midnight; cancel gives nothing.
    void result_data() {
        QTest::addColumn<QDate>("day");  // invalid: cancel
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("today keeps the time") << QDate(2025, 6, 10) << localTime(2025, 6, 10, 15, 43, 5);
        QTest::newRow("yesterday at midnight") << QDate(2025, 6, 9) << localTime(2025, 6, 9);
        // The invalid expected value means no result; it is compared through has_value and isValid
        // below.
        QTest::newRow("cancel") << QDate() << QDateTime();
    }
    void result() {
        QFETCH(QDate, day);
        QFETCH(QDateTime, expected);
        // Declared before the window so that it is destroyed after it, and the time stays fixed
        // for as long as the dialog can read it.
        FixedClock clock(localTime(2025, 6, 10, 15, 42, 17));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // Opens on the 1st so that neither the 9th nor the 10th is already selected and the click
        // has to change the choice.
        auto task = MoDateUtils::openDatePicker(&w.win, localTime(2025, 6, 1));
        DatePickerDialog *dialog = dialogOf(&w.win);
        QVERIFY(dialog);
        QCOMPARE(dialog->monthView()->selectedDate(), QDate(2025, 6, 1));
        QCOMPARE(dialog->monthTitle()->text(), QStringLiteral("2025年6月"));
        // Moves the time on while the dialog is open: a result built from the opening time would
        // carry 15:42:17 instead of 15:43:05 and fail the today row.
        clock.set(localTime(2025, 6, 10, 15, 43, 5));  // the user took a while
        if (day.isValid()) {
            clickDay(dialog->monthView(), day);
            QCOMPARE(dialog->monthView()->selectedDate(), day);
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        } else {
            // A day is chosen before cancelling, so an empty result shows that the choice was
            // dropped, not that none was made.
            clickDay(dialog->monthView(), QDate(2025, 6, 9));
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        }
        const std::optional<QDateTime> picked = waitTask(std::move(task));
        QCOMPARE(picked.has_value(), expected.isValid());
        if (picked) QCOMPARE(*picked, expected);
    }

    // Only days the predicate allows, within first..last, can be chosen by click or arrow keys.
    void onlyAllowedDays() {
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // Kept in ascending order, because its first and last entries serve as the picker's
        // bounds. The gaps between the days are what the key presses must jump over.
        const QList<QDate> logged = {QDate(2025, 5, 28), QDate(2025, 6, 2), QDate(2025, 6, 3), QDate(2025, 6, 9)};
        auto task = MoDateUtils::openDatePicker(&w.win, QDateTime(logged.last(), QTime(0, 0)),
                                                QDateTime(logged.first(), QTime(0, 0)),
                                                QDateTime(logged.last(), QTime(0, 0)),
                                                [logged](QDate d) { return logged.contains(d); });
        DatePickerDialog *dialog = dialogOf(&w.win);
        QVERIFY(dialog);
        CalendarMonthView *view = dialog->monthView();
        QCOMPARE(view->selectedDate(), QDate(2025, 6, 9));
        QVERIFY(!dialog->nextButton()->isEnabled());  // June is the last month
        QVERIFY(dialog->previousButton()->isEnabled());

        clickDay(view, QDate(2025, 6, 5));   // no log that day
        clickDay(view, QDate(2025, 6, 10));  // after last
        // Neither click moved the selection: the 5th is in range but refused by the predicate, the
        // 10th lies past the last day.
        QCOMPARE(view->selectedDate(), QDate(2025, 6, 9));

        QTest::keyClick(view, Qt::Key_Left);  // skips 8..4 to the 3rd
        QCOMPARE(view->selectedDate(), QDate(2025, 6, 3));
        // A week before 3 June is 27 May, one day short of the first allowed day, so the choice
        // falls to 2 June.
        QTest::keyClick(view, Qt::Key_Up);    // a week back is before first: the nearest earlier day
        QCOMPARE(view->selectedDate(), QDate(2025, 6, 2));
        // From 2 June a week back is 26 May, again out of range; the nearest allowed earlier day
        // is 28 May, and the view has to turn to May to show it.
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->selectedDate(), QDate(2025, 5, 28));
        QCOMPARE(dialog->monthTitle()->text(), QStringLiteral("2025年5月"));
        QVERIFY(!dialog->previousButton()->isEnabled());
        QTest::keyClick(view, Qt::Key_Left);  // nothing earlier
        QCOMPARE(view->selectedDate(), QDate(2025, 5, 28));

        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        const std::optional<QDateTime> picked = waitTask(std::move(task));
        QVERIFY(picked.has_value());
        // 28 May is not the clock's today, so the result is its midnight and not 09:00.
        QCOMPARE(*picked, localTime(2025, 5, 28));
    }

    // An initial day the predicate refuses is not preselected, and confirm waits for a choice.
    void refusedInitialDayIsNotPreselected() {
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // Only Mondays are allowed, and the fixed 10 June 2025, the default initial day, is a
        // Tuesday.
        auto task = MoDateUtils::openDatePicker(&w.win, std::nullopt, std::nullopt, std::nullopt,
                                                [](QDate d) { return d.dayOfWeek() == 1; });
        DatePickerDialog *dialog = dialogOf(&w.win);
        QVERIFY(dialog);
        QVERIFY(!dialog->monthView()->selectedDate().isValid());
        QVERIFY(!dialog->confirmButton()->isEnabled());
        // With nothing selected, the arrow lands on the first allowed day of the shown month,
        // Monday 2 June, and not on the Monday after the 10th.
        QTest::keyClick(dialog->monthView(), Qt::Key_Right);
        QCOMPARE(dialog->monthView()->selectedDate(), QDate(2025, 6, 2));
        QVERIFY(dialog->confirmButton()->isEnabled());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(*waitTask(std::move(task)), localTime(2025, 6, 2));
    }

    void monthNavigation() {
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // Presents the dialog directly, so there is no task to await and the test closes the layer
        // itself. The empty last argument means no predicate.
        OverlayLayer *layer = DatePickerDialog::present(
            &w.win, DatePickerDialog::resolve(std::nullopt, std::nullopt, std::nullopt, Clock::now()), {});
        auto *dialog = qobject_cast<DatePickerDialog *>(layer->content());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        QCOMPARE(dialog->monthTitle()->text(), QStringLiteral("2025年7月"));
        QCOMPARE(dialog->monthView()->selectedDate(), QDate(2025, 6, 10));  // turning pages keeps the choice
        CalendarMonthView *view = dialog->monthView();
        const QPointF c(view->width() / 2.0, view->height() / 2.0);
        // A delta of 240 is two notches of 120 units, and upwards means earlier: from July the
        // view goes back two months to May.
        QWheelEvent up(c, view->mapToGlobal(c), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &up);
        QCOMPARE(dialog->monthTitle()->text(), QStringLiteral("2025年5月"));
        layer->close();
    }

    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light narrow") << false << 420;
        QTest::newRow("dark wide") << true << 1000;
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Set before the window exists, so everything in it is built under the theme being tested.
        KitTheme::setDark(dark);
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w(QSize(width, 760));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // Clock::now() serves as the last moment, which puts the requested 12 June out of range.
        // Sundays are refused, but 1 January 1925 is a Thursday and can still be preselected.
        OverlayLayer *layer = DatePickerDialog::present(
            &w.win, DatePickerDialog::resolve(localTime(2025, 6, 12), std::nullopt, Clock::now(), Clock::now()),
            [](QDate d) { return d.dayOfWeek() != 7; });
        auto *dialog = qobject_cast<DatePickerDialog *>(layer->content());
        QVERIFY(dialog);
        // 12 June is after last (now): opens on first, the grid's cells all fit inside the card.
        QCOMPARE(dialog->monthView()->selectedDate(), QDate(1925, 1, 1));
        // Brings the view from January 1925 to June 2025, the month whose cells are measured next.
        // The 9th is a Monday before the last day, so it may be chosen.
        dialog->monthView()->select(QDate(2025, 6, 9));
        // Waits for the opening animation to end, so the screenshot shows the dialog in its final
        // state.
        QTRY_COMPARE(layer->progress(), 1.0);
        // 30 June lies after the last selectable day; it is used only for its place, as the final
        // day of the month.
        const QRect lastCell = dialog->monthView()->cellRect(QDate(2025, 6, 30));
        QVERIFY(dialog->monthView()->rect().contains(lastCell));
        // Each row saves its own picture, named after its tag: "light narrow" becomes
        // date_picker_light_narrow.
        saveShot(&w.win, QStringLiteral("date_picker_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        layer->close();
    }
};

QTEST_MAIN(TstDatePickerDialog)
#include "tst_date_picker_dialog.moc"
