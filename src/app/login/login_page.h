#pragma once

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AuthBrandHeader;
class AuthCodeButton;
class AuthGhostButton;
class AuthInputField;
class AuthPanelCard;
class AuthPrimaryButton;
class AuthScrollBody;
class QLineEdit;

// Sign-in by mobile and password or SMS code. On success it stores the account and fetches the
// book; the root then shows the home shell, so the page itself navigates nowhere.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);

    bool isSubmitting() const { return _submitting; }

    QLineEdit *phoneEdit() const;
    QLineEdit *passwordEdit() const;
    QLineEdit *codeEdit() const;
    AuthInputField *passwordField() const { return m_passwordField; }
    AuthInputField *codeField() const { return m_codeField; }
    AuthPrimaryButton *loginButton() const { return m_loginButton; }
    AuthCodeButton *codeButton() const { return m_codeButton; }
    AuthGhostButton *modeButton() const { return m_modeButton; }
    AuthGhostButton *registerButton() const { return m_registerButton; }
    AuthScrollBody *body() const { return m_body; }
    AuthPanelCard *panel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void _sendCode();
    void _refresh();
    void _toggleMode();

    bool _submitting = false;
    SubscriptionScope m_subscriptions;

    AuthScrollBody *m_body = nullptr;
    AuthBrandHeader *m_header = nullptr;
    AuthPanelCard *m_panel = nullptr;
    AuthInputField *m_phoneField = nullptr;
    AuthInputField *m_passwordField = nullptr;
    AuthInputField *m_codeField = nullptr;
    AuthCodeButton *m_codeButton = nullptr;
    AuthGhostButton *m_modeButton = nullptr;
    AuthPrimaryButton *m_loginButton = nullptr;
    AuthGhostButton *m_registerButton = nullptr;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    bool _canSubmit() const;
    // The primary button's action (also reachable with the button disabled, for its checks).
    QCoro::Task<> _login();
};
