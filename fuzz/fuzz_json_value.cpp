// The ordered JSON reader: any byte string parses or fails cleanly, and what parses writes back
// to a text that reads as the same value.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/json_value.h"
#include "fuzz_check.h"

namespace {

// A number beyond the double range reads as infinity and is written as null (JSON has no
// infinity): the one allowed difference after a round trip.
bool hasInfinity(const JsonValue &v) {
    if (v.isDouble())
        return !std::isfinite(v.toDouble());
    for (const JsonValue &item : v.toArray()) {
        if (hasInfinity(item))
            return true;
    }
    for (const auto &member : v.toObject()) {
        if (hasInfinity(member.second))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const JsonValue value = JsonValue::parse(bytes, &error);
    if (!error.isEmpty()) {
        FUZZ_CHECK(value.isNull());
        return 0;
    }
    const QByteArray written = value.toJson();
    QString again;
    const JsonValue reread = JsonValue::parse(written, &again);
    FUZZ_CHECK(again.isEmpty());
    if (!hasInfinity(value))
        FUZZ_CHECK(reread == value);
    FUZZ_CHECK(reread.toJson() == written);
    (void)value.toSignText();
    return 0;
}
