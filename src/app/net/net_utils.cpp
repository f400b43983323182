/*
 * Sends HTTP requests on one shared client and turns each reply into an envelope or a MoException.
 * startRequest runs runRequest, which awaits request; that awaits performRequest for the raw
 * status and text, then decodes them. performRequest applies the interceptors, waits for a
 * per-host slot, sends, and lets a Transfer object time and cancel the reply. Settings and hooks
 * live in one Module without a lock, so worker code is given copies. Call configNet before the
 * first request if interceptors are wanted, since a request copies the list when it starts.
 */
#include "net/net_utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/build_settings.h"
#include "net/transport_error.h"
#include "util/other_utils.h"

namespace net_utils {
namespace {

struct Module {
    Timeouts timeouts;
    QString baseUrl;
    InterceptorList interceptors;
    QPointer<QNetworkAccessManager> client;  // made again should the application's end take it first
    std::function<void(int, const QString &)> sessionExpired;
    std::function<void(bool)> decodeObserver;
};

Module &module() {
    static Module m;
    return m;
}

// Builds the client on first use, and again if the QPointer has gone null because the application
// object deleted its child. A base URL already set by configNet is kept.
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

// A request value JSON cannot carry. Refused before signing; it classifies as an unknown error.
class UnsendableValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Searches nested arrays and objects depth first and stops at the first hit: {"a":[1,{"b":NaN}]}
// gives true. JSON has no way to write NaN or infinity, so performRequest refuses such a request
// before any interceptor sees it.
bool holdsNonFinite(const JsonValue &value) {
    switch (value.type()) {
    case JsonValue::Type::Double: return !std::isfinite(value.toDouble());
    case JsonValue::Type::Array:
        for (const JsonValue &e : value.toArray())
            if (holdsNonFinite(e))
                return true;
        return false;
    case JsonValue::Type::Object:
        for (const auto &member : value.toObject())
            if (holdsNonFinite(member.second))
                return true;
        return false;
    default: return false;
    }
}

// Query values go out percent-encoded (UTF-8, "+" as %2B, blank as %20) so the server decodes
// exactly the text that was signed.
QByteArray encodeQuery(const JsonValue &query) {
    QByteArray out;
    for (const auto &[key, value] : query.toObject()) {
        // A null member is left out entirely, not sent as an empty value. Because the separator is
        // added only when something was written before, members a, b and c with the texts "x y",
        // null and "1+1" give a=x%20y&c=1%2B1.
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

// multipart/form-data written out whole, so it can travel in a OneShotBody.
QByteArray encodeMultipart(const MultipartForm &form, QByteArray *contentType) {
    const QByteArray boundary = "mirolta-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    *contentType = "multipart/form-data; boundary=\"" + boundary + '"';
    QByteArray out;
    for (const FormField &f : form.fields) {
        out += "--" + boundary + "\r\n";
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(f.name);
        if (f.isFile()) {
            disposition += QStringLiteral("; filename=\"%1\"").arg(f.fileName);
            if (!f.contentType.isEmpty())
                out += "Content-Type: " + f.contentType.toUtf8() + "\r\n";
        }
        // The double line break ends the part's headers; what follows is content up to the next
        // boundary. Content-Type, when given, must therefore be written before this line.
        out += "Content-Disposition: " + disposition.toUtf8() + "\r\n\r\n";
        out += f.isFile() ? *f.file : f.value.toUtf8();
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

// A request body that can be read once. When a connection closes before any reply, the HTTP
// client sends the request again by itself; it cannot rewind this device, so a write ends in
// ContentReSendError instead of reaching the server twice.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), m_data(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *out, qint64 max) override {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n <= 0)
            return -1;  // the end: a sequential device says so with -1
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// Hands a host's requests to the HTTP client at most kMaxRequestsPerHost at a time; the rest
// wait here in order, with no clock running.
class SlotWaiter : public QObject {
    Q_OBJECT
public:
    bool granted = false;
    bool withdrawn = false;
Q_SIGNALS:
    void settled();
};

// Counts running requests per host and queues the rest as weak pointers, because a waiter lives in
// the frame of a suspended performRequest and may vanish with it. A granted waiter is already
// counted in active, so its owner must adopt the slot and not take a second one.
class HostSlots {
public:
    static HostSlots &instance() {
        static HostSlots slots;
        return slots;
    }

    bool tryTake(const QString &host) {
        Host &h = m_hosts[host];
        h.waiting.removeIf([](const QPointer<SlotWaiter> &w) { return w.isNull(); });
        // A newcomer must also queue when others are waiting, or it would overtake them. Dead
        // waiters were removed first, so that they cannot block a free slot.
        if (h.active >= kMaxRequestsPerHost || !h.waiting.isEmpty())
            return false;
        ++h.active;
        return true;
    }
    void enqueue(const QString &host, SlotWaiter *waiter) { m_hosts[host].waiting.append(waiter); }
    void withdraw(const QString &host, SlotWaiter *waiter) {
        auto it = m_hosts.find(host);
        if (it != m_hosts.end())
            it->waiting.removeAll(waiter);
        waiter->withdrawn = true;
        Q_EMIT waiter->settled();
    }
    // Gives back one slot and passes it on in arrival order. With 6 active and 2 waiting, active
    // drops to 5, the first waiter raises it to 6 and the loop stops, leaving the second queued.
    void release(const QString &host) {
        auto it = m_hosts.find(host);
        if (it == m_hosts.end())
            return;
        --it->active;
        while (!it->waiting.isEmpty() && it->active < kMaxRequestsPerHost) {
            const QPointer<SlotWaiter> next = it->waiting.takeFirst();
            if (!next)
                continue;
            ++it->active;
            next->granted = true;
            Q_EMIT next->settled();  // the waiting coroutine resumes on a later turn (queued)
        }
        if (it->active <= 0 && it->waiting.isEmpty())
            m_hosts.erase(it);
    }

private:
    struct Host {
        int active = 0;
        QList<QPointer<SlotWaiter>> waiting;
    };
    QHash<QString, Host> m_hosts;
};

// One request's slot: released when the reply is done or the request ends another way.
class SlotLease {
public:
    explicit SlotLease(QString host) : m_host(std::move(host)) {}
    ~SlotLease() { release(); }
    SlotLease(const SlotLease &) = delete;
    SlotLease &operator=(const SlotLease &) = delete;

    bool tryTake() { return m_held = HostSlots::instance().tryTake(m_host); }
    // For a slot that HostSlots::release already counted on the waiter's behalf; calling tryTake
    // instead would count it twice.
    void adopt() { m_held = true; }
    void release() {
        if (m_held) {
            // Cleared first, so that the explicit release after the reply and the later destructor
            // give the slot back only once.
            m_held = false;
            HostSlots::instance().release(m_host);
        }
    }
    const QString &host() const { return m_host; }

private:
    QString m_host;
    bool m_held = false;
};

// The default port is written out, so an https address without a port and the same one with port
// 443 share one key and one set of slots.
QString hostKeyOf(const QUrl &url) {
    const int defaultPort = url.scheme() == u"https" ? 443 : 80;
    return url.scheme() + QStringLiteral("://") + url.host() + u':' + QString::number(url.port(defaultPort));
}

// Runs `fn` when the token is cancelled, for as long as it lives.
class CancelListener {
public:
    CancelListener(CancelTokenPtr token, std::function<void()> fn) : m_token(std::move(token)) {
        if (m_token)
            m_id = m_token->addListener(std::move(fn));
    }
    ~CancelListener() {
        if (m_token)
            m_token->removeListener(m_id);
    }
    CancelListener(const CancelListener &) = delete;
    CancelListener &operator=(const CancelListener &) = delete;

private:
    CancelTokenPtr m_token;
    int m_id = -1;
};

void throwIfCancelled(const CancelTokenPtr &token) {
    if (token && token->isCancelled())
        throw HttpClientError(HttpClientError::Kind::Cancel);
}

// Watches one reply with our own connect, send and receive timers and the cancel token.
class Transfer : public QObject {
    Q_OBJECT
public:
    enum class Stop { None, ConnectTimeout, SendTimeout, ReceiveTimeout, Cancelled };

    // `bodyBytes`: the size of the request's body, 0 when it has none; none when the client
    // never says that it went out (an empty read-once body), so it counts as sent.
    Transfer(QNetworkReply *reply, const Timeouts &t, CancelTokenPtr token, std::optional<qint64> bodyBytes)
        : m_reply(reply), m_timeouts(t), m_token(std::move(token)), m_bodyBytes(bodyBytes) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Transfer::onTimer);
        // The phase moves on only once some bytes have gone out. Later progress does not restart
        // the clock, so sendMs limits the sending phase as a whole and not the gap between two
        // blocks.
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            m_uploaded = std::max(m_uploaded, sent);
            if (m_phase == Phase::Connecting && sent > 0)
                enter(Phase::Sending);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_requestSent = true;
            if (m_phase == Phase::Connecting || m_phase == Phase::Sending)
                enter(Phase::Receiving);
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            m_answered = true;
            onData();
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > 0)
                m_answered = true;
            onData();
        });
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
    // The whole request went out, so the server may have acted on it. The client says
    // "requestSent" after its first block of a long body and reports a failed connect as a
    // download of nothing: neither means that.
    bool wasSent() const {
        // With a 500-byte body, 300 bytes reported gives false and 500 gives true; a sign of the
        // response settles it as true in either case. When the size is 0, requestSent decides.
        if (m_answered || !m_bodyBytes)
            return true;
        return *m_bodyBytes > 0 ? m_uploaded >= *m_bodyBytes : m_requestSent;
    }

Q_SIGNALS:
    void done();

private:
    enum class Phase { Connecting, Sending, Receiving, Done };

    // Each phase has its own clock, and entering one, even the current one again, restarts it at
    // full length. A time-out of 0 or less switches the clock off for that phase.
    void enter(Phase p) {
        m_phase = p;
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
        case Phase::Connecting:
            // The client's news of what it wrote may still wait in the queue behind the timer:
            // heard first, it moves the phase on (and restarts the clock) before the stop.
            QTimer::singleShot(0, this, [this] {
                if (m_phase == Phase::Connecting)
                    stop(Stop::ConnectTimeout);
            });
            break;
        case Phase::Sending: stop(Stop::SendTimeout); break;
        case Phase::Receiving: stop(Stop::ReceiveTimeout); break;
        case Phase::Done: break;
        }
    }

