#pragma once

#include "data/operator_state.h"
#include "pages/sign_in/countdown_notifier.h"
#include "state/holders.h"

// The operator pages' state. The list is reset with the account; the countdown is not, so a
// count started on the add page keeps running after it closes.
class OperatorProvider {
public:
    static const NotifierHolder<OperatorStateNotifier> operatorListState;
    // A code was sent; dropped with the add page, so a reopened page may send again.
    static const ValueHolder<bool> isSendAuthCode;
    static const NotifierHolder<CountdownNotifier> countdown;
};
