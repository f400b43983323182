#pragma once

#include <QString>

#include <functional>

#include "login/countdown_notifier.h"
#include "state/holders.h"
#include "state/subscription_scope.h"
#include "widgets/entity_control_styles.h"

// The text button at the end of an SMS-code input: its own label while no code counts, else the
// seconds left ("120s") and disabled. It clears `sent` when the count runs out, so a page opened
// again while a count runs may send at once.
class SmsCodeButton : public StyledButton {
    Q_OBJECT
public:
    SmsCodeButton(const QString &idleLabel, const ValueHolder<bool> &sent,
                  const NotifierHolder<CountdownNotifier> &countdown, std::function<void()> onPressed,
                  QWidget *parent = nullptr);

    // Runs after every change of the label (the page may redraw around it).
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

private:
    void refresh();

    QString m_idleLabel;
    const ValueHolder<bool> &m_sent;
    const NotifierHolder<CountdownNotifier> &m_countdown;
    std::function<void()> m_onChanged;
    SubscriptionScope m_subscriptions;
};
