#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

#include "common/json_value.h"

// The server's description of the newest Windows release.
struct AppUpgradeInfo {
    QString currentVersion;
    QString upgradeLog;
    bool isForceUpgrade = false;
    QString downloadUrl;

    static AppUpgradeInfo fromJson(const JsonValue &data);

    // True when the server's release is newer than `localVersion`.
    bool requiresUpgrade(const QString &localVersion) const;
    QString displayLog() const;
    // The download page first, then the maker's web site.
    QStringList storeCandidates() const;
    // Opens the first candidate the platform accepts; toasts and gives false when none opened.
    QCoro::Task<bool> openStore() const;

    // What asks the platform to open an address (the URL launcher plugin when the root installs
    // it; QDesktopServices otherwise). An empty function restores the default.
    using UrlOpener = std::function<bool(const QUrl &url)>;
    static void setUrlOpener(UrlOpener opener);
};

// -1, 0 or 1 as `first` is older than, equal to or newer than `second`; build suffixes after "+"
// are ignored, a missing part counts as 0.
int compareAppVersion(const QString &first, const QString &second);
