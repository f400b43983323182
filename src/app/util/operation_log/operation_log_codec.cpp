/*
 * Turns request parameters, sales and results into ordered key/value fields, and those fields into
 * one line of log text. The builders such as moneyFields() and saleFields() pass JSON values
 * through put(), which drops those without text, and encode() later joins what remains. Field
 * order is the order of the first set() of a key, so the order of calls in a builder decides how
 * its line reads.
 */
#include "util/operation_log/operation_log_codec.h"

OperationLogFields::OperationLogFields(std::initializer_list<Field> fields) {
    for (const auto &field : fields)
        set(field.first, field.second);
}

// A linear scan keeps keys unique while preserving order: with s=0, id=7 already held, setting s
// to 1 gives s=1, id=7, not a second s at the end.
void OperationLogFields::set(const QString &key, const QString &value) {
    for (auto &field : m_fields) {
        if (field.first == key) {
            field.second = value;
            return;
        }
    }
    m_fields.append({key, value});
}

void OperationLogFields::append(const OperationLogFields &other) {
    for (const auto &field : other.m_fields)
        set(field.first, field.second);
}

bool OperationLogFields::contains(const QString &key) const {
    for (const auto &field : m_fields) {
        if (field.first == key)
            return true;
    }
    return false;
}

QString OperationLogFields::value(const QString &key) const {
    for (const auto &field : m_fields) {
        if (field.first == key)
            return field.second;
    }
    return QString();
}

QStringList OperationLogFields::keys() const {
    QStringList out;
    out.reserve(m_fields.size());
    for (const auto &field : m_fields)
        out.append(field.first);
    return out;
}

namespace {

// Expects n from 0 to 99, since each half must be a single digit: 7 gives "07", 42 gives "42".
void appendTwoDigits(QString &out, int n) {
    out.append(QChar(u'0' + n / 10));
    out.append(QChar(u'0' + n % 10));
}

// A key counts as absent when it is missing or holds null.
const JsonValue *present(const JsonValue &map, const QString &key) {
    const JsonValue *v = map.find(key);
    return (v && !v->isNull()) ? v : nullptr;
}

// Only a missing or null first key falls back to the second. An empty text under the first key
// still wins, and put() then leaves the field out.
JsonValue firstPresent(const JsonValue &map, const QString &first, const QString &second) {
    if (const JsonValue *v = present(map, first))
        return *v;
    return map.value(second);
}

}  // namespace

