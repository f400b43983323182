#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

#include "util/oss_client.h"

// A failed photo upload; `message` is the text shown to the user.
class AliOssUploadException : public std::exception {
public:
    explicit AliOssUploadException(const QString &message) : message(message), m_what(message.toUtf8()) {}
    const char *what() const noexcept override { return m_what.constData(); }

    QString message;

private:
    QByteArray m_what;
};

// Voucher photos go straight to the storage bucket; the sale line keeps only the address.
class AliOss {
public:
    static inline const QString kFileMissing = QStringLiteral("文件不存在，无法上传");
    static inline const QString kTimedOut = QStringLiteral("图片上传超时，请稍后重试");
    static inline const QString kFailed = QStringLiteral("图片上传失败，请稍后重试");

    // The one client, made by init().
    static OssClient *oss;
    // How long uploadImage waits for the storage service; tests shorten it.
    static int uploadWaitMs;

    // Creates the client from the build settings.
    static void init();
    // Creates the client from `config` (tests point it at a local stand-in).
    static void init(OssClientConfig config);

    // Uploads the file and gives its object key; throws AliOssUploadException. An upload that runs
    // out of time is not cancelled, only no longer waited for.
    static QCoro::Task<QString> uploadImage(QString localPath);

    // md5(path + ms) and, when the file's own name has one, "." + its extension as written.
    static QString objectKey(const QString &localPath, qint64 msSinceEpoch);
    // The public address of an uploaded object: the bucket's base URL + the key.
    static QString objectUrl(const QString &key);
};
