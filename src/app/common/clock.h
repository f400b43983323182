#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

// The app's one source of "now", so that rules around days, midnights and ages can be tested.
namespace Clock {

QDateTime now();                 // local time
qint64 nowMs();                  // milliseconds since the epoch
// Milliseconds on a clock that never steps (a wall clock set forward does not move it); they
// compare only within one run of the program. Follows the replaced source of now() in tests,
// unless a source of its own is set.
qint64 monotonicMs();
void setMonotonicSource(std::function<qint64()> source);

// Replaces the time source (tests); an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);

// Calls `fn` once `ms` have passed on the event loop, unless `context` is gone by then. Timed
// sequences (first-use guides, toasts) wait through it so tests can step time by hand. Nothing is
// left waiting when the program ends first (a sleeping coroutine would keep its frame).
void singleShot(int ms, QObject *context, std::function<void()> fn);
// Replaces the waiting (tests); an empty function restores the real timer.
void setSleeper(std::function<QCoro::Task<void>(int ms)> sleeper);

}  // namespace Clock
