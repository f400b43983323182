#include "net/net_utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include "common/build_settings.h"
#include "util/other_utils.h"

namespace net_utils {
namespace {

struct Module {
    Timeouts timeouts;
    QString baseUrl;
    InterceptorList interceptors;
    QNetworkAccessManager *client = nullptr;
    std::function<void(int, const QString &)> sessionExpired;
    std::function<void(bool)> decodeObserver;
};

Module &module() {
    static Module m;
    return m;
}

QNetworkAccessManager *client() {
    auto &m = module();
    if (!m.client) {
        m.client = new QNetworkAccessManager(QCoreApplication::instance());
        m.client->setTransferTimeout(0);  // our own connect/send/receive timers decide
        m.client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        if (m.baseUrl.isEmpty())
            m.baseUrl = BuildSettings::baseUrl();
    }
    return m.client;
}

// Query values go out percent-encoded (UTF-8, "+" as %2B, blank as %20) so the server decodes
// exactly the text that was signed.
QByteArray encodeQuery(const JsonValue &query) {
    QByteArray out;
    for (const auto &[key, value] : query.toObject()) {
        if (value.isNull())
            continue;
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key);
        out += '=';
        out += QUrl::toPercentEncoding(value.toSignText());
    }
    return out;
}

// Watches one reply with our own connect, send and receive timers and the cancel token.
class Transfer : public QObject {
    Q_OBJECT
public:
    enum class Stop { None, ConnectTimeout, SendTimeout, ReceiveTimeout, Cancelled };

    Transfer(QNetworkReply *reply, const Timeouts &t, CancelTokenPtr token)
        : m_reply(reply), m_timeouts(t), m_token(std::move(token)) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Transfer::onTimer);
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (m_phase == Phase::Connecting && sent > 0)
                enter(Phase::Sending);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (m_phase == Phase::Connecting || m_phase == Phase::Sending)
                enter(Phase::Receiving);
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &Transfer::onData);
        connect(reply, &QNetworkReply::downloadProgress, this, &Transfer::onData);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_timer.stop();
            m_phase = Phase::Done;
            Q_EMIT done();
        });
        if (m_token)
            m_listener = m_token->addListener([self = QPointer<Transfer>(this)] {
                if (self)
                    self->stop(Stop::Cancelled);
            });
        enter(Phase::Connecting);
    }

    ~Transfer() override {
        if (m_token)
            m_token->removeListener(m_listener);
    }

    Stop stopReason() const { return m_stop; }
    bool wasSent() const { return m_phase == Phase::Receiving || m_sawRequestSent; }

Q_SIGNALS:
    void done();

private:
    enum class Phase { Connecting, Sending, Receiving, Done };

    void enter(Phase p) {
        m_phase = p;
        if (p == Phase::Receiving)
            m_sawRequestSent = true;
        const int ms = p == Phase::Connecting ? m_timeouts.connectMs
                       : p == Phase::Sending  ? m_timeouts.sendMs
                                              : m_timeouts.receiveMs;
        if (ms > 0)
            m_timer.start(ms);
        else
            m_timer.stop();
    }

    void onData() {
        // Any sign of the response restarts the receive clock.
        if (m_phase != Phase::Done)
            enter(Phase::Receiving);
    }

    void onTimer() {
        switch (m_phase) {
        case Phase::Connecting: stop(Stop::ConnectTimeout); break;
        case Phase::Sending: stop(Stop::SendTimeout); break;
        case Phase::Receiving: stop(Stop::ReceiveTimeout); break;
        case Phase::Done: break;
        }
    }

    void stop(Stop why) {
        if (m_phase == Phase::Done || m_stop != Stop::None)
            return;
        m_stop = why;
        m_timer.stop();
        if (m_reply)
            m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    Timeouts m_timeouts;
    CancelTokenPtr m_token;
    int m_listener = -1;
    QTimer m_timer;
    Phase m_phase = Phase::Connecting;
    bool m_sawRequestSent = false;
    Stop m_stop = Stop::None;
};

