/*
 * Uploads files to object storage with signed PUT requests, a limited number at a time. putObject
 * creates a job and queues it; startNext takes jobs from m_waiting to start, which reads the file,
 * signs the request and sends it; onReplyFinished settles the job and calls startNext again to
 * fill the free slot. m_running counts requests handed to the network manager: it rises in start
 * and falls in onReplyFinished. The queue and the counter have no lock, so calls belong on the
 * client's own thread.
 */
#include "util/oss_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>

#include <algorithm>

#include "common/clock.h"

void OssPutJob::finish(bool ok, const QString &error) {
    if (m_finished) return;
    m_finished = true;
    m_ok = ok;
    m_error = error;
    // The result fields are set before the signal, so a connected slot can already read
    // succeeded() and error().
    Q_EMIT finished(ok, error);
    // Gone a turn later, through a call queued behind the waiter's: a deferred deletion can be
    // flushed ahead of queued calls (a nested wait does so), and the waiter's call, bound to this
    // job, would die with it.
    QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
}

OssClient::OssClient(OssClientConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_nam(new QNetworkAccessManager(this)) {
    // With a limit of zero or less the loop in startNext would never start a job, and uploads
    // would wait forever.
    if (m_config.maxConcurrentRequests < 1) m_config.maxConcurrentRequests = 1;
}

OssClient::~OssClient() = default;

QString OssClient::bucketBaseUrl() const {
    QString endpoint = m_config.endpoint.trimmed();
    while (endpoint.endsWith(QLatin1Char('/'))) endpoint.chop(1);
    if (endpoint.isEmpty() || m_config.bucket.isEmpty()) return {};
    if (!endpoint.contains(QLatin1String("://")))
        return QStringLiteral("https://") + m_config.bucket + QLatin1Char('.') + endpoint + QLatin1Char('/');

    const QUrl url(endpoint);
    if (!url.isValid() || url.host().isEmpty()) return {};
    // port() is -1 when the endpoint names none. Only host and port are carried over, so a path in
    // the endpoint is dropped.
    const QString hostPort = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    if (url.scheme() == QLatin1String("https"))
        return QStringLiteral("https://") + m_config.bucket + QLatin1Char('.') + hostPort + QLatin1Char('/');
    // Plain http would expose the photo and the signed headers; only a local stand-in gets it.
    const QHostAddress address(url.host());
    // "localhost" is a name and not an IP literal, so QHostAddress is null for it and it needs its
    // own test.
    const bool loopback = url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    if (url.scheme() == QLatin1String("http") && loopback)
        return QStringLiteral("http://") + hostPort + QLatin1Char('/') + m_config.bucket + QLatin1Char('/');
    return {};
}

QByteArray OssClient::stringToSign(const QByteArray &verb, const QByteArray &contentMd5, const QByteArray &contentType,
                                   const QByteArray &date, const QList<QPair<QByteArray, QByteArray>> &ossHeaders,
                                   const QString &resource) {
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto &h : ossHeaders) {
        // Names are lowercased before the filter and the sort, so the caller's spelling does not
        // affect the signed text.
        const QByteArray name = h.first.trimmed().toLower();
        if (name.startsWith("x-oss-")) headers.append({name, h.second.trimmed()});
    }
    std::sort(headers.begin(), headers.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray text = verb + '\n' + contentMd5 + '\n' + contentType + '\n' + date + '\n';
    for (const auto &h : headers) text += h.first + ':' + h.second + '\n';
    // The resource ends the text without a newline. With no x-oss- headers it comes directly after
    // the date line, which makes five lines in all.
    text += resource.toUtf8();
    return text;
}

QByteArray OssClient::signature(const QString &secret, const QByteArray &stringToSign) {
    // The raw 20-byte digest is encoded, not its hex form, which gives 28 base64 characters.
    return QMessageAuthenticationCode::hash(stringToSign, secret.toUtf8(), QCryptographicHash::Sha1).toBase64();
}

QByteArray OssClient::httpDate(qint64 msSinceEpoch) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc());
    // The C locale keeps day and month names in English whatever the user's language. Zero
    // milliseconds gives "Thu, 01 Jan 1970 00:00:00 GMT".
    return QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

