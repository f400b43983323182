/*
 * Tests the date and time sheet in two layers. Static calls with fixed dates check the start
 * value, the range, the month and day lists and the clamping; the other tests open the sheet and
 * turn its wheels by keys, mouse wheel and drag. A turn of the year or month wheel refills the day
 * list and clamps the day to it, and confirm delivers the chosen moment, to the minute, through
 * the task. Tests that open a sheet fix the clock first, because the year range is counted from
 * it, and end by pressing a button, tapping outside or closing the layer.
 */
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/wheel_picker.h"

namespace {

// Shows the window in its constructor, narrow unless a size is given; tests still wait for
// exposure before opening a sheet over it.
struct Window {
    QWidget win;
    explicit Window(QSize size = QSize(420, 760)) {
        win.resize(size);
        win.show();
    }
};

// Accepts a null layer, so a single check by the caller covers both a sheet that never opened and
// a layer with other content.
DateTimePickerSheet *sheetOf(OverlayLayer *layer) {
    return layer ? qobject_cast<DateTimePickerSheet *>(layer->content()) : nullptr;
}

// Sends one key press per row: Down goes to the next item, such as a later month, and Up to the
// one before.
void turn(WheelPicker *w, Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(w, key);
}

}  // namespace

class TstDateTimePickerSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Restores the light theme after each data row, including one that failed halfway through
    // looks.
    void cleanup() { KitTheme::setDark(false); }

    void startValue_data() {
        QTest::addColumn<QDateTime>("initial");
        QTest::addColumn<QDateTime>("expected");
        // The fixed time is 12:34:56; the seconds are dropped here as they are for a given initial
        // value.
        QTest::newRow("no initial: now to the minute") << QDateTime() << localTime(2025, 6, 10, 12, 34);
        QTest::newRow("seconds dropped") << localTime(2025, 3, 1, 8, 30, 45) << localTime(2025, 3, 1, 8, 30);
        QTest::newRow("before the range: first") << localTime(2010, 7, 1) << localTime(2015, 1, 1);
        // 1 January 2041 is one minute past the end of the range. Together with the last-minute
        // row below it tests both sides of the upper edge.
        QTest::newRow("after the range: first, not last") << localTime(2041, 1, 1) << localTime(2015, 1, 1);
        QTest::newRow("first moment itself") << localTime(2015, 1, 1) << localTime(2015, 1, 1);
        QTest::newRow("last minute itself") << localTime(2040, 12, 31, 23, 59) << localTime(2040, 12, 31, 23, 59);
    }
    void startValue() {
        QFETCH(QDateTime, initial);
        QFETCH(QDateTime, expected);
        const QDateTime now = localTime(2025, 6, 10, 12, 34, 56);
        const std::optional<QDateTime> given = initial.isValid() ? std::optional(initial) : std::nullopt;
        QCOMPARE(DateTimePickerSheet::startValue(given, now), expected);
        // The range covers whole years around the clock's 2025: ten back to 1 January 2015,
        // fifteen on to the last minute of 2040.
        QCOMPARE(DateTimePickerSheet::rangeFirst(now), localTime(2015, 1, 1));
        QCOMPARE(DateTimePickerSheet::rangeLast(now), localTime(2040, 12, 31, 23, 59));
    }

    void wheelLists_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstMonth");
        QTest::addColumn<int>("lastMonth");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<int>("lastDay");
        // Range 2015-03-20 00:00 .. 2040-10-05 23:59.
        QTest::newRow("first year starts at first's month") << 2015 << 3 << 3 << 12 << 20 << 31;
        QTest::newRow("first year, later month is whole") << 2015 << 4 << 3 << 12 << 1 << 30;
        QTest::newRow("leap February") << 2024 << 2 << 1 << 12 << 1 << 29;
        QTest::newRow("common February") << 2025 << 2 << 1 << 12 << 1 << 28;
        // Both lists are cut at the end here: months stop at October, and October stops at the
        // 5th.
        QTest::newRow("last year ends at last's month and day") << 2040 << 10 << 1 << 10 << 1 << 5;
    }
    void wheelLists() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, firstMonth);
        QFETCH(int, lastMonth);
        QFETCH(int, firstDay);
        QFETCH(int, lastDay);
        // Uses bounds in mid-year and mid-month of its own, because the sheet's real range starts
        // on 1 January and ends on 31 December and would never shorten a list.
        const QDateTime first = localTime(2015, 3, 20);
        const QDateTime last = localTime(2040, 10, 5, 23, 59);
        const QList<int> months = DateTimePickerSheet::monthsFor(year, first, last);
        QCOMPARE(months.first(), firstMonth);
        QCOMPARE(months.last(), lastMonth);
        // The size catches a missing or repeated entry that the two ends would not reveal: March
        // to December must hold 12 - 3 + 1 = 10 months.
        QCOMPARE(months.size(), lastMonth - firstMonth + 1);
        const QList<int> days = DateTimePickerSheet::daysFor(year, month, first, last);
        QCOMPARE(days.first(), firstDay);
        QCOMPARE(days.last(), lastDay);
        QCOMPARE(days.size(), lastDay - firstDay + 1);
    }

    void clampInto_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("listed") << 15 << 15;
        // Unlike the start value, which falls back to first on either side, clamping goes to the
        // nearer end: 3 becomes 10 and 31 becomes 29.
        QTest::newRow("below: first") << 3 << 10;
        QTest::newRow("above: last") << 31 << 29;
    }
    void clampInto() {
        QFETCH(int, value);
        QFETCH(int, expected);
        QList<int> list;
        // Starts at 10 so that a value can also lie below the list, as happens in the first month
        // of a range that begins in mid-month.
        for (int d = 10; d <= 29; ++d) list << d;
        QCOMPARE(DateTimePickerSheet::clampInto(value, list), expected);
    }

    // 31 March -> February clamps the day to the month's end; back to March keeps the clamped day.
    void monthTurnClampsDay() {
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // 2024 is a leap year, so the turn to February has to stop at 29, and the later turn to
        // 2025 has to clamp once more.
        auto task = MoDateUtils::openDateTimePicker(&w.win, localTime(2024, 3, 31, 10, 15), QStringLiteral("销售日期"));
        DateTimePickerSheet *sheet = sheetOf(OverlayHost::of(&w.win)->topLayer());
        QVERIFY(sheet);
        QCOMPARE(sheet->dayWheel()->items().last(), QStringLiteral("31日"));
        // The wheel holds a position, not a day, so the text at that position is compared. This
        // catches a refilled list whose index was not moved along with it.
        QCOMPARE(sheet->dayWheel()->items().value(sheet->dayWheel()->currentIndex()), QStringLiteral("31日"));

        turn(sheet->monthWheel(), Qt::Key_Up);
        QCOMPARE(sheet->month(), 2);
        QCOMPARE(sheet->day(), 29);
        // The wheel's own list must shrink too; otherwise days that February lacks could still be
        // turned to.
        QCOMPARE(sheet->dayWheel()->items().size(), 29);
        QCOMPARE(sheet->dayWheel()->items().value(sheet->dayWheel()->currentIndex()), QStringLiteral("29日"));

        turn(sheet->monthWheel(), Qt::Key_Down);
        QCOMPARE(sheet->month(), 3);
        // The list is back to 31 rows but the day stays 29: the 31 chosen at first is not
        // remembered.
        QCOMPARE(sheet->day(), 29);
        QCOMPARE(sheet->dayWheel()->items().size(), 31);
        QCOMPARE(sheet->dayWheel()->items().value(sheet->dayWheel()->currentIndex()), QStringLiteral("29日"));

        // A year turn re-clamps too: 29 February 2024 -> 2025 has no 29th.
        turn(sheet->monthWheel(), Qt::Key_Up);
        turn(sheet->yearWheel(), Qt::Key_Down);
        QCOMPARE(sheet->year(), 2025);
        QCOMPARE(sheet->day(), 28);
        QCOMPARE(sheet->dayWheel()->items().value(sheet->dayWheel()->currentIndex()), QStringLiteral("28日"));

        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        const std::optional<QDateTime> picked = waitTask(std::move(task));
        QVERIFY(picked.has_value());
        // The time 10:15 comes through all the month and year turns unchanged.
        QCOMPARE(*picked, localTime(2025, 2, 28, 10, 15));
    }

    // The year wheel spans now-10 .. now+15 and stops at both ends.
    void yearWheelRange() {
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // With no initial value the sheet opens on the fixed clock's time, so the year wheel
        // starts at 2025.
        OverlayLayer *layer = DateTimePickerSheet::present(&w.win, std::nullopt, QStringLiteral("日期"));
        DateTimePickerSheet *sheet = sheetOf(layer);
        QVERIFY(sheet);
        // Both ends count: 2040 - 2015 + 1 = 26 rows.
        QCOMPARE(sheet->yearWheel()->items().size(), 26);
        QCOMPARE(sheet->yearWheel()->items().first(), QStringLiteral("2015年"));
        QCOMPARE(sheet->yearWheel()->items().last(), QStringLiteral("2040年"));
        // Forty presses exceed the 26 rows on purpose: the surplus must do nothing at the end,
        // neither wrap around nor run past the list.
        turn(sheet->yearWheel(), Qt::Key_Down, 40);
        QCOMPARE(sheet->year(), 2040);
        turn(sheet->yearWheel(), Qt::Key_Up, 40);
        QCOMPARE(sheet->year(), 2015);
        QCOMPARE(sheet->months().size(), 12);  // first's month is January
        QCOMPARE(sheet->hourWheel()->items().first(), QStringLiteral("00时"));
        // The minute list starts at 00, so a row's index equals its minute. wheelAndDragTurn
        // relies on this when it reads indexes.
        QCOMPARE(sheet->minuteWheel()->items().value(5), QStringLiteral("05分"));
        layer->close();
    }

    // Mouse wheel notches and a drag both turn a wheel by whole rows.
    void wheelAndDragTurn() {
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // Opens at minute 30, from which the indexes expected below are counted.
        OverlayLayer *layer = DateTimePickerSheet::present(&w.win, localTime(2025, 6, 10, 8, 30), {});
        DateTimePickerSheet *sheet = sheetOf(layer);
        QVERIFY(sheet);
        WheelPicker *minutes = sheet->minuteWheel();
        // The wheel has no size until it is laid out, and a centre computed before that would put
        // the events in the wrong place.
        QTRY_VERIFY(minutes->height() > 0);
        const QPointF centre(minutes->width() / 2.0, minutes->height() / 2.0);

        // A delta of -240 is two notches of 120 units downwards, so the index goes from 30 to 32.
        QWheelEvent down(centre, minutes->mapToGlobal(centre), QPoint(), QPoint(0, -240), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(minutes, &down);
        // Half a notch from a smooth device does not turn yet.
        QWheelEvent half(centre, minutes->mapToGlobal(centre), QPoint(), QPoint(0, -60), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(minutes, &half);
        // Still 32: the 60 units sent after the two full notches are less than one notch. The
        // index is correct at once, while the scroll offset only catches up with it, so that one
        // is awaited.
        QCOMPARE(minutes->currentIndex(), 32);
        const int row = minutes->rowHeight();
        QTRY_COMPARE(minutes->scrollOffset(), qreal(32 * row));

        const QPoint start = centre.toPoint();
        QTest::mousePress(minutes, Qt::LeftButton, {}, start);
        // Drags upwards by three and a third rows. The extra third is less than half a row, so the
        // wheel settles on three: 32 + 3 = 35. The event is built by hand so that it carries the
        // left button as held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() - 3 * row - row / 3),
                         minutes->mapToGlobal(QPointF(start)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(minutes, &move);
        // Releases where the move ended, so the release adds no distance of its own.
        QTest::mouseRelease(minutes, Qt::LeftButton, {}, QPoint(start.x(), start.y() - 3 * row - row / 3));
        QCOMPARE(minutes->currentIndex(), 35);
        QTRY_COMPARE(minutes->scrollOffset(), qreal(35 * row));  // snapped onto the row

        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        // After confirm the layer may be gone already or still playing its closing animation;
        // either counts as closed.
        QVERIFY(!OverlayHost::of(&w.win)->topLayer() || OverlayHost::of(&w.win)->topLayer()->isClosing());
    }

    void confirmAndCancel_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("hasResult");
        QTest::newRow("confirm untouched") << QStringLiteral("confirm") << true;
        QTest::newRow("cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("tap outside") << QStringLiteral("outside") << false;
    }
    void confirmAndCancel() {
        QFETCH(QString, action);
        QFETCH(bool, hasResult);
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        // The initial time has 45 seconds, so even an untouched confirm must return a changed
        // value, 08:30:00.
        auto task = MoDateUtils::openDateTimePicker(&w.win, localTime(2025, 6, 9, 8, 30, 45), QStringLiteral("销售日期"));
        OverlayLayer *layer = OverlayHost::of(&w.win)->topLayer();
        DateTimePickerSheet *sheet = sheetOf(layer);
        QVERIFY(sheet);
        // The outside tap goes to (10, 10) on the layer, near its top left corner and away from
        // the sheet, which sits at the bottom edge.
        if (action == QLatin1String("confirm")) QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        else if (action == QLatin1String("cancel")) QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        else QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
        const std::optional<QDateTime> picked = waitTask(std::move(task));
        // Cancel and the outside tap both finish the task with an empty result; a task left
        // pending would keep waitTask from returning one.
        QCOMPARE(picked.has_value(), hasResult);
        if (hasResult) {
            QCOMPARE(*picked, localTime(2025, 6, 9, 8, 30));
            QCOMPARE(picked->time().second(), 0);
        }
    }

    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("textPx");
        QTest::addColumn<int>("areaHeight");
        // The two rows pin the narrow and the wide sizes: larger text and a taller wheel area at
        // 1000 pixels than at 420.
        QTest::newRow("light narrow") << false << 420 << 16.0 << 232;
        QTest::newRow("dark wide") << true << 1000 << 20.0 << 260;
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(qreal, textPx);
        QFETCH(int, areaHeight);
        // Set before the window and the sheet are built, so that both start out in the theme under
        // test.
        KitTheme::setDark(dark);
        FixedClock clock(localTime(2025, 6, 10, 9, 0));
        Window w(QSize(width, 760));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        OverlayLayer *layer = DateTimePickerSheet::present(&w.win, localTime(2025, 6, 10, 14, 5), QStringLiteral("销售日期"));
        DateTimePickerSheet *sheet = sheetOf(layer);
        QVERIFY(sheet);
        QCOMPARE(sheet->yearWheel()->textPixelSize(), textPx);
        QCOMPARE(sheet->yearWheel()->height(), areaHeight);
        // The row height is 40 at both widths although the text and the area grow, so a wide sheet
        // shows more of the neighbouring rows.
        QCOMPARE(sheet->yearWheel()->rowHeight(), 40);
        // The year column is 14 parts, the others 10.
        QVERIFY(std::abs(sheet->yearWheel()->width() * 10 - sheet->monthWheel()->width() * 14) <= 14 * 2);
        // The sheet's final place can be checked only after the opening animation; then its lower
        // edge must meet that of the layer.
        QTRY_COMPARE(layer->progress(), 1.0);
        QTRY_COMPARE(sheet->geometry().bottom(), layer->rect().bottom());
        // The row's tag goes into the picture's name with underscores for spaces, so the two rows
        // do not overwrite each other.
        saveShot(&w.win, QStringLiteral("wheel_sheet_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        // No button is pressed in this test, so the layer is closed here before the window goes
        // out of scope.
        layer->close();
    }
};

QTEST_MAIN(TstDateTimePickerSheet)
#include "tst_date_time_picker_sheet.moc"
