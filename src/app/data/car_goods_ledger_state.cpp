/*
 * Works out what the truck payment ledger shows from its raw records: which are settled, which
 * pass the filters and what a list of them adds up to. Amounts stay text in the records and go
 * through amountOf() wherever they are compared or summed, so both treat unreadable text alike.
 * Nothing here changes a record.
 */
#include "data/car_goods_ledger_state.h"

#include <algorithm>

#include "common/clock.h"
#include "util/mo_date_utils.h"

namespace {

Decimal amountOf(const QString &text) { return Decimal::parse(text).value_or(Decimal()); }

}  // namespace

bool CarGoodsLedgerRecord::isSettled() const {
    const Decimal owed = amountOf(total);
    // Without the first test a total of 0 would count as settled at once, since 0 >= 0.
    return owed > Decimal() && amountOf(paidAmount) >= owed;
}

CarGoodsLedgerSummary CarGoodsLedgerSummary::of(const QList<CarGoodsLedgerRecord> &records) {
    CarGoodsLedgerSummary s;
    s.count = int(records.size());
    for (const CarGoodsLedgerRecord &r : records) {
        s.total += amountOf(r.total);
        s.paid += amountOf(r.paidAmount);
    }
    // The difference of the sums: an overpaid record lowers what the others still owe.
    const Decimal rest = s.total - s.paid;
    // Totals 100 and 80 with 150 and 0 paid give 180 - 150 = 30, although the second record alone
    // still owes 80.
    s.unpaid = rest.isNegative() ? Decimal() : rest;
    return s;
}

CarGoodsLedgerState CarGoodsLedgerState::initial(qint64 idFloor) {
    CarGoodsLedgerState s;
    // These ids stay below the default projectSeed of 4; a fourth built-in project needs a higher
    // seed.
    s.projects = {{1, QStringLiteral("车货运费")}, {2, QStringLiteral("代卖结算")}, {3, QStringLiteral("装卸服务")}};
    s.recordSeed = std::max(MoDateUtils::getDateRangeTimestamps(Clock::now().date().year()).start, idFloor);
    return s;
}

QList<CarGoodsLedgerRecord> CarGoodsLedgerState::filteredRecords() const {
    const QString needle = keyword.toLower();
    QList<CarGoodsLedgerRecord> out;
    for (const CarGoodsLedgerRecord &r : records) {
        if (!projectFilter.isEmpty() && r.project != projectFilter)
            continue;
        if (!needle.isEmpty()) {
            // The spaces keep neighbouring fields apart: "A12" and "3B" do not match the keyword
            // "123".
            const QString haystack = (r.carNumber + u' ' + r.project + u' ' + r.note).toLower();
            if (!haystack.contains(needle))
                continue;
        }
        if (startDate != 0 && r.date < startDate)
            continue;
        // Both bounds are inclusive: a record dated exactly startDate or endDate stays in.
        if (endDate != 0 && r.date > endDate)
            continue;
        if (payStatusFilter == openOnly && r.isSettled())
            continue;
        if (payStatusFilter == settledOnly && !r.isSettled())
            continue;
        out.append(r);
    }
    return out;
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const CarGoodsLedgerRecord &, const CarGoodsLedgerRecord &) = default;
bool operator==(const CarGoodsProjectItem &, const CarGoodsProjectItem &) = default;
