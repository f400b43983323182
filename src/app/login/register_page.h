#pragma once

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AuthBrandHeader;
class AuthCodeButton;
class AuthInputField;
class AuthPrimaryButton;
class AuthScrollBody;
class QLineEdit;

// Second step of a registration: mobile, password and SMS code for the chosen user type
// (1 supplier, 2 buyer). On success it signs in and returns to the first route.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPage(int userType, QWidget *parent = nullptr);

    int userType() const { return m_userType; }
    bool isSubmitting() const { return _submitting; }

    QLineEdit *phoneEdit() const;
    QLineEdit *passwordEdit() const;
    QLineEdit *codeEdit() const;
    AuthPrimaryButton *registerButton() const { return m_submitButton; }
    AuthCodeButton *codeButton() const { return m_codeButton; }
    AuthBrandHeader *header() const { return m_header; }
    AuthScrollBody *body() const { return m_body; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void _sendCode();
    void _refresh();

    int m_userType;
    bool _submitting = false;
    SubscriptionScope m_subscriptions;

    AuthScrollBody *m_body = nullptr;
    AuthBrandHeader *m_header = nullptr;
    AuthInputField *m_phoneField = nullptr;
    AuthInputField *m_passwordField = nullptr;
    AuthInputField *m_codeField = nullptr;
    AuthCodeButton *m_codeButton = nullptr;
    AuthPrimaryButton *m_submitButton = nullptr;

    QString _identityText() const;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    bool _canSubmit() const;
    // The primary button's action (also reachable with the button disabled, for its checks).
    QCoro::Task<> _register();
};
