#pragma once

class QAbstractButton;
class QWidget;

// Desktop keys of a short form.
namespace FormKeys {

// Enter or Return that reaches `form` unhandled (from any of its single-line fields, or with the
// focus on the form itself) presses `primary` while it is enabled and shown.
void submitOnEnter(QWidget *form, QAbstractButton *primary);

}  // namespace FormKeys
