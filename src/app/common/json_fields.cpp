/*
 * Looks up one key of a JSON object and moves a text or integer between it and a model member,
 * passing the member's current value as the fallback when reading.
 */
#include "common/json_fields.h"

namespace JsonFields::detail {

const JsonValue &at(const JsonValue &object, QStringView key) {
    // Static, so the reference returned for a missing key outlives the call.
    static const JsonValue absent;
    const JsonValue *value = object.find(keyText(key));
    return value ? *value : absent;
}

void readField(QString &target, const JsonValue &object, QStringView key) {
    target = JsonUtils::asString(at(object, key), target);
}

void readField(qint64 &target, const JsonValue &object, QStringView key) {
    target = JsonUtils::asInt(at(object, key), target);
}

void writeField(JsonValue &out, QStringView key, const QString &source) {
    out.insert(keyText(key), JsonValue(source));
}

void writeField(JsonValue &out, QStringView key, qint64 source) {
    out.insert(keyText(key), JsonValue(source));
}

}  // namespace JsonFields::detail
