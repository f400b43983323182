/*
 * Reads one day's log text, packs it as gzip with a line count and posts it as a multipart form.
 * uploadDate drives the steps: buildPayload fetches and compresses, buildForm names the form
 * parts, and the send function does the transfer. Reading and sending are functions given to the
 * constructor, so the packing logic does not depend on the log service or the network.
 */
#include "util/operation_log/operation_log_uploader.h"

#include <zlib.h>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "common/mo_exception.h"
#include "net/net_utils.h"
#include "util/mo_date_utils.h"
#include "util/operation_log/operation_log_service.h"

namespace gzip {

QByteArray compress(const QByteArray &data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip init failed");
    QByteArray out;
    // Sized for the worst case, so that one deflate call with Z_FINISH can complete without a loop
    // that grows the buffer.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    // Released before the result is checked, so the throw below does not leak the zlib state.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzip failed");
    out.resize(written);
    return out;
}

}  // namespace gzip

OperationLogUploader::OperationLogUploader()
    : OperationLogUploader([](QDate day) { return OperationLogService::instance().readPlaintextForDate(day); },
                           defaultSend()) {}

OperationLogUploader::OperationLogUploader(ReadDay read, Send send) : m_read(std::move(read)), m_send(std::move(send)) {}

int OperationLogUploader::countLines(const QString &text) {
    int count = 0;
    // Stored lines end in a newline, so the split leaves an empty last piece: two lines give three
    // pieces and count as 2.
    for (const QStringView piece : QStringView(text).split(u'\n'))
        if (!piece.trimmed().isEmpty())
            ++count;
    return count;
}

QCoro::Task<std::optional<OperationLogUploadPayload>> OperationLogUploader::buildPayload(QDate day) {
    auto reading = m_read(day);
    const QString text = co_await std::move(reading);
    // A view: trimming a copy of megabytes would hold up the window.
    if (QStringView(text).trimmed().isEmpty())
        co_return std::nullopt;
    // A day's log runs to megabytes: counting and compressing it would hold up the window.
    QFuture<OperationLogUploadPayload> packing = QtConcurrent::run([text, day] {
        OperationLogUploadPayload p;
        p.day = day.toString(QStringLiteral("yyyy-MM-dd"));
        p.lineCount = countLines(text);
        p.file = gzip::compress(text.toUtf8());
        return p;
    });
    OperationLogUploadPayload payload = co_await packing;
    // The limit applies to the compressed size; exactly 8388608 bytes still passes.
    if (payload.file.size() > kMaxCompressedBytes)
        throw MoException(9999, QStringLiteral("当天日志过大，请联系客服"));
    co_return payload;
}

MultipartForm OperationLogUploader::buildForm(const OperationLogUploadPayload &payload) {
    MultipartForm form;
    form.addText(QStringLiteral("date"), payload.day);
    form.addText(QStringLiteral("line_count"), QString::number(payload.lineCount));
    form.addFile(QStringLiteral("file"), payload.file,
                 QStringLiteral("operation_log_") + payload.day + QStringLiteral(".log.gz"));
    return form;
}

QCoro::Task<> OperationLogUploader::uploadDate(QDate day) {
    auto building = buildPayload(day);
    const std::optional<OperationLogUploadPayload> payload = co_await std::move(building);
    // buildPayload returns nothing for a blank day; here that becomes an error, so the caller
    // learns that nothing was sent.
    if (!payload)
        throw MoException(9999, QStringLiteral("当天没有操作日志"));
    RequestOptions options;
    options.sendTimeoutMs = kUploadTimeoutMs;
    options.receiveTimeoutMs = kUploadTimeoutMs;
    auto sending = m_send(buildForm(*payload), options);
    co_await std::move(sending);
}

OperationLogUploader::Send OperationLogUploader::defaultSend() {
    // The lambda captures nothing and takes its parameters by value, so the coroutine stays valid
    // after the function object that started it is gone.
    return [](MultipartForm form, RequestOptions options) -> QCoro::Task<> {
        RequestArgs args;
        args.form = std::move(form);
        args.options = std::move(options);
        args.isShowLoading = true;
        auto request = NetUtils::requestData<JsonValue>(Method::Post, QStringLiteral("upload_operation_log"), args);
        co_await std::move(request);
    };
}
