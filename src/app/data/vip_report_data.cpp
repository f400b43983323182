/*
 * Builds the business report from the server's JSON. VipReportData::fromJson() reads the nested
 * parts, and the two rankings go through listOf() with their own value keys. Amounts stay texts
 * and become decimals only where they are added up, for the slices and for month totals the server
 * left out. The calendar is the part that gets reshaped: whatever days arrive, it ends with a full
 * month in order.
 */
#include "data/vip_report_data.h"

#include <QDate>
#include <QMap>

#include <limits>
#include <optional>

#include "common/clock.h"
#include "common/decimal.h"
#include "common/json_fields.h"
#include "net/json_utils.h"
#include "util/money_text.h"
#include "util/utils.h"

namespace {

const QString kZero = QStringLiteral("0");

QString text(const JsonValue &json, const char *key, const QString &fallback = kZero) {
    return JsonUtils::asString(json.value(QString::fromLatin1(key)), fallback);
}

// Anything but an array, a missing key included, gives an empty list, so callers need no check of
// their own.
template <class T, class Read>
QList<T> listOf(const JsonValue &json, const char *key, Read read) {
    QList<T> out;
    const JsonValue list = json.value(QString::fromLatin1(key));
    if (!list.isArray())
        return out;
    out.reserve(list.size());
    for (const JsonValue &element : list.toArray())
        out.append(read(JsonUtils::asMap(element)));
    return out;
}

// An amount text as an exact decimal; what Utils::getDouble reads otherwise (such as "1e3"),
// and 0 for a text that is no number.
Decimal amountOf(const QString &value) {
    if (const std::optional<Decimal> exact = Decimal::parse(value))
        return *exact;
    const Decimal approx = Decimal::fromDouble(Utils::getDouble(value));
    // A number that yields no valid decimal counts as 0, so that one text cannot make a whole sum
    // invalid.
    return approx.isValid() ? approx : Decimal();
}

// Sums exactly, so 0.1 + 0.2 shows 0.3; falls back to binary only beyond the decimal's range.
QString sumText(const QList<QString> &values) {
    // Both sums run side by side because only after the last value is it known whether the decimal
    // one stayed valid.
    Decimal sum;
    double approx = 0;
    for (const QString &v : values) {
        sum += amountOf(v);
        approx += Utils::getDouble(v);
    }
    return sum.isValid() ? MoneyText::plain(sum) : Utils::formatDouble(approx);
}

// Reads only the first two parts, so "2024-05-17" gives 1 May 2024, while "2024" and "2024-13"
// give none.
std::optional<QDate> readMonth(const QString &value) {
    const QStringList parts = value.split(u'-');
    if (parts.size() < 2)
        return std::nullopt;
    const std::optional<qint64> year = JsonUtils::parseInt(parts.at(0));
    const std::optional<qint64> month = JsonUtils::parseInt(parts.at(1));
    if (!year || !month || *month < 1 || *month > 12)
        return std::nullopt;
    // Beyond four digits the month text could not be written back as "yyyy-MM".
    if (*year < 1 || *year > 9999)
        return std::nullopt;
    // The narrowing to int is harmless only because both numbers were range-checked as 64-bit
    // values above.
    return QDate(int(*year), int(*month), 1);
}

}  // namespace

namespace VipReportMonth {

QString current() {
    const QDate today = Clock::now().date();
    return format(today.year(), today.month());
}

QString format(int year, int month) {
    // The sign is added after padding: year -5 gives "-0005", where padding the signed number
    // would give "00-5". Widening first matters because the smallest int has no positive
    // counterpart.
    const QString y = year < 0 ? u'-' + QString::number(-qint64(year)).rightJustified(4, u'0')
                               : QString::number(year).rightJustified(4, u'0');
    return y + u'-' + QString::number(month).rightJustified(2, u'0');
}

}  // namespace VipReportMonth

VipReportSummary VipReportSummary::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(VipReportSummary, sale_amount, sale_count, repay_amount, debt_amount,
                                               prepay_amount, borrow_amount);
    return fields.read(json);
}

VipTrendPoint VipTrendPoint::fromJson(const JsonValue &json) {
    return JSON_FIELDS(VipTrendPoint, label, sale_amount, repay_amount).read(json);
}

// The caller names the value key since each ranking has its own; a row without a name shows "-".
VipRankItem VipRankItem::fromJson(const JsonValue &json, const QString &valueKey) {
    VipRankItem r;
    r.name = text(json, "name", QStringLiteral("-"));
    r.value = JsonUtils::asString(json.value(valueKey), kZero);
    return r;
}

VipStructure VipStructure::fromJson(const JsonValue &json) {
    return JSON_FIELDS(VipStructure, received_amount, repay_amount, prepay_in, borrow_in).read(json);
}

