#pragma once

#include <QString>

#include <functional>

#include "pages/sign_in/countdown_notifier.h"
#include "state/holders.h"
#include "state/subscription_scope.h"
#include "pages/sign_in/auth_widgets.h"

// The text button at the end of an SMS-code input: its own label while no code counts, else the
// seconds left ("120s") and disabled. It clears `sent` when the count runs out, so a page opened
// again while a count runs may send at once.
class SmsCodeButton : public AuthCodeButton {
    Q_OBJECT
public:
    SmsCodeButton(const QString &idleLabel, const ValueHolder<bool> &sent,
                  const NotifierHolder<CountdownNotifier> &countdown, std::function<void()> onPressed,
                  QWidget *parent = nullptr);

private:
    void refresh();

    QString m_idleLabel;
    const ValueHolder<bool> &m_sent;
    const NotifierHolder<CountdownNotifier> &m_countdown;
    SubscriptionScope m_subscriptions;
};
