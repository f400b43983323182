#pragma once

#include <QList>
#include <QString>

#include "common/json_value.h"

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

    friend bool operator==(const DebtBuyerItem &, const DebtBuyerItem &) = default;
};

// The debtor list with its totals over all buyers.
struct DebtBuyerInfo {
    QString debt_count = QStringLiteral("0");
    QString debt_amount = QStringLiteral("0");
    QString prepay_count = QStringLiteral("0");
    QString prepay_amount = QStringLiteral("0");
    QString borrow_count = QStringLiteral("0");
    QString borrow_amount = QStringLiteral("0");
    QList<DebtBuyerItem> data;

    static DebtBuyerInfo getDefaultInfo() { return {}; }
    // `data` counts only when it is a list; a non-object element reads as a row of defaults.
    static DebtBuyerInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;

    friend bool operator==(const DebtBuyerInfo &, const DebtBuyerInfo &) = default;
};
