#pragma once

#include "pages/sign_in/countdown_notifier.h"
#include "state/holders.h"

// App-wide holders shared by the login and registration pages; none is reset with the account.
class LoginProvider {
public:
    static const NotifierHolder<CountdownNotifier> loginCountdown;
    static const NotifierHolder<CountdownNotifier> registerCountdown;
    static const ValueHolder<bool> isSendAuthCode;
    static const ValueHolder<bool> isSendRegisterCode;
    // Kept for the whole run, so the login page reopens in the mode last chosen.
    static const ValueHolder<bool> isPasswordMode;
};
