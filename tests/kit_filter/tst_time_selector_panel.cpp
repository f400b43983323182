/*
 * Drives a time filter panel with synthetic mouse and key events in a shown window and checks what
 * it reports: a kind plus a start and end in epoch seconds. A typical test builds a Fixture from a
 * stored kind and range, clicks a kind button or opens a picker, then compares the recorded calls
 * and the panel's own getters. A fixed clock makes "today" noon on 31 March 2025, so dates carried
 * from one kind to another have known answers. Kind taps are checked straight after the click,
 * while picker results are awaited with the QTRY macros because they arrive through the event
 * loop. Functions ending in _data supply rows, and their partner runs once per row.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <ctime>

#include "common/json_value.h"
#include "support/test_env.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/adaptive_date_picker_sheet.h"
#include "widgets/date_range_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/time_selector_panel.h"
#include "widgets/wheel_picker.h"

// QTest keeps column values in QVariant, so the enum has to be a known metatype before addColumn
// can use it. The macro belongs at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(TimeFilterType)

namespace {

// One onChanged invocation, kept in the order received. Both bounds are whole seconds since the
// epoch.
struct Call {
    TimeFilterType type;
    qint64 start;
    qint64 end;
};

// Converts to the unit the panel takes and reports. A row whose date may be missing checks
// isValid() first and passes 0 instead.
qint64 secs(const QDateTime &t) { return t.toSecsSinceEpoch(); }

// A shown window holding one panel whose calls are recorded.
struct Fixture {
    QWidget win;
    // Owned by win as its Qt parent. A test may still delete it early, since a deleted child takes
    // itself off the parent's list.
    TimeSelectorPanel *panel;
    QList<Call> calls;

    // A bound of 0 means it is not set. The window size matters as much as the compact flag,
    // because the panel picks its layout and its short date form from both; the default is phone
    // sized.
    explicit Fixture(TimeFilterType type, qint64 start = 0, qint64 end = 0, bool compact = false,
                     QSize size = QSize(420, 760)) {
        TimeSelectorPanel::Params p;
        // The callback captures this, so a Fixture has to stay where it was built. The QWidget
        // member already rules out copying it.
        p.onChanged = [this](TimeFilterType t, qint64 s, qint64 e) { calls << Call{t, s, e}; };
        p.initialType = type;
        p.startTime = start;
        p.endTime = end;
        p.compact = compact;
        auto *column = new QVBoxLayout(&win);
        panel = new TimeSelectorPanel(p, &win);
        column->addWidget(panel);
        // The stretch takes spare height below the panel, so the panel sits at the top of a tall
        // window.
        column->addStretch(1);
        win.resize(size);
        win.show();
        // Clicks and geometry checks need a window that is really on screen with its layout done.
        QVERIFY(QTest::qWaitForWindowExposed(&win));
    }

    // Null when nothing is open, which is how the tests see that a picker has closed.
    OverlayLayer *topLayer() { return OverlayHost::of(&win)->topLayer(); }
    // Null both when no layer is open and when the layer holds something else, such as the range
    // dialog. One check therefore proves that a sheet is open and that it is the right type.
    AdaptiveDatePickerSheet *sheet() {
        OverlayLayer *l = topLayer();
        return l ? qobject_cast<AdaptiveDatePickerSheet *>(l->content()) : nullptr;
    }
    // Clicks the button's centre. Tests read calls on the next line, so they depend on the panel
    // reporting before this returns.
    void click(TimeFilterType t) { QTest::mouseClick(panel->kindButton(t), Qt::LeftButton); }
};

// Light and dark, once the sheet or dialog has finished coming in.
void saveLayerShots(QWidget *w, const QString &name) {
    // Without an output directory this returns at once, so ordinary runs don't pay for the wait
    // below.
    if (qEnvironmentVariable("MIROLTA_SHOTS_DIR").isEmpty()) return;
    QTest::qWait(400);
    saveShot(w, name + QStringLiteral("_light"));
    KitTheme::setDark(true);
    saveShot(w, name + QStringLiteral("_dark"));
    // The calling test goes on after the pictures are taken, so the light theme is put back here
    // and not left to cleanup().
    KitTheme::setDark(false);
}

// Sets the process time zone for one test and puts the old one back.
class ScopedTimeZone {
public:
    // The old value is read in the initialiser list, before the body overwrites it. m_had is kept
    // apart because qgetenv alone can't tell an unset variable from an empty one.
    explicit ScopedTimeZone(const QByteArray &tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        // The C library caches the zone, so changing the variable isn't enough; tzset makes it
        // read TZ again. The destructor needs the same call after restoring.
        tzset();
    }
    ~ScopedTimeZone() {
        // A variable that was not set before is removed, not set to an empty value, because the
        // two can select different zones.
        if (m_had) qputenv("TZ", m_old);
        else qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

}  // namespace

// QTest runs every private slot here as a test, apart from init, cleanup and the _data functions,
// so a helper must not be placed among the slots.
class TstTimeSelectorPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row. Day 31 is a useful choice: carrying it
    // into February forces a clamp.
    void init() { m_clock = std::make_unique<FixedClock>(localTime(2025, 3, 31, 12)); }
    // Runs even when a check has failed and left the test early, so a test that ends in the dark
    // theme can't pass it on to the next.
    void cleanup() {
        m_clock.reset();
        KitTheme::setDark(false);
    }

    // A tap on a kind reports its period: local midnight to 23:59:59 local of the last day.
    void kindTapReportsPeriod_data() {
        QTest::addColumn<TimeFilterType>("initial");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QDateTime>("storedEnd");
        QTest::addColumn<TimeFilterType>("tap");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // The stored start is 09:00, yet midnight is expected, so the panel must widen the stored
        // moment to its whole day.
        QTest::newRow("day 15 March") << TimeFilterType::day << localTime(2024, 3, 15, 9) << localTime(2024, 3, 15, 23, 59, 59)
                                      << TimeFilterType::day << localTime(2024, 3, 15) << localTime(2024, 3, 15, 23, 59, 59);
        QTest::newRow("month February leap") << TimeFilterType::month << localTime(2024, 2, 1) << localTime(2024, 2, 29, 23, 59, 59)
                                             << TimeFilterType::month << localTime(2024, 2, 1) << localTime(2024, 2, 29, 23, 59, 59);
        QTest::newRow("year") << TimeFilterType::year << localTime(2023, 1, 1) << localTime(2023, 12, 31, 23, 59, 59)
                              << TimeFilterType::year << localTime(2023, 1, 1) << localTime(2023, 12, 31, 23, 59, 59);
        // The initial kind is day, but the stored bounds still serve as the custom range. Times
        // are widened at both ends: 10:00 on 1 May becomes 00:00, and 08:00 on 3 May becomes
        // 23:59:59.
        QTest::newRow("custom 1 to 3 May") << TimeFilterType::day << localTime(2024, 5, 1, 10) << localTime(2024, 5, 3, 8)
                                           << TimeFilterType::custom << localTime(2024, 5, 1) << localTime(2024, 5, 3, 23, 59, 59);
        // The end is left invalid to show that the start alone is enough to carry 2022 over.
        QTest::newRow("month to year carries the year") << TimeFilterType::month << localTime(2022, 7, 1) << QDateTime()
                                                        << TimeFilterType::year << localTime(2022, 1, 1) << localTime(2022, 12, 31, 23, 59, 59);
    }
    void kindTapReportsPeriod() {
        QFETCH(TimeFilterType, initial);
        QFETCH(QDateTime, stored);
        QFETCH(QDateTime, storedEnd);
        QFETCH(TimeFilterType, tap);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        Fixture f(initial, secs(stored), storedEnd.isValid() ? secs(storedEnd) : 0);
        QVERIFY(f.calls.isEmpty());  // never on creation
        f.click(tap);
        QCOMPARE(f.calls.size(), 1);
        QCOMPARE(f.calls[0].type, tap);
        QCOMPARE(f.calls[0].start, secs(start));
        QCOMPARE(f.calls[0].end, secs(end));
        // The same kind again repeats the same call.
        f.click(tap);
        QCOMPARE(f.calls.size(), 2);
        QCOMPARE(f.calls[1].start, secs(start));
    }

    // The bounds for "all" are judged by their effect on request parameters, not by their numbers:
    // after applyTimeFilterParams both dates must be gone.
    void allSendsNoRange() {
        Fixture f(TimeFilterType::day, secs(localTime(2024, 3, 15)), secs(localTime(2024, 3, 15, 23, 59, 59)));
        f.click(TimeFilterType::all);
        QCOMPARE(f.calls.size(), 1);
        QCOMPARE(f.calls[0].type, TimeFilterType::all);
        JsonValue params = JsonValue::makeObject();
        params.insert(QStringLiteral("page"), JsonValue(1));
        // Both dates are put in first so that the test can tell removal from merely not adding
        // them. The unrelated page key must survive.
        params.insert(QStringLiteral("start_date"), JsonValue(qint64(5)));
        params.insert(QStringLiteral("end_date"), JsonValue(qint64(6)));
        applyTimeFilterParams(params, f.calls[0].start, f.calls[0].end);
        QVERIFY(!params.contains(QStringLiteral("start_date")));
        QVERIFY(!params.contains(QStringLiteral("end_date")));
        QVERIFY(params.contains(QStringLiteral("page")));
        QCOMPARE(f.panel->valueText(), QStringLiteral("全部时间"));
    }

    // The date a kind starts from when switching; today is 31 March 2025.
    void carriedDate_data() {
        QTest::addColumn<TimeFilterType>("from");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<TimeFilterType>("to");
        QTest::addColumn<QDate>("expected");
        // Parts the old kind doesn't define come from the clock: the year 2024 is kept, and 31
        // March is taken from today, not 1 June from the stored date.
        QTest::newRow("year 2024 to day: now's month and day") << TimeFilterType::year << QDate(2024, 6, 1) << TimeFilterType::day << QDate(2024, 3, 31);
        // Today's day 31 doesn't exist in February 2023, so it is cut to 28 and must not roll over
        // into March.
        QTest::newRow("month Feb 2023 to day: clamped to 28") << TimeFilterType::month << QDate(2023, 2, 1) << TimeFilterType::day << QDate(2023, 2, 28);
        QTest::newRow("day to month: day 1") << TimeFilterType::day << QDate(2023, 8, 14) << TimeFilterType::month << QDate(2023, 8, 1);
        QTest::newRow("day to year: 1 January") << TimeFilterType::day << QDate(2023, 8, 14) << TimeFilterType::year << QDate(2023, 1, 1);
        QTest::newRow("year to month: now's month") << TimeFilterType::year << QDate(2021, 9, 9) << TimeFilterType::month << QDate(2021, 3, 1);
        // A custom range isn't carried into the day kind. The day falls back to today, although 5
        // May 2022 is stored.
        QTest::newRow("custom to day keeps the day: today") << TimeFilterType::custom << QDate(2022, 5, 5) << TimeFilterType::day << QDate(2025, 3, 31);
    }
    void carriedDate() {
        QFETCH(TimeFilterType, from);
        QFETCH(QDate, stored);
        QFETCH(TimeFilterType, to);
        QFETCH(QDate, expected);
        Fixture f(from, secs(QDateTime(stored, QTime(0, 0))), secs(QDateTime(stored, QTime(23, 59, 59))));
        f.click(to);
        // Each kind has its own selected date, so the getter must match the target. The last
        // branch serves year, the only other target in the rows.
        const QDate got = to == TimeFilterType::day ? f.panel->selectedDay()
                          : to == TimeFilterType::month ? f.panel->selectedMonth()
                                                        : f.panel->selectedYear();
        QCOMPARE(got, expected);
        QCOMPARE(f.calls.size(), 1);
    }

    // Each switch starts from the result of the one before: 14 August gives August 2023, which
    // gives 2023. The stored year differs from the clock's 2025, so losing it at either step would
    // show.
    void dayToMonthToYearChain() {
        Fixture f(TimeFilterType::day, secs(localTime(2023, 8, 14)), secs(localTime(2023, 8, 14, 23, 59, 59)));
        f.click(TimeFilterType::month);
        QCOMPARE(f.panel->valueText(), QStringLiteral("2023年08月"));
        f.click(TimeFilterType::year);
        QCOMPARE(f.panel->valueText(), QStringLiteral("2023年"));
        QCOMPARE(f.calls.last().start, secs(localTime(2023, 1, 1)));
    }

    // With no stored range there is nothing to report, so the callback stays silent. The kind
    // still switches, and the field shows a prompt until a range is picked.
    void customWithoutRangeWaits() {
        Fixture f(TimeFilterType::all);
        f.click(TimeFilterType::custom);
        QVERIFY(f.calls.isEmpty());
        QCOMPARE(f.panel->valueText(), QStringLiteral("选择时间范围"));
        QCOMPARE(f.panel->selectedType(), TimeFilterType::custom);
    }

    void valueTexts_data() {
        QTest::addColumn<TimeFilterType>("type");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("text");
        QTest::newRow("month") << TimeFilterType::month << false << QSize(420, 760) << QStringLiteral("2024年03月");
        QTest::newRow("year") << TimeFilterType::year << false << QSize(420, 760) << QStringLiteral("2024年");
        QTest::newRow("day") << TimeFilterType::day << false << QSize(420, 760) << QStringLiteral("2024-03-15");
        // Two-digit years need three things at once: custom kind, compact flag and a wide window.
        // The rows after this one each drop one of them and expect four digits.
        QTest::newRow("custom compact tablet") << TimeFilterType::custom << true << QSize(1024, 768) << QStringLiteral("24-03-15 ~ 24-03-17");
        QTest::newRow("custom compact phone") << TimeFilterType::custom << true << QSize(420, 760) << QStringLiteral("2024-03-15 ~ 2024-03-17");
        QTest::newRow("custom wide not compact") << TimeFilterType::custom << false << QSize(1024, 768) << QStringLiteral("2024-03-15 ~ 2024-03-17");
        QTest::newRow("day compact tablet keeps 4 digits") << TimeFilterType::day << true << QSize(1024, 768) << QStringLiteral("2024-03-15");
    }
    void valueTexts() {
        QFETCH(TimeFilterType, type);
        QFETCH(bool, compact);
        QFETCH(QSize, window);
        QFETCH(QString, text);
        // All rows share the range 15 to 17 March 2024. The single-date kinds take their text from
        // its start, hence March, 2024 or the 15th.
        Fixture f(type, secs(localTime(2024, 3, 15, 8)), secs(localTime(2024, 3, 17, 8)), compact, window);
        QCOMPARE(f.panel->valueText(), text);
    }

    // "All" has no date to pick, so a click on the field must open nothing. The same field then
    // opens the month sheet, which shows that the kind decides and not the missing range.
    void valueFieldInertForAll() {
        Fixture f(TimeFilterType::all);
        QTest::mouseClick(f.panel->valueField(), Qt::LeftButton);
        QVERIFY(!f.topLayer());
        f.click(TimeFilterType::month);
        QTest::mouseClick(f.panel->valueField(), Qt::LeftButton);
        QVERIFY(f.sheet());
        QCOMPARE(f.sheet()->title(), QStringLiteral("选择月份"));
    }

    void ownerParams() {
        Fixture f(TimeFilterType::month, secs(localTime(2024, 6, 1)), secs(localTime(2024, 6, 30, 23, 59, 59)));
        TimeSelectorPanel::Params p;
        p.onChanged = [&f](TimeFilterType t, qint64 s, qint64 e) { f.calls << Call{t, s, e}; };
        p.initialType = TimeFilterType::month;
        p.startTime = secs(localTime(2022, 11, 1));
        p.endTime = 0;  // one bound missing: the custom range stays
        f.panel->setParams(p);
        // State pushed in by the owner must not come back as a change; otherwise an owner that
        // calls setParams from its own callback could loop.
        QVERIFY(f.calls.isEmpty());
        QCOMPARE(f.panel->selectedMonth(), QDate(2022, 11, 1));
        // The year selection holds the stored date as given, 1 November, not 1 January. It is
        // trimmed to the start of the year on a switch, as the carriedDate rows show.
        QCOMPARE(f.panel->selectedYear(), QDate(2022, 11, 1));
        QCOMPARE(f.panel->customRange()->first, QDate(2024, 6, 1));
        // Only the kind differs from the previous call, and a kind set this way must be as silent
        // as a date.
        p.initialType = TimeFilterType::year;
        f.panel->setParams(p);
        QCOMPARE(f.panel->selectedType(), TimeFilterType::year);
        QVERIFY(f.calls.isEmpty());
    }

    void selectableYears() {
        const QList<int> years = TestHooks<TimeSelectorPanel>::_selectableYears(localTime(2025, 6, 1));
        // The list runs from 2016 to the year after the given date, both included: for 2025 that
        // is 2016 to 2026, or 11 entries, equal to 2025 - 2014.
        QCOMPARE(years.size(), 2025 - 2014);
        QCOMPARE(years.first(), 2016);
        QCOMPARE(years.last(), 2026);
        QCOMPARE(TestHooks<TimeSelectorPanel>::_clampToValues(2010, years), 2016);
        QCOMPARE(TestHooks<TimeSelectorPanel>::_clampToValues(2031, years), 2026);
        QCOMPARE(TestHooks<TimeSelectorPanel>::_clampToValues(2020, years), 2020);
        // An empty list has no bounds to clamp to, so the value comes back unchanged.
        QCOMPARE(TestHooks<TimeSelectorPanel>::_clampToValues(7, QList<int>{}), 7);
    }

    // The year wheel opens on the stored year, held inside 2016 .. next year.
    void yearSheetOpensClamped_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("before 2016") << 2012 << QStringLiteral("2016年");
        QTest::newRow("after the last") << 2031 << QStringLiteral("2026年");
        QTest::newRow("inside") << 2019 << QStringLiteral("2019年");
    }
    void yearSheetOpensClamped() {
        QFETCH(int, stored);
        QFETCH(QString, label);
        Fixture f(TimeFilterType::year, secs(localTime(stored, 1, 1)), secs(localTime(stored, 12, 31, 23, 59, 59)));
        QVERIFY(f.panel->openPicker());
        AdaptiveDatePickerSheet *sheet = f.sheet();
        QVERIFY(sheet);
        // The sheet is not ready as soon as it opens, so its wheels are read only once isReady()
        // turns true. QTRY keeps the event loop running meanwhile.
        QTRY_VERIFY(sheet->isReady());
        WheelPicker *w = sheet->wheel(0);
        QCOMPARE(w->items().value(w->currentIndex()), label);
        QCOMPARE(sheet->title(), QStringLiteral("选择年份"));
        // Confirming without turning the wheel reports the year on show, not the stored one: a
        // stored 2012 opens on 2016 and reports 2016.
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.calls.size(), 1);
        // The first four characters of the label are the year, so the expected bounds follow from
        // what the wheel displayed.
        const int year = label.left(4).toInt();
        QCOMPARE(f.calls[0].type, TimeFilterType::year);
        QCOMPARE(f.calls[0].start, secs(localTime(year, 1, 1)));
        QCOMPARE(f.calls[0].end, secs(localTime(year, 12, 31, 23, 59, 59)));
    }

    // Day 31 with the month turned to a 30-day month becomes day 1; confirm reports that day.
    void daySheetResetsDayWhenMonthShortens() {
        Fixture f(TimeFilterType::day, secs(localTime(2024, 3, 31)), secs(localTime(2024, 3, 31, 23, 59, 59)));
        QVERIFY(f.panel->openPicker());
        AdaptiveDatePickerSheet *sheet = f.sheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isReady());
        // Columns are in the order year, month, day, and the wheel() indexes below follow the same
        // order.
        QCOMPARE(sheet->selectedValues(), (QList<int>{2024, 3, 31}));
        QCOMPARE(sheet->columnValues().value(2).size(), 31);
        saveLayerShots(&f.win, QStringLiteral("time_filter_day_sheet"));
        QTest::keyClick(sheet->wheel(1), Qt::Key_Down);  // April
        QTRY_COMPARE(sheet->selectedValues().value(1), 4);
        // The day column is rebuilt from 31 to 30 entries. Day 31 no longer exists, and the rule
        // is to go back to day 1, not to clamp to 30; both the value and the wheel position must
        // agree on that.
        QCOMPARE(sheet->columnValues().value(2).size(), 30);
        QCOMPARE(sheet->selectedValues().value(2), 1);
        QCOMPARE(sheet->wheel(2)->currentIndex(), 0);
        // A day that still exists is kept when the month changes again.
        QTest::keyClick(sheet->wheel(2), Qt::Key_Down);
        QTRY_COMPARE(sheet->selectedValues().value(2), 2);
        QTest::keyClick(sheet->wheel(1), Qt::Key_Up);  // March
        QTRY_COMPARE(sheet->selectedValues().value(1), 3);
        QCOMPARE(sheet->selectedValues().value(2), 2);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.calls.size(), 1);
        QCOMPARE(f.calls[0].type, TimeFilterType::day);
        // The report is 2 March, not the stored 31 March: after the reset and one step down, day 2
        // exists in both months and survives the way back.
        QCOMPARE(f.calls[0].start, secs(localTime(2024, 3, 2)));
        QCOMPARE(f.panel->selectedDay(), QDate(2024, 3, 2));
    }

    void cancelAndLateResults() {
        {
            // Each case has its own scope, so the first window is destroyed before the second is
            // built.
            Fixture f(TimeFilterType::month, secs(localTime(2024, 6, 1)), secs(localTime(2024, 6, 30, 23, 59, 59)));
            f.panel->openPicker();
            QVERIFY(f.sheet());
            QTest::mouseClick(f.sheet()->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!f.topLayer());
            QVERIFY(f.calls.isEmpty());
            QCOMPARE(f.panel->selectedMonth(), QDate(2024, 6, 1));
        }
        {
            // The panel goes while its sheet is open: the result is dropped.
            Fixture f(TimeFilterType::month, secs(localTime(2024, 6, 1)), secs(localTime(2024, 6, 30, 23, 59, 59)));
            f.panel->openPicker();
            AdaptiveDatePickerSheet *sheet = f.sheet();
            QVERIFY(sheet);
            // The sheet lives in the window's overlay, not inside the panel, so it outlives this
            // delete. From here on f.panel dangles and only the window, the sheet and calls may be
            // used.
            delete f.panel;
            // Confirming must still close the layer even though nobody is left to take the result.
            QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
            QTRY_VERIFY(!f.topLayer());
            QVERIFY(f.calls.isEmpty());
        }
    }

    void customRangePicker() {
        Fixture f(TimeFilterType::all);
        // The kind has to be custom before openPicker(), because the kind decides whether a sheet
        // or the range dialog opens.
        f.click(TimeFilterType::custom);
        OverlayLayer *layer = f.panel->openPicker();
        QVERIFY(layer);
        auto *dialog = qobject_cast<DateRangePickerDialog *>(layer->content());
        QVERIFY(dialog);
        // Confirm stays disabled until there is a range, so an empty one can't be reported.
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->monthView()->pick(QDate(2024, 5, 3)));
        // With 3 May as the start, picking 1 May makes 1 May the new start instead of swapping the
        // two. The third pick then completes 1 to 3 May.
        QVERIFY(dialog->monthView()->pick(QDate(2024, 5, 1)));  // before the start: starts over
        QVERIFY(dialog->monthView()->pick(QDate(2024, 5, 3)));
        // A date that can't be selected is refused with false and must leave the finished range
        // alone, which the text check below confirms.
        QVERIFY(!dialog->monthView()->pick(QDate(2013, 12, 31)));
        QCOMPARE(dialog->rangeText()->text(), QStringLiteral("2024-05-01 ~ 2024-05-03"));
        saveLayerShots(&f.win, QStringLiteral("time_filter_range_picker"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.calls.size(), 1);
        QCOMPARE(f.calls[0].type, TimeFilterType::custom);
        QCOMPARE(f.calls[0].start, secs(localTime(2024, 5, 1)));
        QCOMPARE(f.calls[0].end, secs(localTime(2024, 5, 3, 23, 59, 59)));
        QCOMPARE(f.panel->valueText(), QStringLiteral("2024-05-01 ~ 2024-05-03"));
        // Reopening starts from the stored range; cancel changes nothing.
        layer = f.panel->openPicker();
        dialog = qobject_cast<DateRangePickerDialog *>(layer->content());
        QCOMPARE(dialog->monthView()->rangeStart(), QDate(2024, 5, 1));
        QCOMPARE(dialog->monthView()->rangeEnd(), QDate(2024, 5, 3));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.topLayer());
        QCOMPARE(f.calls.size(), 1);
    }

    void layouts_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("wide window: one row") << false << QSize(900, 700) << true;
        QTest::newRow("narrow window: strip above field") << false << QSize(420, 760) << false;
        QTest::newRow("compact on a phone: one row") << true << QSize(420, 760) << true;
        // The compact flag is false here; a window only 400 high is enough for the panel to choose
        // the one-row form.
        QTest::newRow("landscape phone is compact") << false << QSize(760, 400) << true;
    }
    void layouts() {
        QFETCH(bool, compact);
        QFETCH(QSize, window);
        QFETCH(bool, oneRow);
        Fixture f(TimeFilterType::month, secs(localTime(2024, 3, 1)), 0, compact, window);
        QWidget *strip = f.panel->kindButton(TimeFilterType::all)->parentWidget();
        QWidget *field = f.panel->valueField();
        QTRY_VERIFY(field->height() > 0);
        // One row means that the field and the strip overlap vertically. Their tops aren't
        // compared directly, since the two may differ in height.
        if (oneRow) QVERIFY(field->geometry().top() < strip->geometry().bottom());
        else QVERIFY(field->geometry().top() > strip->geometry().bottom());
        // Every kind button is visible and inside the panel.
        for (TimeFilterType t : TimeSelectorPanel::kStripOrder) {
            QWidget *b = f.panel->kindButton(t);
            QVERIFY(b->isVisible());
            // The button sits inside the strip, so its corner is mapped to panel coordinates
            // before the check.
            QVERIFY(f.panel->rect().contains(b->mapTo(f.panel, b->rect().bottomRight())));
        }
        const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        // Two rows share the 420x760 window, so the name carries the compact state as well as the
        // size to keep their pictures apart.
        saveShot(f.panel, QStringLiteral("time_filter_%1_%2_light").arg(compact ? "compact" : "regular", size));
        // Dark stays on to the end of the test; cleanup() turns it off.
        KitTheme::setDark(true);
        f.win.setPalette(QPalette(QColor(0x0E, 0x14, 0x11)));
        saveShot(f.panel, QStringLiteral("time_filter_%1_%2_dark").arg(compact ? "compact" : "regular", size));
    }

    // The five labels are drawn whole at one size; the buttons stay in one row while the labels
    // fit it, and a compact row too narrow for them shrinks all five alike, never under 11 px.
    void labelsWholeAtOneSize_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fullSize");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("compact, room for the labels") << true << 640 << true << true;
        QTest::newRow("compact, too narrow: all shrink alike") << true << 420 << false << true;
        QTest::newRow("side panel: one row") << false << 320 << true << true;
        QTest::newRow("narrower than the labels: wraps") << false << 200 << true << false;
    }
    void labelsWholeAtOneSize() {
        QFETCH(bool, compact);
        QFETCH(int, width);
        QFETCH(bool, fullSize);
        QFETCH(bool, oneRow);
        Fixture f(TimeFilterType::custom, secs(localTime(2024, 3, 1)), secs(localTime(2024, 3, 5)), compact,
                  QSize(width, 760));
        QWidget *first = f.panel->kindButton(TimeFilterType::all);
        QTRY_VERIFY(first->width() > 0);
        // The first button's size is the reference; the loop holds the other labels to it, so
        // shrinking one label alone fails.
        const qreal px = f.panel->kindLabelPx(TimeFilterType::all);
        QCOMPARE(px == 14.0, fullSize);
        QVERIFY(px >= KitMetrics::kMinTextPx);
        bool sameRow = true;
        for (TimeFilterType t : TimeSelectorPanel::kStripOrder) {
            QWidget *b = f.panel->kindButton(t);
            QCOMPARE(f.panel->kindLabelPx(t), px);
            // The text is measured at weight 700 and at the size the panel reports, then compared
            // with the real button width. A label wider than its button would be cut off.
            const qreal label = QFontMetricsF(KitMetrics::font(px, 700)).horizontalAdvance(TimeSelectorPanel::kindLabel(t));
            QVERIFY2(label <= b->width(), qPrintable(TimeSelectorPanel::kindLabel(t)));
            // One button at a different y is enough to make this false, so a wrapped strip is
            // noticed wherever the break falls.
            sameRow = sameRow && b->y() == first->y();
        }
        QCOMPARE(sameRow, oneRow);
    }

    // Periods under a zone with daylight saving: the short and the long day.
    void daylightSavingDays_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("length");
        // Lengths are in real seconds, less one because the period ends at 23:59:59 and not at the
        // next midnight: 82799 for the 23-hour day, 89999 for the 25-hour day and 86399 for an
        // ordinary one.
        QTest::newRow("spring forward") << QDate(2024, 3, 31) << qint64(23 * 3600 - 1);
        QTest::newRow("fall back") << QDate(2024, 10, 27) << qint64(25 * 3600 - 1);
        QTest::newRow("ordinary") << QDate(2024, 7, 1) << qint64(24 * 3600 - 1);
    }
    void daylightSavingDays() {
        QFETCH(QDate, day);
        QFETCH(qint64, length);
        // Must come before any local QDateTime is built. Being declared before the Fixture, it is
        // also destroyed after it, so the window lives wholly within this zone.
        ScopedTimeZone zone("Europe/Berlin");
        const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
        // Checks that the zone change took effect before anything relies on it. Clocks change
        // after midnight, so 31 March still starts at winter's 3600 and 27 October at summer's
        // 7200.
        QCOMPARE(midnight.offsetFromUtc(), day.month() == 7 ? 7200 : (day.month() == 3 ? 3600 : 7200));
        // addSecs counts elapsed time, so five hours after midnight reads 06:00 on the spring day
        // and 04:00 on the autumn one. Both bounds remain within the day.
        Fixture f(TimeFilterType::day, secs(midnight.addSecs(3600 * 5)), secs(midnight.addSecs(3600 * 6)));
        QCOMPARE(f.panel->selectedDay(), day);
        f.click(TimeFilterType::day);
        QCOMPARE(f.calls.size(), 1);
        QCOMPARE(f.calls[0].start, secs(midnight));
        QCOMPARE(f.calls[0].end - f.calls[0].start, length);
        // The length alone could hide an end at the wrong wall-clock time, so the local time is
        // checked too.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(f.calls[0].end).time(), QTime(23, 59, 59));
    }

private:
    // Held by pointer so that cleanup() can end it. make_unique builds the new clock before the
    // old one is released, so without that reset two clocks would briefly overlap.
    std::unique_ptr<FixedClock> m_clock;
};

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TstTimeSelectorPanel)
#include "tst_time_selector_panel.moc"