    void stop(Stop why) {
        // The first reason wins: a cancel after a time-out, or either of them after the reply has
        // finished, changes nothing.
        if (m_phase == Phase::Done || m_stop != Stop::None)
            return;
        // Set before abort, because abort finishes the reply and the code waiting on done then
        // reads the reason.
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
    std::optional<qint64> m_bodyBytes;
    qint64 m_uploaded = 0;
    bool m_requestSent = false;
    bool m_answered = false;  // a sign of the response came
    Stop m_stop = Stop::None;
};

// The recorded stop reason is asked first: a reply aborted by Transfer reports a plain cancelled
// operation, whether a timer or the token caused it. Without such a reason the reply's own error
// is mapped.
[[noreturn]] void throwTransportError(const Transfer &t, QNetworkReply *reply) {
    using Kind = HttpClientError::Kind;
    switch (t.stopReason()) {
    case Transfer::Stop::ConnectTimeout: throw connectTimeoutOf(t.wasSent());
    case Transfer::Stop::SendTimeout: throw HttpClientError(Kind::SendTimeout);
    case Transfer::Stop::ReceiveTimeout: throw HttpClientError(Kind::ReceiveTimeout);
    case Transfer::Stop::Cancelled: throw HttpClientError(Kind::Cancel);
    case Transfer::Stop::None: break;
    }
    throw transportErrorOf(reply->error(), reply->errorString(), t.wasSent());
}

struct DecodeResult {
    JsonValue value;
    QString error;
};

// Reports bad input through `error`, which is empty on success. Valid JSON such as [1,2] also
// counts as an error, since the callers need an object at the top.
DecodeResult decode(const QString &text) {
    DecodeResult r;
    QString error;
    r.value = JsonValue::parse(text, &error);
    if (error.isEmpty() && !r.value.isObject())
        error = QStringLiteral("top-level value is not an object");
    r.error = error;
    return r;
}

bool onUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// request calls this for a failure it is about to throw, except a cancel, and runRequest calls it
// for missing data. Session-expiry codes therefore reach the app's handler before the caller
// learns of the error.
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

// Shows the loading overlay for its lifetime.
class LoadingScope {
public:
    explicit LoadingScope(bool active) : m_active(active) {
        if (m_active)
            other_utils::showLoading();
    }
    ~LoadingScope() {
        if (m_active)
            other_utils::hideLoading();
    }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

private:
    bool m_active;
};

struct RawResponse {
    std::optional<int> statusCode;
    QString body;
};

// Sends through the interceptors and gives the status and body text of any HTTP response.
// Throws HttpClientError (time-outs, cancel, connection) and UnsendableValueError.
QCoro::Task<RawResponse> performRequest(Method method, QString path, RequestArgs args) {
    const CancelTokenPtr token = args.cancelToken;
    throwIfCancelled(token);
    if (holdsNonFinite(args.params) || holdsNonFinite(args.queryParameters))
        throw UnsendableValueError("a request value is NaN or infinite");

    auto &m = module();
    QNetworkAccessManager *nam = client();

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

    // Copied, because the coroutine can suspend below and configNet may replace the list
    // meanwhile; the interceptors that saw the request then also see its response, in the same
    // order.
    const InterceptorList interceptors = m.interceptors;
    for (const auto &interceptor : interceptors)
        interceptor->onRequest(out);

    // Built after the interceptors ran, so changes they make to path, query, headers, body or
    // options take effect. The verb still comes from the `method` argument.
    QUrl url(baseUrl() + out.path);
    const QByteArray query = encodeQuery(out.queryParameters);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QByteArray payload;
    bool hasPayload = false;
    if (const auto *map = std::get_if<JsonValue>(&out.body)) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = map->toJson();
        hasPayload = true;
    } else if (const auto *form = std::get_if<MultipartForm>(&out.body)) {
        QByteArray contentType;
        payload = encodeMultipart(*form, &contentType);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        hasPayload = true;
    }
    // Set after the content type, so a header of the same name given by the caller or an
    // interceptor replaces it. The content length below is set later still and wins for read-once
    // bodies.
    for (const auto &[name, value] : out.headers)
        request.setRawHeader(name.toLatin1(), value.toUtf8());

