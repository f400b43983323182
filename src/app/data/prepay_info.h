#pragma once

#include <QString>

#include "common/json_value.h"
#include "data/record_page.h"

// One prepayment a buyer left with the seller. Amounts are the server's decimal texts.
struct PrepayItem {
    qint64 id = 0;
    qint64 date = 0;
    QString amount;
    QString remain_amount;
    QString note;
    QString buyer_name;
    QString operator_name;

    static PrepayItem fromJson(const JsonValue &json);
    JsonValue toJson() const;
    // amount minus remain_amount ("0.##"); a text that is not a number counts as 0.
    QString getWithDrawAmount() const;

    friend bool operator==(const PrepayItem &, const PrepayItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(PrepayItem, Q_RELOCATABLE_TYPE);

// One page of prepayments with the server's totals of the whole query: `total_count`
// (records not used up) and `total_amount` (total prepaid).
struct PrepayInfo : TotalledPage<PrepayInfo, PrepayItem> {};

namespace ledger_amount {
// a - b of two amount texts in the "0.##" form; a text that is not a plain number counts as 0.
QString difference(const QString &a, const QString &b);
}  // namespace ledger_amount
