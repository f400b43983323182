/*
 * Fetches the sharing prompt and keeps the latest reply as the notifier's state.
 */
#include "data/share_providers.h"

#include "net/net_utils.h"

QCoro::Task<ShareCountInfo> ShareInfoNotifier::fetch() {
    const LivenessToken alive = livenessToken();
    auto request = NetUtils::requestData<ShareCountInfo>(Method::Get, QStringLiteral("share_count"));
    const std::optional<ShareCountInfo> info = co_await std::move(request);
    // The notifier may be gone after the wait; the caller still gets its reply.
    if (alive)
        setState(*info);
    co_return *info;
}

const NotifierHolder<ShareInfoNotifier> ShareProviders::shareInfo{{.name = QStringLiteral("shareInfo")}};
