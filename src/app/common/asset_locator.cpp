/*
 * Turns an asset name into a path on disk by trying places in a fixed order: the environment
 * folder, the folder set through setAssetsDir, then the program's folder and its parents. The
 * first place where the file exists wins; a miss falls through to the next.
 */
#include "common/asset_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AssetLocator {

namespace {
QString &assetsDir() {
    static QString dir;
    return dir;
}
}  // namespace

void setAssetsDir(const QString &dir) { assetsDir() = dir; }

QString resolve(const QString &relative) {
    // Refuses ".." anywhere in the name, even inside a file name such as "a..b.png".
    if (relative.isEmpty() || relative.contains(QLatin1String(".."))) return {};
    QString rest = relative;
    if (rest.startsWith(QLatin1String("assets/"))) rest = rest.mid(7);

    const QByteArray env = qgetenv("MIROLTA_ASSETS_DIR");
    if (!env.isEmpty()) {
        const QString p = QDir(QString::fromLocal8Bit(env)).filePath(rest);
        if (QFileInfo::exists(p)) return p;
    }
    if (!assetsDir().isEmpty()) {
        const QString p = QDir(assetsDir()).filePath(rest);
        if (QFileInfo::exists(p)) return QFileInfo(p).absoluteFilePath();
    }
    if (!QCoreApplication::instance()) return {};
    QDir dir(QCoreApplication::applicationDirPath());
    // Covers the program's folder and up to five parents, trying data/assets before assets at each
    // level.
    for (int up = 0; up < 6; ++up) {
        for (const char *sub : {"data/assets", "assets"}) {
            const QString p = dir.filePath(QLatin1String(sub) + QLatin1Char('/') + rest);
            if (QFileInfo::exists(p)) return QFileInfo(p).absoluteFilePath();
        }
        if (!dir.cdUp()) break;
    }
    return {};
}

}  // namespace AssetLocator
