/*
 * Turns the server's answer into a release description, compares versions and opens the download
 * page. The texts are trimmed on reading, so an empty one later means the server gave nothing
 * usable. Versions are compared as lists of numbers, not as text. Opening tries the addresses in
 * order until one is accepted and otherwise shows a toast naming the web site.
 */
#include "upgrade/app_upgrade_info.h"

#include <QDebug>
#include <QDesktopServices>
#include <QRegularExpression>

#include <exception>

#include "common/build_settings.h"
#include "net/json_utils.h"
#include "util/toast.h"

namespace {

// One opener for the whole process, created on first use; while it is empty, QDesktopServices is
// used.
AppUpgradeInfo::UrlOpener &urlOpener() {
    static AppUpgradeInfo::UrlOpener opener;
    return opener;
}

// Reads the leading digits of each part: "1.2.3+45" gives 1, 2, 3 and "2.0-beta" gives 2, 0. A
// part without leading digits or too large for 64 bits counts as 0, so "v1.2" gives 0, 2.
QList<qint64> _versionParts(const QString &version) {
    QString text = version;
    const int plus = text.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        text = text.left(plus);
    text = text.trimmed();
    QList<qint64> parts;
    if (text.isEmpty())
        return parts;
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
    const QStringList pieces = text.split(QLatin1Char('.'));
    for (const QString &piece : pieces) {
        const QRegularExpressionMatch m = leadingDigits.match(piece.trimmed());
        bool ok = false;
        const qint64 n = m.hasMatch() ? m.captured(0).toLongLong(&ok) : 0;
        parts.append(ok ? n : 0);
    }
    return parts;
}

QString websiteHost() {
    const QString site = BuildSettings::websiteUrl();
    const QUrl url(site);
    // An address written without a scheme has no host for QUrl, so the text itself is used below.
    if (!url.host().isEmpty())
        return url.host();
    QString rest = site;
    const int sep = rest.indexOf(QStringLiteral("://"));
    if (sep >= 0)
        rest = rest.mid(sep + 3);
    return rest;
}

}  // namespace

// Numbers decide, so "1.9" is older than "1.10", and "1.2" equals "1.2.0". An empty second version
// gives 0, while an empty first one counts as all zeros.
int compareAppVersion(const QString &first, const QString &second) {
    const QList<qint64> a = _versionParts(first);
    const QList<qint64> b = _versionParts(second);
    if (b.isEmpty())
        return 0;
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a.size() ? a.at(i) : 0;
        const qint64 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

AppUpgradeInfo AppUpgradeInfo::fromJson(const JsonValue &data) {
    AppUpgradeInfo info;
    info.currentVersion = JsonUtils::asString(data.value(QStringLiteral("current_version"))).trimmed();
    info.upgradeLog = JsonUtils::asString(data.value(QStringLiteral("upgrade_log"))).trimmed();
    const JsonValue force = data.value(QStringLiteral("is_force_upgrade"));
    // Accepts a boolean or a number, of which only 1 forces the upgrade.
    info.isForceUpgrade = force.isBool() ? force.toBool() : JsonUtils::asInt(force) == 1;
    info.downloadUrl = JsonUtils::asString(data.value(QStringLiteral("download_url"))).trimmed();
    return info;
}

bool AppUpgradeInfo::requiresUpgrade(const QString &localVersion) const {
    return !currentVersion.isEmpty() && compareAppVersion(localVersion, currentVersion) < 0;
}

QString AppUpgradeInfo::displayLog() const {
    if (!upgradeLog.isEmpty())
        return upgradeLog;
    return isForceUpgrade ? QStringLiteral("官网已发布新版本，请下载更新后继续使用。")
                          : QStringLiteral("官网已发布新版本，建议下载更新后继续使用。");
}

QStringList AppUpgradeInfo::storeCandidates() const {
    QStringList list;
    if (!downloadUrl.isEmpty())
        list.append(downloadUrl);
    const QString site = BuildSettings::websiteUrl();
    // A download address equal to the site is not listed twice, which would only repeat a failed
    // attempt.
    if (!site.isEmpty() && (list.isEmpty() || list.first() != site))
        list.append(site);
    return list;
}

// Nothing is awaited inside, so the loop has finished by the time the caller receives the task.
QCoro::Task<bool> AppUpgradeInfo::openStore() const {
    const QStringList candidates = storeCandidates();
    for (const QString &candidate : candidates) {
        const QUrl url(candidate, QUrl::StrictMode);
        // Addresses come from the server: only web pages are handed to the platform.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            continue;
        try {
            const UrlOpener &opener = urlOpener();
            // A refusal and an exception both lead on to the next candidate.
            const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
            if (opened)
                co_return true;
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("open store failed: ") + candidate + QLatin1Char(' ') +
                                      QString::fromUtf8(e.what());
        } catch (...) {
            qDebug().noquote() << QStringLiteral("open store failed: ") + candidate + QStringLiteral(" unknown error");
        }
    }
    Toast::show(QStringLiteral("无法打开官网，请手动访问 ") + websiteHost());
    co_return false;
}

void AppUpgradeInfo::setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }
