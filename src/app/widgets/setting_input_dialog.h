#pragma once

#include "widgets/base_dialog.h"

class QLineEdit;

// A dialog around one text field (renaming the account, the operator fields).
class SettingInputDialog : public BaseDialog {
public:
    SettingInputDialog(const QString &title, const QString &hintText, bool obscureText,
                       std::function<void(const QString &)> onConfirm, QWidget *parent = nullptr);
    QLineEdit *input() const { return m_input; }

private:
    QLineEdit *m_input;
};