    // Only reads may be sent twice; anything else carries a body the client cannot re-read.
    const bool oneShot = method != Method::Get && method != Method::Head;
    // Without the attribute Qt would buffer the sequential device and could then send it again. An
    // unbuffered sequential upload needs its length set beforehand, so the header goes with it.
    if (oneShot) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

    Timeouts t = m.timeouts;
    if (out.options.connectTimeoutMs)
        t.connectMs = *out.options.connectTimeoutMs;
    if (out.options.sendTimeoutMs)
        t.sendMs = *out.options.sendTimeoutMs;
    if (out.options.receiveTimeoutMs)
        t.receiveMs = *out.options.receiveTimeoutMs;

    // From here on the lease guards the slot: if something below throws, its destructor gives the
    // slot back. No Transfer exists yet, so waiting for a slot uses up no connect time.
    SlotLease slot(hostKeyOf(url));
    if (!slot.tryTake()) {
        SlotWaiter waiter;
        HostSlots::instance().enqueue(slot.host(), &waiter);
        // Declared after waiter and so destroyed before it, which keeps the callback from
        // outliving the waiter it refers to. A cancel that finds the slot already granted does
        // nothing here: the slot is adopted below, throwIfCancelled then throws, and the lease
        // gives it back.
        const CancelListener onCancel(token, [&waiter, host = slot.host()] {
            if (!waiter.granted)
                HostSlots::instance().withdraw(host, &waiter);
        });
        co_await qCoro(&waiter, &SlotWaiter::settled);
        if (waiter.granted)
            slot.adopt();
        else
            throw HttpClientError(HttpClientError::Kind::Cancel);
    }
    throwIfCancelled(token);