[[noreturn]] void throwTransportError(const Transfer &t, QNetworkReply *reply) {
    using Kind = HttpClientError::Kind;
    switch (t.stopReason()) {
    case Transfer::Stop::ConnectTimeout: throw HttpClientError(Kind::ConnectTimeout);
    case Transfer::Stop::SendTimeout: throw HttpClientError(Kind::SendTimeout);
    case Transfer::Stop::ReceiveTimeout: throw HttpClientError(Kind::ReceiveTimeout);
    case Transfer::Stop::Cancelled: throw HttpClientError(Kind::Cancel);
    case Transfer::Stop::None: break;
    }
    const QString text = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        throw HttpClientError(Kind::Cancel);
    case QNetworkReply::TimeoutError:
        throw HttpClientError(t.wasSent() ? Kind::ReceiveTimeout : Kind::ConnectTimeout);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        throw HttpClientError(Kind::ConnectionError, text);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: {
        HttpClientError e(Kind::Unknown, text);
        e.inner = std::make_exception_ptr(SocketError(text.toStdString()));
        throw e;
    }
    case QNetworkReply::SslHandshakeFailedError: {
        HttpClientError e(Kind::BadCertificate, text);
        e.inner = std::make_exception_ptr(SocketError(text.toStdString()));
        throw e;
    }
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: {
        HttpClientError e(Kind::Unknown, text);
        e.inner = std::make_exception_ptr(HttpProtocolError(text.toStdString()));
        throw e;
    }
    default:
        throw HttpClientError(Kind::Unknown, text);
    }
}

struct DecodeResult {
    JsonValue value;
    QString error;
};

DecodeResult decodeOnWorker(const QString &text) {
    DecodeResult r;
    QString error;
    r.value = JsonValue::parse(text, &error);
    if (error.isEmpty() && !r.value.isObject())
        error = QStringLiteral("top-level value is not an object");
    r.error = error;
    return r;
}

}  // namespace

void configNet(const InterceptorList &interceptors) {
    auto &m = module();
    m.timeouts = Timeouts{};
    m.baseUrl = BuildSettings::baseUrl();
    m.interceptors = interceptors;
}

void setTimeouts(const Timeouts &t) { module().timeouts = t; }
Timeouts timeouts() { return module().timeouts; }
QString baseUrl() {
    auto &m = module();
    return m.baseUrl.isEmpty() ? BuildSettings::baseUrl() : m.baseUrl;
}

