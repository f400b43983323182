#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "common/user_info.h"
#include "pages/sign_in/countdown_notifier.h"
#include "state/holders.h"
#include "state/subscription_scope.h"

class QObject;

// What the login and registration pages share around a sign-in and its SMS code.
namespace SignInSteps {

// Holds and stores the account, then fetches and holds its book. Failures reach the caller.
QCoro::Task<> completeSignIn(UserInfo user);

// True once an account was signed in through these pages during this run (not a stored one).
bool signedInDuringRun();
void _resetSignedInDuringRun();

// The code button's press: phone check, no second request while a code is counting, then
// `auth_code`; a successful send raises `sent` and starts `countdown`.
void sendCode(const QString &trimmedPhone, const ValueHolder<bool> &sent,
              const NotifierHolder<CountdownNotifier> &countdown);

// The send itself, after the page's own phone check: nothing while `sent` holds; a success
// toasts `successText`, raises `sent` and starts `countdown`; a failure toasts the server's
// message, or `failureText` when it has none.
void requestCode(const QString &phone, const ValueHolder<bool> &sent, const NotifierHolder<CountdownNotifier> &countdown,
                 const QString &successText, const QString &failureText);

// Clears `sent` when the countdown runs out and calls `changed` on every change of either, for
// as long as `context` lives.
void watchCode(SubscriptionScope &scope, QObject *context, const ValueHolder<bool> &sent,
               const NotifierHolder<CountdownNotifier> &countdown, std::function<void()> changed);

}  // namespace SignInSteps
