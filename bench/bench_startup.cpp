// Start-up of `mirolta` against a bare Qt window with one label: wall time from process start to
// the first paint on screen, and peak resident memory at that moment, over several runs; then
// where the time goes (the start-up marks both programs print) and where the memory goes (the
// resident pages of each mapping at the first paint, when the traced process stops itself).
// Usage: bench_startup [runs] [program]   (program: another build's `mirolta`, default this build's;
// uses the display in $DISPLAY, else the offscreen platform)
//        bench_startup --mapped [runs] [program]   (from outside, on the X display in $DISPLAY: exec
// to the first top-level window mapped, the two programs alternating; the process's own marks are
// not used)
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include "engine/api/startup_trace.h"
#include "first_paint_trace.h"

namespace {

// The reference program, which this executable becomes when started with --bare. The event filter
// goes on the application before the label is shown, since a paint delivered earlier would pass it
// unseen. The window stays open until the process that started it kills it.
int runBareWindow(int argc, char **argv) {
    startup_trace::mark("main");
    QApplication app(argc, argv);
    startup_trace::mark("toolkit");
    FirstPaintTrace trace;
    app.installEventFilter(&trace);
    QLabel label(QStringLiteral("岚舟记账"));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("岚舟记账"));
    label.resize(1280, 720);
    label.show();
    return app.exec();
}

// One "startup-mark" line from a traced program's stderr. A value of -1 means not measured, and
// median() drops it.
struct Mark {
    QByteArray name;
    qint64 ms = -1;  // since the process was started
    qint64 residentKb = -1;
};

// What one run of one program gave. Every figure starts at -1 and stays so when the run fails
// before its first paint, so a firstPaintMs of 0 or more also tells a complete run from a broken
// one.
struct Sample {
    qint64 paintStartMs = -1;  // the first paint event arrives
    qint64 firstPaintMs = -1;  // that paint is drawn and flushed
    qint64 peakKb = -1;
    qint64 settledPeakKb = -1;  // one second after the first paint
    qint64 cpuMs = -1;          // CPU time of all its threads until the first paint
    QList<Mark> marks;
    QMap<QString, qint64> residentByMapping;  // KiB per mapped file, "[anon]", "[heap]", ...
    QMap<QString, qint64> settledByMapping;   // the same one second after the first paint
};

// The key must include its colon. With "VmHWM:", a line "VmHWM:   51200 kB" is cut after the key,
// trimmed and split at the space, which gives 51200. Returns -1 when the process is gone or the
// line is absent.
qint64 statusValueKb(qint64 pid, const QByteArray &key) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// CPU time of every thread of a process in ms, from the scheduler's nanosecond counters (a
// figure that a busy machine disturbs far less than wall time).
qint64 cpuTimeMs(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 ns = 0;
    // The first field of schedstat is the time on the CPU in nanoseconds: "5200000 900000 12" adds
    // 5.2 ms. A thread that ends between the listing and the open is skipped. The division comes
    // after the sum, so threads with less than a millisecond still count.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toLongLong();
    }
    return ns / 1000000;
}

// Waits until the traced process has stopped itself (state "T" in /proc/<pid>/stat).
bool waitUntilStopped(qint64 pid) {
    QElapsedTimer timer;
    timer.start();
    // The first-paint mark can be read a moment before the process has really stopped, so the
    // state is polled for up to two seconds. A stat file that can't be opened means the process is
    // gone, and the wait ends at once.
    while (timer.elapsed() < 2000) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The line looks like "1234 (name) T 1 ...". The name may itself hold spaces and brackets,
        // so the search is for the last ")", and the state letter stands two characters after it.
        const int close = text.lastIndexOf(')');
        if (close > 0 && text.mid(close + 2, 1) == "T")
            return true;
    }
    return false;
}

