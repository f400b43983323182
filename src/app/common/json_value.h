#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

// A JSON value whose objects keep their keys in insertion order and whose numbers keep the
// integer/real distinction. Request bodies, `content` texts and the signature are built from it
// (QJsonObject sorts keys); replies are parsed into it as well so readers see what was sent.
class JsonValue {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Array = QList<JsonValue>;
    using Member = std::pair<QString, JsonValue>;
    using Object = QList<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : m_type(Type::Bool), m_int(b ? 1 : 0) {}
    JsonValue(int i) : m_type(Type::Int), m_int(i) {}
    JsonValue(qint64 i) : m_type(Type::Int), m_int(i) {}
    JsonValue(double d) : m_type(Type::Double), m_double(d) {}
    JsonValue(const QString &s) : m_type(Type::String), m_string(s) {}
    JsonValue(const char *s) : m_type(Type::String), m_string(QString::fromUtf8(s)) {}
    JsonValue(const Array &a) : m_type(Type::Array), m_array(a) {}
    JsonValue(const Object &o);
    JsonValue(std::initializer_list<Member> members) : JsonValue(Object(members)) {}
    // Out of line: copying and destroying the nested lists is much code, needed in almost every file.
    JsonValue(const JsonValue &other);
    JsonValue(JsonValue &&other) noexcept;
    JsonValue &operator=(const JsonValue &other);
    JsonValue &operator=(JsonValue &&other) noexcept;
    ~JsonValue();

    static JsonValue makeObject() { return JsonValue(Object{}); }
    static JsonValue makeArray() { return JsonValue(Array{}); }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isInt() const { return m_type == Type::Int; }
    bool isDouble() const { return m_type == Type::Double; }
    bool isNumber() const { return m_type == Type::Int || m_type == Type::Double; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const { return m_type == Type::Bool && m_int != 0; }
    qint64 toInt() const;       // Int as is, Double truncated toward zero, else 0
    double toDouble() const;    // any number, else 0
    const QString &toString() const { return m_string; }   // the string of a String, else empty
    const Array &toArray() const { return m_array; }
    const Object &toObject() const { return m_object; }

    // Object access (no effect / null on other types).
    bool contains(const QString &key) const;
    JsonValue value(const QString &key) const;        // Null when absent
    const JsonValue *find(const QString &key) const;  // nullptr when absent
    void insert(const QString &key, const JsonValue &value);  // replaces in place, else appends
    void remove(const QString &key);
    QStringList keys() const;

    // Array access.
    void append(const JsonValue &value);
    qsizetype size() const;   // members of an object, elements of an array, else 0
    const JsonValue &at(qsizetype i) const { return m_array.at(i); }

    // Compact JSON. Reals always carry a fraction or exponent (12.0, 1e+21) so the reader gets a real.
    QByteArray toJson() const;
    // The signature's text form: texts unquoted, "[a, b]", "{k: v}", null, true/false.
    QString toSignText() const;
    // Dart-like text form used by the lenient readers: numbers in their number form, strings as is,
    // null as "null", lists and maps in the signature form.
    QString toText() const { return toSignText(); }

    // Parses UTF-8 JSON. On failure returns Null and sets *error (when given) to a description.
    static JsonValue parse(const QByteArray &utf8, QString *error = nullptr);
    static JsonValue parse(const QString &text, QString *error = nullptr) { return parse(text.toUtf8(), error); }

    // Shortest text that reads back as `d`, with ".0" when integral, ECMAScript exponent forms
    // outside [1e-7, 1e21): 12.0, 0.5, 1e+21, 1.5e-7. NaN and infinities give "NaN", "Infinity".
    static QString numberText(double d);

    friend bool operator==(const JsonValue &a, const JsonValue &b);

private:
    Type m_type = Type::Null;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_string;
    Array m_array;
    Object m_object;
};

Q_DECLARE_TYPEINFO(JsonValue, Q_RELOCATABLE_TYPE);
