#pragma once

#include <QString>

#include <optional>

// Settings of the build. Each value comes from the CMake cache and can be replaced at start by an
// environment variable of the same name (MIROLTA_BASE_URL, MIROLTA_API_KEY, ...).
// Secrets among them (signing key, object-storage secret) must never be logged.
namespace BuildSettings {

QString baseUrl();             // ends in "v2/"; plain http only for loopback hosts; empty when refused
QString apiKey();
QString signingKey();
QString ossEndpoint();
QString ossRegion();
QString ossBucket();
QString ossAccessKeyId();
QString ossAccessKeySecret();
QString wechatAppId();
QString crashReportEndpoint();
QString websiteUrl();
QString supportName();         // the support contact of the about and reward pages
QString supportPhone();
QString companyName();
QString productName();
QString versionName();

// True when `url` may serve as the API base: https anywhere, http only on a loopback address,
// and a path ending in "v2/" ("…/v2" counts, the slash is added).
bool isAcceptableBaseUrl(const QString &url);
// Why the base URL in effect (MIROLTA_BASE_URL, else the build's) is refused, naming the variable
// and the rule; none when it is fine. A refused base URL stops the start: no request may go out
// with the stored token to an address nobody chose.
std::optional<QString> baseUrlProblem();

// Re-reads the environment; tests call it after changing a variable.
void reload();

}  // namespace BuildSettings
