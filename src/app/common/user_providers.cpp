/*
 * Runs the account requests and keeps the account in step in the store, the notifier's state and
 * the crash-report user. The notifier starts from the stored account; loginSuccess,
 * refreshUserInfo and storeAccount write the store first and then publish the state, and logOut
 * empties both. login and registerUser only fetch an account: it becomes current when it is handed
 * to loginSuccess. Requests that change the current account note its id before they wait and apply
 * the result only if that account is still signed in.
 */
#include "common/user_providers.h"

#include <QDebug>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "common/session_hooks.h"
#include "util/toast.h"

namespace {

// A store that is not initialised yet counts as signed out.
std::optional<UserInfo> storedAccount() {
    return MoStorage::isInitialized() ? MoStorage::userinfo() : std::nullopt;
}

// Path and body are taken by value: the coroutine keeps them in its frame, while references could
// dangle during the wait.
QCoro::Task<UserInfo> requestAccount(Method method, QString path, JsonValue body, bool showLoading) {
    RequestArgs args;
    args.params = std::move(body);
    args.isShowLoading = showLoading;
    auto request = NetUtils::requestData<UserInfo>(method, path, args);
    const std::optional<UserInfo> user = co_await std::move(request);
    co_return *user;  // requestData throws when data is missing
}

// A notifier without a container falls back to the app's own one, if there is any.
void resetSession(StateContainer *container) {
    if (container)
        SessionDataReset::clear(*container);
    else
        SessionDataReset::clearIfPossible();
}

}  // namespace

UserInfoState::UserInfoState() : Notifier<std::optional<UserInfo>>(storedAccount()) {}

QCoro::Task<UserInfo> UserInfoState::login(JsonValue body) {
    auto request = requestAccount(Method::Post, QStringLiteral("sign_in"), std::move(body), false);
    co_return co_await std::move(request);
}

QCoro::Task<UserInfo> UserInfoState::registerUser(JsonValue body) {
    auto request = requestAccount(Method::Post, QStringLiteral("sign_up"), std::move(body), false);
    co_return co_await std::move(request);
}

QCoro::Task<UserInfo> UserInfoState::updateUserInfo() {
    auto request = requestAccount(Method::Get, QStringLiteral("user_info"), JsonValue(), false);
    co_return co_await std::move(request);
}

QCoro::Task<UserInfo> UserInfoState::refreshUserInfo() {
    // This object may be gone after the wait, so the token is taken now and tested before state()
    // is touched.
    const LivenessToken alive = livenessToken();
    // If account 7 asks and account 9 signs in during the wait, the ids differ: the caller still
    // gets the reply, but nothing is stored or published.
    const qint64 accountId = state() ? state()->id : 0;
    auto request = updateUserInfo();
    const UserInfo user = co_await std::move(request);
    // Applied only to the account that asked: a sign-out or another login meanwhile wins.
    if (!alive || !state() || state()->id != accountId)
        co_return user;
    // Set before setState, so code that reacts to the new account already sees the new refresh
    // time.
    m_lastRefresh = Clock::now();
    MoStorage::setPhone(user.mobile);
    MoStorage::setUserinfo(user);
    MoStorage::setBookId(user.book_id);
    setState(user);
    SessionHooks::syncCrashReportUser(user);
    co_return user;
}

void UserInfoState::sendAuthCode(const QString &mobile, Success success, NetUtils::ErrorCallback error) {
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("mobile"), mobile);
    (void)runSendAuthCode(body, std::move(success), std::move(error));
}

// Runs detached, as sendAuthCode drops the task: the parameters are held by value and request
// failures end in the error callback instead of an exception.
QCoro::Task<> UserInfoState::runSendAuthCode(JsonValue body, Success success, NetUtils::ErrorCallback error) {
    std::optional<std::pair<int, QString>> failure;
    try {
        RequestArgs args;
        args.params = body;
        auto request = NetUtils::requestData<NoData>(Method::Post, QStringLiteral("auth_code"), args);
        co_await std::move(request);
    } catch (const MoException &e) {
        failure = std::make_pair(e.code(), e.msg());
    } catch (...) {
        failure = std::make_pair(9999, failureText(std::current_exception()));
    }
    // The callbacks run outside the try, so an exception from `success` is not taken for a failed
    // request and reported through `error`.
    if (failure) {
        if (error)
            error(failure->first, failure->second);
    } else if (success) {
        success();
    }
}

void UserInfoState::modifyUserInfo(const JsonValue &body, Success success, Success failed) {
    (void)runAction(this, livenessToken(), Action::modifyUserInfo, QStringLiteral("modify_user_info"), body,
                    std::move(success), std::move(failed));
}

