/*
 * Reads loosely typed JSON values as the type a caller wants, giving a default instead of failing.
 * The lenient readers branch on the stored type and pass text to the two strict parsers, which
 * accept a string only when the whole trimmed text is one number. No state is kept between calls.
 */
#include "net/json_utils.h"

#include <charconv>
#include <cmath>

namespace JsonUtils {

std::optional<qint64> parseInt(const QString &text) {
    const QByteArray s = text.trimmed().toLatin1();
    if (s.isEmpty())
        return std::nullopt;
    const char *b = s.constData();
    const char *e = b + s.size();
    // from_chars takes a leading minus but no plus, so a plus is stepped over here; "+" alone
    // leaves an empty range, which fails below.
    if (*b == '+')
        ++b;
    qint64 v = 0;
    auto r = std::from_chars(b, e, v);
    // Both checks are needed: "12ab" converts to 12 but stops early at "a", and a number beyond 64
    // bits gives an out-of-range error.
    if (r.ec != std::errc() || r.ptr != e)
        return std::nullopt;
    return v;
}

std::optional<double> parseDouble(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only plain decimal forms with an optional exponent; no hex, no "inf"/"nan".
    for (QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    const QByteArray s = t.toLatin1();
    const char *b = s.constData();
    const char *e = b + s.size();
    if (*b == '+')
        ++b;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString asString(const JsonValue &value, const QString &defaultValue) {
    if (value.isNull())
        return defaultValue;
    if (value.isString())
        return value.toString();
    return value.toText();
}

qint64 asInt(const JsonValue &value, qint64 defaultValue) {
    switch (value.type()) {
    case JsonValue::Type::Int:
    case JsonValue::Type::Double:
        return value.toInt();
    case JsonValue::Type::String:
        return parseInt(value.toString()).value_or(defaultValue);
    default:
        return defaultValue;
    }
}

double asDouble(const JsonValue &value) {
    switch (value.type()) {
    case JsonValue::Type::Int:
    case JsonValue::Type::Double:
        return value.toDouble();
    case JsonValue::Type::String:
        return parseDouble(value.toString()).value_or(0.0);
    default:
        return 0.0;
    }
}

JsonValue asMap(const JsonValue &value) {
    if (value.isObject())
        return value;
    return JsonValue::makeObject();
}

bool asBool(const JsonValue &value) {
    switch (value.type()) {
    case JsonValue::Type::Bool:
        return value.toBool();
    case JsonValue::Type::Int:
    case JsonValue::Type::Double:
        return value.toDouble() != 0;
    // Null, text and containers are judged by their text. Null becomes empty text and so false,
    // and the text "2" is false although the number 2 is true.
    default: {
        const QString t = asString(value).trimmed().toLower();
        return t == u"true" || t == u"1";
    }
    }
}

}  // namespace JsonUtils
