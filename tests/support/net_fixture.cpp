/*
 * Connects tests to the fake server: fixed header sources go into the interceptors, and the
 * request layer gets its base address through the environment.
 */
#include "support/net_fixture.h"

#include <QtGlobal>

#include "common/build_settings.h"

AuthInterceptor::Sources fixedAuthSources(const QString &token, qint64 bookId) {
    AuthInterceptor::Sources s;
    // Only a null token counts as absent; an empty one that isn't null is still handed over.
    s.token = [token]() -> std::optional<QString> { return token.isNull() ? std::nullopt : std::optional<QString>(token); };
    s.bookId = [bookId] { return bookId; };
    s.deviceModel = [] { return std::optional<QString>(QStringLiteral("PC-1")); };
    s.systemVersion = [] { return std::optional<QString>(QStringLiteral("10.0.19045")); };
    s.deviceId = [] { return std::optional<QString>(QStringLiteral("host-a")); };
    s.appVersionName = [] { return std::optional<QString>(QStringLiteral("2.0.21+1")); };
    // Both keys are read at each call, so sources built before configureNetFor reloads the
    // settings still see the reloaded ones.
    s.apiKey = [] { return BuildSettings::apiKey(); };
    s.signingKey = [] { return BuildSettings::signingKey(); };
    return s;
}

void configureNetFor(const FakeApi &api, const AuthInterceptor::Sources &sources, net_utils::Timeouts timeouts) {
    // Must be set before the reload for the new settings to pick it up.
    qputenv("MIROLTA_BASE_URL", api.baseUrl().toUtf8());
    BuildSettings::reload();
    net_utils::configNet({std::make_shared<AuthInterceptor>(sources), std::make_shared<OperationLogInterceptor>()});
    net_utils::setTimeouts(timeouts);
}

void answerListsEmpty(FakeApi &api) {
    api.on("goods_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    api.on("buyer_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
}
