#pragma once

#include <QString>

// What buyers owe and have left with the seller: open debts, prepayments and loans, each as a
// count and an amount (the server's decimal texts).
struct BalanceTotals {
    QString debt_count = QStringLiteral("0");
    QString debt_amount = QStringLiteral("0");
    QString prepay_count = QStringLiteral("0");
    QString prepay_amount = QStringLiteral("0");
    QString borrow_count = QStringLiteral("0");
    QString borrow_amount = QStringLiteral("0");

    friend bool operator==(const BalanceTotals &, const BalanceTotals &) = default;
};
