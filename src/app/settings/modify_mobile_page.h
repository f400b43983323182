#pragma once

#include "settings/sms_verify_page.h"

// Proves that a new mobile receives SMS and hands {mobile, code} back to the page that opened it;
// it changes nothing itself. Back gives no result.
class ModifyMobilePage : public SmsVerifyPage {
    Q_OBJECT
public:
    explicit ModifyMobilePage(QWidget *parent = nullptr);

    void sendCode() override;
    void submit() override;
    bool canSubmit() const override;
};
