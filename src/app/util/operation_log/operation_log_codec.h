#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

#include "common/json_value.h"

// The key/value fields of one log line, kept in insertion order (the order they are written).
class OperationLogFields {
public:
    using Field = std::pair<QString, QString>;

    OperationLogFields() = default;
    OperationLogFields(std::initializer_list<Field> fields);

    // Replaces the value of a present key in place, else appends.
    void set(const QString &key, const QString &value);
    // Sets every field of `other` in its order (present keys keep their position).
    void append(const OperationLogFields &other);

    bool contains(const QString &key) const;
    QString value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_fields.size(); }
    bool isEmpty() const { return m_fields.isEmpty(); }

    QList<Field>::const_iterator begin() const { return m_fields.cbegin(); }
    QList<Field>::const_iterator end() const { return m_fields.cend(); }

    friend bool operator==(const OperationLogFields &a, const OperationLogFields &b) {
        return a.m_fields == b.m_fields;
    }

private:
    QList<Field> m_fields;
};

// Builds the text of log lines: "HHmmss|code|key=value|...", values escaped, empty values left out.
class OperationLogCodec {
public:
    // The line without its line feed. Only the hour, minute and second of `time` are written: the
    // day is in the file name.
    static QString encode(const QDateTime &time, const QString &code, const OperationLogFields &fields);

    // Backslash, "|" and "=" get a backslash in front; nothing else is touched.
    static QString escape(const QString &value);

    // Trimmed text form of a value; nothing for null or a text that trims to empty. Integers in
    // decimal, reals in their shortest round-trip form with a fraction (500.0), texts as they are.
    static std::optional<QString> value(const JsonValue &value);

    // Sets `key` only when `value` gives a text; otherwise `fields` is left as it was.
    static void put(OperationLogFields &fields, const QString &key, const JsonValue &value);

    // s = "1"/"2", then cd when a code is given, then mg when the message is not empty.
    static OperationLogFields resultFields(bool success, std::optional<qint64> code = std::nullopt,
                                           const QString &message = QString());

    // id, bi, bn, amt, n, ids of a money request's parameters (an object).
    static OperationLogFields moneyFields(const JsonValue &params);

    // The lines of a money request: the attempt (s=0 first), the success (s=1 first) and the
    // failure (money fields first, then s=2, cd, mg).
    static OperationLogFields moneyAttemptFields(const OperationLogFields &money);
    static OperationLogFields moneyResultFields(const OperationLogFields &money, bool success,
                                                std::optional<qint64> code = std::nullopt,
                                                const QString &message = QString());

    // id, bi, bn, gn, c, w, ta, sa, ra, db, n, sd of a sale line or stored sale (an object).
    static OperationLogFields saleFields(const JsonValue &sale);
};
