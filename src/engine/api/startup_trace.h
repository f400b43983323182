#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QtGlobal>

#include <cstdio>

// Start-up marks for the start-up benchmark: with MIROLTA_STARTUP_TRACE set, each mark prints
// "startup-mark <name> <epoch ms> <resident KiB>" to stderr; otherwise it costs one flag test.
// Header-only so the runner and the app library print through the same code.
namespace startup_trace {

inline bool enabled() {
    static const bool on = qEnvironmentVariableIsSet("MIROLTA_STARTUP_TRACE");
    return on;
}

// Current resident set in KiB (statm counts 4 KiB pages here), -1 where /proc is missing.
inline qint64 residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4;
}

inline void mark(const char *name) {
    if (!enabled())
        return;
    std::fprintf(stderr, "startup-mark %s %lld %lld\n", name,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), static_cast<long long>(residentKb()));
    std::fflush(stderr);
}

}  // namespace startup_trace