QString generateMd5(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

JsonValue parseData(const QString &text) {
    DecodeResult r = decodeOnWorker(text);
    if (!r.error.isEmpty())
        throw FormatError(r.error.toStdString());
    return r.value;
}

void setSessionExpiredHandler(std::function<void(int, const QString &)> handler) {
    module().sessionExpired = std::move(handler);
}

void setDecodeObserver(std::function<void(bool)> observer) { module().decodeObserver = std::move(observer); }

bool isSessionExpiredCode(int code) { return code == 100097 || code == 100140 || code == 100141; }

void notifyError(int code, const QString &msg) {
    if (isSessionExpiredCode(code) && module().sessionExpired)
        module().sessionExpired(code, msg);
#ifndef QT_NO_DEBUG
    qDebug().noquote() << QStringLiteral("接口请求异常 code: ") + QString::number(code) + QStringLiteral(", msg: ") + msg;
#endif
}

void debugCancelled(const QString &path) {
#ifndef QT_NO_DEBUG
    qDebug().noquote() << QStringLiteral("取消请求接口: ") + path;
#else
    Q_UNUSED(path);
#endif
}

void debugCallbackFailed(const char *what) {
#ifndef QT_NO_DEBUG
    qDebug().noquote() << QStringLiteral("request callback failed: ") + QString::fromUtf8(what);
#else
    Q_UNUSED(what);
#endif
}

LoadingScope::LoadingScope(bool active) : m_active(active) {
    if (m_active)
        other_utils::showLoading();
}

LoadingScope::~LoadingScope() {
    if (m_active)
        other_utils::hideLoading();
}

QCoro::Task<JsonValue> decodeBody(QString text) {
    const bool onWorker = text.size() > kInlineDecodeLimit;
    DecodeResult r;
    if (onWorker) {
        QFuture<DecodeResult> future = QtConcurrent::run([text, observer = module().decodeObserver] {
            if (observer)
                observer(QThread::currentThread() != QCoreApplication::instance()->thread());
            return decodeOnWorker(text);
        });
        r = co_await future;
    } else {
        if (module().decodeObserver)
            module().decodeObserver(QThread::currentThread() != QCoreApplication::instance()->thread());
        r = decodeOnWorker(text);
    }
    if (!r.error.isEmpty())
        throw FormatError(r.error.toStdString());
    co_return r.value;
}

QCoro::Task<RawResponse> performRequest(Method method, QString path, RequestArgs args) {
    if (args.cancelToken && args.cancelToken->isCancelled())
        throw HttpClientError(HttpClientError::Kind::Cancel);

    QNetworkAccessManager *nam = client();
    auto &m = module();

    OutgoingRequest out;
    out.method = method;
    out.path = path;
    out.options = args.options.value_or(RequestOptions{});
    out.options.method = methodText(method);
    out.headers = out.options.headers;
    if (args.queryParameters.isObject())
        out.queryParameters = args.queryParameters;
    if (args.form)
        out.body = *args.form;
    else if (args.params.isObject())
        out.body = args.params;

    const InterceptorList interceptors = m.interceptors;
    for (const auto &interceptor : interceptors)
        interceptor->onRequest(out);

    QUrl url(baseUrl() + out.path);
    const QByteArray query = encodeQuery(out.queryParameters);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QByteArray payload;
    QHttpMultiPart *multipart = nullptr;
    if (const auto *map = std::get_if<JsonValue>(&out.body)) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = map->toJson();
    } else if (const auto *form = std::get_if<MultipartForm>(&out.body)) {
        multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const FormField &f : form->fields) {
            QHttpPart part;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(f.name);
            if (f.isFile()) {
                disposition += QStringLiteral("; filename=\"%1\"").arg(f.fileName);
                if (!f.contentType.isEmpty())
                    part.setHeader(QNetworkRequest::ContentTypeHeader, f.contentType);
                part.setBody(*f.file);
            } else {
                part.setBody(f.value.toUtf8());
            }
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            multipart->append(part);
        }
    }
    for (const auto &[name, value] : out.headers)
        request.setRawHeader(name.toLatin1(), value.toUtf8());

    Timeouts t = m.timeouts;
    if (out.options.connectTimeoutMs)
        t.connectMs = *out.options.connectTimeoutMs;
    if (out.options.sendTimeoutMs)
        t.sendMs = *out.options.sendTimeoutMs;
    if (out.options.receiveTimeoutMs)
        t.receiveMs = *out.options.receiveTimeoutMs;

    const QByteArray verb = methodText(method).toLatin1();
    QNetworkReply *reply = nullptr;
    if (multipart) {
        reply = nam->sendCustomRequest(request, verb, multipart);
        multipart->setParent(reply);
    } else if (method == Method::Head) {
        reply = nam->head(request);
    } else if (std::holds_alternative<JsonValue>(out.body)) {
        reply = nam->sendCustomRequest(request, verb, payload);
    } else {
        reply = nam->sendCustomRequest(request, verb);
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> replyGuard(reply, [](QNetworkReply *r) { r->deleteLater(); });
    Transfer transfer(reply, t, args.cancelToken);
    if (!reply->isFinished())
        co_await qCoro(&transfer, &Transfer::done);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Every HTTP status is a response; a connection that failed or broke mid-reply is not, even
    // when the status line had already arrived.
    const QNetworkReply::NetworkError error = reply->error();
    const bool brokenTransfer = (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                                error == QNetworkReply::ProtocolFailure;
    if (transfer.stopReason() != Transfer::Stop::None || !status.isValid() || brokenTransfer)
        throwTransportError(transfer, reply);

    IncomingResponse response;
    response.statusCode = status.toInt();
    response.body = QString::fromUtf8(reply->readAll());
    for (const auto &interceptor : interceptors)
        interceptor->onResponse(response);
    co_return RawResponse{response.statusCode, response.body};
}

}  // namespace net_utils

#include "net_utils.moc"
