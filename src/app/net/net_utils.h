#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "common/mo_exception.h"
#include "net/base_entity.h"
#include "net/error_handle.h"
#include "net/http_types.h"

// The single road to the server: one HTTP client with the interceptor chain, the envelope,
// the error mapping and session expiry.
namespace net_utils {

constexpr int kInlineDecodeLimit = 10240;  // longer bodies decode on a worker thread

struct Timeouts {
    int connectMs = 15000;
    int sendMs = 10000;
    int receiveMs = 15000;
};

// Sets time-outs, base URL and interceptors; reconfigures the live client when there is one.
void configNet(const InterceptorList &interceptors);
// Tests shorten the time-outs after configNet.
void setTimeouts(const Timeouts &timeouts);
Timeouts timeouts();
QString baseUrl();

// Lower-case hex MD5 of the UTF-8 bytes of `text`.
QString generateMd5(const QString &text);

// Decodes JSON text into an object; anything but an object throws FormatError.
JsonValue parseData(const QString &text);

// Hooks set by the app: the session-expiry handler (codes 100097, 100140, 100141) and, for tests,
// an observer told on which thread each body was decoded.
void setSessionExpiredHandler(std::function<void(int code, const QString &msg)> handler);
void setDecodeObserver(std::function<void(bool onWorker)> observer);

bool isSessionExpiredCode(int code);

// Raw transfer: sends through the interceptors; gives the status and the body text of any HTTP
// response. Throws HttpClientError (time-outs, cancel, connection), SocketError, HttpProtocolError.
struct RawResponse {
    std::optional<int> statusCode;
    QString body;
};
QCoro::Task<RawResponse> performRequest(Method method, QString path, RequestArgs args);

// Decodes a trimmed non-empty body: inline up to kInlineDecodeLimit characters, else on a worker.
QCoro::Task<JsonValue> decodeBody(QString text);

void notifyError(int code, const QString &msg);

// Shows the loading overlay for its lifetime.
class LoadingScope {
public:
    explicit LoadingScope(bool active);
    ~LoadingScope();
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

private:
    bool m_active;
};

void debugCancelled(const QString &path);
void debugCallbackFailed(const char *what);

}  // namespace net_utils

