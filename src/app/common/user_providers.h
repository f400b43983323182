#pragma once

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "common/user_info.h"
#include "net/net_utils.h"
#include "state/holders.h"

// The signed-in account, or none, with every account request. Lives as long as the container.
class UserInfoState : public Notifier<std::optional<UserInfo>> {
public:
    using Success = std::function<void()>;

    UserInfoState();  // starts from the stored account

    std::optional<QDateTime> lastRefreshTime() const { return m_lastRefresh; }

    // Awaited requests: failures reach the caller as MoException.
    static QCoro::Task<UserInfo> login(JsonValue body);
    static QCoro::Task<UserInfo> registerUser(JsonValue body);
    static QCoro::Task<UserInfo> updateUserInfo();
    QCoro::Task<UserInfo> refreshUserInfo();

    // Callback requests: a failure is shown as a toast and success does not run.
    void sendAuthCode(const QString &mobile, Success success, NetUtils::ErrorCallback error);
    // `failed` runs after the failure toast (a screen that cannot be left on its own closes).
    void modifyUserInfo(const JsonValue &body, Success success, Success failed = {});
    void resetPwd(const JsonValue &body, Success success, Success failed = {});
    void setRecommend(const QString &mobile, Success success, Success failed = {});
    void accountLogOff(const JsonValue &body, Success success, Success failed = {});

    void loginSuccess(const UserInfo &user);
    void logOut();

    // Drops the in-memory account only; the per-account reset uses it.
    void clearAccount();

private:
    enum class Action { modifyUserInfo, resetPwd, setRecommend, accountLogOff };
    static QCoro::Task<> runAction(UserInfoState *self, LivenessToken alive, Action action, QString path,
                                   JsonValue body, Success success, Success failed = {});
    static QCoro::Task<> runSendAuthCode(JsonValue body, Success success, NetUtils::ErrorCallback error);
    void storeAccount(const UserInfo &user);

    std::optional<QDateTime> m_lastRefresh;
};

class UserProviders {
public:
    static const NotifierHolder<UserInfoState> userInfo;
    // An account and its book are both present.
    static const DerivedHolder<bool> isLogin;
};
