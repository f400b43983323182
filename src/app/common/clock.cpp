#include "common/clock.h"

namespace {
std::function<QDateTime()> &source() {
    static std::function<QDateTime()> s;
    return s;
}
}  // namespace

namespace Clock {

QDateTime now() {
    const auto &s = source();
    return s ? s().toLocalTime() : QDateTime::currentDateTime();
}

qint64 nowMs() { return now().toMSecsSinceEpoch(); }

void setSource(std::function<QDateTime()> s) { source() = std::move(s); }

}  // namespace Clock