QList<VipStructureSlice> VipStructure::slices() const {
    // Repaid and received money share one slice, so "300" and "200.5" appear as 500.5. The order
    // here is the order of the result.
    const QList<VipStructureSlice> all{
        {QStringLiteral("货款回笼"), amountOf(repay_amount) + amountOf(received_amount), QColor(228, 201, 138)},
        {QStringLiteral("预存流入"), amountOf(prepay_in), QColor(124, 184, 160)},
        {QStringLiteral("借款流入"), amountOf(borrow_in), QColor(176, 138, 212)},
    };
    QList<VipStructureSlice> out;
    // With no amount above 0 the list is empty, which callers must expect.
    for (const VipStructureSlice &slice : all)
        if (slice.value > Decimal())
            out.append(slice);
    return out;
}

VipCalendarDay VipCalendarDay::fromJson(const JsonValue &json) {
    VipCalendarDay d = JSON_FIELDS(VipCalendarDay, date, debt_amount, repay_amount).read(json);
    // Clamped rather than cut to int: 4294967297 would be cut to 1 and pass for the first of the
    // month. Clamped, it fails the range check in VipCalendarMonth::fromJson().
    d.day = int(qBound<qint64>(qint64(std::numeric_limits<int>::min()), JsonUtils::asInt(json.value(QStringLiteral("day"))),
                               qint64(std::numeric_limits<int>::max())));
    return d;
}

bool VipCalendarDay::hasDebt() const { return Utils::getDouble(debt_amount) > 0; }

bool VipCalendarDay::hasRepay() const { return Utils::getDouble(repay_amount) > 0; }

VipCalendarMonth VipCalendarMonth::fromJson(const JsonValue &json) {
    // Two fallbacks: a missing month is read as the current one, and a text that is there but
    // unreadable, such as "2024-13", ends at the current month as well.
    const QDate first = readMonth(text(json, "month", VipReportMonth::current()))
                            .value_or(QDate(Clock::now().date().year(), Clock::now().date().month(), 1));
    const int dayCount = first.daysInMonth();

    VipCalendarMonth m;
    // Written back from the parsed date, so "2024-5" becomes "2024-05". The filled-in dates below
    // are built on this text.
    m.month = VipReportMonth::format(first.year(), first.month());

    // Keyed by day number, so the reply may list its days in any order.
    QMap<int, VipCalendarDay> given;
    for (const VipCalendarDay &day : listOf<VipCalendarDay>(json, "days", VipCalendarDay::fromJson))
        if (day.day >= 1 && day.day <= dayCount)
            given.insert(day.day, day);  // a later entry for the same day wins

    m.days.reserve(dayCount);
    QList<QString> debts;
    QList<QString> repays;
    for (int d = 1; d <= dayCount; ++d) {
        // For a day that was not sent this is a default one with "0" amounts, so only its number
        // and date remain to be filled in.
        VipCalendarDay day = given.value(d);
        if (!given.contains(d))
            day.day = d;
        // The day detail is headed by the date: a given day without one gets the month's.
        if (day.date.isEmpty())
            day.date = m.month + u'-' + QString::number(d).rightJustified(2, u'0');
        debts.append(day.debt_amount);
        repays.append(day.repay_amount);
        m.days.append(day);
    }

    // The empty fallback tells a missing total from a real zero: a sent "0" stands, while a
    // missing total is added up from the days, 10.5 and 4.5 giving 15.
    m.debtAmount = text(json, "debt_amount", QString());
    if (m.debtAmount.isEmpty())
        m.debtAmount = sumText(debts);
    m.repayAmount = text(json, "repay_amount", QString());
    if (m.repayAmount.isEmpty())
        m.repayAmount = sumText(repays);
    return m;
}

VipReportData VipReportData::fromJson(const JsonValue &json) {
    VipReportData r = JSON_FIELDS(VipReportData, summary, trend, structure, calendar).read(json);
    // Read apart from the other fields because the keys differ from the member names and each row
    // needs its value key.
    r.topGoods = listOf<VipRankItem>(json, "top_goods",
                                     [](const JsonValue &j) { return VipRankItem::fromJson(j, QStringLiteral("amount")); });
    r.topBuyers = listOf<VipRankItem>(json, "top_buyers",
                                      [](const JsonValue &j) { return VipRankItem::fromJson(j, QStringLiteral("debt")); });
    return r;
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const VipTrendPoint &, const VipTrendPoint &) = default;
bool operator==(const VipStructureSlice &, const VipStructureSlice &) = default;
bool operator==(const VipRankItem &, const VipRankItem &) = default;
bool operator==(const VipCalendarDay &, const VipCalendarDay &) = default;
