#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

#include "common/json_value.h"

// A classified transport failure: the same pair as MoException, as an immutable value.
struct NetError {
    int code = 0;
    QString msg;
    friend bool operator==(const NetError &, const NetError &) = default;
};

// Failures raised by the HTTP client, by failure kind.
class HttpClientError : public std::exception {
public:
    enum class Kind { ConnectTimeout, SendTimeout, ReceiveTimeout, Cancel, ConnectionError, BadResponse, BadCertificate, Unknown };

    explicit HttpClientError(Kind kind, const QString &message = QString()) : m_kind(kind), m_message(message) {}

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    std::optional<int> statusCode;        // of the response, when there is one
    std::optional<JsonValue> responseData; // decoded object, other value, or the body text as a string
    std::exception_ptr inner;              // the underlying error, if any

    const char *what() const noexcept override { return "HttpClientError"; }

private:
    Kind m_kind;
    QString m_message;
};

// A socket-level failure (connection refused, reset, host not found).
class SocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An HTTP protocol failure (malformed reply, redirect trouble).
class HttpProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A body or value that cannot be parsed.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ExceptionHandle {

namespace Codes {
constexpr int kNetwork = 1000;
constexpr int kParse = 1001;
constexpr int kSocket = 1002;
constexpr int kHttp = 1003;
constexpr int kConnectTimeout = 1004;
constexpr int kSendTimeout = 1005;
constexpr int kReceiveTimeout = 1006;
constexpr int kCancel = 1007;
constexpr int kUnknown = 9999;
}  // namespace Codes

// The fixed entry of a code of the table (1000..1007, 9999); the unknown entry for any other code.
NetError errorFor(int code);

// Maps any thrown error to a NetError; never throws.
NetError handleException(std::exception_ptr error) noexcept;

// A failed write whose request may have reached the server without an answer that could be read
// (the connection closed, a send or receive time-out, a cut or unreadable reply): whether it was
// stored is unknown. A refusal, an HTTP status, no connection at all or a cancel are not.
bool isUnknownOutcome(int code);

// "登录状态已失效，请重新登录" for 401 and so on; the text of 1003 for others or none.
QString messageForStatusCode(std::optional<int> status);

// Message of a response body, as the bad-response mapping uses it.
std::optional<QString> messageFromResponseBody(const std::optional<JsonValue> &body);

}  // namespace ExceptionHandle
