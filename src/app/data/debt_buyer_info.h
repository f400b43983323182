#pragma once

#include <QList>
#include <QString>

#include "common/json_value.h"
#include "data/balance_totals.h"

// One buyer with an open balance: debts, prepaid money and loans, as counts and amounts.
struct DebtBuyerItem {
    qint64 id = 0;
    QString prepay_amount;
    QString prepay_count;
    QString name;
    QString initials;
    QString debt_amount;
    QString debt_count;
    QString borrow_amount;
    QString borrow_count;
    qint64 is_today = 0;  // 1: shown by the today filter

    static DebtBuyerItem fromJson(const JsonValue &json);
    JsonValue toJson() const;
    DebtBuyerItem copyWith() const { return *this; }

    friend bool operator==(const DebtBuyerItem &, const DebtBuyerItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(DebtBuyerItem, Q_RELOCATABLE_TYPE);

// The debtor list with its totals over all buyers.
struct DebtBuyerInfo : BalanceTotals {
    QList<DebtBuyerItem> data;

    static DebtBuyerInfo getDefaultInfo() { return {}; }
    // `data` counts only when it is a list; a non-object element reads as a row of defaults.
    static DebtBuyerInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;

    friend bool operator==(const DebtBuyerInfo &, const DebtBuyerInfo &) = default;
};
