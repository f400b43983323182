/*
 * Defines the holders the operator pages share: the list is set up per account, the code flag
 * starts false, and the countdown has only a name.
 */
#include "settings/operator_provider.h"

#include "state/state_container.h"

const NotifierHolder<OperatorStateNotifier> OperatorProvider::operatorListState{
    perAccount(QStringLiteral("operatorListState"))};

const ValueHolder<bool> OperatorProvider::isSendAuthCode{
    false, {.name = QStringLiteral("operatorIsSendAuthCode"), .autoDispose = true}};

const NotifierHolder<CountdownNotifier> OperatorProvider::countdown{{.name = QStringLiteral("operatorCountdown")}};
