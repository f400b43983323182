#pragma once

#include <QString>

// Reading numbers from text and printing amounts.
namespace Utils {

// The text read as a decimal real number, surrounding white space allowed; 0 when it does not
// read or is not finite.
double getDouble(const QString &text);

// The text read as a decimal integer, surrounding white space allowed; 0 when it does not read.
qint64 getInt(const QString &text);

// Pattern "0.##" in the en_US convention: at most two decimals, trailing zeros and point dropped,
// no grouping, "-" for negatives. Rounds the decimal value half away from zero (1.005 -> "1.01").
QString formatDouble(double value);

// How many decimals formatDouble prints for `value` (0, 1 or 2).
int moneyFractionDigits(double value);

// "¥" directly followed by the amount with 0 to 2 decimals and no grouping ("¥1234.5", "¥-20").
QString formatCurrency(double value);

// Copies the number and toasts "号码已复制"; the desktop has nothing to dial with.
void launchTelURL(const QString &phone);

}  // namespace Utils
