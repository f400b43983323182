/*
 * Gets a picture by its address, with a copy on disk in front of the network. load() refuses
 * unsuitable addresses, tries the file named by cacheFileFor(), and only then downloads, decodes
 * and stores the received bytes. Refusals, failed requests and undecodable data all end in a null
 * image. Disk reads, decoding and writing run inline; the coroutine suspends only while it waits
 * for the reply.
 */
#include "util/network_image_cache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

namespace {

// Created on first use and never deleted, so no static destructor touches it at exit. It belongs
// to the thread of the first call, and later requests must come from that same thread.
QNetworkAccessManager &network() {
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

QImage decode(QIODevice *device) {
    QImageReader reader(device);
    // Applies the orientation stored in the picture's metadata, so a photo taken sideways comes
    // out upright.
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace

QString NetworkImageCache::cacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("image_cache"));
}

QString NetworkImageCache::cacheFileFor(const QString &url) {
    const QByteArray hash = QCryptographicHash::hash(url.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(cacheFolder()).filePath(QString::fromLatin1(hash));
}

QCoro::Task<QImage> NetworkImageCache::load(QString url) {
    url = url.trimmed();
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // A server field: only web addresses are fetched (no local files or resources).
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return QImage();

    const QString path = cacheFileFor(url);
    {
        QFile cached(path);
        if (cached.open(QIODevice::ReadOnly)) {
            const QImage image = decode(&cached);
            if (!image.isNull()) co_return image;
            // Closed before removal because Windows does not delete a file that is still open.
            cached.close();
            QFile::remove(path);  // unreadable: fetch it again
        }
    }

    QNetworkRequest request(address);
    request.setTransferTimeout(kTimeoutMs);
    // The guarded pointer turns null if the reply is destroyed during the wait, which the check
    // after the co_await relies on.
    QPointer<QNetworkReply> reply = network().get(request);
    {
        auto finishing = qCoro(reply.data()).waitForFinished();
        co_await std::move(finishing);
    }
    if (!reply) co_return QImage();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the status attribute converts to 0, which falls outside 200 to 299.
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    QByteArray bytes = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (bytes.isEmpty()) co_return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = decode(&buffer);
    if (image.isNull()) co_return QImage();

    // Kept only once it decodes; a failed write just means the next view downloads again.
    if (QDir().mkpath(cacheFolder())) {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a partial write
        // never appears under the cache name.
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) out.commit();
        else out.cancelWriting();
    }
    co_return image;
}