namespace NetUtils {

template <class T, bool Nullable = false>
constexpr bool allowsNone = Nullable || BaseEntity<T>::kAllowsNoData;

// The envelope entity for an empty body or for a non-2xx status without a usable envelope.
template <class T>
BaseEntity<T> emptyBodyEntity(std::optional<int> status) {
    if (status && *status >= 200 && *status <= 299)
        return BaseEntity<T>::make(0, QString());
    return BaseEntity<T>::make(status.value_or(1003), ExceptionHandle::messageForStatusCode(status));
}

template <class T>
BaseEntity<T> parseErrorEntity(std::optional<int> status, bool allowNone) {
    if (status && *status >= 200 && *status <= 299) {
        if (allowNone)
            return BaseEntity<T>::make(0, QString());
        const NetError e = ExceptionHandle::errorFor(1001);
        return BaseEntity<T>::make(e.code, e.msg);
    }
    return emptyBodyEntity<T>(status);
}

template <class T>
BaseEntity<T> normalizeEntityWithHttpStatus(const BaseEntity<T> &entity, std::optional<int> status) {
    if (!status || (*status >= 200 && *status <= 299))
        return entity;
    if (entity.code != 0)
        return entity;
    const QString trimmed = entity.msg.trimmed();
    return BaseEntity<T>::make(*status, trimmed.isEmpty() ? ExceptionHandle::messageForStatusCode(status) : trimmed);
}

template <class T>
QCoro::Task<BaseEntity<T>> parseResponseBody(QString body, std::optional<int> status, bool allowNone) {
    const QString text = body.trimmed();
    if (text.isEmpty())
        co_return emptyBodyEntity<T>(status);
    try {
        // Named tasks: gcc 12 destroys temporaries of a co_await expression twice.
        auto decoding = net_utils::decodeBody(text);
        const JsonValue object = co_await std::move(decoding);
        co_return BaseEntity<T>::fromJson(object);
    } catch (...) {
        co_return parseErrorEntity<T>(status, allowNone);
    }
}

// Sends one request and gives the envelope of a successful reply; throws MoException otherwise.
template <class T, bool Nullable = false>
QCoro::Task<BaseEntity<T>> invokeRequest(Method method, QString path, RequestArgs args) {
    BaseEntity<T> entity;
    std::exception_ptr failure;
    try {
        auto sending = net_utils::performRequest(method, path, args);
        const net_utils::RawResponse raw = co_await std::move(sending);
        auto parsing = parseResponseBody<T>(raw.body, raw.statusCode, allowsNone<T, Nullable>);
        entity = co_await std::move(parsing);
        entity = normalizeEntityWithHttpStatus(entity, raw.statusCode);
    } catch (const MoException &) {
        throw;
    } catch (const HttpClientError &e) {
        if (e.kind() == HttpClientError::Kind::Cancel) {
            net_utils::debugCancelled(path);
            const NetError c = ExceptionHandle::errorFor(1007);
            throw MoException(c.code, c.msg);
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const NetError e = ExceptionHandle::handleException(failure);
        net_utils::notifyError(e.code, e.msg);
        throw MoException(e.code, e.msg);
    }
    if (entity.code == 0)
        co_return entity;
    net_utils::notifyError(entity.code, entity.msg);
    throw MoException(entity.code, entity.msg);
}

// Gives the converted `data` of the reply, or throws MoException. With Nullable (or for the
// wanted types NoData and JsonValue) an absent `data` is a success with none.
template <class T, bool Nullable = false>
QCoro::Task<std::optional<T>> requestData(Method method, QString path, RequestArgs args = {}) {
    net_utils::LoadingScope loading(args.isShowLoading);
    auto invoking = invokeRequest<T, Nullable>(method, path, args);
    const BaseEntity<T> entity = co_await std::move(invoking);
    if (allowsNone<T, Nullable> || entity.data)
        co_return entity.data;
    const NetError e = ExceptionHandle::errorFor(1001);
    throw MoException(e.code, e.msg);
}

template <class T, bool Nullable = false>
using SuccessCallback = std::conditional_t<allowsNone<T, Nullable>, std::function<void(const std::optional<T> &)>,
                                           std::function<void(const T &)>>;
using ErrorCallback = std::function<void(int code, const QString &msg)>;

namespace detail {
template <class T, bool Nullable>
QCoro::Task<> executeRequest(Method method, QString path, ErrorCallback onError,
                             SuccessCallback<T, Nullable> onSuccess, RequestArgs args) {
    std::optional<T> data;
    try {
        auto request = requestData<T, Nullable>(method, path, args);
        data = co_await std::move(request);
    } catch (const MoException &e) {
        if (e.code() != 1007 && onError)
            onError(e.code(), e.msg());
        co_return;
    } catch (...) {
        net_utils::debugCallbackFailed("request failed");
        if (onError)
            onError(9999, QStringLiteral("数据处理失败"));
        co_return;
    }
    try {
        if constexpr (allowsNone<T, Nullable>) {
            if (onSuccess)
                onSuccess(data);
        } else {
            if (!data) {
                const NetError e = ExceptionHandle::errorFor(1001);
                net_utils::notifyError(e.code, e.msg);
                if (onError)
                    onError(e.code, e.msg);
                co_return;
            }
            if (onSuccess)
                onSuccess(*data);
        }
    } catch (const std::exception &e) {
        net_utils::debugCallbackFailed(e.what());
        if (onError)
            onError(9999, QStringLiteral("数据处理失败"));
    } catch (...) {
        net_utils::debugCallbackFailed("unknown error");
        if (onError)
            onError(9999, QStringLiteral("数据处理失败"));
    }
}
}  // namespace detail

// Callback form: returns at once; exactly one callback runs later, or none when cancelled.
template <class T, bool Nullable = false>
void asyncRequestNetwork(Method method, const QString &path, ErrorCallback onError,
                         SuccessCallback<T, Nullable> onSuccess, RequestArgs args = {}) {
    // The task runs on by itself; dropping the handle does not stop it.
    (void)detail::executeRequest<T, Nullable>(method, path, std::move(onError), std::move(onSuccess), std::move(args));
}

}  // namespace NetUtils