// Resident KiB summed by mapped name. A library is mapped in several segments, each with its own
// header and Rss line, and they all add up under the one path. The map is empty when smaps can't
// be opened.
QMap<QString, qint64> residentByMapping(qint64 pid) {
    QMap<QString, qint64> result;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return result;
    QString current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping header starts with its address range ("7f..-7f.. r-xp ..."); fields with "Name:".
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.contains('-') && !first.endsWith(':')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            // Five fields come before the path: addresses, permissions, offset, device and inode.
            // A header with only those five is anonymous memory. A path with spaces was split into
            // several parts, so everything from the sixth on is joined again.
            current = parts.size() >= 6 ? QString::fromUtf8(parts.mid(5).join(' ')) : QStringLiteral("[anon]");
            continue;
        }
        if (line.startsWith("Rss:"))
            result[current] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return result;
}

// Runs a program once and reads it at its first paint. The marks are collected from stderr until
// first-paint arrives, the memory and CPU figures are taken while the process stands stopped, then
// it is continued for a second, read again and killed. A run that fails on the way returns a
// Sample with the missing figures at -1.
Sample measure(const QString &program, const QStringList &args, const QString &dataHome) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The steps below count on the started program stopping itself after it has printed its
    // first-paint mark. Without that stop waitUntilStopped() fails and the run yields no paint
    // time or memory figures.
    env.insert(QStringLiteral("MIROLTA_STARTUP_TRACE"), QStringLiteral("freeze"));
    // Keeps the program's remembered window state and store out of the user's own folders.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome);
    // Offscreen is only the fallback: a display or a platform already set in the environment wins.
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    Sample sample;
    // Marks carry wall-clock milliseconds since the epoch, so the start is taken from the same
    // clock to be subtracted from them. It is read before start(), which puts the cost of creating
    // the process into the figures.
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return sample;
    QByteArray err;
    QElapsedTimer timeout;
    timeout.start();
    while (timeout.elapsed() < 30000) {
        // A late return from this wait doesn't distort the result, as each mark brings its own
        // time and the program stands still after the first paint.
        process.waitForReadyRead(200);
        err += process.readAllStandardError();
        const int at = err.indexOf("startup-mark first-paint ");
        // The output arrives in pieces that may end in the middle of a number, so the loop goes on
        // until the line's newline is there too.
        if (at >= 0 && err.indexOf('\n', at) > at)
            break;
        if (process.state() == QProcess::NotRunning)
            break;
    }
    // Marks printed after `resumedAt` are moved back by the time the process stood stopped.
    auto readMarks = [&](const QByteArray &text, qint64 resumedAt, qint64 stoppedFor) {
        for (const QByteArray &line : text.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // A mark has exactly four words: the tag, the name, the epoch time in ms and the
            // resident KiB. With a start at 1000000, "startup-mark main 1000120 9000" becomes main
            // at 120 ms. Other stderr output is passed over.
            if (parts.size() != 4 || parts[0] != "startup-mark")
                continue;
            qint64 at = parts[2].toLongLong();
            if (resumedAt > 0 && at >= resumedAt)
                at -= stoppedFor;
            sample.marks.append({parts[1], at - started, parts[3].toLongLong()});
        }
    };
    readMarks(err, 0, 0);
    // The run counts only if first-paint is the last mark and the process did stop. Otherwise the
    // marks read so far are kept, but the figures stay at -1.
    if (!sample.marks.isEmpty() && sample.marks.last().name == "first-paint" && waitUntilStopped(process.processId())) {
        sample.firstPaintMs = sample.marks.last().ms;
        for (const Mark &m : std::as_const(sample.marks)) {
            if (m.name == "paint-start")
                sample.paintStartMs = m.ms;
        }
        // The process has stopped itself at the paint: its memory is what it was then.
        sample.peakKb = statusValueKb(process.processId(), "VmHWM:");
        sample.residentByMapping = residentByMapping(process.processId());
        // Read before SIGCONT, like the memory, so that no work after the first paint gets into
        // it.
        sample.cpuMs = cpuTimeMs(process.processId());
        // Then on: what the rest of the start-up (first screen, background services) adds.
        const qint64 resumedAt = QDateTime::currentMSecsSinceEpoch();
        ::kill(pid_t(process.processId()), SIGCONT);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000 && process.state() == QProcess::Running)
            process.waitForFinished(int(1000 - settle.elapsed()));
        // If the program ended within that second, there is no process left to read: this becomes
        // -1 and the mapping below stays empty.
        sample.settledPeakKb = statusValueKb(process.processId(), "VmHWM:");
        sample.settledByMapping = residentByMapping(process.processId());
        // The stop lasted from the first paint to resumedAt. With a start at 1000000, a first
        // paint at 400 ms and a resume at 1000650, that is 250 ms, so a mark printed at 1000700 is
        // entered as 450 ms, not 700.
        readMarks(process.readAllStandardError(), resumedAt, resumedAt - (started + sample.firstPaintMs));
    }
    // SIGKILL also ends a process that is still stopped, where a plain terminate request would
    // stay pending.
    process.kill();
    process.waitForFinished(5000);
    return sample;
}

