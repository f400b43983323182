#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

#include "support/patient_waits.h"
#include "common/build_settings.h"
#include "common/json_value.h"

// One part of a multipart/form-data body, as it arrived.
struct FakeApiPart {
    QString name;
    QString filename;            // empty for a text field
    bool hasFilename = false;    // a file part (filename="..." present, even when empty)
    QByteArray contentType;      // empty when the part carried none
    QByteArray data;
};

// One request as the server received it.
struct FakeApiRequest {
    QByteArray method;                               // "GET", "POST", ...
    QString path;                                    // "/v2/sale_list"
    QString relativePath;                            // "sale_list" (path without "/v2/")
    QList<QPair<QByteArray, QByteArray>> headers;    // wire order, original case
    QList<QPair<QString, QString>> query;            // percent-decoded, wire order
    QByteArray body;                                 // raw bytes as sent
    QList<FakeApiPart> parts;                        // multipart bodies only
    // The "k=v&..." pairs the signature covers, without the "&sign-key=" suffix so the key never
    // ends up in test output.
    QString canonicalText;
    QByteArray receivedSign;
    bool signatureOk = false;
    qint64 arrivalMs = 0;                            // monotonic, since the server started

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;  // first match, case-insensitive
    bool hasQuery(const QString &name) const;
    QString queryValue(const QString &name) const;    // first match
    const FakeApiPart *part(const QString &name) const;
    JsonValue json() const;                           // the body parsed (Null when not JSON)
};

// What a handler answers.
struct FakeApiReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;          // wait this long before answering (ends early when the server stops)
    bool neverAnswer = false; // hold the request until the server stops
    bool drop = false;        // send headers, then close before the body is complete
    QString gate;             // wait at this gate instead of the path's (see FakeApi::hold)
    bool hangUp = false;      // read the request, then close without a reply byte

    FakeApiReply &withDelay(int ms) { delayMs = ms; return *this; }
    // Held at the named gate, closed until the test releases it; for holding one reply of a path.
    FakeApiReply &heldAt(const QString &name) { gate = name; return *this; }
    FakeApiReply &withHeader(const QByteArray &name, const QByteArray &value) {
        headers.append({name, value});
        return *this;
    }
};

// A loopback HTTP server standing in for the ledger API. It checks each request's signature,
// records it and answers from per-path handlers; handlers run on the server's own threads.
class FakeApi {
public:
    using Handler = std::function<FakeApiReply(const FakeApiRequest &)>;

    // Envelope code of a request whose `sign` header is missing or wrong.
    static constexpr int kSignMismatchCode = 40001;

    // Binds 127.0.0.1 on an ephemeral port and starts serving.
    explicit FakeApi(const QString &signingKey = BuildSettings::signingKey());
    ~FakeApi();
    FakeApi(const FakeApi &) = delete;
    FakeApi &operator=(const FakeApi &) = delete;

    // Releases held requests and stops; returns once every server thread has ended.
    void stop();
    bool isRunning() const;

    int port() const;
    QString baseUrl() const;   // "http://127.0.0.1:<port>/v2/"

    // `path` is relative to the base URL ("sale_list"). A later registration replaces an earlier.
    void on(const QString &path, Handler handler);
    void on(const QString &path, const FakeApiReply &reply);
    // Answers paths without a handler; by default HTTP 404.
    void setDefaultHandler(Handler handler);
    void setSignatureCheck(bool enabled);

    QList<FakeApiRequest> requests() const;
    QList<FakeApiRequest> requestsTo(const QString &relativePath) const;
    FakeApiRequest lastRequest() const;   // a default-constructed one when none came
    int requestCount() const;
    void clearRequests();
    // Keeps the caller's event loop running until `n` requests have arrived or the time is up.
    bool waitForRequests(int n, int timeoutMs = kPatientWaitMs) const;

    // Gates: while the gate of a path is closed, replies to it (handler already run) wait at the
    // gate until the test lets them through, so "nothing arrived yet" needs no guessed wait.
    // A reply with heldAt(name) waits at that gate instead, which is closed until released.
    // The functions take a path or a gate name. stop() releases held replies as dropped connections.
    void hold(const QString &path);
    void releaseOne(const QString &path);   // lets the longest-waiting reply through
    void release(const QString &path);      // opens the gate: held and later replies pass
    int heldCount(const QString &path) const;
    // Keeps the caller's event loop running until `n` replies wait at the gate of `path`.
    bool waitForHeld(const QString &path, int n = 1, int timeoutMs = kPatientWaitMs) const;
    // The requests to every server of the process that wait at a closed gate or are never
    // answered, of clients still waiting on them: such a client is at rest, not busy.
    static int parkedEverywhere();

    // Envelope replies: {"code": code, "msg": msg, "data": data}.
    static FakeApiReply json(int code, const QString &msg, const JsonValue &data = JsonValue());
    static FakeApiReply ok(const JsonValue &data = JsonValue());
    static FakeApiReply error(int code, const QString &msg);
    static FakeApiReply text(int status, const QByteArray &body);
    static FakeApiReply never();
    static FakeApiReply dropConnection();
    static FakeApiReply hangUp();

    // The signature the server expects for a canonical pairs text ("k=v&k2=v2").
    QByteArray signFor(const QString &canonicalText) const;
    static QByteArray md5Hex(const QString &text);
    // The canonical pairs text of a signing map (insertion order; later keys replace earlier).
    static QString canonicalTextOf(const QList<QPair<QString, JsonValue>> &entries);
    // The text form of a signed value: texts bare, 12.0, [a, b], {k: v}.
    static QString signTextOf(const JsonValue &value);

    // Inflates a gzip stream; nullopt-like empty result with *ok = false when it is not one.
    static QByteArray gunzip(const QByteArray &gz, bool *ok = nullptr);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
