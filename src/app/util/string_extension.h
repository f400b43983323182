#pragma once

#include <QString>

// Text forms of amount texts; a text that does not read as a number counts as 0.
namespace StringExtension {

QString formatDouble(const QString &text);    // "0.##"
QString formatCurrency(const QString &text);  // "¥" and the amount
QString toCurrency(const QString &text);      // "¥ " (with a blank) and the amount
// True when formatDouble gives the text back unchanged ("12", "-3.5"), told without formatting;
// false for texts of more than twelve whole figures.
bool formatsAsItself(QStringView text);
// True for "", "0", "0.0" and "0.00" only (not "0.000", not " 0").
bool isEmptyOrZero(const QString &text);

// Text of a user or the server placed inside one of the program's own sentences (a
// confirmation, a toast, a title), wrapped as a Unicode isolate (U+2068 ... U+2069): its writing
// direction, or a direction control in it, cannot turn the rest of the sentence around.
QString isolated(const QString &text);

// A value shown on its own: "-" for an empty or all-blank text, else the text trimmed.
QString orDash(const QString &text);

}  // namespace StringExtension
