/*
 * Keeps the button's label and enabled state in step with a shared sent flag and countdown; the
 * constructor and the watch callback both end in refresh, which reads the two anew.
 */
#include "settings/sms_code_button.h"

#include <QPointer>

#include "pages/sign_in/sign_in_steps.h"
#include "state/state_container.h"

SmsCodeButton::SmsCodeButton(const QString &idleLabel, const ValueHolder<bool> &sent,
                             const NotifierHolder<CountdownNotifier> &countdown, std::function<void()> onPressed,
                             QWidget *parent)
    : AuthCodeButton(std::move(onPressed), parent), m_idleLabel(idleLabel), m_sent(sent),
      m_countdown(countdown) {
    setObjectName(QStringLiteral("codeButton"));
    setClickOnEnter(true);
    QPointer<SmsCodeButton> self(this);
    SignInSteps::watchCode(m_subscriptions, this, m_sent, m_countdown, [self] {
        if (self)
            self->refresh();
    });
    refresh();
}

void SmsCodeButton::refresh() {
    StateContainer *c = StateContainer::instance();
    // Without a state container the button shows its idle label and stays enabled.
    const bool sent = c && c->read(m_sent);
    const int seconds = c ? c->read(m_countdown) : 0;
    setText(sent ? QStringLiteral("%1s").arg(seconds) : m_idleLabel);
    setEnabled(!sent);
    // The labels can differ in width, so the layout has to ask for the size again.
    updateGeometry();
}
