/*
 * Supplies the time and delays through three replaceable functions; an empty one means the real
 * clock or timer.
 */
#include "common/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {
std::function<QDateTime()> &source() {
    static std::function<QDateTime()> s;
    return s;
}
std::function<qint64()> &monotonicSource() {
    static std::function<qint64()> s;
    return s;
}
std::function<QCoro::Task<void>(int)> &sleeper() {
    static std::function<QCoro::Task<void>(int)> s;
    return s;
}

// The context is tested after the wait, so an object destroyed meanwhile drops the call.
// Parameters are taken by value because the frame outlives singleShot().
QCoro::Task<void> callAfter(QCoro::Task<void> waiting, QPointer<QObject> context, std::function<void()> fn) {
    co_await std::move(waiting);
    if (context)
        fn();
}
}  // namespace

namespace Clock {

QDateTime now() {
    const auto &s = source();
    return s ? s().toLocalTime() : QDateTime::currentDateTime();
}

qint64 nowMs() { return now().toMSecsSinceEpoch(); }

void setSource(std::function<QDateTime()> s) { source() = std::move(s); }

// Prefers its own source, then a replaced now(), then a timer started by the first call that gets
// that far. That timer begins near 0, so only differences between readings mean anything.
qint64 monotonicMs() {
    if (const auto &m = monotonicSource())
        return m();
    if (source())
        return nowMs();
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

void setMonotonicSource(std::function<qint64()> s) { monotonicSource() = std::move(s); }

void singleShot(int ms, QObject *context, std::function<void()> fn) {
    if (const auto &s = sleeper()) {
        (void)callAfter(s(ms), context, std::move(fn));
        return;
    }
    QTimer::singleShot(ms, context, std::move(fn));
}

void setSleeper(std::function<QCoro::Task<void>(int)> s) { sleeper() = std::move(s); }

}  // namespace Clock