void UserInfoState::resetPwd(const JsonValue &body, Success success, Success failed) {
    (void)runAction(this, livenessToken(), Action::resetPwd, QStringLiteral("reset_pwd"), body, std::move(success),
                    std::move(failed));
}

void UserInfoState::setRecommend(const QString &mobile, Success success, Success failed) {
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("mobile"), mobile);
    (void)runAction(this, livenessToken(), Action::setRecommend, QStringLiteral("recommend"), body, std::move(success),
                    std::move(failed));
}

void UserInfoState::accountLogOff(const JsonValue &body, Success success, Success failed) {
    (void)runAction(this, livenessToken(), Action::accountLogOff, QStringLiteral("account_log_off"), body,
                    std::move(success), std::move(failed));
}

// Shared course of the callback requests that show the loading state: post, then either toast and
// `failed`, or apply the change and run `success`. It is static and gets `self` and `alive`
// separately because the notifier may be destroyed during the wait; after it, `self` may be used
// only once `alive` has been tested. The callbacks live in the coroutine's frame and run even if
// the notifier is gone.
QCoro::Task<> UserInfoState::runAction(UserInfoState *self, LivenessToken alive, Action action, QString path,
                                       JsonValue body, Success success, Success failed) {
    const qint64 accountId = self->state() ? self->state()->id : 0;
    std::optional<UserInfo> reply;
    std::exception_ptr failure;
    try {
        RequestArgs args;
        args.params = body;
        args.isShowLoading = true;
        // Only this action gets an account back; for the others `reply` stays empty.
        if (action == Action::modifyUserInfo) {
            auto request = NetUtils::requestData<UserInfo>(Method::Post, path, args);
            reply = co_await std::move(request);
        } else {
            auto request = NetUtils::requestData<NoData>(Method::Post, path, args);
            co_await std::move(request);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Toast::showFailure(failureText(failure), QStringLiteral("操作失败"));
        if (failed)
            failed();
        co_return;
    }
    try {
        // A change for an account that is no longer the signed-in one is not applied.
        const bool sameAccount = alive && self->state() && self->state()->id == accountId;
        if (action == Action::modifyUserInfo && sameAccount) {
            // `reply` has a value here, since a failed request has already returned.
            self->storeAccount(*reply);
        } else if (action == Action::setRecommend && sameAccount) {
            // This request returns no account, so the number that was sent is put into a copy of
            // the current one.
            self->storeAccount(self->state()->copyWith(JsonUtils::asString(body.value(QStringLiteral("mobile")))));
        }
        // Runs even when the change was not applied, because the request itself succeeded.
        if (success)
            success();
    } catch (const std::exception &e) {
        qDebug().noquote() << path << "callback failed:" << e.what();
    }
}

// Leaves the stored phone, the book id and the refresh time as they are, unlike a refresh or a
// login.
void UserInfoState::storeAccount(const UserInfo &user) {
    MoStorage::setUserinfo(user);
    setState(user);
    SessionHooks::syncCrashReportUser(user);
}

// The reset must come first: it also clears the in-memory account and the refresh time, so after
// setState it would wipe the new login. The after-login services come last, when the account is
// stored and published.
void UserInfoState::loginSuccess(const UserInfo &user) {
    resetSession(container());
    MoStorage::setPhone(user.mobile);
    MoStorage::setUserinfo(user);
    MoStorage::setBookId(user.book_id);
    m_lastRefresh = Clock::now();
    setState(user);
    SessionHooks::syncCrashReportUser(user);
    SessionHooks::afterLogin(user);
}

void UserInfoState::logOut() {
    // The store is emptied before the reset, so whatever reads it during the reset finds no old
    // account or book.
    MoStorage::setUserinfo(std::nullopt);
    MoStorage::setBookInfo(std::nullopt);
    resetSession(container());
    // The reset reaches only a live holder inside a container; this call also covers a notifier
    // that has none.
    clearAccount();
    SessionHooks::syncCrashReportUser(std::nullopt);
}

void UserInfoState::clearAccount() {
    m_lastRefresh.reset();
    setState(std::nullopt);
}

const NotifierHolder<UserInfoState> UserProviders::userInfo{{.name = QStringLiteral("userInfo")}};

const DerivedHolder<bool> UserProviders::isLogin{
    [](DerivedReader &r) {
        // The book is looked at only when there is an account, as && stops at the first false.
        return r.watch(UserProviders::userInfo).has_value() && r.watch(BookProviders::bookInfo).has_value();
    },
    {.name = QStringLiteral("isLogin")}};
