#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <tuple>
#include <type_traits>

#include "common/json_value.h"
#include "net/json_utils.h"

// A model's JSON shape as one list of fields: the key, the member it fills, a reader chosen by the
// member's type, and the default. fromJson and toJson both walk the list, so a key is named once;
// toJson writes the keys in list order.
//
// The default of a field is the member's value in the object read into: read into a
// default-constructed model, a field that is absent or unreadable keeps the model's declared value.
//
//   QString      any scalar as text (JsonUtils::asString); null or absent keeps the default
//   qint64       a number or integer text (JsonUtils::asInt); anything else keeps the default
//   QList<Item>  an array's elements, each by Item::fromJson; anything else reads as empty
//   a model      Model::fromJson of the value (a non-object gives the model's defaults)
namespace JsonFields {

template <class Owner, class Value>
struct Field {
    QStringView key;
    Value Owner::*member;
};

template <class Owner, class Value>
constexpr Field<Owner, Value> field(QStringView key, Value Owner::*member) {
    return {key, member};
}

// The elements of a list value, each read by T::fromJson; a value that is not a list reads as empty.
template <class T>
QList<T> readList(const JsonValue &value) {
    QList<T> out;
    if (!value.isArray())
        return out;
    out.reserve(value.size());
    for (const JsonValue &element : value.toArray())
        out.append(T::fromJson(element));
    return out;
}

namespace detail {

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<QList<E>> : std::true_type {
    using Element = E;
};

// The keys are string literals: the text is used in place, never copied.
inline QString keyText(QStringView key) { return QString::fromRawData(key.data(), key.size()); }

// The member of `object` under `key`; a null value when absent. Compiled once (json_fields.cpp),
// as are the readers and writers of the two scalar kinds below.
const JsonValue &at(const JsonValue &object, QStringView key);

void readField(QString &target, const JsonValue &object, QStringView key);
void readField(qint64 &target, const JsonValue &object, QStringView key);
void writeField(JsonValue &out, QStringView key, const QString &source);
void writeField(JsonValue &out, QStringView key, qint64 source);

template <class V>
void readField(V &target, const JsonValue &object, QStringView key) {
    if constexpr (IsList<V>::value) {
        target = readList<typename IsList<V>::Element>(at(object, key));
    } else {
        static_assert(std::is_class_v<V>, "a field is a QString, a qint64, a QList of models or a model");
        target = V::fromJson(at(object, key));
    }
}

template <class V>
void writeField(JsonValue &out, QStringView key, const V &source) {
    if constexpr (IsList<V>::value) {
        JsonValue rows = JsonValue::makeArray();
        for (const auto &row : source)
            rows.append(row.toJson());
        out.insert(keyText(key), rows);
    } else {
        out.insert(keyText(key), source.toJson());
    }
}

}  // namespace detail

// The fields of Model, in the order toJson writes them.
template <class Model, class... F>
struct Table {
    std::tuple<F...> fields;

    // A default-constructed Model with every field of the list read from `json`.
    Model read(const JsonValue &json) const {
        Model model;
        readInto(model, json);
        return model;
    }

    // Reads the fields into `model` (any type with these members); keys not in the list are ignored.
    template <class Target>
    void readInto(Target &model, const JsonValue &json) const {
        std::apply([&](const auto &...f) { (detail::readField(model.*(f.member), json, f.key), ...); }, fields);
    }

    template <class Source>
    JsonValue write(const Source &model) const {
        JsonValue out = JsonValue::makeObject();
        std::apply([&](const auto &...f) { (detail::writeField(out, f.key, model.*(f.member)), ...); }, fields);
        return out;
    }
};

template <class Model, class... F>
constexpr Table<Model, F...> table(F... fields) {
    return Table<Model, F...>{{fields...}};
}

// A derived model's table: the fields of its base's table, then its own.
template <class Model, class Base, class... A, class... B>
constexpr Table<Model, A..., B...> join(const Table<Base, A...> &base, const Table<Model, B...> &own) {
    return Table<Model, A..., B...>{std::tuple_cat(base.fields, own.fields)};
}

}  // namespace JsonFields

// JSON_FIELDS(Model, a, b, c): the table of Model's members a, b and c, each under the key of its
// own name. Models name their members after the server's keys, so the list is written once.
#define JSON_FIELDS(Model, ...) ::JsonFields::table<Model>(JSON_FIELDS_EACH_(Model, __VA_ARGS__))

#define JSON_FIELD_(Model, member) ::JsonFields::field(u"" #member, &Model::member)
#define JSON_FIELDS_EACH_(Model, ...) __VA_OPT__(JSON_FIELDS_X4_(JSON_FIELDS_STEP_(Model, __VA_ARGS__)))
#define JSON_FIELDS_STEP_(Model, first, ...) \
    JSON_FIELD_(Model, first) __VA_OPT__(, JSON_FIELDS_AGAIN_ JSON_FIELDS_PARENS_ (Model, __VA_ARGS__))
#define JSON_FIELDS_AGAIN_() JSON_FIELDS_STEP_
#define JSON_FIELDS_PARENS_ ()
// Each rescan takes one more field: 4 * 4 * 4 * 4 = 256 fields at most.
#define JSON_FIELDS_X4_(...) JSON_FIELDS_X3_(JSON_FIELDS_X3_(JSON_FIELDS_X3_(JSON_FIELDS_X3_(__VA_ARGS__))))
#define JSON_FIELDS_X3_(...) JSON_FIELDS_X2_(JSON_FIELDS_X2_(JSON_FIELDS_X2_(JSON_FIELDS_X2_(__VA_ARGS__))))
#define JSON_FIELDS_X2_(...) JSON_FIELDS_X1_(JSON_FIELDS_X1_(JSON_FIELDS_X1_(JSON_FIELDS_X1_(__VA_ARGS__))))
#define JSON_FIELDS_X1_(...) __VA_ARGS__
