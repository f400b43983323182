#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/json_value.h"
#include "data/sale_item.h"

// One repayment with the sales it settled, one page of those sales at a time.
struct RepayDetailInfo {
    qint64 id = 0;
    QString amount;
    qint64 buyer_id = 0;
    qint64 oper_id = 0;
    qint64 date = 0;  // Unix seconds
    QString note;
    QString buyer_name;
    QString operator_name;
    qint64 pay_method = 0;  // read as for RepayItem
    qint64 last_page = 0;
    qint64 cur_page = 1;
    QList<RepayDetailItem> sales;

    // `sales`, or `data` when `sales` is missing or null.
    static RepayDetailInfo fromJson(const JsonValue &json);
    // Before any load: every number 0, both page numbers included.
    static RepayDetailInfo defaultInfo();
    RepayDetailInfo copyWith(qint64 curPage, const QList<RepayDetailItem> &sales,
                             std::optional<qint64> lastPage = std::nullopt) const;

    friend bool operator==(const RepayDetailInfo &, const RepayDetailInfo &) = default;
};
