// The reply envelope and the lenient field readers: any reply body reads into every wanted
// kind of `data` or fails with FormatError, never anything worse.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "common/json_value.h"
#include "fuzz_check.h"
#include "net/base_entity.h"
#include "net/error_handle.h"
#include "net/json_utils.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    if (const auto i = JsonUtils::parseInt(text))
        FUZZ_CHECK(JsonUtils::parseInt(QString::number(*i)) == *i);
    (void)JsonUtils::parseDouble(text);

    QString error;
    const JsonValue body = JsonValue::parse(bytes, &error);
    if (!error.isEmpty())
        return 0;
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
