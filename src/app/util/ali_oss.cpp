/*
 * Uploads a local picture to object storage through one shared client. A key is made from the path
 * and the time, the client starts a job, and the coroutine waits for its outcome or a time limit.
 * Failures are thrown; success gives the key, which objectUrl() turns into an address. init() has
 * to run first: without a client an upload throws and an address is empty.
 */
#include "util/ali_oss.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <QCoro/QCoroSignal>

#include <chrono>

#include "common/build_settings.h"
#include "common/clock.h"
#include "net/net_utils.h"

OssClient *AliOss::oss = nullptr;
// In milliseconds, and read anew for each upload.
int AliOss::uploadWaitMs = 30000;

namespace {
constexpr int kMaxExtensionLength = 8;

// The extension of the file's own name: folder names never count, and anything but a short run of
// letters and digits is dropped so the key stays a plain name.
QString extensionOf(const QString &localPath) {
    // Both separators count. With neither present this is -1 and the name starts at 0. "a.b/photo"
    // has no extension, "a.b/x.JPG" gives "JPG" with its case kept.
    const int slash = std::max(localPath.lastIndexOf(QLatin1Char('/')), localPath.lastIndexOf(QLatin1Char('\\')));
    const QString name = localPath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    const QString ext = name.mid(dot + 1);
    if (ext.isEmpty() || ext.size() > kMaxExtensionLength) return {};
    for (const QChar c : ext) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!ok) return {};
    }
    return ext;
}
}  // namespace

void AliOss::init() {
    OssClientConfig config;
    config.endpoint = BuildSettings::ossEndpoint();
    config.bucket = BuildSettings::ossBucket();
    config.region = BuildSettings::ossRegion();
    // The keys are passed as functions, so they are read when called and not copied here.
    config.accessKeyId = [] { return BuildSettings::ossAccessKeyId(); };
    config.accessKeySecret = [] { return BuildSettings::ossAccessKeySecret(); };
    config.maxConcurrentRequests = 5;
    init(std::move(config));
}

// Replaces an existing client, which is deleted first; pointers to the old one must not be kept.
// The application object owns the new one.
void AliOss::init(OssClientConfig config) {
    delete oss;
    oss = new OssClient(std::move(config), QCoreApplication::instance());
}

// The time is part of the hash, so the same file uploaded at another millisecond gets another key.
QString AliOss::objectKey(const QString &localPath, qint64 msSinceEpoch) {
    const QString hash = net_utils::generateMd5(localPath + QString::number(msSinceEpoch));
    const QString ext = extensionOf(localPath);
    return ext.isEmpty() ? hash : hash + QLatin1Char('.') + ext;
}

QString AliOss::objectUrl(const QString &key) {
    if (!oss) return {};
    const QString base = oss->bucketBaseUrl();
    return base.isEmpty() ? QString() : base + key;
}

QCoro::Task<QString> AliOss::uploadImage(QString localPath) {
    if (localPath.isEmpty() || !QFileInfo(localPath).isFile()) throw AliOssUploadException(kFileMissing);
    const QString key = objectKey(localPath, Clock::nowMs());
    if (!oss) throw AliOssUploadException(kFailed);

    OssPutJob *job = oss->putObject(key, localPath);
    // The job emits its outcome from the event loop, never before this await is connected.
    auto wait = qCoro(job, &OssPutJob::finished, std::chrono::milliseconds(uploadWaitMs));
    const auto outcome = co_await std::move(wait);
    // An empty outcome means the time ran out before the job finished.
    if (!outcome.has_value()) throw AliOssUploadException(kTimedOut);
    // The first value tells success, the second holds details that are only logged; the caller
    // sees kFailed.
    if (!std::get<0>(*outcome)) {
        qDebug() << "photo upload failed:" << std::get<1>(*outcome);
        throw AliOssUploadException(kFailed);
    }
    co_return key;
}