// Takes its own copy, since it removes the failed runs (-1) and sorts. For an even count it gives
// the upper of the two middle values: 3, 5, 8, 9 gives 8. The result is -1 when no run succeeded.
qint64 median(std::vector<qint64> v) {
    v.erase(std::remove(v.begin(), v.end(), -1), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Bracketed names such as "[heap]" remain kinds of their own. Libraries are matched by ".so"
// anywhere in the file name, because versioned ones like "libfoo.so.6" don't end with it.
QString category(const QString &mapping) {
    if (mapping.startsWith(QLatin1Char('[')) || mapping.isEmpty())
        return mapping.isEmpty() ? QStringLiteral("[anon]") : mapping;
    const QString name = QFileInfo(mapping).fileName();
    if (name.contains(QLatin1String(".so")))
        return QStringLiteral("libraries");
    if (name.endsWith(QLatin1String(".ttf")) || name.endsWith(QLatin1String(".ttc")) ||
        name.endsWith(QLatin1String(".otf")))
        return QStringLiteral("font files");
    if (name.contains(QLatin1String("cache-")))
        return QStringLiteral("font caches");
    return QStringLiteral("other files");
}

QMap<QString, qint64> byCategory(const QMap<QString, qint64> &mappings) {
    QMap<QString, qint64> result;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it)
        result[category(it.key())] += it.value();
    return result;
}

// Holds full paths, so two programs share a library only if both load it from the same place.
QSet<QString> libraries(const QMap<QString, qint64> &mappings) {
    QSet<QString> result;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it) {
        if (category(it.key()) == QLatin1String("libraries"))
            result.insert(it.key());
    }
    return result;
}

void printTimeTable(const char *program, const std::vector<Sample> &samples) {
    // Marks in the order the first complete run printed them; each a median over the runs.
    QList<QByteArray> names;
    for (const Sample &s : samples) {
        if (s.firstPaintMs >= 0) {
            for (const Mark &m : s.marks)
                names << m.name;
            break;
        }
    }
    std::printf("\n%-26s %8s %8s %14s\n", QByteArray(QByteArray(program) + " mark (median)").constData(), "at ms", "step ms",
                "resident KiB");
    qint64 previous = 0;
    // The step column is the difference between two neighbouring medians, not the median of each
    // run's steps: medians of 40 and 95 ms print a step of 55. Marks of incomplete runs count as
    // well, while the names come from the first complete run alone.
    for (const QByteArray &name : names) {
        std::vector<qint64> at, kb;
        for (const Sample &s : samples) {
            for (const Mark &m : s.marks) {
                if (m.name == name) {
                    at.push_back(m.ms);
                    kb.push_back(m.residentKb);
                }
            }
        }
        const qint64 ms = median(at);
        std::printf("%-26s %8lld %8lld %14lld\n", name.constData(), static_cast<long long>(ms),
                    static_cast<long long>(ms - previous), static_cast<long long>(median(kb)));
        previous = ms;
    }
    // The label passed in is also the switch for this legend, so it must match the caller's text
    // exactly.
    if (qstrcmp(program, "mirolta") != 0)
        return;
    std::printf("(main: the program's own libraries are loaded; toolkit: QApplication and its platform;\n"
                " app-library: the app library with its libraries; app-loading-page: the loading screen's\n"
                " widgets and logo; app-fonts-styles: their polish, with the font database and the CJK fonts;\n"
                " app-entry: the entry hands the root view over; first-frame: the engine's frame, after\n"
                " which the window shows; paint-start/first-paint: its first paint begins/is flushed; then\n"
                " the steps behind the loading screen, app-main-frame: the first screen is built)\n");
}

