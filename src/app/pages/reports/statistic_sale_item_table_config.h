#pragma once

#include <QList>

#include <optional>
#include <span>

#include "common/user_info.h"
#include "data/sale_item.h"
#include "widgets/statistic_spreadsheet_list.h"

// The columns and cells of every table of stored sales.
class StatisticSaleItemTableConfig {
public:
    static QList<StatisticTableColumn> columnsFor(const std::optional<UserInfo> &user);
    static QList<StatisticTableCellData> buildRow(const SaleItem &sale, int rowIndex);
    // One cell of buildRow's row (the table's width pass builds only those it measures).
    static StatisticTableCellData buildCell(const SaleItem &sale, int rowIndex, int column);
    // The table's row meter: widths from the texts' pieces, without building the texts.
    static void measureRows(const QList<SaleItem> &sales, int from, int to, std::span<StatisticWidthMeter> meters);
    static constexpr int kColumnCount = 10;
    static constexpr int kDateColumn = 5;
    // The sale's settlement: its open debt in red, else "已结清" or "已结清(抹零…)" in green.
    static constexpr int kDebtColumn = 8;
};
