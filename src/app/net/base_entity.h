#pragma once

#include <QString>

#include <optional>
#include <type_traits>

#include "common/json_value.h"
#include "generated/json/base/json_convert_content.h"
#include "net/envelope.h"
#include "net/error_handle.h"
#include "net/json_utils.h"

// Wanted type "no data": nothing is read from `data`.
struct NoData {
    friend bool operator==(NoData, NoData) { return true; }
};

// Wanted type "a string-keyed map": the decoded object, order kept.
struct JsonMap {
    JsonValue value = JsonValue::makeObject();
    friend bool operator==(const JsonMap &, const JsonMap &) = default;
};

namespace base_entity_detail {

template <class T>
constexpr bool allowsNoData = std::is_same_v<T, NoData> || std::is_same_v<T, JsonValue>;

// Converts a `data` value to the wanted type; none for null and for types that yield nothing.
// Throws FormatError when the value does not fit the wanted type.
template <class T>
std::optional<T> convert(const JsonValue &value) {
    if (value.isNull())
        return std::nullopt;
    if constexpr (std::is_same_v<T, NoData>) {
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        return value;
    } else {
        if constexpr (!std::is_same_v<T, QString>) {
            if (value.isString() && value.toString().trimmed().isEmpty())
                return std::nullopt;
        }
        if constexpr (std::is_same_v<T, QString>) {
            return JsonUtils::asString(value);
        } else if constexpr (std::is_same_v<T, bool>) {
            return JsonUtils::asBool(value);
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(JsonUtils::asInt(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(JsonUtils::asDouble(value));
        } else if constexpr (std::is_same_v<T, JsonMap>) {
            return JsonMap{JsonUtils::asMap(value)};
        } else {
            return JsonConvert::fromJsonAsT<T>(value);
        }
    }
}

}  // namespace base_entity_detail

// The server's reply envelope {code, msg, data}; code 0 is success, -1 when missing.
template <class T>
struct BaseEntity {
    int code = -1;
    QString msg;
    std::optional<T> data;

    static constexpr bool kAllowsNoData = base_entity_detail::allowsNoData<T>;

    static BaseEntity make(int code, const QString &msg) {
        BaseEntity e;
        e.code = code;
        e.msg = msg;
        return e;
    }

    // Reads a decoded object. Throws FormatError only when `data` cannot be converted.
    static BaseEntity fromJson(const JsonValue &object) {
        const Envelope envelope = Envelope::fromJson(object);
        BaseEntity e = make(envelope.code, envelope.msg);
        if (envelope.data)
            e.data = base_entity_detail::convert<T>(*envelope.data);
        return e;
    }
};