void printMemoryTables(const Sample &app, const Sample &bare) {
    const QMap<QString, qint64> a = byCategory(app.residentByMapping), b = byCategory(bare.residentByMapping);
    QSet<QString> keys;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        keys.insert(it.key());
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        keys.insert(it.key());
    QStringList sorted(keys.cbegin(), keys.cend());
    // Ordered by the app's share. A kind that only the bare window has counts as 0 here and sinks
    // to the end.
    std::sort(sorted.begin(), sorted.end(), [&](const QString &x, const QString &y) { return a.value(x) > a.value(y); });
    std::printf("\n%-26s %12s %12s   (resident KiB at the first paint, last run)\n", "memory by kind", "mirolta",
                "bare window");
    for (const QString &k : sorted)
        std::printf("%-26s %12lld %12lld\n", qPrintable(k), static_cast<long long>(a.value(k)),
                    static_cast<long long>(b.value(k)));

    const QSet<QString> appLibs = libraries(app.residentByMapping), bareLibs = libraries(bare.residentByMapping);
    std::printf("\nlibraries loaded before the first paint: mirolta %lld, bare window %lld\n",
                static_cast<long long>(appLibs.size()), static_cast<long long>(bareLibs.size()));

    QStringList only;
    for (const QString &lib : appLibs) {
        if (!bareLibs.contains(lib))
            only << QFileInfo(lib).fileName();
    }
    std::sort(only.begin(), only.end());
    std::printf("only in mirolta: %s\n", qPrintable(only.join(QLatin1Char(' '))));

    // What mirolta maps beyond the bare window, largest first.
    QList<QPair<qint64, QString>> extra;
    for (auto it = app.residentByMapping.cbegin(); it != app.residentByMapping.cend(); ++it) {
        // A mapping the bare window lacks counts in full, as value() gives 0 for a missing key.
        // Differences under 256 KiB are left out: 900 against 700 is not listed.
        const qint64 more = it.value() - bare.residentByMapping.value(it.key());
        if (more >= 256)
            extra.append({more, it.key()});
    }
    std::sort(extra.begin(), extra.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
    std::printf("largest resident mappings beyond the bare window (KiB; * = library the bare window has not loaded):\n");
    for (const auto &[kb, name] : extra.mid(0, 25))
        std::printf("  %8lld %s%s\n", static_cast<long long>(kb),
                    appLibs.contains(name) && !bareLibs.contains(name) ? "* " : "  ", qPrintable(name));

    // What the second after the first paint adds (the first screen's build behind the loading page).
    QList<QPair<qint64, QString>> grown;
    for (auto it = app.settledByMapping.cbegin(); it != app.settledByMapping.cend(); ++it) {
        const qint64 more = it.value() - app.residentByMapping.value(it.key());
        if (more >= 256)
            grown.append({more, it.key()});
    }
    std::sort(grown.begin(), grown.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
    // The total also takes in mappings that grew by less than 256 KiB or shrank, so it need not
    // equal the sum of the lines printed below it.
    qint64 total = 0;
    for (auto it = app.settledByMapping.cbegin(); it != app.settledByMapping.cend(); ++it)
        total += it.value() - app.residentByMapping.value(it.key());
    std::printf("\nmirolta's resident memory grows by %lld KiB in the second after the first paint; largest (KiB):\n",
                static_cast<long long>(total));
    for (const auto &[kb, name] : grown.mid(0, 15))
        std::printf("  %8lld   %s\n", static_cast<long long>(kb), qPrintable(name));
}

// Exec to the first top-level window mapped on the X display, watched from the root window.
double msToMapped(xcb_connection_t *x, const QString &program, const QStringList &args, const QString &dataHome) {
    while (xcb_generic_event_t *e = xcb_poll_for_event(x)) free(e);
    // The event queue was emptied just before, because a leftover map event from the previous run
    // would be taken for this program's window.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome);
    // Set even over the user's own choice: on another platform the window would never appear on
    // the X display being watched.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    process.start(program, args);
    double mapped = -1;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    // Each round empties the queue first and only then sleeps on the socket. New data wakes poll()
    // at once, and the 5 ms limit lets the 20 second deadline be checked. Past it the result is
    // -1.
    while (mapped < 0 && t.elapsed() < 20000) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            // The mask strips the top bit, which X sets on events sent by another client, so that
            // both sorts compare equal to the type.
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0)
                mapped = t.nsecsElapsed() / 1e6;
            free(e);
        }
        if (mapped < 0)
            poll(&fd, 1, 5);
    }
    process.kill();
    process.waitForFinished(5000);
    return mapped;
}

