#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "net/http_types.h"

// One day's log, ready to send.
struct OperationLogUploadPayload {
    QString day;  // yyyy-MM-dd
    int lineCount = 0;
    QByteArray file;  // gzip of the day's UTF-8 text
};

// Sends one day's operation log to the server, gzip-compressed, as a multipart form. Started by
// hand only; no retry, nothing changed locally.
class OperationLogUploader {
public:
    static constexpr qsizetype kMaxCompressedBytes = 8 * 1024 * 1024;
    static constexpr int kUploadTimeoutMs = 60000;

    using Send = std::function<QCoro::Task<>(MultipartForm form, RequestOptions options)>;
    using ReadDay = std::function<QCoro::Task<QString>(QDate day)>;

    OperationLogUploader();  // the log service and the request layer
    OperationLogUploader(ReadDay read, Send send);

    QCoro::Task<std::optional<OperationLogUploadPayload>> buildPayload(QDate day);
    QCoro::Task<> uploadDate(QDate day);

    static Send defaultSend();
    static MultipartForm buildForm(const OperationLogUploadPayload &payload);
    static int countLines(const QString &text);

private:
    ReadDay m_read;
    Send m_send;
};

namespace gzip {
// gzip stream (header included), deflate level 6, memory level 8, window bits 15.
QByteArray compress(const QByteArray &data);
}
