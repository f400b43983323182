// The reply envelope and the lenient field readers: any reply body reads into every wanted
// kind of `data` or fails with FormatError, never anything worse.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <iterator>
#include <optional>

#include "common/json_value.h"
#include "fuzz_check.h"
#include "net/base_entity.h"
#include "net/envelope.h"
#include "net/error_handle.h"
#include "net/json_utils.h"

// envelope.cpp's road from a body text (fromBody) needs the request layer's decoder, which this
// target does not build; nothing here takes that road.
namespace net_utils {
JsonValue parseData(const QString &) { std::abort(); }
}  // namespace net_utils

namespace {

template <class T>
void readAs(const JsonValue &body) {
    try {
        const auto entity = BaseEntity<T>::fromJson(body);
        if (entity.code != 0)
            FUZZ_CHECK(!entity.data.has_value());
    } catch (const FormatError &) {
    }
}

// Every lenient reader on every value of the tree.
void readAll(const JsonValue &value, int depth) {
    (void)JsonUtils::asString(value);
    (void)JsonUtils::asInt(value, -7);
    (void)JsonUtils::asDouble(value);
    (void)JsonUtils::asBool(value);
    const JsonValue map = JsonUtils::asMap(value);
    FUZZ_CHECK(map.isObject());
    if (depth > 8)
        return;
    if (value.isArray()) {
        for (const JsonValue &item : value.toArray())
            readAll(item, depth + 1);
    } else if (value.isObject()) {
        for (const auto &member : value.toObject())
            readAll(member.second, depth + 1);
    }
}

}  // namespace

// The request layer's road from a decoded reply to its envelope, with a reader of the wanted type.
template <class T>
void readThroughEnvelope(const JsonValue &body, std::optional<int> status, bool allowsNone) {
    const Envelope e = envelope::fromDecoded(body, status, allowsNone, [](const JsonValue &data) {
        (void)base_entity_detail::convert<T>(data);
    });
    if (e.code == 0)
        FUZZ_CHECK(envelope::isSuccessStatus(status));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The first byte picks the HTTP status (none, 2xx, 4xx, 5xx) and whether no data is allowed.
    std::optional<int> status;
    bool allowsNone = false;
    if (size > 0) {
        static const int statuses[] = {0, 200, 204, 299, 400, 401, 404, 500, 502};
        const int s = statuses[(data[0] & 0x7f) % std::size(statuses)];
        if (s != 0)
            status = s;
        allowsNone = data[0] & 0x80;
        ++data;
        --size;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    if (const auto i = JsonUtils::parseInt(text))
        FUZZ_CHECK(JsonUtils::parseInt(QString::number(*i)) == *i);
    (void)JsonUtils::parseDouble(text);

    QString error;
    const JsonValue body = JsonValue::parse(bytes, &error);
    if (!error.isEmpty()) {
        const Envelope e = envelope::parseError(status, allowsNone);
        FUZZ_CHECK(e.code != 0 || (allowsNone && envelope::isSuccessStatus(status) && status));
        return 0;
    }
    readThroughEnvelope<JsonValue>(body, status, allowsNone);
    readThroughEnvelope<JsonMap>(body, status, allowsNone);
    readThroughEnvelope<QString>(body, status, allowsNone);
    readThroughEnvelope<qint64>(body, status, allowsNone);
    readThroughEnvelope<double>(body, status, allowsNone);
    readAs<NoData>(body);
    readAs<JsonValue>(body);
    readAs<JsonMap>(body);
    readAs<QString>(body);
    readAs<bool>(body);
    readAs<int>(body);
    readAs<qint64>(body);
    readAs<double>(body);
    readAll(body, 0);
    return 0;
}
