/*
 * Defines the holders with their starting values: both code flags off, password mode on, and a
 * separate countdown for login and for registration.
 */
#include "login/login_provider.h"

const NotifierHolder<CountdownNotifier> LoginProvider::loginCountdown{{.name = "loginCountdown"}};
const NotifierHolder<CountdownNotifier> LoginProvider::registerCountdown{{.name = "registerCountdown"}};
const ValueHolder<bool> LoginProvider::isSendAuthCode{false, {.name = "isSendAuthCode"}};
const ValueHolder<bool> LoginProvider::isSendRegisterCode{false, {.name = "isSendRegisterCode"}};
const ValueHolder<bool> LoginProvider::isPasswordMode{true, {.name = "isPasswordMode"}};
