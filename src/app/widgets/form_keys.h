#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

// Desktop keys of a short form.
namespace FormKeys {

// Enter or Return that reaches `form` unhandled (from any of its single-line fields, or with the
// focus on the form itself) presses `primary` while it is enabled and shown.
void submitOnEnter(QWidget *form, QAbstractButton *primary);

// Ctrl+S presses `primary` while it is enabled and shown, wherever the focus is in the window,
// as long as `form`'s layer takes the keys (the save key of the forms, as on the record tab).
void saveOnCtrlS(QWidget *form, QAbstractButton *primary);

// Return, or the keypad's Enter, with no modifier but the keypad's own: the key that presses.
bool isPlainEnter(const QKeyEvent *e);

}  // namespace FormKeys
