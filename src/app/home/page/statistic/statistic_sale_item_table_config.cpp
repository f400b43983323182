/*
 * Turns one sale into a row of table cells and supplies the matching column headings. Columns and
 * cells are joined by position alone: the nth entry of columnsFor heads whatever buildCell returns
 * for case n, so an added or moved column needs both changed together with kColumnCount. buildRow
 * walks the positions in order, while the share bill calls buildCell directly for its debt column.
 */
#include "home/page/statistic/statistic_sale_item_table_config.h"

#include "common/sale_role_labels.h"
#include "util/string_extension.h"

namespace {
// This QColor constructor ignores the alpha byte, so the three colours are opaque whatever their
// first two hex digits say.
const QColor kPaidGreen(0xFF2E7D32);
const QColor kDebtRed(0xFFC75146);
const QColor kSettledGreen(0xFF2E8B57);

// Replaces only a truly empty text; one holding a space is shown as it is.
QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }
}  // namespace

QList<StatisticTableColumn> StatisticSaleItemTableConfig::columnsFor(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    auto col = [](const QString &title, double width, bool numeric = false,
                  StatisticColumnKind kind = StatisticColumnKind::text) {
        StatisticTableColumn c;
        c.title = title;
        c.width = width;
        c.numeric = numeric;
        c.kind = kind;
        return c;
    };
    return {col(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
            col(labels.counterpartyLabel(), 96),
            col(QStringLiteral("货品"), 88),
            col(QStringLiteral("记账明细"), 280),
            col(QStringLiteral("附加"), 128),
            col(QStringLiteral("日期"), 132, false, StatisticColumnKind::date),
            col(labels.shouldAmountLabel(), 84, true),
            col(labels.realAmountLabel(), 84, true),
            col(QStringLiteral("欠款"), 84, true),
            col(QStringLiteral("备注"), 100)};
}

QList<StatisticTableCellData> StatisticSaleItemTableConfig::buildRow(const SaleItem &sale, int rowIndex) {
    QList<StatisticTableCellData> cells;
    cells.reserve(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c)
        cells.append(buildCell(sale, rowIndex, c));
    return cells;
}

StatisticTableCellData StatisticSaleItemTableConfig::buildCell(const SaleItem &sale, int rowIndex, int column) {
    switch (column) {
    case 0:
        // rowIndex counts from zero, so the first row is numbered 1.
        return {QString::number(rowIndex + 1), {}, {}, {}};
    case 1:
        return {sale.buyer_name, {}, 700, {}};
    case 2:
        return {sale.goods_name, {}, {}, {}};
    case 3:
        return {sale.displayDetailStr(), {}, 600, {}};
    case 4:
        return {orDash(sale.shouldAmountStr()), {}, {}, {}};
    case 5:
        return {sale.getSaleDateFromTimestamp(), {}, {}, {}};
    case 6:
        return {StringExtension::formatCurrency(sale.should_amount), {}, {}, {}};
    case 7:
        // An empty paid amount is written as "¥0" here and does not reach formatCurrency.
        return {sale.real_amount.isEmpty() ? QStringLiteral("¥0") : StringExtension::formatCurrency(sale.real_amount),
                kPaidGreen, 700, {}};
    case 8: {
        // hasOpenDebt decides the colour only; the words come from settlementStatusValue.
        const bool open = sale.hasOpenDebt();
        return {sale.settlementStatusValue(), open ? kDebtRed : kSettledGreen, 700, {}};
    }
    case 9:
        return {orDash(sale.note), {}, {}, {}};
    default:
        return {};
    }
}
