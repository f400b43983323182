// The operation-log line codec: whatever the code, keys and values, the written line reads back
// to the same fields; money and sale field pickers accept any JSON.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>

#include "common/json_value.h"
#include "fuzz_check.h"
#include "util/operation_log/operation_log_codec.h"

namespace {

// Splits at every "|" that no backslash escapes and drops the escapes of the value parts.
QList<QString> splitLine(const QString &line) {
    QList<QString> parts{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            parts.last().append(line[++i]);
        } else if (c == u'|') {
            parts.append(QString());
        } else {
            parts.last().append(c);
        }
    }
    return parts;
}

// Keys and codes are the app's own short ASCII names; keep only such characters.
QString plainName(const QString &raw) {
    QString out;
    for (QChar c : raw) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out.isEmpty() ? QStringLiteral("k") : out;
}

void checkRoundTrip(const QDateTime &time, const QString &code, const OperationLogFields &fields) {
    const QString line = OperationLogCodec::encode(time, code, fields);
    const QList<QString> parts = splitLine(line);
    FUZZ_CHECK(parts.size() >= 2);
    FUZZ_CHECK(parts[0] == time.toLocalTime().time().toString(QStringLiteral("HHmmss")));
    FUZZ_CHECK(parts[1] == code);
    qsizetype next = 2;
    for (const auto &[key, value] : fields) {
        if (value.isEmpty())
            continue;
        FUZZ_CHECK(next < parts.size());
        FUZZ_CHECK(parts[next] == key + u'=' + value);
        ++next;
    }
    FUZZ_CHECK(next == parts.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4)
        return 0;
    const qint64 seconds = (qint64(data[0]) << 16) | (qint64(data[1]) << 8) | data[2];
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, QTimeZone::utc());
    const bool fromJson = data[3] & 1;
    const QByteArray rest(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    if (fromJson) {
        const JsonValue params = JsonValue::parse(rest);
        const OperationLogFields money = OperationLogCodec::moneyFields(params);
        checkRoundTrip(time, QStringLiteral("m1"), OperationLogCodec::moneyAttemptFields(money));
        checkRoundTrip(time, QStringLiteral("m1"),
                       OperationLogCodec::moneyResultFields(money, false, -3, params.toText()));
        checkRoundTrip(time, QStringLiteral("s1"), OperationLogCodec::saleFields(params));
        return 0;
    }

    // Text: code, then key and value pairs, separated by U+001F.
    const QStringList parts = QString::fromUtf8(rest).split(QChar(0x1f));
    OperationLogFields fields;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        fields.set(plainName(parts[i]), parts[i + 1]);
    checkRoundTrip(time, plainName(parts[0]), fields);
    return 0;
}