// Here argv[1] is the --mapped switch, so the run count and the program come one place later than
// in main(). A count that isn't a number reads as 0 and is raised to 1.
int runMapped(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const QString mirolta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(MIROLTA_BUILD_DIR "/mirolta");
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (!x || xcb_connection_has_error(x)) {
        std::fprintf(stderr, "--mapped needs an X display in $DISPLAY\n");
        return 1;
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Asks the root window to report changes to its direct children, which are the top-level
    // windows. This is not tied to a process, so nothing else may open a window on the display
    // during the runs.
    xcb_change_window_attributes(x, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, XCB_CW_EVENT_MASK, &mask);
    // The request only sits in xcb's buffer until it is flushed. Without this the program could
    // map its window before the server knows that anyone is watching.
    xcb_flush(x);
    // One folder serves both programs and all runs, so the first run starts with it empty and
    // later ones find what earlier runs stored. It is deleted when the function returns.
    QTemporaryDir dataHome;
    std::vector<double> appMs, bareMs, ratios;
    for (int i = 0; i < runs; ++i) {
        // Alternating, the order turned every run, so a busy moment hurts both alike.
        double a, b;
        if (i % 2 == 0) {
            a = msToMapped(x, mirolta, {}, dataHome.path());
            b = msToMapped(x, QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, dataHome.path());
        } else {
            b = msToMapped(x, QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, dataHome.path());
            a = msToMapped(x, mirolta, {}, dataHome.path());
        }
        appMs.push_back(a);
        bareMs.push_back(b);
        // The ratio is formed within each pair, so a spell in which the whole machine is slow
        // largely cancels out.
        ratios.push_back(b > 0 ? a / b : 0);
        std::printf("run %d: mirolta %.1f ms, bare %.1f ms, ratio %.2f\n", i + 1, a, b, ratios.back());
    }
    // Gives the median with the smallest and largest value, such as "310.0 (295.2-340.7)". The
    // list must not be empty, which the minimum of one run ensures.
    const auto med = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return QStringLiteral("%1 (%2-%3)").arg(v[v.size() / 2], 0, 'f', 1).arg(v.front(), 0, 'f', 1).arg(v.back(), 0, 'f', 1);
    };
    std::printf("\nexec to window mapped, median (range) over %d runs: mirolta %s ms, bare window %s ms\n", runs,
                qPrintable(med(appMs)), qPrintable(med(bareMs)));
    std::printf("ratio mirolta / bare (goal <= 1.5): median %s\n", qPrintable(med(ratios)));
    xcb_disconnect(x);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // Both switches are handled before an application object exists: each branch makes its own,
    // and Qt allows only one per process. It also keeps the bare window's start free of work that
    // isn't its own.
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--mapped") == 0)
        return runMapped(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString mirolta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(MIROLTA_BUILD_DIR "/mirolta");
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dataHome;

    std::vector<Sample> appSamples, bareSamples;
    // Failed runs are entered as -1 too, and median() drops them later.
    std::vector<qint64> appMs, appKb, bareMs, bareKb, appSettledKb, bareSettledKb, appStartMs, bareStartMs, appCpu, bareCpu;
    for (int i = 0; i < runs; ++i) {
        const Sample a = measure(mirolta, {}, dataHome.path());
        const Sample b = measure(self, {QStringLiteral("--bare")}, dataHome.path());
        appSamples.push_back(a);
        bareSamples.push_back(b);
        appMs.push_back(a.firstPaintMs);
        appKb.push_back(a.peakKb);
        bareMs.push_back(b.firstPaintMs);
        bareKb.push_back(b.peakKb);
        appCpu.push_back(a.cpuMs);
        bareCpu.push_back(b.cpuMs);
        appStartMs.push_back(a.paintStartMs);
        bareStartMs.push_back(b.paintStartMs);
        appSettledKb.push_back(a.settledPeakKb);
        bareSettledKb.push_back(b.settledPeakKb);
        std::printf("run %d: mirolta %lld ms %lld KiB (1 s later %lld) | bare %lld ms %lld KiB (1 s later %lld)\n", i + 1,
                    static_cast<long long>(a.firstPaintMs), static_cast<long long>(a.peakKb),
                    static_cast<long long>(a.settledPeakKb), static_cast<long long>(b.firstPaintMs),
                    static_cast<long long>(b.peakKb), static_cast<long long>(b.settledPeakKb));
    }
    const qint64 am = median(appMs), bm = median(bareMs), ak = median(appKb), bk = median(bareKb);
    std::printf("\n%-28s %12s %12s %8s\n", "median over runs", "mirolta", "bare window", "ratio");
    std::printf("%-28s %12lld %12lld %8.2f\n", "first paint drawn (ms)", static_cast<long long>(am),
                static_cast<long long>(bm), bm > 0 ? double(am) / double(bm) : 0.0);
    const qint64 aps = median(appStartMs), bps = median(bareStartMs);
    std::printf("%-28s %12lld %12lld %8.2f\n", "first paint event (ms)", static_cast<long long>(aps),
                static_cast<long long>(bps), bps > 0 ? double(aps) / double(bps) : 0.0);
    const qint64 ac = median(appCpu), bc = median(bareCpu);
    std::printf("%-28s %12lld %12lld %8.2f\n", "CPU time to first paint (ms)", static_cast<long long>(ac),
                static_cast<long long>(bc), bc > 0 ? double(ac) / double(bc) : 0.0);
    std::printf("%-28s %12lld %12lld %8.2f\n", "peak resident memory (KiB)", static_cast<long long>(ak),
                static_cast<long long>(bk), bk > 0 ? double(ak) / double(bk) : 0.0);

    const qint64 as = median(appSettledKb), bs = median(bareSettledKb);
    std::printf("%-28s %12lld %12lld %8.2f\n", "peak memory 1 s later (KiB)", static_cast<long long>(as),
                static_cast<long long>(bs), bs > 0 ? double(as) / double(bs) : 0.0);

    printTimeTable("mirolta", appSamples);
    printTimeTable("bare window", bareSamples);
    // Both lists grow together, one entry each per run, so the two last samples belong to the same
    // run.
    if (!appSamples.empty())
        printMemoryTables(appSamples.back(), bareSamples.back());
    // Fails only when one of the programs didn't reach a measured first paint in any run; single
    // failed runs still end in success.
    return (am < 0 || bm < 0) ? 1 : 0;
}
