#include "util/mo_date_utils.h"

#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

#include "common/clock.h"

namespace MoDateUtils {
namespace {

constexpr qint64 kMaxMs = 8'640'000'000'000'000LL;

QDateTime localMidnight(const QDate &date) {
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

}  // namespace

QString apiDayFormat(const QDateTime &dateTime) {
    static const QString kFormat = QStringLiteral("yyyy-MM-dd");
    return QLocale::c().toString(dateTime.toLocalTime(), kFormat);
}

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
    return formatDate(timestampToDateTime(seconds * 1000), format);
}

bool isSameDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

bool isTimestampToday(qint64 seconds) {
    if (seconds < 1)
        return true;
    if (seconds > kMaxMs / 1000)
        throw std::out_of_range("timestamp out of range");
    return timestampToDateTime(seconds * 1000).date() == Clock::now().date();
}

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
        first = jan1.addMonths(*month - 1).addDays(*day - 1);
        next = first.addDays(1);
    }
    const QDateTime start = localMidnight(first);
    const QDateTime last = localMidnight(next).addSecs(-1);
    DateRange r;
    r.start = start.toSecsSinceEpoch();
    r.end = last.toSecsSinceEpoch();
    r.startDate = apiDayFormat(start);
    r.endDate = apiDayFormat(last);
    return r;
}

QString withTwoDigitYear(const QString &text) {
    if (text.isEmpty())
        return text;
    static const QRegularExpression re(QStringLiteral("(?:19|20)(\\d{2})(?=[-/.年])"));
    QString out = text;
    return out.replace(re, QStringLiteral("\\1"));
}

}  // namespace MoDateUtils
