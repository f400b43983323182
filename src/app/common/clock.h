#pragma once

#include <QDateTime>

#include <functional>

// The app's one source of "now", so that rules around days, midnights and ages can be tested.
namespace Clock {

QDateTime now();                 // local time
qint64 nowMs();                  // milliseconds since the epoch

// Replaces the time source (tests); an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);

}  // namespace Clock
