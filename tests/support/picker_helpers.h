#pragma once

#include <QString>

class QWidget;

// Types `text` into the search of the buyer or goods picker open in `window` once it has the
// keyboard, waits until the chips answer, and picks the first with Enter; false when no picker
// takes the keyboard or nothing matches.
bool typeIntoPickerAndPick(QWidget *window, const QString &text);
