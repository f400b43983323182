// Uploads a 10 MB day of operation log through the uploader and prints the longest stall of the
// UI thread while it runs (a 1 ms timer measures the gaps) and how much of it the thread ran,
// beside what compressing the same text on the UI thread would cost. Usage: bench_settings [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cstdio>

#include "support/bench_helpers.h"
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

// The longest gap between ticks of a 1 ms timer while `run` goes on: how long the window's thread
// stood still, and how much of that it spent running (the rest the machine made it wait).
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

template <class F>
Stall longestStall(F run) {
    QElapsedTimer clock;
    double lastTick = 0, lastCpu = bench::threadCpuMs();
    Stall longest;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6, cpu = bench::threadCpuMs();
        if (now - lastTick > longest.wallMs)
            longest = {now - lastTick, cpu - lastCpu};
        lastTick = now;
        lastCpu = cpu;
    });
    clock.start();
    ticker.start();
    run();
    ticker.stop();
    return longest;
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const QString text = dayOfLog(10 * 1024 * 1024);

    QElapsedTimer inline_;
    inline_.start();
    const QByteArray gz = gzip::compress(text.toUtf8());
    const qint64 inlineMs = inline_.elapsed();

    qint64 sentBytes = 0;
    OperationLogUploader uploader([&text](QDate) -> QCoro::Task<QString> { co_return text; },
                                  [&sentBytes](MultipartForm form, RequestOptions) -> QCoro::Task<> {
                                      sentBytes = 0;
                                      for (const FormField &field : form.fields)
                                          sentBytes += field.isFile() ? field.file->size() : field.value.size();
                                      QTimer wire;
                                      wire.setSingleShot(true);
                                      wire.start(20);
                                      co_await wire;
                                  });

    std::vector<double> totals, stalls, stallCpu;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer total;
        total.start();
        const Stall s = longestStall([&] { QCoro::waitFor(uploader.uploadDate(QDate(2024, 6, 5))); });
        totals.push_back(total.nsecsElapsed() / 1e6);
        stalls.push_back(s.wallMs);
        stallCpu.push_back(s.cpuMs);
    }

    std::printf("log text chars:                  %lld\n", static_cast<long long>(text.size()));
    std::printf("gzip bytes:                      %lld\n", static_cast<long long>(gz.size()));
    std::printf("compress on the UI thread ms:    %lld\n", static_cast<long long>(inlineMs));
    std::printf("upload total ms:                 %s\n", qPrintable(bench::range(totals)));
    std::printf("longest UI-thread stall ms:      %s (goal <= 50)\n", qPrintable(bench::range(stalls)));
    std::printf("  of which the UI thread ran ms: %s\n", qPrintable(bench::range(stallCpu)));
    std::printf("form bytes sent:                 %lld\n", static_cast<long long>(sentBytes));
    return 0;
}
