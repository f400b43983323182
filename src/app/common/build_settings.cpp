/*
 * Loads the settings together on the first getter call that needs them and serves copies from that
 * snapshot until reload() drops it. A value comes from its environment variable when that is set,
 * otherwise from the built-in default; the company, product and version names are build constants
 * outside the snapshot. Only the base URL is checked. One mutex guards the snapshot, so getters
 * and reload() may run on different threads.
 */
#include "common/build_settings.h"

#include <QHostAddress>
#include <QUrl>
#include <QtGlobal>

#include <mutex>

#include "build_settings_values.h"

namespace BuildSettings {
namespace {

struct Values {
    // Has a value only when the base URL was refused; baseUrl is then empty.
    std::optional<QString> baseUrlProblem;
    QString baseUrl, apiKey, signingKey, ossEndpoint, ossRegion, ossBucket, ossAccessKeyId,
        ossAccessKeySecret, wechatAppId, crashReportEndpoint, websiteUrl, supportName, supportPhone;
};

// "…/v2" ends in "v2/" once its slash is added.
QString completed(const QString &url) { return url.endsWith(u'/') ? url : url + u'/'; }

// A variable that is set but empty still wins over the default, so a setting can be blanked out.
QString fromEnv(const char *name, const char *fallback) {
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(fallback);
}

// Runs with g_mutex held, so it must not call the public getters: a std::mutex cannot be locked
// twice by the same thread.
Values load() {
    Values v;
    const QString base = fromEnv("MIROLTA_BASE_URL", MIROLTA_DEFAULT_BASE_URL);
    if (isAcceptableBaseUrl(base)) {
        v.baseUrl = completed(base);
    } else {
        v.baseUrl.clear();
        // The value itself is not repeated: it may carry a password.
        v.baseUrlProblem =
            QStringLiteral("MIROLTA_BASE_URL 无效：须为 https 地址（http 仅限本机回环地址），路径以 v2/ 结尾");
    }
    v.apiKey = fromEnv("MIROLTA_API_KEY", MIROLTA_DEFAULT_API_KEY);
    v.signingKey = fromEnv("MIROLTA_SIGNING_KEY", MIROLTA_DEFAULT_SIGNING_KEY);
    v.ossEndpoint = fromEnv("MIROLTA_OSS_ENDPOINT", MIROLTA_DEFAULT_OSS_ENDPOINT);
    v.ossRegion = fromEnv("MIROLTA_OSS_REGION", MIROLTA_DEFAULT_OSS_REGION);
    v.ossBucket = fromEnv("MIROLTA_OSS_BUCKET", MIROLTA_DEFAULT_OSS_BUCKET);
    v.ossAccessKeyId = fromEnv("MIROLTA_OSS_ACCESS_KEY_ID", MIROLTA_DEFAULT_OSS_ACCESS_KEY_ID);
    v.ossAccessKeySecret = fromEnv("MIROLTA_OSS_ACCESS_KEY_SECRET", MIROLTA_DEFAULT_OSS_ACCESS_KEY_SECRET);
    v.wechatAppId = fromEnv("MIROLTA_WECHAT_APP_ID", MIROLTA_DEFAULT_WECHAT_APP_ID);
    v.crashReportEndpoint = fromEnv("MIROLTA_CRASH_REPORT_ENDPOINT", MIROLTA_DEFAULT_CRASH_REPORT_ENDPOINT);
    v.websiteUrl = fromEnv("MIROLTA_WEBSITE_URL", MIROLTA_DEFAULT_WEBSITE_URL);
    v.supportName = fromEnv("MIROLTA_SUPPORT_NAME", MIROLTA_DEFAULT_SUPPORT_NAME);
    v.supportPhone = fromEnv("MIROLTA_SUPPORT_PHONE", MIROLTA_DEFAULT_SUPPORT_PHONE);
    return v;
}

std::mutex g_mutex;
// Null until the first load and again after reload().
Values *g_values = nullptr;

// Returns a copy made under the lock, so a caller's values survive a reload() that deletes the
// snapshot. Two getter calls with a reload between them can see different settings.
Values values() {
    std::lock_guard lock(g_mutex);
    if (!g_values)
        g_values = new Values(load());
    return *g_values;
}

}  // namespace

bool isAcceptableBaseUrl(const QString &url) {
    // The slash is added before parsing so the path check meets a single form: "/v2" is tested as
    // "/v2/".
    const QUrl u(completed(url.trimmed()), QUrl::StrictMode);
    // Surrounding spaces are refused, not trimmed, because load() keeps the text as it was given.
    if (url.trimmed() != url || !u.isValid() || u.host().isEmpty() || u.hasQuery() || u.hasFragment() ||
        !u.userInfo().isEmpty())
        return false;
    // The leading slash makes v2 a whole path segment: "/api/v2/" passes and "/apiv2/" does not.
    if (!u.path().endsWith(QLatin1String("/v2/")))
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    if (u.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(u.host());
    return !address.isNull() && address.isLoopback();
}

void reload() {
    std::lock_guard lock(g_mutex);
    delete g_values;
    g_values = nullptr;
}

QString baseUrl() { return values().baseUrl; }
std::optional<QString> baseUrlProblem() { return values().baseUrlProblem; }
QString apiKey() { return values().apiKey; }
QString signingKey() { return values().signingKey; }
QString ossEndpoint() { return values().ossEndpoint; }
QString ossRegion() { return values().ossRegion; }
QString ossBucket() { return values().ossBucket; }
QString ossAccessKeyId() { return values().ossAccessKeyId; }
QString ossAccessKeySecret() { return values().ossAccessKeySecret; }
QString wechatAppId() { return values().wechatAppId; }
QString crashReportEndpoint() { return values().crashReportEndpoint; }
QString websiteUrl() { return values().websiteUrl; }
QString supportName() { return values().supportName; }
QString supportPhone() { return values().supportPhone; }
QString companyName() { return QStringLiteral(MIROLTA_COMPANY_NAME); }
QString productName() { return QStringLiteral(MIROLTA_PRODUCT_NAME); }
QString versionName() { return QStringLiteral(MIROLTA_VERSION_NAME); }

}  // namespace BuildSettings
