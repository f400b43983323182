/*
 * Turns per-goods sales totals from JSON into rows, sums them, and offers both as state holders.
 * One list notifier keeps the rows, time range and loading flags in a single state; derived
 * holders pick parts out of it, and the summary is computed in turn from the row holder. The sales
 * of one goods have a separate notifier with its own derived holder.
 */
#include "data/sale_goods_provider.h"

#include "common/json_fields.h"

namespace {

using sale_item_detail::amountOf;


}  // namespace

SaleGoodsInfo SaleGoodsInfo::fromJson(const JsonValue &json) {
    return JSON_FIELDS(SaleGoodsInfo, goods_name, sale_count, count, weight, should_amount, real_amount, debt).read(json);
}

// Debts "12.5", "abc" and "3" give a debtTotal of 15.5, and an empty list gives all zeros.
// sale_count gets no total here.
SaleGoodsSummary SaleGoodsSummary::fromList(const QList<SaleGoodsInfo> &rows) {
    SaleGoodsSummary summary;
    summary.rowCount = int(rows.size());
    for (const SaleGoodsInfo &row : rows) {
        summary.debtTotal += amountOf(row.debt);
        summary.countTotal += amountOf(row.count);
        summary.weightTotal += amountOf(row.weight);
        summary.shouldAmountTotal += amountOf(row.should_amount);
        summary.realAmountTotal += amountOf(row.real_amount);
    }
    return summary;
}

// Keep this above the holders selected from it: objects of one source file are initialised in the
// order they are defined.
const NotifierHolder<SaleGoodsNotifier> SaleGoodsProvider::saleGoodsState{
    perAccount(QStringLiteral("saleGoodsState"))};

const DerivedHolder<qint64> SaleGoodsProvider::startDate =
    select(SaleGoodsProvider::saleGoodsState, &SaleGoodsNotifier::State::startDate);
const DerivedHolder<qint64> SaleGoodsProvider::endDate =
    select(SaleGoodsProvider::saleGoodsState, &SaleGoodsNotifier::State::endDate);
const DerivedHolder<TimeFilterType> SaleGoodsProvider::timeFilterType =
    select(SaleGoodsProvider::saleGoodsState, &SaleGoodsNotifier::State::timeFilterType);
const DerivedHolder<QList<SaleGoodsInfo>> SaleGoodsProvider::saleGoodsInfo{
    [](DerivedReader &r) { return r.watch(SaleGoodsProvider::saleGoodsState).data; }};
// Takes the rows as its only input, so loading flags and dates play no part in the sums.
const DerivedHolder<SaleGoodsSummary> SaleGoodsProvider::saleGoodsSummary{
    [](DerivedReader &r) { return SaleGoodsSummary::fromList(r.watch(SaleGoodsProvider::saleGoodsInfo)); }};

const NotifierHolder<SaleGoodsDetailNotifier> SaleGoodsDetailProvider::saleGoodsDetailState{
    perAccount(QStringLiteral("saleGoodsDetailState"))};

const DerivedHolder<SaleInfo> SaleGoodsDetailProvider::saleGoodsDetailInfo =
    select(SaleGoodsDetailProvider::saleGoodsDetailState, &SaleGoodsDetailNotifier::State::info,
           {.name = QStringLiteral("saleGoodsDetailInfo"), .autoDispose = true});

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const SaleGoodsInfo &, const SaleGoodsInfo &) = default;
