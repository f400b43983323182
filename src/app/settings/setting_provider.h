#pragma once

#include "pages/sign_in/countdown_notifier.h"
#include "state/holders.h"

// The SMS-code state the account pages of the settings area share. Neither is reset with the
// account: a countdown that runs keeps running across a logout.
class SettingProvider {
public:
    // Seconds before another code may be requested; lives as long as the app.
    static const NotifierHolder<CountdownNotifier> countdown;
    // A code was sent and its countdown runs; dropped with the last page that watches it.
    static const ValueHolder<bool> isSendAuthCode;
};
