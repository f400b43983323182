#include "home/page/statistic/statistic_sale_item_table_config.h"

#include "common/sale_role_labels.h"
#include "util/string_extension.h"

namespace {
const QColor kPaidGreen(0xFF2E7D32);
const QColor kDebtRed(0xFFC75146);
const QColor kSettledGreen(0xFF2E8B57);

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }
}  // namespace

QList<StatisticTableColumn> StatisticSaleItemTableConfig::columnsFor(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    auto col = [](const QString &title, double width, bool numeric = false) {
        StatisticTableColumn c;
        c.title = title;
        c.width = width;
        c.numeric = numeric;
        return c;
    };
    return {col(QStringLiteral("序号"), 44),
            col(labels.counterpartyLabel(), 96),
            col(QStringLiteral("货品"), 88),
            col(QStringLiteral("记账明细"), 280),
            col(QStringLiteral("附加"), 128),
            col(QStringLiteral("日期"), 132),
            col(labels.shouldAmountLabel(), 84, true),
            col(labels.realAmountLabel(), 84, true),
            col(QStringLiteral("欠款"), 84, true),
            col(QStringLiteral("备注"), 100)};
}

QList<StatisticTableCellData> StatisticSaleItemTableConfig::buildRow(const SaleItem &sale, int rowIndex) {
    QList<StatisticTableCellData> cells;
    cells.reserve(10);
    cells.append({QString::number(rowIndex + 1), {}, {}, {}});
    cells.append({sale.buyer_name, {}, 700, {}});
    cells.append({sale.goods_name, {}, {}, {}});
    cells.append({sale.displayDetailStr(), {}, 600, {}});
    cells.append({orDash(sale.shouldAmountStr()), {}, {}, {}});
    cells.append({sale.getSaleDateFromTimestamp(), {}, {}, {}});
    cells.append({StringExtension::formatCurrency(sale.should_amount), {}, {}, {}});
    cells.append({sale.real_amount.isEmpty() ? QStringLiteral("¥0") : StringExtension::formatCurrency(sale.real_amount),
                  kPaidGreen, 700, {}});
    cells.append({sale.settlementStatusValue(), sale.hasOpenDebt() ? kDebtRed : kSettledGreen, 700, {}});
    cells.append({orDash(sale.note), {}, {}, {}});
    return cells;
}
