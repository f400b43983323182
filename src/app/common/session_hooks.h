#pragma once

#include <QString>

#include <functional>
#include <optional>

struct UserInfo;

// Seams through which the session reaches background services built elsewhere (crash reports,
// printer reconnect, location report). Without a handler nothing happens.
namespace SessionHooks {

// Only the id and the name ever reach the crash-report scope.
struct CrashReportUser {
    qint64 id = 0;
    QString name;
};

using CrashReportUserHandler = std::function<void(const std::optional<CrashReportUser> &user)>;
void setCrashReportUserHandler(CrashReportUserHandler handler);
// Sets the crash-report user from the account; none clears it.
void syncCrashReportUser(const std::optional<UserInfo> &user);

using LoginHandler = std::function<void(const UserInfo &user)>;
void setAfterLoginHandler(LoginHandler handler);
void afterLogin(const UserInfo &user);

}  // namespace SessionHooks
