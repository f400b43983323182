#pragma once

#include <QString>

#include "common/json_value.h"
#include "data/record_page.h"

// One loan the seller made to a buyer. Amounts are the server's decimal texts.
struct BorrowItem {
    qint64 buyer_id = 0;
    qint64 date = 0;
    qint64 id = 0;
    QString amount;
    QString note;
    QString debt_amount;  // still owed
    QString buyer_name;
    QString operator_name;

    static BorrowItem fromJson(const JsonValue &json);
    JsonValue toJson() const;
    // amount minus debt_amount ("0.##"); a text that is not a number counts as 0.
    QString alreadyRepay() const;

    friend bool operator==(const BorrowItem &, const BorrowItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(BorrowItem, Q_RELOCATABLE_TYPE);

// One page of loans with the server's totals of the whole query: `total_count`
// (loans not settled) and `total_amount` (total lent).
struct BorrowInfo : TotalledPage<BorrowInfo, BorrowItem> {};
