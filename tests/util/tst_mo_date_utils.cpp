/*
 * Checks MoDateUtils, which turns stamps and dates into local-time text and date ranges, against
 * fixed values and against Qt's own formatting. The expected texts assume one local zone, so the
 * slot that changes TZ has to put it back before the next one runs. Two units are in play:
 * timestampToDateTime takes milliseconds, the other stamp functions seconds. A stamp out of range
 * makes some functions throw, while serverDateText answers with an empty text. The test that
 * depends on the current day pins the clock first.
 */
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest/QTest>

#include <ctime>
#include <stdexcept>

#include "support/test_env.h"
#include "util/mo_date_utils.h"

// Runs with TZ=Asia/Shanghai (UTC+8, no daylight saving).
class TestMoDateUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatting() {
        const QDateTime t = localTime(2024, 3, 5, 7, 8, 9);
        QCOMPARE(MoDateUtils::apiDayFormat(t), QString("2024-03-05"));
        // A UTC instant is shown as its local day.
        QCOMPARE(MoDateUtils::apiDayFormat(QDateTime(QDate(2024, 3, 4), QTime(20, 0), Qt::UTC)),
                 QString("2024-03-05"));
        QCOMPARE(MoDateUtils::formatDate(t), QString("2024-03-05"));
        QCOMPARE(MoDateUtils::formatDate(t, "yy-MM-dd HH:mm:ss"), QString("24-03-05 07:08:09"));
        QCOMPARE(MoDateUtils::formatDate(localTime(2024, 3, 5, 23, 0), "HH"), QString("23"));
    }

    void timestamps() {
        // Here 0 is a real instant, the epoch at 08:00 in UTC+8, not a mark for a missing date as
        // in serverDateText. The default form has a two-digit year and no seconds.
        QCOMPARE(MoDateUtils::timestampToFormatedString(0), QString("70-01-01 08:00"));
        const QDateTime t = localTime(2024, 2, 29, 15, 42, 7);
        QCOMPARE(MoDateUtils::timestampToFormatedString(t.toSecsSinceEpoch(), "yyyy-MM-dd HH:mm:ss"),
                 QString("2024-02-29 15:42:07"));
        QCOMPARE(MoDateUtils::timestampToDateTime(t.toMSecsSinceEpoch()), t);
        // QDateTime equality compares instants whatever their zone, so the line above would also
        // pass for a UTC result.
        QCOMPARE(MoDateUtils::timestampToDateTime(t.toMSecsSinceEpoch()).timeSpec(), Qt::LocalTime);
    }

    // The common date forms are written from a cached zone offset; they must read as QDateTime
    // gives them, across daylight-saving changes and after the zone itself changed.
    void cachedOffsetFormsMatchTheDateTime_data() {
        // New York moves its clock by an hour and Lord Howe by half an hour; Kathmandu sits at
        // UTC+5:45, so an offset kept in whole hours would fail. The rows run one after another in
        // one process, so an offset cached under one zone is stale in the next.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Lord Howe half hour") << QByteArray("Australia/Lord_Howe");
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu");
    }
    void cachedOffsetFormsMatchTheDateTime() {
        QFETCH(QByteArray, zone);
        const QByteArray old = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        // A failing QCOMPARE returns from the slot at once. The guard restores the zone on that
        // path too, or later slots would run in the wrong one. It holds its own copy of the old
        // value.
        const auto restore = qScopeGuard([old] {
            qputenv("TZ", old);
            tzset();
        });
        // Includes the seconds around clock changes: 1710054000 is 2024-03-10 07:00 UTC, when New
        // York jumps from 02:00 to 03:00, and the next two stamps are the last second of that hour
        // and the first of the following one. The negative stamps lie before 1970.
        QList<qint64> stamps{0, -1, 86399, 1710054000, 1710057599, 1710057600, 1730613600, 1730617199, 1730617200,
                             1743865200, 1743867000, 1759593600, 253402300799, -30610224000};
        // The fixed seed repeats the same stamps in each run, so a failure can be reproduced.
        // Their random order also makes neighbouring stamps jump across clock changes.
        QRandomGenerator rng(7);
        for (int i = 0; i < 3000; ++i) stamps << qint64(rng.bounded(2'000'000'000u)) + 100'000'000;
        for (qint64 t = 1710040000; t < 1710080000; t += 900) stamps << t;  // a spring change, quarter-hourly
        for (const char *form : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
            for (qint64 s : stamps) {
                // The reference uses the C locale, so the system's locale cannot change the
                // digits.
                const QString expected =
                    QLocale::c().toString(QDateTime::fromSecsSinceEpoch(s, Qt::LocalTime), QString::fromLatin1(form));
                QCOMPARE(MoDateUtils::timestampToFormatedString(s, QString::fromLatin1(form)), expected);
            }
        }
    }

    void rangeErrors() {
        // The limit is 8'640'000'000'000'000 ms, 100 million days on either side of 1970, and is
        // itself allowed, as the last check of this slot shows.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 MoDateUtils::timestampToDateTime(8'640'000'000'000'001LL));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 MoDateUtils::timestampToDateTime(-8'640'000'000'000'001LL));
        // This function takes seconds, so its limit is a thousandth of the one above. The check
        // after it uses 18'446'744'073'709'551 seconds: multiplied by 1000 in 64 bits this wraps
        // to -616 ms, which looks like a valid instant.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 MoDateUtils::isTimestampToday(8'640'000'000'001LL));
        // Would wrap into range if multiplied before the check.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 MoDateUtils::timestampToFormatedString(std::numeric_limits<qint64>::max() / 500));
        QCOMPARE(MoDateUtils::timestampToDateTime(8'640'000'000'000'000LL).isValid(), true);
    }

    // Server dates for display: what no calendar shows is an empty text, never an exception
    // and never a made-up day (1970 for none, a wrapped year for a stamp in microseconds).
    void serverDateText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        const qint64 march = localTime(2026, 3, 5, 9, 7, 3).toSecsSinceEpoch();
        QTest::newRow("ordinary") << march << "yy-MM-dd HH:mm" << "26-03-05 09:07";
        QTest::newRow("ordinary, other form") << march << "M-d" << "3-5";
        QTest::newRow("first second") << qint64(1) << "yyyy-MM-dd HH:mm:ss" << "1970-01-01 08:00:01";
        QTest::newRow("last second of 9999") << localTime(9999, 12, 31, 23, 59, 59).toSecsSinceEpoch() << "yyyy-MM-dd"
                                             << "9999-12-31";
        // The limit follows the local year. This stamp is 9999-12-31 23:59:59 in UTC but
        // 10000-01-01 07:59:59 in UTC+8.
        QTest::newRow("year 10000 here, 9999 in UTC") << qint64(253'402'300'799LL) << "M-d" << "";
        QTest::newRow("none") << qint64(0) << "yy-MM-dd HH:mm" << "";
        QTest::newRow("negative") << qint64(-1) << "yy-MM-dd HH:mm" << "";
        QTest::newRow("microseconds") << qint64(1'000'000'000'000'000LL) << "yy-MM-dd HH:mm" << "";
        QTest::newRow("1e18") << qint64(1'000'000'000'000'000'000LL) << "M-d" << "";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "yyyy-MM-dd" << "";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "yyyy-MM-dd" << "";
    }
    void serverDateText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, format);
        QTEST(MoDateUtils::serverDateText(seconds, format), "shown");
    }

    void sameDay() {
        QVERIFY(MoDateUtils::isSameDay(localTime(2024, 5, 1, 0, 0), localTime(2024, 5, 1, 23, 59, 59)));
        // One second apart but on two days, so the date decides, not the distance.
        QVERIFY(!MoDateUtils::isSameDay(localTime(2024, 5, 1, 23, 59, 59), localTime(2024, 5, 2)));
        QVERIFY(!MoDateUtils::isSameDay(localTime(2024, 5, 1), localTime(2023, 5, 1)));
    }

    void isTimestampToday_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("today");
        const QDateTime now = localTime(2024, 6, 15, 15, 42);
        // Zero and negative stamps count as today, while 1 is taken as a real second in 1970.
        // serverDateText gives zero and negative stamps an empty text instead.
        QTest::newRow("zero") << 0LL << true;
        QTest::newRow("negative") << -5LL << true;
        QTest::newRow("one") << 1LL << false;
        QTest::newRow("now") << now.toSecsSinceEpoch() << true;
        QTest::newRow("midnight") << localTime(2024, 6, 15).toSecsSinceEpoch() << true;
        QTest::newRow("last second") << localTime(2024, 6, 15, 23, 59, 59).toSecsSinceEpoch() << true;
        QTest::newRow("yesterday late") << localTime(2024, 6, 14, 23, 59, 59).toSecsSinceEpoch() << false;
        QTest::newRow("tomorrow") << localTime(2024, 6, 16).toSecsSinceEpoch() << false;
    }
    void isTimestampToday() {
        QFETCH(qint64, seconds);
        QFETCH(bool, today);
        // Pins the current time to the day the rows are built around; with the real clock they
        // would hold only on that one day.
        FixedClock clock(localTime(2024, 6, 15, 15, 42));
        QCOMPARE(MoDateUtils::isTimestampToday(seconds), today);
    }

    // nextStart is the first moment after the range, and the expected end is one second before it.
    // For February 2024 that is 2024-03-01 00:00:00 minus a second, 2024-02-29 23:59:59.
    void dateRange_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");  // 0: none
        QTest::addColumn<int>("day");    // 0: none
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("nextStart");
        QTest::addColumn<QString>("startDate");
        QTest::addColumn<QString>("endDate");
        QTest::newRow("leap February") << 2024 << 2 << 0 << localTime(2024, 2, 1)
                                       << localTime(2024, 3, 1) << "2024-02-01" << "2024-02-29";
        QTest::newRow("December rolls into next year") << 2023 << 12 << 0 << localTime(2023, 12, 1)
                                                       << localTime(2024, 1, 1) << "2023-12-01" << "2023-12-31";
        QTest::newRow("year") << 2024 << 0 << 0 << localTime(2024, 1, 1) << localTime(2025, 1, 1)
                              << "2024-01-01" << "2024-12-31";
        QTest::newRow("day without month is the year") << 2024 << 0 << 5 << localTime(2024, 1, 1)
                                                       << localTime(2025, 1, 1) << "2024-01-01" << "2024-12-31";
        QTest::newRow("day") << 2024 << 6 << 15 << localTime(2024, 6, 15) << localTime(2024, 6, 16)
                             << "2024-06-15" << "2024-06-15";
        QTest::newRow("last day of year") << 2023 << 12 << 31 << localTime(2023, 12, 31)
                                          << localTime(2024, 1, 1) << "2023-12-31" << "2023-12-31";
        // Overflowing parts are carried over, not refused: month 13 of 2023 is January 2024, and
        // April 31 is May 1.
        QTest::newRow("month 13 rolls over") << 2023 << 13 << 0 << localTime(2024, 1, 1)
                                             << localTime(2024, 2, 1) << "2024-01-01" << "2024-01-31";
        QTest::newRow("day 31 of April rolls over") << 2024 << 4 << 31 << localTime(2024, 5, 1)
                                                    << localTime(2024, 5, 2) << "2024-05-01" << "2024-05-01";
    }
    void dateRange() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, nextStart);
        QFETCH(QString, startDate);
        QFETCH(QString, endDate);
        // The int columns use 0 for a missing part, and the function takes std::nullopt for it.
        const auto r = MoDateUtils::getDateRangeTimestamps(
            year, month ? std::optional<int>(month) : std::nullopt,
            day ? std::optional<int>(day) : std::nullopt);
        QCOMPARE(r.start, start.toSecsSinceEpoch());
        QCOMPARE(r.end, nextStart.toSecsSinceEpoch() - 1);
        QCOMPARE(r.startDate, startDate);
        QCOMPARE(r.endDate, endDate);
    }

    void withTwoDigitYear_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // The 19 or 20 of a four-digit year is dropped when one of the separators - / . 年 follows
        // the year. A blank or the end of the text does not count as one, so those rows stay as
        // they are.
        QTest::newRow("dashes") << "2024-05-01" << "24-05-01";
        QTest::newRow("chinese") << "2024年5月" << "24年5月";
        // What stands before the year is not looked at: the match is 2024-, and the remaining 1
        // joins 24 to give 124-01.
        QTest::newRow("five digits") << "12024-01" << "124-01";
        QTest::newRow("followed by blank") << "2024 05" << "2024 05";
        QTest::newRow("slash and dot") << "1999/12.2001.1" << "99/12.01.1";
        QTest::newRow("range") << "2023-12-31 至 2024-01-01" << "23-12-31 至 24-01-01";
        QTest::newRow("other century") << "2124-01-01" << "2124-01-01";
        QTest::newRow("at the end") << "2024" << "2024";
        QTest::newRow("empty") << "" << "";
    }
    void withTwoDigitYear() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(MoDateUtils::withTwoDigitYear(text), result);
    }
};

QTEST_GUILESS_MAIN(TestMoDateUtils)
#include "tst_mo_date_utils.moc"
