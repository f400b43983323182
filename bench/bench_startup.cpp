// Start-up of `mirolta` against a bare Qt window with one label: wall time from process start to
// the first paint on screen, and peak resident memory at that moment, over several runs.
// Usage: bench_startup [runs]   (uses the display in $DISPLAY, else the offscreen platform)
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "first_paint_trace.h"

namespace {

int runBareWindow(int argc, char **argv) {
    QApplication app(argc, argv);
    FirstPaintTrace trace;
    app.installEventFilter(&trace);
    QLabel label(QStringLiteral("岚舟记账"));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("岚舟记账"));
    label.resize(1280, 720);
    label.show();
    return app.exec();
}

struct Sample {
    qint64 firstPaintMs = -1;
    qint64 peakKb = -1;
};

qint64 peakResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

Sample measure(const QString &program, const QStringList &args, const QString &dataHome) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIROLTA_STARTUP_TRACE"), QStringLiteral("1"));
    // Keeps the program's remembered window state out of the user's own folder.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    Sample sample;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return sample;
    QByteArray err;
    QElapsedTimer timeout;
    timeout.start();
    while (timeout.elapsed() < 30000) {
        process.waitForReadyRead(200);
        err += process.readAllStandardError();
        const int at = err.indexOf("first-paint-epoch-ms ");
        if (at >= 0 && err.indexOf('\n', at) > at) {
            const QByteArray value = err.mid(at + 21, err.indexOf('\n', at) - at - 21);
            sample.firstPaintMs = value.toLongLong() - started;
            sample.peakKb = peakResidentKb(process.processId());
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    process.kill();
    process.waitForFinished(5000);
    return sample;
}

qint64 median(std::vector<qint64> v) {
    v.erase(std::remove(v.begin(), v.end(), -1), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString mirolta = QStringLiteral(MIROLTA_BUILD_DIR "/mirolta");
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dataHome;

    std::vector<qint64> appMs, appKb, bareMs, bareKb;
    for (int i = 0; i < runs; ++i) {
        const Sample a = measure(mirolta, {}, dataHome.path());
        const Sample b = measure(self, {QStringLiteral("--bare")}, dataHome.path());
        appMs.push_back(a.firstPaintMs);
        appKb.push_back(a.peakKb);
        bareMs.push_back(b.firstPaintMs);
        bareKb.push_back(b.peakKb);
        std::printf("run %d: mirolta %lld ms %lld KiB | bare %lld ms %lld KiB\n", i + 1,
                    static_cast<long long>(a.firstPaintMs), static_cast<long long>(a.peakKb),
                    static_cast<long long>(b.firstPaintMs), static_cast<long long>(b.peakKb));
    }
    const qint64 am = median(appMs), bm = median(bareMs), ak = median(appKb), bk = median(bareKb);
    std::printf("\n%-28s %12s %12s %8s\n", "median over runs", "mirolta", "bare window", "ratio");
    std::printf("%-28s %12lld %12lld %8.2f\n", "first paint (ms)", static_cast<long long>(am),
                static_cast<long long>(bm), bm > 0 ? double(am) / double(bm) : 0.0);
    std::printf("%-28s %12lld %12lld %8.2f\n", "peak resident memory (KiB)", static_cast<long long>(ak),
                static_cast<long long>(bk), bk > 0 ? double(ak) / double(bk) : 0.0);
    return (am < 0 || bm < 0) ? 1 : 0;
}