QByteArray OssClient::contentTypeFor(const QString &key) {
    const QString ext = key.section(QLatin1Char('.'), -1).toLower();
    // Without a dot, section returns the whole key, so a key that is just "jpg" would otherwise
    // pass as an image.
    if (!key.contains(QLatin1Char('.'))) return "application/octet-stream";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return "image/jpeg";
    if (ext == QLatin1String("png")) return "image/png";
    if (ext == QLatin1String("gif")) return "image/gif";
    if (ext == QLatin1String("webp")) return "image/webp";
    if (ext == QLatin1String("heic")) return "image/heic";
    if (ext == QLatin1String("bmp")) return "image/bmp";
    return "application/octet-stream";
}

OssPutJob *OssClient::putObject(const QString &key, const QString &filePath) {
    auto *job = new OssPutJob(this);
    job->m_key = key;
    // Only the path is stored; the file is read when the job starts, so it must stay in place
    // until then.
    job->m_filePath = filePath;
    m_waiting.push_back(job);
    // Started from the event loop so a caller always sees finished() after it connected.
    QMetaObject::invokeMethod(this, &OssClient::startNext, Qt::QueuedConnection);
    return job;
}

void OssClient::startNext() {
    while (m_running < m_config.maxConcurrentRequests && !m_waiting.empty()) {
        // The queue holds QPointers, so a job deleted while waiting shows up as null and is
        // skipped.
        QPointer<OssPutJob> job = m_waiting.front();
        m_waiting.pop_front();
        // A job that fails inside start does not raise m_running, so the loop goes straight on to
        // the next one.
        if (job) start(job);
    }
}

void OssClient::start(OssPutJob *job) {
    const QString base = bucketBaseUrl();
    // This tests whether the credential functions are set, not what they return.
    if (base.isEmpty() || !m_config.accessKeyId || !m_config.accessKeySecret) {
        job->finish(false, QStringLiteral("storage endpoint or credentials not configured"));
        return;
    }
    QFile file(job->m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        job->finish(false, QStringLiteral("cannot read the file: ") + file.errorString());
        return;
    }
    // The whole body is held in memory, since its MD5 must be known before the headers are signed.
    const QByteArray body = file.readAll();
    file.close();

    const QByteArray contentMd5 = QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64();
    const QByteArray contentType = contentTypeFor(job->m_key);
    // Taken once, because the signed date and the Date header must be identical; the same goes for
    // the MD5 and content type.
    const QByteArray date = httpDate(Clock::nowMs());
    // The signed resource includes the bucket in both address styles, even when the URL carries it
    // in the host name.
    const QString resource = QLatin1Char('/') + m_config.bucket + QLatin1Char('/') + job->m_key;
    const QByteArray toSign = stringToSign("PUT", contentMd5, contentType, date, {}, resource);
    const QByteArray authorization =
        "OSS " + m_config.accessKeyId().toUtf8() + ':' + signature(m_config.accessKeySecret(), toSign);

    QNetworkRequest request(QUrl(base + job->m_key));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("Content-MD5", contentMd5);
    request.setRawHeader("Date", date);
    request.setRawHeader("Authorization", authorization);
    request.setTransferTimeout(m_config.stallTimeoutMs);

    ++m_running;
    QNetworkReply *reply = m_nam->put(request, body);
    // The job may be deleted during the transfer; the guard then turns null, and the reply still
    // frees its slot.
    QPointer<OssPutJob> guard(job);
    connect(reply, &QNetworkReply::finished, this, [this, guard, reply] { onReplyFinished(guard, reply); });
}

void OssClient::onReplyFinished(OssPutJob *job, QNetworkReply *reply) {
    // Lowered before the job is finished, so a slot reading runningCount() already sees the free
    // place.
    --m_running;
    reply->deleteLater();
    // Without an HTTP answer the attribute is missing and converts to 0, which leads to the
    // "transfer failed" branch below. A 403 is reported by its status instead.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The refusal body can echo the key id and the signed text, so only the status is kept.
    if (job) {
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            job->finish(true, {});
        else if (status > 0)
            job->finish(false, QStringLiteral("storage service answered HTTP %1").arg(status));
        else
            job->finish(false, QStringLiteral("transfer failed (%1)").arg(int(reply->error())));
    }
    startNext();
}
