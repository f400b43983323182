#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "common/json_value.h"
#include "net/cancel_token.h"

enum class Method { Get, Post, Put, Patch, Delete, Head };

QString methodText(Method m);

// One part of a multipart form: a text field, or a file (bytes with a file name).
struct FormField {
    QString name;
    QString value;                  // text fields
    std::optional<QByteArray> file; // file parts
    QString fileName;
    QString contentType;            // empty: the encoder's default
    bool isFile() const { return file.has_value(); }
};

struct MultipartForm {
    QList<FormField> fields;
    MultipartForm &addText(const QString &name, const QString &value);
    MultipartForm &addFile(const QString &name, const QByteArray &bytes, const QString &fileName,
                           const QString &contentType = QString());
};

// A request body: none, a map (sent as JSON), or a multipart form.
using RequestBody = std::variant<std::monostate, JsonValue, MultipartForm>;

// Ordered header list; names are lower case.
using HeaderList = QList<std::pair<QString, QString>>;

QString headerValue(const HeaderList &headers, const QString &name);  // empty when absent
void setHeader(HeaderList &headers, const QString &name, const QString &value);  // replace or append

// Per-request options; time-outs in milliseconds override the configured ones.
struct RequestOptions {
    HeaderList headers;  // e.g. the retry "session" of a sale save
    QString method;      // filled by the request layer
    std::optional<int> connectTimeoutMs;
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
};

// What the interceptors see and may change before the request goes out.
struct OutgoingRequest {
    Method method = Method::Get;
    QString path;
    HeaderList headers;
    JsonValue queryParameters = JsonValue::makeObject();
    RequestBody body;
    RequestOptions options;
};

struct IncomingResponse {
    std::optional<int> statusCode;
    QString body;
};

class RequestInterceptor {
public:
    virtual ~RequestInterceptor() = default;
    virtual void onRequest(OutgoingRequest &request) { (void)request; }
    virtual void onResponse(IncomingResponse &response) { (void)response; }
    virtual void onError(std::exception_ptr &error) { (void)error; }
};

using InterceptorList = QList<std::shared_ptr<RequestInterceptor>>;

// Named arguments of a request. Its special members are out of line: it is built, moved and
// destroyed in every file that sends a request.
struct RequestArgs {
    RequestArgs();
    RequestArgs(const RequestArgs &other);
    RequestArgs(RequestArgs &&other) noexcept;
    RequestArgs &operator=(const RequestArgs &other);
    RequestArgs &operator=(RequestArgs &&other) noexcept;
    ~RequestArgs();

    JsonValue params;            // body map (null: no body)
    std::optional<MultipartForm> form;  // multipart body, instead of params
    JsonValue queryParameters;   // null or an object
    CancelTokenPtr cancelToken;
    std::optional<RequestOptions> options;
    bool isShowLoading = false;
};
