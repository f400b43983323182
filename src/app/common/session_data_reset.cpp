#include "common/session_data_reset.h"

#include "common/session_hooks.h"
#include "common/user_providers.h"
#include "state/state_container.h"

#include <string_view>

static_assert(std::string_view(SessionDataReset::kGroup) == kPerAccountGroup);

int SessionDataReset::clear(StateContainer &container) {
    const int count = container.invalidateGroup(QString::fromLatin1(kGroup));
    // The account holder outlives the group, but its account must not outlive the session.
    if (container.isAlive(UserProviders::userInfo))
        container.notifier(UserProviders::userInfo).clearAccount();
    SessionHooks::syncCrashReportUser(std::nullopt);
    return count;
}

void SessionDataReset::clearIfPossible() {
    if (StateContainer *container = _readContainer()) {
        clear(*container);
        return;
    }
    SessionHooks::syncCrashReportUser(std::nullopt);
}

// The app's one container; it exists from start-up on, before any navigator does, so a reset
// during start-up also reaches the holders.
StateContainer *SessionDataReset::_readContainer() { return StateContainer::instance(); }
