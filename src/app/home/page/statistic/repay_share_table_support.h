#pragma once

#include <QList>

#include <optional>

#include "common/user_info.h"
#include "data/sale_item.h"
#include "widgets/statistic_spreadsheet_list.h"

// The tables of one repayment's sales: the detail page's (what each sale owed before and what
// this repayment covered) and the share document's (each sale's status).
class RepayShareTableSupport {
public:
    static QList<StatisticTableColumn> detailColumns(const std::optional<UserInfo> &user);
    static QList<StatisticTableCellData> buildRow(const RepayDetailItem &item, int index);
    static QList<StatisticTableColumn> shareColumns(const std::optional<UserInfo> &user);
    static QList<StatisticTableCellData> buildShareRow(const SaleItem &sale, int index);
    // "已结清" in green for a sale settled or owing nothing, else its debt in red.
    static StatisticTableCellData buildStatusCell(const SaleItem &sale);
    static double tableWidth(const QList<StatisticTableColumn> &columns);
};
