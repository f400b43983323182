/*
 * Turns a reply body and its HTTP status into one Envelope. fromBody decodes the text and hands
 * the object to fromDecoded, which builds the envelope, runs the caller's reader over `data` and
 * lets withHttpStatus settle code against status. A failed decode or a throwing reader ends in
 * parseError, which itself falls back on emptyBody outside 2xx.
 */
#include "net/envelope.h"

#include "net/error_handle.h"
#include "net/json_utils.h"
#include "net/net_utils.h"

Envelope Envelope::make(int code, const QString &msg) {
    Envelope e;
    e.code = code;
    e.msg = msg;
    return e;
}

Envelope Envelope::fromJson(const JsonValue &object) {
    Envelope e;
    const JsonValue *code = object.find(QStringLiteral("code"));
    e.code = static_cast<int>(JsonUtils::asInt(code ? *code : JsonValue(), -1));
    // A number counts whatever its value; a string counts only when it reads as something other
    // than -1, the fallback passed to asInt.
    e.fromService = code && (code->isNumber() || (code->isString() && e.code != -1));
    const JsonValue *msg = object.find(QStringLiteral("msg"));
    if (!msg || msg->isNull())
        msg = object.find(QStringLiteral("message"));
    if (msg && !msg->isNull())
        e.msg = JsonUtils::asString(*msg);
    // `data` of a failure is dropped here, so fromDecoded has nothing to hand to the reader.
    if (e.code != 0)
        return e;
    if (const JsonValue *data = object.find(QStringLiteral("data")))
        e.data = *data;
    return e;
}

namespace envelope {

bool isSuccessStatus(std::optional<int> status) { return !status || (*status >= 200 && *status <= 299); }

Envelope emptyBody(std::optional<int> status) {
    if (status && *status >= 200 && *status <= 299)
        return Envelope::make(0, QString());
    // Status 404 gives code 404 with the 404 text; no status gives 1003 with its text.
    return Envelope::make(status.value_or(ExceptionHandle::Codes::kHttp), ExceptionHandle::messageForStatusCode(status));
}

Envelope parseError(std::optional<int> status, bool allowsNone) {
    if (status && *status >= 200 && *status <= 299) {
        if (allowsNone)
            return Envelope::make(0, QString());
        const NetError e = ExceptionHandle::errorFor(ExceptionHandle::Codes::kParse);
        return Envelope::make(e.code, e.msg);
    }
    return emptyBody(status);
}

Envelope withHttpStatus(Envelope entity, std::optional<int> status) {
    // Behind a 5xx (or any status but 2xx and 4xx) stands a server or gateway in trouble, not an
    // answer of the service, whatever the body says.
    if (status && !(*status >= 200 && *status <= 299) && !(*status >= 400 && *status <= 499))
        entity.fromService = false;
    if (isSuccessStatus(status) || entity.code != 0)
        return entity;
    const QString trimmed = entity.msg.trimmed();
    // Code 0 under status 404 becomes code 404; a msg that is not blank is kept, trimmed, and a
    // blank one is replaced by the status text.
    return Envelope::make(*status, trimmed.isEmpty() ? ExceptionHandle::messageForStatusCode(status) : trimmed);
}

Envelope fromDecoded(const JsonValue &object, std::optional<int> status, bool allowsNone, const DataReader &readData) {
    Envelope entity = Envelope::fromJson(object);
    if (entity.code == 0 && entity.data && readData) {
        try {
            readData(*entity.data);
        } catch (...) {
            // A `data` of the wrong shape is treated like an unreadable body: under 200 it gives
            // 1001, or success without data when allowsNone is set.
            return parseError(status, allowsNone);
        }
    }
    return withHttpStatus(std::move(entity), status);
}

Envelope fromBody(const QString &body, std::optional<int> status, bool allowsNone, const DataReader &readData) {
    const QString text = body.trimmed();
    if (text.isEmpty())
        return emptyBody(status);
    JsonValue object;
    try {
        object = net_utils::parseData(text);
    } catch (...) {
        return parseError(status, allowsNone);
    }
    return fromDecoded(object, status, allowsNone, readData);
}

}  // namespace envelope
