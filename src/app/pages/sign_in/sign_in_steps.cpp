/*
 * Runs the steps shared by the sign-in pages against the global StateContainer. A code request
 * raises `sent` and starts the countdown; watchCode() lowers `sent` when the countdown reaches 0,
 * which allows the next request. Each step does nothing to the state when no container exists.
 */
#include "pages/sign_in/sign_in_steps.h"

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "util/other_utils.h"
#include "util/toast.h"

namespace {
bool g_signedIn = false;
}

namespace SignInSteps {

bool signedInDuringRun() {
    return g_signedIn;
}

void _resetSignedInDuringRun() {
    g_signedIn = false;
}

QCoro::Task<> completeSignIn(UserInfo user) {
    StateContainer *container = StateContainer::instance();
    if (!container)
        co_return;
    // Set before the book is fetched, so the run counts as signed in even if that request fails.
    g_signedIn = true;
    container->notifier(UserProviders::userInfo).loginSuccess(user);
    auto request = BookInfoState::requestBookInfo();
    const BookInfo book = co_await std::move(request);
    // The container may have gone while the request ran (application shutting down).
    if (StateContainer *now = StateContainer::instance(); now == container)
        container->notifier(BookProviders::bookInfo).onSuccess(book);
}

void sendCode(const QString &trimmedPhone, const ValueHolder<bool> &sent,
              const NotifierHolder<CountdownNotifier> &countdown) {
    if (trimmedPhone.size() != 11) {
        other_utils::showToast(QStringLiteral("请先输入正确的手机号"));
        return;
    }
    requestCode(trimmedPhone, sent, countdown, QStringLiteral("验证码已发送"), QStringLiteral("验证码发送失败"));
}

void requestCode(const QString &phone, const ValueHolder<bool> &sent, const NotifierHolder<CountdownNotifier> &countdown,
                 const QString &successText, const QString &failureText) {
    StateContainer *container = StateContainer::instance();
    if (!container || container->read(sent))
        return;
    // The holders are captured by reference and must outlive the request. `sent` rises only on
    // success, so a failed send can be retried at once.
    container->notifier(UserProviders::userInfo)
        .sendAuthCode(
            phone,
            [&sent, &countdown, successText] {
                other_utils::showToast(successText);
                if (StateContainer *c = StateContainer::instance()) {
                    c->holder(sent).setState(true);
                    c->notifier(countdown).start();
                }
            },
            [failureText](int, const QString &msg) { Toast::showFailure(msg, failureText); });
}

void watchCode(SubscriptionScope &scope, QObject *context, const ValueHolder<bool> &sent,
               const NotifierHolder<CountdownNotifier> &countdown, std::function<void()> changed) {
    StateContainer *container = StateContainer::instance();
    if (!container)
        return;
    // At 0, clearing `sent` can fire the second subscription as well, so `changed` must cope with
    // two calls in a row.
    scope << container->subscribe(countdown, context, [&sent, changed](int seconds) {
        if (seconds < 1) {
            if (StateContainer *c = StateContainer::instance())
                c->holder(sent).setState(false);
        }
        changed();
    });
    scope << container->subscribe(sent, context, [changed] { changed(); });
}

}  // namespace SignInSteps
