#pragma once

#include <QCoro/QCoroTask>

#include "settings/sms_verify_page.h"

class SettingsDangerCard;

// Deletes the signed-in account on the server with its login password and an SMS code to the
// bound mobile, after a warning dialog; then signs out and shows the login page.
class AccountLogoutPage : public SmsVerifyPage {
    Q_OBJECT
public:
    explicit AccountLogoutPage(QWidget *parent = nullptr);

    void sendCode() override;
    // Checks the entries, then asks; only "确认注销" sends.
    void submit() override;
    bool canSubmit() const override;

    SettingsDangerCard *warningCard() const { return m_warning; }

private:
    QCoro::Task<> confirmLogout(QString password, QString authCode);
    void logOff(const QString &password, const QString &authCode);

    SettingsDangerCard *m_warning = nullptr;
};
