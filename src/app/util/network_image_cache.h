#pragma once

#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

// Pictures from the server, kept on disk in a cache folder of the app data. A cached file is
// named by the SHA-256 of the address, so an address never becomes a path.
class NetworkImageCache {
public:
    static constexpr int kTimeoutMs = 30000;

    static QString cacheFolder();
    // The cache file of `url` (which need not exist).
    static QString cacheFileFor(const QString &url);

    // The picture at `url` (http or https only): from the cache when it holds a readable copy,
    // else downloaded and kept. A null image when it cannot be had.
    static QCoro::Task<QImage> load(QString url);
};