    const QByteArray verb = methodText(method).toLatin1();
    QNetworkReply *reply = nullptr;
    if (method == Method::Head) {
        reply = nam->head(request);
    } else if (oneShot) {
        // The reply does not exist yet, so the device starts without a parent; afterwards it
        // belongs to the reply and stays alive as long as the client may read it.
        auto *body = new OneShotBody(payload, nullptr);
        reply = nam->sendCustomRequest(request, verb, body);
        body->setParent(reply);
    } else if (hasPayload) {
        reply = nam->sendCustomRequest(request, verb, payload);
    } else {
        reply = nam->sendCustomRequest(request, verb);
    }

    // deleteLater is used because a Qt reply must not be deleted directly while its finished
    // signal is being handled. Declared before transfer, the guard also lets go of the reply after
    // transfer is destroyed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> replyGuard(reply, [](QNetworkReply *r) { r->deleteLater(); });
    const qint64 bodyBytes = hasPayload ? payload.size() : 0;
    // An empty read-once body gives no size, which makes wasSent answer true. A GET without a body
    // gives 0, and a POST of 500 bytes gives 500.
    Transfer transfer(reply, t, token, oneShot && bodyBytes == 0 ? std::nullopt : std::optional<qint64>(bodyBytes));
    // A reply may have finished already; waiting for done would then risk never waking up.
    if (!reply->isFinished())
        co_await qCoro(&transfer, &Transfer::done);
    // Given back as soon as the exchange is over, so a queued request need not wait for this body
    // to be converted and decoded.
    slot.release();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Every HTTP status is a response; a connection that failed or broke mid-reply is not, even
    // when the status line had already arrived.
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers connection and proxy errors below ContentAccessDenied (201). So a 404, reported
    // as 203, is a response, while a connection closed by the server, reported as 2, is a failure.
    // ContentReSendError and ProtocolFailure lie above that limit and have to be named one by one.
    const bool brokenTransfer = (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                                error == QNetworkReply::ContentReSendError || error == QNetworkReply::ProtocolFailure;
    if (transfer.stopReason() != Transfer::Stop::None || !status.isValid() || brokenTransfer)
        throwTransportError(transfer, reply);

    IncomingResponse response;
    response.statusCode = status.toInt();
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > kInlineDecodeLimit) {
        // Megabytes of text: converted beside the window, not on its thread.
        QFuture<QString> converting = QtConcurrent::run([bytes] { return QString::fromUtf8(bytes); });
        response.body = co_await converting;
    } else {
        response.body = QString::fromUtf8(bytes);
    }
    for (const auto &interceptor : interceptors)
        interceptor->onResponse(response);
    co_return RawResponse{response.statusCode, response.body};
}

// Parameters are taken by value because the frame must own them after startRequest has returned.
// Sending and delivering have separate try blocks, so an exception from the caller's success
// callback is reported as a data-processing failure and not mistaken for a failed request.
QCoro::Task<> runRequest(Method method, QString path, RequestArgs args, bool allowsNone, DataReader readData,
                         ErrorCallback onError, std::function<bool()> deliver) {
    try {
        auto sending = request(method, std::move(path), std::move(args), allowsNone, std::move(readData));
        co_await std::move(sending);
    } catch (const MoException &e) {
        // A cancel ends silently. notifyError is not called here, because request has done so
        // before throwing.
        if (e.code() != ExceptionHandle::Codes::kCancel && onError)
            onError(e.code(), e.msg());
        co_return;
    } catch (...) {
        debugCallbackFailed("request failed");
        if (onError)
            onError(ExceptionHandle::Codes::kUnknown, QStringLiteral("数据处理失败"));
        co_return;
    }
    try {
        // deliver gives false when the reply succeeded but the needed data is absent. request saw
        // a success and announced nothing, so the error is announced here.
        if (!deliver()) {
            const NetError e = ExceptionHandle::errorFor(ExceptionHandle::Codes::kParse);
            notifyError(e.code, e.msg);
            if (onError)
                onError(e.code, e.msg);
        }
    } catch (const std::exception &e) {
        debugCallbackFailed(e.what());
        if (onError)
            onError(ExceptionHandle::Codes::kUnknown, QStringLiteral("数据处理失败"));
    } catch (...) {
        debugCallbackFailed("unknown error");
        if (onError)
            onError(ExceptionHandle::Codes::kUnknown, QStringLiteral("数据处理失败"));
    }
}

}  // namespace

