#pragma once

#include <QString>

class KitText;
class QPlainTextEdit;
class QWidget;

// The note of the money forms: the field over its "n/max" counter (small, muted, right-aligned),
// in one box. Typed or pasted, the note keeps its first `maxLength` characters; the counter
// follows every change.
struct CountedNote {
    QWidget *box = nullptr;
    KitText *counter = nullptr;

    // `edit` gets the hint, the style sheet and the form's 14 px type.
    static CountedNote build(QPlainTextEdit *edit, int maxLength, const QString &hint, const QString &styleSheet);
    // Cuts `edit` to its first `maxLength` characters (line breaks as blanks where `oneLine`),
    // keeping the cursor where it was or at the end of what is kept. Gives whether it cut.
    static bool keepWithin(QPlainTextEdit *edit, int maxLength, bool oneLine = false);
};
