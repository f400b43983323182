#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Where and as whom the object-storage client uploads. The credentials are functions so that the
// secrets are read only when a request is signed and are never kept in a printable form.
struct OssClientConfig {
    QString endpoint;   // the region's host ("oss-cn-hangzhou.example.com"); a scheme is optional
    QString bucket;
    QString region;
    std::function<QString()> accessKeyId;
    std::function<QString()> accessKeySecret;
    int maxConcurrentRequests = 5;
    int stallTimeoutMs = 60000;   // a transfer that moves no data this long is aborted
};

// One PUT of a file. Emits finished() once with the outcome, then deletes itself later.
class OssPutJob : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_ok; }
    QString error() const { return m_error; }   // never carries a credential

Q_SIGNALS:
    void finished(bool ok, const QString &error);

private:
    friend class OssClient;
    explicit OssPutJob(QObject *parent) : QObject(parent) {}
    void finish(bool ok, const QString &error);

    QString m_key;
    QString m_filePath;
    bool m_finished = false;
    bool m_ok = false;
    QString m_error;
};

// A small client of the storage service: signed PUTs (the service's version-1 header signature:
// base64 HMAC-SHA1 of the string to sign under the access key secret), at most
// `maxConcurrentRequests` on the wire, further ones wait in order.
class OssClient : public QObject {
    Q_OBJECT
public:
    explicit OssClient(OssClientConfig config, QObject *parent = nullptr);
    ~OssClient() override;

    const OssClientConfig &config() const { return m_config; }

    // "https://<bucket>.<endpoint>/"; a plain-http endpoint is accepted on a loopback host only and
    // is then addressed by path ("http://127.0.0.1:8081/<bucket>/"). Empty when unusable.
    QString bucketBaseUrl() const;

    // Starts the upload of `filePath` under `key`, or queues it while the client is full.
    OssPutJob *putObject(const QString &key, const QString &filePath);

    int runningCount() const { return m_running; }
    int waitingCount() const { return int(m_waiting.size()); }

    // The parts of the version-1 signature, public so that they can be checked on their own.
    static QByteArray stringToSign(const QByteArray &verb, const QByteArray &contentMd5,
                                   const QByteArray &contentType, const QByteArray &date,
                                   const QList<QPair<QByteArray, QByteArray>> &ossHeaders,
                                   const QString &resource);
    static QByteArray signature(const QString &secret, const QByteArray &stringToSign);
    // RFC 1123 date in GMT, as the Date header wants it.
    static QByteArray httpDate(qint64 msSinceEpoch);
    static QByteArray contentTypeFor(const QString &key);

private:
    void startNext();
    void start(OssPutJob *job);
    void onReplyFinished(OssPutJob *job, QNetworkReply *reply);

    OssClientConfig m_config;
    QNetworkAccessManager *m_nam = nullptr;
    std::deque<QPointer<OssPutJob>> m_waiting;
    int m_running = 0;
};
