#pragma once

#include <QString>

class QLineEdit;

// Single-line text fields (names, search boxes, short settings) take no line breaks or other
// control characters: whether typed, pasted or dropped, they are left out as the text comes in.
// Numeric fields keep their own filters, which refuse such text whole.
namespace SingleLineInput {

// `text` without line breaks (also U+2028, U+2029) and control characters.
QString clean(const QString &text);
// Cleans every change of `edit`'s text, before any filter it has (or gets later through this
// call again) sees it.
void install(QLineEdit *edit);

}  // namespace SingleLineInput
