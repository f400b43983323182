#pragma once

#include <QString>

#include "settings/settings_input_field.h"
#include "settings/settings_page_frame.h"
#include "state/subscription_scope.h"

class SettingsInfoTile;
class SmsCodeButton;
class StyledButton;
class TextController;

// The frame of the account pages that prove a mobile by SMS (password reset, mobile change,
// account deletion): a form section with an entry and the code input, a side card and the action
// button. From 760 wide the side card stands in a right column. The code button shares the
// settings countdown: a code sent on one of these pages holds back all three.
class SmsVerifyPage : public SettingsPageFrame {
    Q_OBJECT
public:
    TextController *entryText() const { return m_entryText; }
    TextController *codeText() const { return m_codeText; }
    SettingsInputField *entryField() const { return m_entryField; }
    SettingsInputField *codeField() const { return m_codeField; }
    SettingsInfoTile *mobileTile() const { return m_mobileTile; }  // null without the bound mobile
    SmsCodeButton *codeButton() const { return m_codeButton; }
    StyledButton *actionButton() const { return m_action; }
    QWidget *sideCard() const { return m_side; }

    // The signed-in account's mobile; empty without an account or a mobile.
    static QString boundMobile();
    // A card of advice: an icon, a heading and a text.
    static QWidget *tipCard(LineIcon::Kind icon, const QString &heading, const QString &text);

    virtual void sendCode() = 0;
    virtual void submit() = 0;
    // Whether the action button takes a press (besides a request in flight).
    virtual bool canSubmit() const = 0;

protected:
    struct Parts {
        QString title;
        QString sectionTitle;
        QString sectionSubtitle;
        bool showsBoundMobile = true;
        SettingsInputField::Options entry;
        QString codeLabel;
        QWidget *sideCard = nullptr;  // taken over
        QString actionLabel;
        bool destructive = false;
    };
    SmsVerifyPage(Parts parts, QWidget *parent);

    QString entry() const;  // trimmed
    QString code() const;   // trimmed
    // Sends the code to `phone`; an empty one shows `missingText` and sends nothing.
    void sendCodeTo(const QString &phone, const QString &missingText, const QString &failureText);
    // A request runs: the action button stays disabled until its outcome.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void refresh();
    void applyColumns(bool twoColumn) override;

    bool m_busy = false;

private:
    TextController *m_entryText = nullptr;
    TextController *m_codeText = nullptr;
    SettingsInputField *m_entryField = nullptr;
    SettingsInputField *m_codeField = nullptr;
    SettingsInfoTile *m_mobileTile = nullptr;
    SmsCodeButton *m_codeButton = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_side = nullptr;
    QWidget *m_actionBox = nullptr;
    StyledButton *m_action = nullptr;
    SubscriptionScope m_subscriptions;
};
