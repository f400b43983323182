// Appends 100,000 operation-log events and prints the append rate seen by the caller, the longest
// single append, and the time until everything is on disk.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>

#include "util/operation_log/operation_log_codec.h"
#include "util/operation_log/operation_log_service.h"

// Appends events to an OperationLogService in a temporary directory, with init awaited before the
// first append and flush awaited after the last. One clock runs through both phases, so the
// on-disk time includes the append time. The directory is declared before the service and so
// outlives it, and the log is deleted with it.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir base;
    constexpr int kEvents = 100000;

    OperationLogService service(base.path());
    QCoro::waitFor(service.init());

    // Fields as a loan request writes them.
    const OperationLogFields money = OperationLogCodec::moneyFields(
        JsonValue{{"buyer_id", 17}, {"buyer_name", "老王|批发"}, {"amount", "1234.56"}, {"note", "月结=30天"}});

    QElapsedTimer total;
    QElapsedTimer one;
    qint64 longestNs = 0;
    total.start();
    for (int i = 0; i < kEvents; ++i) {
        OperationLogFields fields = OperationLogCodec::moneyAttemptFields(money);
        fields.set(QStringLiteral("id"), QString::number(i));
        // The field copy and the id are made before this clock starts, so the longest append
        // covers logEvent alone, while the total also counts building the fields.
        one.start();
        service.logEvent(QStringLiteral("b"), fields);
        longestNs = std::max(longestNs, one.nsecsElapsed());
    }
    const qint64 appendNs = total.nsecsElapsed();
    QCoro::waitFor(service.flush());
    const qint64 flushedNs = total.nsecsElapsed();

    const auto file = QCoro::waitFor(service.logFileForDate(QDate::currentDate()));
    // No file for today prints as 0 bytes.
    const qint64 bytes = file ? QFileInfo(*file).size() : 0;

    std::printf("events:                   %d\n", kEvents);
    // 100,000 appends in 500,000,000 ns are 0.5 s, so 200,000 per second.
    std::printf("appends per second:       %.0f\n", kEvents / (appendNs / 1e9));
    std::printf("longest single append ms: %.3f\n", longestNs / 1e6);
    std::printf("all on disk after ms:     %.1f\n", flushedNs / 1e6);
    std::printf("events per second (disk): %.0f\n", kEvents / (flushedNs / 1e9));
    std::printf("file bytes:               %lld\n", static_cast<long long>(bytes));
    return 0;
}