QString OperationLogCodec::escape(const QString &value) {
    QString out;
    out.reserve(value.size() + 4);
    for (QChar c : value) {
        // The backslash is escaped too, so that a literal one can be told from an added one: a=b|c
        // becomes a\=b\|c, and a\b becomes a\\b.
        if (c == u'\\' || c == u'|' || c == u'=')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// For 09:05:03 local time, code X and the fields s=1 and an empty n, the result is 090503|X|s=1.
// Only values go through escape(); the code and the keys are written as given, so they must not
// contain separators.
QString OperationLogCodec::encode(const QDateTime &time, const QString &code,
                                  const OperationLogFields &fields) {
    // A time held in UTC or another zone is converted first, so all lines share the local clock.
    const QTime t = time.toLocalTime().time();
    QString out;
    out.reserve(16 + fields.size() * 12);
    appendTwoDigits(out, t.hour());
    appendTwoDigits(out, t.minute());
    appendTwoDigits(out, t.second());
    out.append(u'|');
    out.append(code);
    for (const auto &[key, value] : fields) {
        // Skipped before the separator is written, so an empty value leaves no stray "|" or bare
        // key behind.
        if (value.isEmpty())
            continue;
        out.append(u'|');
        out.append(key);
        out.append(u'=');
        out.append(escape(value));
    }
    return out;
}

std::optional<QString> OperationLogCodec::value(const JsonValue &value) {
    QString text;
    switch (value.type()) {
    case JsonValue::Type::Null:
        return std::nullopt;
    case JsonValue::Type::Bool:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case JsonValue::Type::Int:
        text = QString::number(value.toInt());
        break;
    case JsonValue::Type::Double:
        text = JsonValue::numberText(value.toDouble());
        break;
    case JsonValue::Type::String:
        text = value.toString().trimmed();
        break;
    case JsonValue::Type::Array:
    case JsonValue::Type::Object:
        text = value.toSignText().trimmed();
        break;
    }
    // Tested after trimming, so a text of blanks only is treated like null.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void OperationLogCodec::put(OperationLogFields &fields, const QString &key, const JsonValue &v) {
    if (auto text = value(v))
        fields.set(key, *text);
}

OperationLogFields OperationLogCodec::resultFields(bool success, std::optional<qint64> code,
                                                   const QString &message) {
    OperationLogFields out;
    out.set(QStringLiteral("s"), success ? QStringLiteral("1") : QStringLiteral("2"));
    // Tests whether a code was given, not its value, so a code of 0 is still written as cd=0.
    if (code)
        out.set(QStringLiteral("cd"), QString::number(*code));
    if (!message.isEmpty())
        out.set(QStringLiteral("mg"), message);
    return out;
}

// The fallbacks let requests that name the same thing differently share one log key: without
// buyer_name, bn comes from name, and without amount, amt comes from repay_amount.
OperationLogFields OperationLogCodec::moneyFields(const JsonValue &params) {
    OperationLogFields out;
    put(out, QStringLiteral("id"), params.value(QStringLiteral("id")));
    put(out, QStringLiteral("bi"), params.value(QStringLiteral("buyer_id")));
    put(out, QStringLiteral("bn"),
        firstPresent(params, QStringLiteral("buyer_name"), QStringLiteral("name")));
    put(out, QStringLiteral("amt"),
        firstPresent(params, QStringLiteral("amount"), QStringLiteral("repay_amount")));
    put(out, QStringLiteral("n"), params.value(QStringLiteral("note")));
    put(out, QStringLiteral("ids"),
        firstPresent(params, QStringLiteral("borrow_id"), QStringLiteral("prepay_id")));
    return out;
}

OperationLogFields OperationLogCodec::moneyAttemptFields(const OperationLogFields &money) {
    // The status is set before the money fields to hold the first position. Fields from
    // moneyFields() contain no s, so the append does not overwrite it.
    OperationLogFields out{{QStringLiteral("s"), QStringLiteral("0")}};
    out.append(money);
    return out;
}

OperationLogFields OperationLogCodec::moneyResultFields(const OperationLogFields &money, bool success,
                                                        std::optional<qint64> code,
                                                        const QString &message) {
    // On success the code and message are ignored; only the status and the money fields are
    // returned.
    if (success) {
        OperationLogFields out{{QStringLiteral("s"), QStringLiteral("1")}};
        out.append(money);
        return out;
    }
    // Starting from the money fields puts the outcome last: id=7, amt=50 with code 3 and message
    // "no" gives id=7, amt=50, s=2, cd=3, mg=no.
    OperationLogFields out = money;
    out.append(resultFields(false, code, message));
    return out;
}

OperationLogFields OperationLogCodec::saleFields(const JsonValue &sale) {
    // Pairs of log key and sale key; the row order is the order of the fields in the line.
    static const std::pair<const char16_t *, const char16_t *> keys[] = {
        {u"id", u"id"},
        {u"bi", u"buyer_id"},
        {u"bn", u"buyer_name"},
        {u"gn", u"goods_name"},
        {u"c", u"count"},
        {u"w", u"weight"},
        {u"ta", u"total_amount"},
        {u"sa", u"should_amount"},
        {u"ra", u"real_amount"},
        {u"db", u"debt"},
        {u"n", u"note"},
        {u"sd", u"sale_date"},
    };
    OperationLogFields out;
    for (const auto &[logKey, saleKey] : keys)
        put(out, QString::fromUtf16(logKey), sale.value(QString::fromUtf16(saleKey)));
    return out;
}
