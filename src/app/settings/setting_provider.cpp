/*
 * Defines the shared SMS-code state: a countdown and a flag that starts false.
 */
#include "settings/setting_provider.h"

const NotifierHolder<CountdownNotifier> SettingProvider::countdown{{.name = QStringLiteral("settingCountdown")}};

const ValueHolder<bool> SettingProvider::isSendAuthCode{
    false, {.name = QStringLiteral("isSendAuthCode"), .autoDispose = true}};
