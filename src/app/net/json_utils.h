#pragma once

#include <QString>

#include <optional>

#include "common/json_value.h"

// Lenient readers used by every model: a number sent as text, or text sent as a number, still reads.
namespace JsonUtils {

// Text form of any value; `defaultValue` for null. Strings are returned untrimmed.
QString asString(const JsonValue &value, const QString &defaultValue = QString());
// Integers as is, reals truncated toward zero, trimmed decimal-integer text; else `defaultValue`.
qint64 asInt(const JsonValue &value, qint64 defaultValue = 0);
// Any number, or trimmed real-number text; 0 otherwise.
double asDouble(const JsonValue &value);
// An object as is; anything else an empty object.
JsonValue asMap(const JsonValue &value);
// Boolean rules of the envelope: bool as is, number true unless 0, text "true"/"1" (trimmed, any case).
bool asBool(const JsonValue &value);

// Strict readers of text used by the lenient ones (no exponent-less surprises: "4e2" is no integer).
std::optional<qint64> parseInt(const QString &text);
std::optional<double> parseDouble(const QString &text);

}  // namespace JsonUtils
