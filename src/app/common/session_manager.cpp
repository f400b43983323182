/*
 * Turns an expiry report from the request layer into a sign-out. The normal path is logOut on the
 * account notifier, which empties the store and the memory together. Without a container, or when
 * logOut throws, the stored account and book are removed directly and the per-account reset runs
 * as far as it can.
 */
#include "common/session_manager.h"

#include <QDebug>

#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "net/net_utils.h"
#include "state/state_container.h"

void SessionManager::install() { net_utils::setSessionExpiredHandler(&SessionManager::handleSessionExpired); }

void SessionManager::handleSessionExpired(int code, const QString &msg) {
    Q_UNUSED(code);
    Q_UNUSED(msg);
    // Later requests failing the same way find the user signed out already.
    if (MoStorage::isInitialized() && !MoStorage::userinfo())
        return;
    if (StateContainer *container = StateContainer::instance()) {
        try {
            container->notifier(UserProviders::userInfo).logOut();
            return;
        } catch (const std::exception &e) {
            qDebug().noquote() << "session expiry: log out failed:" << e.what();
        } catch (...) {
            qDebug().noquote() << "session expiry: log out failed";
        }
    }
    // May follow a logOut that stopped halfway, so this part relies on nothing logOut has done.
    if (MoStorage::isInitialized()) {
        MoStorage::setUserinfo(std::nullopt);
        MoStorage::setBookInfo(std::nullopt);
    }
    SessionDataReset::clearIfPossible();
}
