/*
 * Builds columns and cells for two tables of a repayment's sales, one for the detail page and one
 * for the shared document. Both start with the same five columns and add four of their own, with
 * the amount label chosen by the user's role. Cells are matched to columns by position only, so a
 * column added, moved or removed needs the same change in the matching row builder.
 */
#include "home/page/statistic/repay_share_table_support.h"

#include "common/sale_role_labels.h"
#include "home/page/statistic/money_report_parts.h"

using namespace money_report;

namespace {

// The five leading columns both tables share.
QList<StatisticTableColumn> leadingColumns() {
    return {StatisticTableColumn::of(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
            StatisticTableColumn::of(QStringLiteral("货品"), 96),
            StatisticTableColumn::of(QStringLiteral("记账明细"), 220),
            StatisticTableColumn::of(QStringLiteral("附加"), 128),
            StatisticTableColumn::of(QStringLiteral("销售日期"), 132, false, StatisticColumnKind::date)};
}

// The five cells follow leadingColumns() in order; index counts from 0, so row 0 is numbered 1.
QList<StatisticTableCellData> leadingCells(const SaleItem &sale, int index) {
    return {cell(QString::number(index + 1)), cell(SaleRoleLabels::goodsName(sale.goods_name), std::nullopt, 700),
            cell(sale.displayDetailStr(), std::nullopt, 600), cell(orDash(sale.shouldAmountStr())),
            cell(sale.getSaleDateFromTimestamp())};
}

}  // namespace

QList<StatisticTableColumn> RepayShareTableSupport::detailColumns(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    return leadingColumns() << StatisticTableColumn::of(labels.shouldAmountLabel(), 84, true)
                            << StatisticTableColumn::of(QStringLiteral("本次回款"), 84, true)
                            << StatisticTableColumn::of(QStringLiteral("回款前欠款"), 84, true)
                            << StatisticTableColumn::of(QStringLiteral("备注"), 100);
}

// The four cells after the leading ones are the amount due, the part this repayment covered, the
// debt before it and the note, in the order of detailColumns().
QList<StatisticTableCellData> RepayShareTableSupport::buildRow(const RepayDetailItem &item, int index) {
    return leadingCells(item, index) << cell(currency(item.should_amount))
                                     << cell(currency(item.repay_amount), kGreen, 700)
                                     << cell(currency(item.debt_before_repay), kDebtRed) << cell(orDash(item.note));
}

QList<StatisticTableColumn> RepayShareTableSupport::shareColumns(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    // The status cell holds either words or an amount, so it is set to the right by hand.
    StatisticTableColumn status = StatisticTableColumn::of(QStringLiteral("状态"), 84);
    status.alignment = Qt::AlignRight;
    return leadingColumns() << StatisticTableColumn::of(labels.shouldAmountLabel(), 84, true)
                            << StatisticTableColumn::of(labels.realAmountLabel(), 84, true) << status
                            << StatisticTableColumn::of(QStringLiteral("备注"), 100);
}

QList<StatisticTableCellData> RepayShareTableSupport::buildShareRow(const SaleItem &sale, int index) {
    return leadingCells(sale, index) << cell(currency(sale.should_amount)) << cell(currency(sale.real_amount), kGreen, 700)
                                     << buildStatusCell(sale) << cell(orDash(sale.note));
}

// State 1 settles the sale whatever its debt says. Otherwise the debt is compared as text: an
// empty text or "0.00" reads as settled, while "12.50" is shown as an amount in red.
StatisticTableCellData RepayShareTableSupport::buildStatusCell(const SaleItem &sale) {
    const QString debt = sale.debt;
    const bool settled = sale.state == 1 || debt.isEmpty() || debt == QLatin1String("0") || debt == QLatin1String("0.0") ||
                         debt == QLatin1String("0.00");
    if (settled)
        return cell(QStringLiteral("已结清"), kGreen, 700);
    return cell(currency(debt), kDebtRed, 700);
}

// For the share table this gives 620 for the leading columns, 3 × 84 for amounts and status and
// 100 for the note, 972 in all; an empty list gives 0.
double RepayShareTableSupport::tableWidth(const QList<StatisticTableColumn> &columns) {
    double w = 0;
    for (const StatisticTableColumn &c : columns)
        w += c.width;
    return w;
}
