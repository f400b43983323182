// Uploads a 10 MB day of operation log through the uploader and prints the longest stall of the
// UI thread while it runs (a 1 ms timer measures the gaps), beside what compressing the same text
// on the UI thread would cost.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cstdio>

#include "util/operation_log/operation_log_uploader.h"

namespace {

QString dayOfLog(qsizetype bytes) {
    QString text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("09:%1:%2|r|s=0|page=/sale_list_page|buyer_id=%3|amount=%4.50|note=第%3车\n")
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 997)
                    .arg(i % 5000);
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString text = dayOfLog(10 * 1024 * 1024);

    QElapsedTimer inline_;
    inline_.start();
    const QByteArray gz = gzip::compress(text.toUtf8());
    const qint64 inlineMs = inline_.elapsed();

    qint64 sentBytes = 0;
    OperationLogUploader uploader([&text](QDate) -> QCoro::Task<QString> { co_return text; },
                                  [&sentBytes](MultipartForm form, RequestOptions) -> QCoro::Task<> {
                                      for (const FormField &field : form.fields)
                                          sentBytes += field.isFile() ? field.file->size() : field.value.size();
                                      QTimer wire;
                                      wire.setSingleShot(true);
                                      wire.start(20);
                                      co_await wire;
                                  });

    // The gaps between ticks of a 1 ms timer are the stalls of the UI thread.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    clock.start();
    ticker.start();
    QElapsedTimer total;
    total.start();
    QCoro::waitFor(uploader.uploadDate(QDate(2024, 6, 5)));
    const qint64 totalMs = total.elapsed();
    ticker.stop();

    std::printf("log text chars:                  %lld\n", static_cast<long long>(text.size()));
    std::printf("gzip bytes:                      %lld\n", static_cast<long long>(gz.size()));
    std::printf("compress on the UI thread ms:    %lld\n", static_cast<long long>(inlineMs));
    std::printf("upload total ms:                 %lld\n", static_cast<long long>(totalMs));
    std::printf("longest UI-thread stall ms:      %lld (target <= 50)\n", static_cast<long long>(longest));
    std::printf("form bytes sent:                 %lld\n", static_cast<long long>(sentBytes));
    return 0;
}
