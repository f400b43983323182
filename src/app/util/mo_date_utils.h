#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date helpers shared by screens and state holders. The server speaks Unix seconds and
// yyyy-MM-dd days; everything here works in the local time zone. "Today" comes from Clock::now().
namespace MoDateUtils {

// The period of a year, month or day: first and last second (Unix) and first and last day.
struct DateRange {
    qint64 start = 0;
    qint64 end = 0;
    QString startDate;
    QString endDate;
};

// The local day of `dateTime` as yyyy-MM-dd.
QString apiDayFormat(const QDateTime &dateTime);

// `dateTime` formatted with a pattern (yyyy, yy, MM, dd, HH, mm, ss; ASCII digits).
QString formatDate(const QDateTime &dateTime, const QString &format = QStringLiteral("yyyy-MM-dd"));

// The local date-time of an instant in milliseconds. Throws std::out_of_range beyond
// 8.64e15 ms from the epoch.
QDateTime timestampToDateTime(qint64 milliseconds);

// Unix seconds as local time formatted with `format`. Throws std::out_of_range like above.
QString timestampToFormatedString(qint64 seconds,
                                  const QString &format = QStringLiteral("yy-MM-dd HH:mm"));

// A date from server data as shown on a card, row or page: Unix seconds as local time with
// `format`, or an empty text for what it cannot show (none: below 1; beyond the year 9999).
// Never throws, so any paint path may call it.
QString serverDateText(qint64 seconds, const QString &format = QStringLiteral("yy-MM-dd HH:mm"));

// Same year, month and day; the time of day is ignored.
bool isSameDay(const QDateTime &a, const QDateTime &b);

// True below 1 (no date counts as today), else whether the local day of the instant is today.
// Throws std::out_of_range like timestampToDateTime.
bool isTimestampToday(qint64 seconds);

// Without a month the whole year (a day alone is ignored); with a month and no day that month;
// with both that day. Out-of-range months and days roll over into the following ones.
DateRange getDateRangeTimestamps(int year, std::optional<int> month = std::nullopt,
                                 std::optional<int> day = std::nullopt);

// Every year 1900..2099 directly followed by "-", "/", "." or "年" cut to its last two digits:
// "2024-05-01" -> "24-05-01", "12024-01" -> "124-01".
QString withTwoDigitYear(const QString &text);

}  // namespace MoDateUtils