// The live client is not touched: each request reads base URL, time-outs and interceptors from
// Module. An earlier setTimeouts is undone, so it has to be called after this.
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
    DecodeResult r = decode(text);
    if (!r.error.isEmpty())
        throw FormatError(r.error.toStdString());
    return r.value;
}

void setSessionExpiredHandler(std::function<void(int, const QString &)> handler) {
    module().sessionExpired = std::move(handler);
}

void setDecodeObserver(std::function<void(bool)> observer) { module().decodeObserver = std::move(observer); }

bool isSessionExpiredCode(int code) { return code == 100097 || code == 100140 || code == 100141; }

void throwMissingData() {
    const NetError e = ExceptionHandle::errorFor(ExceptionHandle::Codes::kParse);
    throw MoException(e.code, e.msg);
}

// Runs the exchange, decodes the text and sorts the outcome: a cancel is thrown without
// notifyError, other failures are mapped by ExceptionHandle, and an envelope whose code is not 0
// is thrown with its own code and message.
QCoro::Task<Envelope> request(Method method, QString path, RequestArgs args, bool allowsNone, DataReader readData) {
    const LoadingScope loading(args.isShowLoading);
    const CancelTokenPtr token = args.cancelToken;
    Envelope entity;
    std::exception_ptr failure;
    try {
        auto sending = performRequest(method, path, std::move(args));
        const RawResponse raw = co_await std::move(sending);
        // A cancel that came while the reply was being handed over still counts.
        throwIfCancelled(token);
        const auto observer = module().decodeObserver;
        // Counts characters, whereas performRequest counts bytes: 12000 bytes of three-byte
        // characters are converted on a worker there but, being 4000 characters, are decoded
        // inline here.
        if (QStringView(raw.body).trimmed().size() > kInlineDecodeLimit) {
            // A long reply holds up the window at every step: trimming it, decoding it, reading
            // `data` into the caller's type and freeing the decoded tree all run on a worker. The
            // readers only convert into storage their caller keeps alive.
            const std::optional<int> status = raw.statusCode;
            const QString body = raw.body;
            // The lambda captures copies, so the worker reads neither the shared Module nor this
            // frame. readData also runs on the worker, so a reader must not touch the window.
            QFuture<Envelope> reading = QtConcurrent::run([body, observer, status, allowsNone, readData] {
                if (observer)
                    observer(!onUiThread());
                const DecodeResult r = decode(body.trimmed());
                Envelope read = r.error.isEmpty() ? envelope::fromDecoded(r.value, status, allowsNone, readData)
                                                  : envelope::parseError(status, allowsNone);
                // Read already: the tree goes here, not on the window's thread.
                if (readData)
                    read.data.reset();
                // Without a reader the decoded tree is the only carrier of `data`, so it is left
                // in the envelope for the caller.
                return read;
            });
            entity = co_await reading;
            throwIfCancelled(token);
        } else {
            const QString text = raw.body.trimmed();
            if (observer && !text.isEmpty())
                observer(!onUiThread());
            entity = envelope::fromBody(text, raw.statusCode, allowsNone, readData);
        }
    } catch (const HttpClientError &e) {
        if (e.kind() == HttpClientError::Kind::Cancel) {
            debugCancelled(path);
            const NetError c = ExceptionHandle::errorFor(ExceptionHandle::Codes::kCancel);
            throw MoException(c.code, c.msg);
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const NetError e = ExceptionHandle::handleException(failure);
        notifyError(e.code, e.msg);
        throw MoException(e.code, e.msg);
    }
    if (entity.code == 0)
        co_return entity;
    notifyError(entity.code, entity.msg);
    throw MoException(entity.code, entity.msg, entity.fromService);
}

// Moves its arguments into the coroutine's frame, which keeps the callbacks alive until the
// request ends.
void startRequest(Method method, QString path, RequestArgs args, bool allowsNone, DataReader readData,
                  ErrorCallback onError, std::function<bool()> deliver) {
    // The task runs on by itself; dropping the handle does not stop it.
    (void)runRequest(method, std::move(path), std::move(args), allowsNone, std::move(readData), std::move(onError),
                     std::move(deliver));
}

}  // namespace net_utils

#include "net_utils.moc"
