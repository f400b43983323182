/*
 * Turns timestamps into local date text and calendar periods into timestamp ranges. Formatting
 * from seconds first tries a hand-written path with a cached zone offset and falls back to
 * QDateTime and QLocale for whatever that path declines. The entry points differ on bad input:
 * timestampToFormatedString throws when out of range, while serverDateText gives empty text. The
 * cache is kept per thread, so formatting needs no lock.
 */
#include "util/mo_date_utils.h"

#include <QLocale>
#include <optional>

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/clock.h"

namespace MoDateUtils {
namespace {

// Exactly 100,000,000 days of 86,400,000 ms each; in seconds the limit is 8,640,000,000,000.
constexpr qint64 kMaxMs = 8'640'000'000'000'000LL;

QDateTime localMidnight(const QDate &date) {
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

// The local zone's offset at an instant, cached per hour: lists format thousands of dates and a
// QDateTime conversion each costs far more than the text. An hour whose two ends differ (a
// change of the zone's rules inside it) is not cached; a changed TZ drops the cache.
std::optional<int> localOffsetAt(qint64 seconds) {
    struct Cache {
        qint64 hour = std::numeric_limits<qint64>::min();
        int offset = 0;
        std::string zone;
    };
    thread_local Cache cache;
    const char *tz = std::getenv("TZ");
    const char *zone = tz ? tz : "";
    // Rounds down for negative values as well: -1 belongs to hour -1, where plain division would
    // put it in hour 0.
    const qint64 hour = seconds >= 0 ? seconds / 3600 : -((-seconds + 3599) / 3600);
    if (cache.hour == hour && cache.zone == zone)
        return cache.offset;
    // Equal offsets at the first and last second of the hour let one value serve every second in
    // it. On a mismatch the caller takes the slow path and the previous cache entry stays.
    const int a = QDateTime::fromSecsSinceEpoch(hour * 3600, Qt::LocalTime).offsetFromUtc();
    const int b = QDateTime::fromSecsSinceEpoch(hour * 3600 + 3599, Qt::LocalTime).offsetFromUtc();
    if (a != b)
        return std::nullopt;
    cache.hour = hour;
    cache.offset = a;
    cache.zone = zone;
    return a;
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void civilFromDays(qint64 z, int *y, int *m, int *d) {
    // Counts from 0000-03-01 instead, so the leap day falls at the end of a counted year. Day 0
    // becomes 719468, which is era 4, year 369 of it and day 306, and comes out as 1970-01-01.
    z += 719468;
    // An era is 400 years or 146097 days; the subtraction makes negative days round down.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February, which belong to the
    // following civil year.
    const qint64 mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}

// The common patterns (yyyy, yy, MM, dd, HH, mm, ss and the separators "-: /.") written from
// the cached offset; nothing for any other pattern or a year outside 1000..9999.
std::optional<QString> fastLocalText(qint64 seconds, const QString &format) {
    const auto offset = localOffsetAt(seconds);
    if (!offset)
        return std::nullopt;
    const qint64 local = seconds + *offset;
    // Rounded down, so that secOfDay stays within 0..86399 before 1970 too.
    const qint64 days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    const int secOfDay = int(local - days * 86400);
    int y, m, d;
    civilFromDays(days, &y, &m, &d);
    if (y < 1000 || y > 9999)
        return std::nullopt;
    // Each accepted run writes exactly as many characters as it takes in the pattern, so the size
    // is known beforehand and the buffer ends up full. A new pattern part must keep this.
    QString out(format.size(), Qt::Uninitialized);
    QChar *o = out.data();
    const auto two = [&o](int v) {
        *o++ = QChar(u'0' + v / 10);
        *o++ = QChar(u'0' + v % 10);
    };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        // Letters are handled by the run, so "yyyy" is one field; a run of another length, such as
        // "M" or "MMM", goes to the slow path.
        qsizetype run = 1;
        while (i + run < n && format[i + run] == c)
            ++run;
        switch (c.unicode()) {
        case u'y':
            if (run == 4) {
                two(y / 100);
                two(y % 100);
            } else if (run == 2) {
                two(y % 100);
            } else {
                return std::nullopt;
            }
            break;
        case u'M':
        case u'd':
        case u'H':
        case u'm':
        case u's': {
            if (run != 2)
                return std::nullopt;
            const int v = c == u'M' ? m : c == u'd' ? d : c == u'H' ? secOfDay / 3600 : c == u'm' ? secOfDay / 60 % 60 : secOfDay % 60;
            two(v);
            break;
        }
        case u'-':
        case u':':
        case u' ':
        case u'/':
        case u'.':
            for (qsizetype k = 0; k < run; ++k)
                *o++ = c;
            break;
        default:
            // Any other character ends the attempt and the partly filled text is dropped;
            // "yyyy年MM月" is formatted by QLocale.
            return std::nullopt;
        }
        i += run;
    }
    return out;
}

}  // namespace

QString apiDayFormat(const QDateTime &dateTime) {
    static const QString kFormat = QStringLiteral("yyyy-MM-dd");
    return QLocale::c().toString(dateTime.toLocalTime(), kFormat);
}

// Uses the C locale, so names and digits do not follow the user's system. The value is written in
// its own time zone, without the conversion to local time that apiDayFormat makes.
QString formatDate(const QDateTime &dateTime, const QString &format) {
    return QLocale::c().toString(dateTime, format);
}

QDateTime timestampToDateTime(qint64 milliseconds) {
    if (milliseconds > kMaxMs || milliseconds < -kMaxMs)
        throw std::out_of_range("timestamp out of range");
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
}

QString timestampToFormatedString(qint64 seconds, const QString &format) {
    // Checked before multiplying so a huge value cannot wrap into range.
    if (seconds > kMaxMs / 1000 || seconds < -kMaxMs / 1000)
        throw std::out_of_range("timestamp out of range");
    if (auto fast = fastLocalText(seconds, format))
        return *std::move(fast);
    return formatDate(timestampToDateTime(seconds * 1000), format);
}

QString serverDateText(qint64 seconds, const QString &format) {
    // 9999-12-31 23:59:59 UTC; a zone east of it may still reach the year 10000, checked below.
    constexpr qint64 kLastShown = 253'402'300'799LL;
    // Zero and negative values give empty text instead of a date in 1970 or earlier.
    if (seconds < 1 || seconds > kLastShown)
        return {};
    if (auto fast = fastLocalText(seconds, format))
        return *std::move(fast);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    // At UTC+8 the last accepted second is already 10000-01-01 07:59:59, so it gives empty text.
    if (!local.isValid() || local.date().year() > 9999)
        return {};
    return formatDate(local, format);
}

// Each date is read in its own value's time zone, so both should be in the same one.
bool isSameDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

bool isTimestampToday(qint64 seconds) {
    // Zero and negative values count as today, unlike in serverDateText, where they give empty
    // text.
    if (seconds < 1)
        return true;
    if (seconds > kMaxMs / 1000)
        throw std::out_of_range("timestamp out of range");
    return timestampToDateTime(seconds * 1000).date() == Clock::now().date();
}

// The range runs from the first to the last second of the year, month or day, both included. A day
// without a month is ignored. For 2024 and month 2 the dates are 2024-02-01 and 2024-02-29.
DateRange getDateRangeTimestamps(int year, std::optional<int> month, std::optional<int> day) {
    const QDate jan1(year, 1, 1);
    QDate first;
    QDate next;
    if (!month) {
        first = jan1;
        next = jan1.addYears(1);
    } else if (!day) {
        first = jan1.addMonths(*month - 1);
        next = first.addMonths(1);
    } else {
        // Adding instead of constructing the date lets large values roll over: month 2, day 30 of
        // 2024 becomes March 1.
        first = jan1.addMonths(*month - 1).addDays(*day - 1);
        next = first.addDays(1);
    }
    const QDateTime start = localMidnight(first);
    // One second before the next period's midnight, which stays right when a clock change makes a
    // day 23 or 25 hours long.
    const QDateTime last = localMidnight(next).addSecs(-1);
    DateRange r;
    r.start = start.toSecsSinceEpoch();
    r.end = last.toSecsSinceEpoch();
    r.startDate = apiDayFormat(start);
    r.endDate = apiDayFormat(last);
    return r;
}

// Drops the century from years 19xx and 20xx that are followed by a separator: "2024-05-06"
// becomes "24-05-06", while a bare "2024" stays.
QString withTwoDigitYear(const QString &text) {
    // Scanned by hand: report tables cut every date cell they show.
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    QString out;
    qsizetype copied = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 4 < n; ++i) {
        const QChar a = text[i], b = text[i + 1], sep = text[i + 4];
        const bool century = (a == u'1' && b == u'9') || (a == u'2' && b == u'0');
        if (!century || !isDigit(text[i + 2]) || !isDigit(text[i + 3]))
            continue;
        if (sep != u'-' && sep != u'/' && sep != u'.' && sep != u'年')
            continue;
        out += QStringView(text).mid(copied, i - copied);
        // The two century digits are skipped; the rest from here is copied with the next match or
        // at the end.
        copied = i + 2;
        i += 3;  // the match ends before the separator
    }
    // A match sets this to at least 2, so 0 means there was none.
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

}  // namespace MoDateUtils
