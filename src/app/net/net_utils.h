#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "common/mo_exception.h"
#include "net/base_entity.h"
#include "net/envelope.h"
#include "net/error_handle.h"
#include "net/http_types.h"

// The single road to the server: one HTTP client with the interceptor chain, the envelope,
// the error mapping and session expiry. The road itself is compiled once (net_utils.cpp); the
// typed entry points below only convert the reply's `data`.
namespace net_utils {

constexpr int kInlineDecodeLimit = 10240;  // longer bodies decode on a worker thread
// Requests handed to the HTTP client at once per host; it opens no more connections than this,
// so a further request would wait inside it with its connect clock running.
constexpr int kMaxRequestsPerHost = 6;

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

using ErrorCallback = std::function<void(int code, const QString &msg)>;

// Sends one request and gives the envelope of a successful reply, its `data` handed to
// `readData` on the way; throws MoException otherwise (1007 when cancelled, at any point before
// the reply is handed over). `allowsNone`: an unreadable 2xx body is a success without data.
QCoro::Task<Envelope> request(Method method, QString path, RequestArgs args, bool allowsNone, DataReader readData);

// The callback form: returns at once. After a success `deliver` runs; it gives false when the
// data the caller needs is missing (then 1001). Exactly one of deliver and onError runs, or
// none when cancelled; a throwing deliver ends in onError(9999, "数据处理失败").
void startRequest(Method method, QString path, RequestArgs args, bool allowsNone, DataReader readData,
                  ErrorCallback onError, std::function<bool()> deliver);

// Throws MoException 1001 "数据解析错误": a success without the data the caller needs.
[[noreturn]] void throwMissingData();

}  // namespace net_utils

namespace NetUtils {

template <class T, bool Nullable = false>
constexpr bool allowsNone = Nullable || BaseEntity<T>::kAllowsNoData;

using ErrorCallback = net_utils::ErrorCallback;

namespace detail {
// Stores the converted `data` into `out`; NoData reads nothing.
template <class T, class Out>
DataReader readerInto(Out out) {
    if constexpr (std::is_same_v<T, NoData>) {
        (void)out;
        return {};
    } else {
        return [out](const JsonValue &value) { *out = base_entity_detail::convert<T>(value); };
    }
}
}  // namespace detail

// Gives the converted `data` of the reply, or throws MoException. With Nullable (or for the
// wanted types NoData and JsonValue) an absent `data` is a success with none.
template <class T, bool Nullable = false>
QCoro::Task<std::optional<T>> requestData(Method method, QString path, RequestArgs args = {}) {
    std::optional<T> data;  // filled by the reader while `sending` runs, so it outlives it
    // Named task: gcc 12 destroys temporaries of a co_await expression twice.
    auto sending = net_utils::request(method, std::move(path), std::move(args), allowsNone<T, Nullable>,
                                      detail::readerInto<T>(&data));
    co_await std::move(sending);
    if (allowsNone<T, Nullable> || data)
        co_return data;
    net_utils::throwMissingData();
}

template <class T, bool Nullable = false>
using SuccessCallback = std::conditional_t<allowsNone<T, Nullable>, std::function<void(const std::optional<T> &)>,
                                           std::function<void(const T &)>>;

// Callback form: returns at once; exactly one callback runs later, or none when cancelled.
template <class T, bool Nullable = false>
void asyncRequestNetwork(Method method, const QString &path, ErrorCallback onError,
                         SuccessCallback<T, Nullable> onSuccess, RequestArgs args = {}) {
    auto data = std::make_shared<std::optional<T>>();
    net_utils::startRequest(method, path, std::move(args), allowsNone<T, Nullable>, detail::readerInto<T>(data),
                            std::move(onError), [data, onSuccess = std::move(onSuccess)]() -> bool {
                                if constexpr (allowsNone<T, Nullable>) {
                                    if (onSuccess)
                                        onSuccess(*data);
                                } else {
                                    if (!*data)
                                        return false;
                                    if (onSuccess)
                                        onSuccess(**data);
                                }
                                return true;
                            });
}

}  // namespace NetUtils
