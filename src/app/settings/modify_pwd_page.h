#pragma once

#include "settings/sms_verify_page.h"

// Sets a new login password once an SMS code sent to the bound mobile proves the user holds it.
// The user stays signed in; the page closes with `true` after the server took it.
class ModifyPwdPage : public SmsVerifyPage {
    Q_OBJECT
public:
    explicit ModifyPwdPage(QWidget *parent = nullptr);

    void sendCode() override;
    void submit() override;
    bool canSubmit() const override;
};
