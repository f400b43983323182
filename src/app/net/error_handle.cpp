/*
 * Reduces thrown errors, HTTP statuses and response bodies to a code with a text for the user.
 * handleException picks the route by exception type: classified errors keep their pair, client
 * errors go through classifyClientError by kind, and the rest go to classifyOther. Except for bad
 * responses and errors already classified, the result comes from the fixed table in entry.
 */
#include "net/error_handle.h"

#include "common/mo_exception.h"

namespace ExceptionHandle {
namespace {

// The entries are built once, on the first call, and live until the program ends, so returning a
// reference is sound. HTTP statuses have no entry: entry(404) gives the 9999 one, which is why
// their texts come from messageForStatusCode.
const NetError &entry(int code) {
    static const NetError network{Codes::kNetwork, QStringLiteral("网络异常，请检查你的网络")};
    static const NetError parse{Codes::kParse, QStringLiteral("数据解析错误")};
    static const NetError socket{Codes::kSocket, QStringLiteral("网络连接失败，请检查网络")};
    static const NetError http{Codes::kHttp, QStringLiteral("服务器异常，请稍后重试")};
    static const NetError connectTimeout{Codes::kConnectTimeout, QStringLiteral("连接超时，请稍后重试")};
    static const NetError sendTimeout{Codes::kSendTimeout, QStringLiteral("请求超时，请稍后重试")};
    static const NetError receiveTimeout{Codes::kReceiveTimeout, QStringLiteral("响应超时，请稍后重试")};
    static const NetError cancel{Codes::kCancel, QStringLiteral("请求已取消")};
    static const NetError unknown{Codes::kUnknown, QStringLiteral("未知异常")};
    switch (code) {
    case Codes::kNetwork: return network;
    case Codes::kParse: return parse;
    case Codes::kSocket: return socket;
    case Codes::kHttp: return http;
    case Codes::kConnectTimeout: return connectTimeout;
    case Codes::kSendTimeout: return sendTimeout;
    case Codes::kReceiveTimeout: return receiveTimeout;
    case Codes::kCancel: return cancel;
    default: return unknown;
    }
}

// Falls back to `msg` only when `message` is missing or null; a blank `message` ends the search
// with none. Values that are not strings are shown as their text form.
std::optional<QString> pickMessage(const JsonValue &object) {
    const JsonValue *v = object.find(QStringLiteral("message"));
    if (!v || v->isNull())
        v = object.find(QStringLiteral("msg"));
    if (!v || v->isNull())
        return std::nullopt;
    const QString text = (v->isString() ? v->toString() : v->toText()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// An exception_ptr cannot be inspected directly, so the error is rethrown to let the catch clauses
// sort it by type. The three named types are siblings under runtime_error, so their order does not
// matter.
NetError classifyOther(std::exception_ptr error) noexcept {
    if (!error)
        return entry(Codes::kUnknown);
    try {
        std::rethrow_exception(error);
    } catch (const SocketError &) {
        return entry(Codes::kSocket);
    } catch (const HttpProtocolError &) {
        return entry(Codes::kHttp);
    } catch (const FormatError &) {
        return entry(Codes::kParse);
    } catch (...) {
        return entry(Codes::kUnknown);
    }
}

NetError classifyClientError(const HttpClientError &e) noexcept {
    using Kind = HttpClientError::Kind;
    switch (e.kind()) {
    case Kind::ConnectTimeout: return entry(Codes::kConnectTimeout);
    case Kind::SendTimeout: return entry(Codes::kSendTimeout);
    case Kind::ReceiveTimeout: return entry(Codes::kReceiveTimeout);
    case Kind::Cancel: return entry(Codes::kCancel);
    case Kind::ConnectionError: return entry(Codes::kNetwork);
    case Kind::BadResponse: {
        // The code is the HTTP status itself, not a table code: status 422 with body {"msg":"x"}
        // gives {422, "x"}. Without a status it is 1003.
        const int status = e.statusCode.value_or(Codes::kHttp);
        QString msg;
        if (auto fromBody = messageFromResponseBody(e.responseData))
            msg = *fromBody;
        else if (!e.message().isEmpty())
            msg = e.message();
        else
            msg = messageForStatusCode(e.statusCode);
        return NetError{status, msg};
    }
    case Kind::BadCertificate:
    case Kind::Unknown:
        // The underlying error says more than these two kinds do. When there is none, the
        // runtime_error made here matches no named type in classifyOther and comes out as 9999.
        return classifyOther(e.inner ? e.inner : std::make_exception_ptr(std::runtime_error("client error")));
    }
    return entry(Codes::kUnknown);
}

}  // namespace

NetError errorFor(int code) { return entry(code); }

bool isUnknownOutcome(int code) {
    switch (code) {
    case Codes::kParse:
    case Codes::kSocket:
    // 1003 means a failure without a usable status, such as an HttpProtocolError. An actual status
    // like 500 is carried as its own code and takes the default branch.
    case Codes::kHttp:
    case Codes::kSendTimeout:
    case Codes::kReceiveTimeout:
    case Codes::kUnknown:
        return true;
    default:
        return false;
    }
}

std::optional<QString> messageFromResponseBody(const std::optional<JsonValue> &body) {
    if (!body || body->isNull())
        return std::nullopt;
    if (body->isObject())
        return pickMessage(*body);
    // A bare number, boolean or array has no message key to look for, so its whole text serves as
    // the message.
    if (!body->isString())
        return body->toText();
    const QString text = body->toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString error;
    const JsonValue parsed = JsonValue::parse(text, &error);
    // Once the text parses as an object only its message keys count: {"code":5} gives none, and
    // the caller moves on to its next source. Other text, such as a plain sentence, is returned
    // trimmed.
    if (error.isEmpty() && parsed.isObject())
        return pickMessage(parsed);
    return text;
}

QString messageForStatusCode(std::optional<int> status) {
    if (status) {
        switch (*status) {
        case 401: return QStringLiteral("登录状态已失效，请重新登录");
        case 403: return QStringLiteral("没有权限执行该操作");
        case 404: return QStringLiteral("请求的资源不存在");
        default: break;
        }
    }
    return entry(Codes::kHttp).msg;
}

NetError handleException(std::exception_ptr error) noexcept {
    if (!error)
        return entry(Codes::kUnknown);
    try {
        std::rethrow_exception(error);
    } catch (const NetError &e) {
        // Passing a NetError through unchanged makes repeated handling harmless: a second call
        // gives the same pair.
        return e;
    } catch (const HttpClientError &e) {
        return classifyClientError(e);
    } catch (const MoException &e) {
        // Already classified upstream; keep code and text.
        return NetError{e.code(), e.msg()};
    } catch (...) {
        return classifyOther(error);
    }
}

}  // namespace ExceptionHandle
