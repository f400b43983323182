#pragma once

#include <QString>
#include <QStringView>

#include "common/decimal.h"

// The one way an amount becomes text, on the exact decimal type. Every page, card, table,
// preview and workbook writes money through these; the older helpers of Utils and
// StringExtension are thin doors onto them.
//
// Forms: at most two decimals, halves away from zero, trailing zeros and point dropped, no
// grouping, "-" for negatives ("12", "12.5", "-3.1"). The sign "¥" goes directly before the
// figure. An invalid amount (an overflowed sum) gives the empty text.
namespace MoneyText {

// The amount a text stands for, rounded to cents as it is shown. A plain decimal text is read
// digit by digit; another text that reads as a number ("1e3", "+5") is read as one; anything
// else counts 0. Invalid only beyond the decimal type (no amount comes near).
Decimal centsOf(QStringView text);
// A computed real rounded to cents through its shortest decimal text, never its binary value.
Decimal centsOf(double value);

QString plain(Decimal amount);        // "1234.5"
QString yuan(Decimal amount);         // "¥1234.5"
QString spacedYuan(Decimal amount);   // "¥ 1234.5", the form of a sale's field list
QString plain(QStringView text);      // plain(centsOf(text))
QString yuan(QStringView text);       // yuan(centsOf(text))
QString spacedYuan(QStringView text);  // spacedYuan(centsOf(text))

// An axis figure in few characters: "1.2亿" from 100000000 (one decimal below 1000000000),
// "1.2万" from 10000 (one decimal below 100000), else the amount with one decimal or none.
// Only for chart axes and chart labels where the figure must stay short.
QString compact(Decimal amount);

}  // namespace MoneyText
