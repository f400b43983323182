#pragma once

#include <QCoro/QCoroTask>

#include <optional>

#include "data/share_count_info.h"
#include "state/holders.h"

// The sharing prompt of the server, none until the first fetch succeeds. App-wide: it is never
// cleared, also not at logout.
class ShareInfoNotifier : public Notifier<std::optional<ShareCountInfo>> {
public:
    ShareInfoNotifier() : Notifier(std::nullopt) {}
    // GET "share_count" without the loading overlay; the reply becomes the state. A failure
    // reaches the caller as MoException and leaves the state as it was.
    QCoro::Task<ShareCountInfo> fetch();
};

class ShareProviders {
public:
    static const NotifierHolder<ShareInfoNotifier> shareInfo;
};
