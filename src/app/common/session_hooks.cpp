/*
 * Keeps one handler for the crash-report user and one for the time after login, each in a
 * function-local static, and calls it on request; setting a handler replaces the former one.
 */
#include "common/session_hooks.h"

#include <QDebug>

#include "common/user_info.h"

namespace {

// Built on first use, so a handler can be set even during the static initialisation of another
// file.
SessionHooks::CrashReportUserHandler &crashHandler() {
    static SessionHooks::CrashReportUserHandler handler;
    return handler;
}

SessionHooks::LoginHandler &loginHandler() {
    static SessionHooks::LoginHandler handler;
    return handler;
}

}  // namespace

namespace SessionHooks {

void setCrashReportUserHandler(CrashReportUserHandler handler) { crashHandler() = std::move(handler); }

void syncCrashReportUser(const std::optional<UserInfo> &user) {
    if (!crashHandler())
        return;
    std::optional<CrashReportUser> scope;
    if (user)
        scope = CrashReportUser{user->id, user->name};
    // An empty scope is passed on too: it tells the handler to clear the user.
    crashHandler()(scope);
}

void setAfterLoginHandler(LoginHandler handler) { loginHandler() = std::move(handler); }

void afterLogin(const UserInfo &user) {
    if (!loginHandler())
        return;
    // Background services: a failure there must not undo the login.
    try {
        loginHandler()(user);
    } catch (const std::exception &e) {
        qDebug().noquote() << "after-login services failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "after-login services failed";
    }
}

}  // namespace SessionHooks
