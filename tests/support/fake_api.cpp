/*
 * Runs an HTTP server on the loopback interface that records requests, checks their signature and
 * answers with replies set by a test. A connection is read through TeeStream, which keeps the raw
 * bytes; record() turns them into a FakeApiRequest and serve() logs it, picks a handler and then
 * holds, delays, breaks or writes the reply. Handlers run on server threads while the test calls
 * the public methods from its own, so the log and handlers share one mutex and the gates another.
 * Stopping sets a flag, wakes held replies and then joins the server thread.
 */
#include "support/fake_api.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QTest>

#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kReadTimeoutMs = 5000;
constexpr int kWriteTimeoutMs = 5000;
// A server keeps an idle connection for a minute or more. A shorter time here races the client's
// next request on a loaded machine: a body that may be sent only once, written to a connection the
// server is just closing, fails as a lost network (a sign-in did).
constexpr int kKeepAliveMs = 60000;
// Requests served on one connection before it is closed; process_and_close_socket() counts down
// from here.
constexpr int kKeepAliveMaxCount = 100;
// A request that is held at a gate or never answered keeps its thread as well, so this also limits
// how many one server can have waiting at once.
constexpr size_t kServerThreads = 32;
// The connections of the requests of every server that wait at a closed gate or for ever
// (FakeApi::parkedEverywhere).
std::mutex g_parkedMutex;
// Borrowed descriptors, one entry for each waiting request. The connection's own loop closes them,
// after the entry has gone.
std::vector<int> g_parked;

// Notes the connection of the request being served as parked while it lives.
class Parked {
public:
    // serve() builds and destroys this with waitMutex held, so the lock order is waitMutex first
    // and g_parkedMutex second. Code that holds g_parkedMutex must not take waitMutex.
    explicit Parked(int socket) : m_socket(socket) {
        std::lock_guard<std::mutex> lock(g_parkedMutex);
        g_parked.push_back(socket);
    }
    ~Parked() {
        std::lock_guard<std::mutex> lock(g_parkedMutex);
        g_parked.erase(std::find(g_parked.begin(), g_parked.end(), m_socket));
    }
    // A copy would take the same entry out twice, while it was put in once.
    Parked(const Parked &) = delete;
    Parked &operator=(const Parked &) = delete;

private:
    int m_socket;
};
const QByteArray kPrefix = "/v2/";

// The identification headers that take part in the signature.
const char *const kSignedHeaders[] = {"token",     "app-key",        "book-id", "device-model",
                                      "system-version", "device-id", "app-version-name"};

// Both conversions pass the size along, so zero bytes in a body survive.
std::string toStd(const QByteArray &b) { return std::string(b.constData(), size_t(b.size())); }
QByteArray fromStd(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Waits until `fd` is ready for `events`, in short slices so a stopping server is noticed.
bool waitFd(int fd, short events, int timeoutMs, const std::atomic<bool> *stopping) {
    // Returns true when poll reports anything, an error or hang-up included; the recv or send that
    // follows then finds out which. A time-out, a stop and a failed poll all give false.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (stopping && stopping->load())
            return false;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        // Slices of at most 20 ms bound how late a stop is noticed. A slice that ends without an
        // event returns 0 and goes round again, as does an interrupted poll.
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, 20)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

// A socket stream that keeps a copy of every byte handed to the HTTP parser, so the record can
// show headers in wire order and the body exactly as sent (the parser keeps neither).
class TeeStream : public httplib::Stream {
public:
    // Borrows the descriptor; process_and_close_socket() closes it.
    TeeStream(int fd, const std::atomic<bool> &stopping) : m_fd(fd), m_stopping(stopping) {}

    // Grows only by what the parser takes. Bytes of a following request that arrived early stay in
    // m_buf and do not enter the record of the current one.
    QByteArray capture;

    bool hasBuffered() const { return m_off < m_len; }

    bool is_readable() const override {
        return hasBuffered() || waitFd(m_fd, POLLIN, kReadTimeoutMs, &m_stopping);
    }
    // Passes no stop flag, so a reply that is already being written may still go out while the
    // server stops.
    bool is_writable() const override { return waitFd(m_fd, POLLOUT, kWriteTimeoutMs, nullptr); }

    // Receives up to 4096 bytes at once and hands them out in the portions the parser asks for. If
    // 300 bytes arrive and 100 are wanted, the next 200 come from m_buf without touching the
    // socket.
    ssize_t read(char *ptr, size_t size) override {
        if (!hasBuffered()) {
            if (!is_readable())
                return -1;
            ssize_t n;
            do {
                n = ::recv(m_fd, m_buf, sizeof m_buf, 0);
            } while (n < 0 && errno == EINTR);
            // Zero means the client closed its side, a negative value an error. The buffer stays
            // empty in both cases.
            if (n <= 0)
                return n;
            m_off = 0;
            m_len = size_t(n);
        }
        const size_t k = std::min(size, m_len - m_off);
        std::memcpy(ptr, m_buf + m_off, k);
        capture.append(ptr, qsizetype(k));
        m_off += k;
        return ssize_t(k);
    }

    ssize_t write(const char *ptr, size_t size) override {
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise
            // SIGPIPE would end the whole test process. Fewer bytes than asked may be taken, and
            // the returned count says how many.
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        // An IPv4 address is enough because the server binds only to the IPv4 loopback address.
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            fill(addr, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            fill(addr, ip, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    static void fill(const sockaddr_in &addr, std::string &ip, int &port) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(addr.sin_port);
    }

    int m_fd;
    const std::atomic<bool> &m_stopping;
    char m_buf[4096];
    size_t m_off = 0;
    size_t m_len = 0;
};

// The raw bytes and the socket of the request being handled on this server thread.
thread_local const QByteArray *t_capture = nullptr;
// Both are set just around process_request(), so record() and serve() must run on the thread that
// handles the connection.
thread_local int t_socket = -1;

// Runs each connection through TeeStream and gives up idle or slow connections as soon as the
// server stops, so stop() never waits for a keep-alive or read time-out.
class LoopbackServer : public httplib::Server {
public:
    explicit LoopbackServer(const std::atomic<bool> &stopping) : m_stopping(stopping) {
        // An idle kept-alive connection holds a thread; room for every connection the client's
        // several network managers may keep open at once.
        new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        // One stream serves the whole connection. A new one for each request would lose bytes that
        // were received early and are still in its buffer.
        TeeStream strm(sock, m_stopping);
        bool ret = false;
        for (int count = kKeepAliveMaxCount; count > 0 && !m_stopping.load(); --count) {
            // Buffered bytes are checked first, because poll sees only the socket and would wait
            // for a request that has already been read.
            if (!strm.hasBuffered() && !waitFd(sock, POLLIN, kKeepAliveMs, &m_stopping))
                break;
            strm.capture.clear();
            t_capture = &strm.capture;
            t_socket = sock;
            bool connectionClosed = false;
            // The second argument asks for the connection to be closed after this reply. It is
            // true for the last permitted request, so the client is told before the loop ends.
            ret = process_request(strm, count == 1 || m_stopping.load(), connectionClosed, nullptr);
            t_capture = nullptr;
            t_socket = -1;
            if (!ret || connectionClosed)
                break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ret;
    }

    const std::atomic<bool> &m_stopping;
};

// The plus signs are replaced before the percent codes are decoded, so an encoded plus survives:
// "a+b%2Bc" becomes "a b+c".
QString percentDecode(QByteArray raw) {
    raw.replace('+', ' ');   // a bare "+" means a blank in a query, as any form decoder reads it
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// "/v2/user/info" and "/user/info" both become "user/info". Registering a handler and recording a
// request both go through here, so their keys agree.
QString relativeOf(const QString &path) {
    QString p = path;
    if (p.startsWith(QLatin1String(kPrefix)))
        return p.mid(kPrefix.size());
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return p;
}

// Parameters of a header value such as `form-data; name="a"; filename="b"`.
QHash<QByteArray, QByteArray> headerParams(const QByteArray &value) {
    // Skips all before the first semicolon and reads key=value pairs from there. The example gives
    // name → a and filename → b. Keys are lower-cased, values keep their case, and a repeated key
    // keeps its last value.
    QHash<QByteArray, QByteArray> out;
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        while (i < value.size() && (value[i] == ';' || value[i] == ' ' || value[i] == '\t'))
            ++i;
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0)
            break;
        const QByteArray key = value.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray v;
        if (i < value.size() && value[i] == '"') {
            ++i;
            while (i < value.size() && value[i] != '"') {
                // A backslash is dropped and the character after it taken as it is, so an escaped
                // quote does not end the value.
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                v += value[i++];
            }
            ++i;   // closing quote
        } else {
            const qsizetype semi = value.indexOf(';', i);
            const qsizetype end = semi < 0 ? value.size() : semi;
            v = value.mid(i, end - i).trimmed();
            i = end;
        }
        out.insert(key, v);
    }
    return out;
}

QList<FakeApiPart> parseMultipart(const QByteArray &body, const QByteArray &boundary) {
    QList<FakeApiPart> parts;
    const QByteArray delim = "--" + boundary;
    qsizetype pos = body.indexOf(delim);
    if (boundary.isEmpty() || pos < 0)
        return parts;
    // From here on pos stands just behind a delimiter at the top of the loop: "--" there ends the
    // body, a line break starts a part, and anything else ends the parsing with the parts found so
    // far.
    pos += delim.size();
    for (;;) {
        if (body.mid(pos, 2) == "--")
            break;   // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            break;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            break;
        FakeApiPart part;
        // Splitting at the line feed leaves a carriage return at the end of each line; trimmed()
        // takes it off.
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                const auto params = headerParams(value);
                part.name = QString::fromUtf8(params.value("name"));
                // Kept apart from the name itself, because a file part may have an empty filename
                // and must still count as a file when the signature is built.
                part.hasFilename = params.contains("filename");
                part.filename = QString::fromUtf8(params.value("filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the data. A part that no delimiter follows is not
        // added.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delim), dataStart);
        if (next < 0)
            break;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        // Steps over the two bytes of the line break and the delimiter.
        pos = next + 2 + delim.size();
    }
    return parts;
}

// Shortest round-trip text of a real, laid out as ECMAScript's number-to-text does, with ".0"
// on integral values of the plain range.
QString realText(double d) {
    // Zero is handled apart so that its sign is kept; a comparison with 0 does not tell -0.0 from
    // 0.0.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    QString sci = QString::fromLatin1(buf, int(res.ptr - buf));   // e.g. -1.2345e+03
    QString sign;
    if (sci.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        sci.remove(0, 1);
    }
    const int e = int(sci.indexOf(QLatin1Char('e')));
    QString digits = sci.left(e).remove(QLatin1Char('.'));
    const int exponent = sci.mid(e + 1).toInt();
    const int k = int(digits.size());
    // The position of the decimal point counted from the first digit. 1234.5 arrives as
    // 1.2345e+03, so digits is "12345", k is 5 and n is 4, and the second branch puts the point
    // after four digits.
    const int n = exponent + 1;
    QString out;
    // Integral values: 1200 has digits "12", k 2 and n 4, so two zeros and ".0" are added. From
    // 1e21 on n is 22 and the exponent form is used.
    if (k <= n && n <= 21) {
        out = digits + QString(n - k, QLatin1Char('0')) + QStringLiteral(".0");
    } else if (0 < n && n <= 21) {
        out = digits.left(n) + QLatin1Char('.') + digits.mid(n);
    } else if (-6 < n && n <= 0) {
        // Small values: 0.0015 has exponent -3 and n -2, which gives "0." with two zeros and "15".
        // At 1.5e-7 n is -6 and the last branch writes the exponent form.
        out = QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + digits;
    } else {
        out = digits.left(1);
        if (k > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('e') + QLatin1Char(n - 1 >= 0 ? '+' : '-') + QString::number(std::abs(n - 1));
    }
    return sign + out;
}

// Keeps each key once: a later value replaces the earlier one. The order in which callers add
// their sources therefore decides which value is signed.
void putEntry(QList<QPair<QString, QString>> &map, const QString &key, const QString &value) {
    for (auto &entry : map) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    map.append({key, value});
}

// Sorts by the plain QString order, in which capitals come before small letters: b, a, B gives
// "B=..&a=..&b=..". Keys and values are joined as they are, without escaping.
QString joinSorted(QList<QPair<QString, QString>> map) {
    std::sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pieces;
    for (const auto &entry : map)
        pieces.append(entry.first + QLatin1Char('=') + entry.second);
    return pieces.join(QLatin1Char('&'));
}

// The key goes behind the sorted pairs and is not sorted among them, as in "a=1&b=2&sign-key=K".
QString fullSignText(const QString &canonical, const QString &key) {
    // No leading "&" when there are no pairs at all.
    if (canonical.isEmpty())
        return QStringLiteral("sign-key=") + key;
    return canonical + QStringLiteral("&sign-key=") + key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool FakeApiRequest::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first of several headers with the same name wins. An absent header and an empty one look
// alike here; hasHeader() tells them apart.
QByteArray FakeApiRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool FakeApiRequest::hasQuery(const QString &name) const {
    for (const auto &q : query)
        if (q.first == name)
            return true;
    return false;
}

QString FakeApiRequest::queryValue(const QString &name) const {
    for (const auto &q : query)
        if (q.first == name)
            return q.second;
    return {};
}

// The pointer leads into this request's own list, so it must not outlive the request object or a
// change to its parts.
const FakeApiPart *FakeApiRequest::part(const QString &name) const {
    for (const auto &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

JsonValue FakeApiRequest::json() const { return JsonValue::parse(body); }

// ---------------------------------------------------------------------------------------------

struct FakeApi::Impl {
    explicit Impl(const QString &key) : signingKey(key), server(stopping) {}

    QString signingKey;
    // Declared before server, which keeps a reference to it: members are built in this order and
    // destroyed in reverse, so the flag outlives its user.
    std::atomic<bool> stopping{false};
    std::atomic<bool> checkSign{true};
    LoopbackServer server;
    std::thread thread;
    int port = 0;
    QElapsedTimer clock;

    mutable std::mutex mutex;   // guards handlers, defaultHandler, log
    QHash<QString, Handler> handlers;
    Handler defaultHandler;
    QList<FakeApiRequest> log;

    std::mutex waitMutex;       // held replies wait on waitCv until their time, gate or stop
    std::condition_variable waitCv;
    // Each request that meets the closed gate draws a ticket and waits until the gate opens or its
    // ticket is below passUpTo. With tickets 0 and 1 waiting, one releaseOne() raises passUpTo to
    // 1: request 0 goes on and request 1 stays.
    struct Gate {
        bool closed = false;
        int held = 0;
        qint64 nextTicket = 0;   // arrival order at the gate
        qint64 passUpTo = 0;     // tickets below this may pass
    };
    QHash<QString, Gate> gates;  // guarded by waitMutex

    FakeApiRequest record(const httplib::Request &req) const;
    void serve(const httplib::Request &req, httplib::Response &res);
};

// Builds the record from the captured bytes where it can, and from the parser's view where it
// cannot. The signing text is computed here from the received request, independently of how the
// client built its own.
FakeApiRequest FakeApi::Impl::record(const httplib::Request &req) const {
    FakeApiRequest r;
    r.arrivalMs = clock.elapsed();
    r.method = fromStd(req.method);
    r.path = QString::fromStdString(req.path);
    r.relativePath = relativeOf(r.path);

    // The capture belongs to the connection and is cleared for its next request, so the record
    // takes its own QByteArray.
    const QByteArray raw = t_capture ? *t_capture : QByteArray();
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
        const QList<QByteArray> lines = raw.left(headEnd).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {   // line 0 is the request line
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    } else {
        for (const auto &[k, v] : req.headers)
            r.headers.append({fromStd(k), fromStd(v)});
    }

    bool lengthOk = false;
    const qsizetype length = r.header("Content-Length").toLongLong(&lengthOk);
    // The raw body is used only when the whole announced length was captured behind the blank
    // line.
    if (headEnd >= 0 && lengthOk && raw.size() >= headEnd + 4 + length)
        r.body = raw.mid(headEnd + 4, length);
    else
        r.body = fromStd(req.body);   // chunked: the parser's decoded body

    const QByteArray target = fromStd(req.target);
    const qsizetype q = target.indexOf('?');
    if (q >= 0) {
        // Reads the undecoded target, so the pairs keep their wire order and repeated names.
        // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value.
        for (const QByteArray &piece : target.mid(q + 1).split('&')) {
            if (piece.isEmpty())
                continue;
            const qsizetype eq = piece.indexOf('=');
            if (eq < 0)
                r.query.append({percentDecode(piece), QString()});
            else
                r.query.append({percentDecode(piece.left(eq)), percentDecode(piece.mid(eq + 1))});
        }
    }

    const QByteArray contentType = r.header("Content-Type");
    const bool multipart = contentType.toLower().startsWith("multipart/form-data");
    if (multipart)
        r.parts = parseMultipart(r.body, headerParams(contentType).value("boundary"));

    // The signing map: identification headers, query, body fields, session.
    QList<QPair<QString, QString>> map;
    // Sources added later replace equal keys: a body field wins over a query parameter of the same
    // name, and the session header over both. These headers count even when empty, unlike the
    // session.
    for (const char *name : kSignedHeaders)
        if (r.hasHeader(name))
            putEntry(map, QString::fromLatin1(name), QString::fromUtf8(r.header(name)));
    for (const auto &[k, v] : r.query)
        putEntry(map, k, v);
    if (multipart) {
        // Only plain form fields are signed; parts with a filename are left out.
        for (const auto &p : r.parts)
            if (!p.hasFilename)
                putEntry(map, p.name, QString::fromUtf8(p.data));
    } else if (contentType.toLower().contains("application/json")) {
        const JsonValue body = JsonValue::parse(r.body);
        // Null fields take no part in the signature here, whereas canonicalTextOf() writes them as
        // "null". A body that is not a JSON object should add nothing only insofar as toObject()
        // yields no fields.
        for (const auto &[k, v] : body.toObject())
            if (!v.isNull())
                putEntry(map, k, signTextOf(v));
    }
    const QByteArray session = r.header("session");
    if (!session.isEmpty())
        putEntry(map, QStringLiteral("session"), QString::fromUtf8(session));
    r.canonicalText = joinSorted(map);

    r.receivedSign = r.header("sign");
    // A missing signature counts as wrong. The comparison is exact, so the client must send
    // lower-case hex digits.
    r.signatureOk = !r.receivedSign.isEmpty() &&
                    r.receivedSign == md5Hex(fullSignText(r.canonicalText, signingKey));
    return r;
}

void FakeApi::Impl::serve(const httplib::Request &req, httplib::Response &res) {
    const FakeApiRequest request = record(req);
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Logged before the handler and any waiting, so requestCount() already includes a request
        // that is still held.
        log.append(request);
        // The handler is copied under the lock and called outside it, so it may itself call on()
        // or requests() without a deadlock.
        handler = handlers.value(request.relativePath, defaultHandler);
    }

    FakeApiReply reply;
    // A wrong signature replaces only the reply. The request is still logged and still stops at a
    // gate closed for its path.
    if (checkSign.load() && !request.signatureOk) {
        reply = FakeApi::error(kSignMismatchCode, QStringLiteral("sign mismatch"));
    } else if (!handler) {
        reply = FakeApi::text(404, "no handler for " + request.relativePath.toUtf8());
    } else {
        try {
            // Turned into a 500 reply with the exception's text, so a failing handler shows up at
            // the client as an answer.
            reply = handler(request);
        } catch (const std::exception &e) {
            reply = FakeApi::text(500, QByteArray("handler threw: ") + e.what());
        } catch (...) {
            reply = FakeApi::text(500, "handler threw");
        }
    }

    {
        std::unique_lock<std::mutex> lock(waitMutex);
        const QString name = reply.gate.isEmpty() ? request.relativePath : reply.gate;
        // A gate named by the reply starts closed when its first request arrives, so the test need
        // not call hold() for it. If release() came earlier the entry already exists and is open,
        // and the request passes.
        if (!reply.gate.isEmpty() && !gates.contains(name))
            gates[name].closed = true;
        auto gate = gates.find(name);
        if (gate != gates.end() && gate->closed) {
            // The ticket is drawn under the same lock that hold() and releaseOne() take, so the
            // numbers follow the order of arrival at the gate.
            const qint64 ticket = gate->nextTicket++;
            ++gate->held;
            {
                const Parked parked(t_socket);
                waitCv.wait(lock, [&] {
                    // Looked up again at each wake-up, because wait() gives up the lock and an
                    // insertion by another thread may move the hash's entries. The iterator found
                    // above must not be used after the wait.
                    const Gate &g = gates[name];
                    return stopping.load() || !g.closed || ticket < g.passUpTo;
                });
            }
            --gates[name].held;
            if (stopping.load())
                reply.drop = true;
        }
    }

    if (reply.hangUp) {
        // The reply that follows cannot be written: the client sees the connection end.
        ::shutdown(t_socket, SHUT_RDWR);
        return;
    }
    // The delay starts only after the gate has let the request through, so the two waiting times
    // add up.
    if (reply.neverAnswer || reply.delayMs > 0) {
        std::unique_lock<std::mutex> lock(waitMutex);
        const auto stopped = [this] { return stopping.load(); };
        if (reply.neverAnswer) {
            const Parked parked(t_socket);
            waitCv.wait(lock, stopped);
        } else
            waitCv.wait_for(lock, std::chrono::milliseconds(reply.delayMs), stopped);
        if (stopping.load())
            reply.drop = true;   // a held request gets no answer once the server stops
    }

    res.status = reply.status;
    for (const auto &[k, v] : reply.headers)
        res.set_header(toStd(k), toStd(v));
    if (reply.drop) {
        // Headers go out, then the provider fails: the connection closes mid-response.
        const size_t claimed = size_t(reply.body.size()) + 16;
        // The announced length is 16 more than the body, so it is above zero even for an empty
        // body and the client expects bytes that do not come.
        res.set_content_provider(claimed, toStd(reply.contentType),
                                 [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    // Without a content type the body is set directly, so no Content-Type header is added for it.
    if (reply.contentType.isEmpty())
        res.body = toStd(reply.body);
    else
        res.set_content(toStd(reply.body), toStd(reply.contentType));
}

// ---------------------------------------------------------------------------------------------

FakeApi::FakeApi(const QString &signingKey) : d(std::make_unique<Impl>(signingKey)) {
    // Started before the server thread, because record() reads it for the arrival time of each
    // request.
    d->clock.start();
    // Captures this, so the object must stay at its address while the server runs.
    const httplib::Server::Handler h = [this](const httplib::Request &req, httplib::Response &res) {
        d->serve(req, res);
    };
    d->server.Get(".*", h);
    d->server.Post(".*", h);
    d->server.Put(".*", h);
    d->server.Patch(".*", h);
    d->server.Delete(".*", h);
    d->server.Options(".*", h);

    // Small writes must not wait for delayed ACKs: without this every reply costs ~40 ms.
    d->server.set_tcp_nodelay(true);
    // The system picks a free port, so several servers can run side by side. Binding happens
    // before the thread starts, so port() and baseUrl() are valid once the constructor returns.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("FakeApi: cannot bind 127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    QElapsedTimer waited;
    waited.start();
    // Gives the accept loop up to five seconds to start and then returns in either case;
    // isRunning() tells the outcome.
    while (!d->server.is_running() && waited.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeApi::~FakeApi() { stop(); }

void FakeApi::stop() {
    {
        // The flag is set under the lock of the waiting replies. Otherwise a thread that had just
        // checked it and was about to sleep could miss the wake-up below.
        std::lock_guard<std::mutex> lock(d->waitMutex);
        d->stopping.store(true);
    }
    // Held replies must wake before the join, since the server's threads cannot finish while a
    // handler is still waiting.
    d->waitCv.notify_all();
    d->server.stop();
    // After the first stop() the thread is no longer joinable, so the call from the destructor
    // does not join again.
    if (d->thread.joinable())
        d->thread.join();
}

bool FakeApi::isRunning() const { return !d->stopping.load() && d->server.is_running(); }

int FakeApi::port() const { return d->port; }

QString FakeApi::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/v2/").arg(d->port);
}

void FakeApi::on(const QString &path, Handler handler) {
    std::lock_guard<std::mutex> lock(d->mutex);
    // Replaces an earlier handler for the same path. A request that has already fetched its
    // handler keeps the old one.
    d->handlers.insert(relativeOf(path), std::move(handler));
}

void FakeApi::on(const QString &path, const FakeApiReply &reply) {
    on(path, [reply](const FakeApiRequest &) { return reply; });
}

void FakeApi::setDefaultHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->defaultHandler = std::move(handler);
}

void FakeApi::setSignatureCheck(bool enabled) { d->checkSign.store(enabled); }

QList<FakeApiRequest> FakeApi::requests() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log;
}

QList<FakeApiRequest> FakeApi::requestsTo(const QString &relativePath) const {
    QList<FakeApiRequest> out;
    // Works on the snapshot that requests() returns, so the lock is not held while comparing and
    // matching.
    for (const auto &r : requests())
        if (r.relativePath == relativeOf(relativePath))
            out.append(r);
    return out;
}

FakeApiRequest FakeApi::lastRequest() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log.isEmpty() ? FakeApiRequest() : d->log.last();
}

int FakeApi::requestCount() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->log.size());
}

void FakeApi::clearRequests() {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->log.clear();
}

// The gate is found by the name as given, without the prefix handling of on(), so a path must be
// written as in relativePath, such as "user/info".
void FakeApi::hold(const QString &path) {
    std::lock_guard<std::mutex> lock(d->waitMutex);
    Impl::Gate &gate = d->gates[path];
    if (!gate.closed) {
        gate.closed = true;
        // Drops passes left over from earlier releaseOne() calls, so the next arrival waits.
        // Requests that release() let go but that have not woken yet hold lower tickets and still
        // pass.
        gate.passUpTo = gate.nextTicket;
    }
}

void FakeApi::releaseOne(const QString &path) {
    {
        std::lock_guard<std::mutex> lock(d->waitMutex);
        // A pass can be given in advance: with nobody waiting, the next request to arrive at the
        // closed gate uses it.
        ++d->gates[path].passUpTo;
    }
    // All gates share one condition variable, so everyone is woken and checks its own ticket;
    // waking a single thread might reach one at another gate.
    d->waitCv.notify_all();
}

void FakeApi::release(const QString &path) {
    {
        std::lock_guard<std::mutex> lock(d->waitMutex);
        // The entry stays in the map as an open gate, so later requests pass until hold() closes
        // it again.
        d->gates[path].closed = false;
    }
    d->waitCv.notify_all();
}

int FakeApi::parkedEverywhere() {
    // Counted now, by the connections still open: a client that gave up on a request has closed
    // its connection by the time it can ask (a loopback close arrives at once).
    std::lock_guard<std::mutex> lock(g_parkedMutex);
    int open = 0;
    for (const int socket : g_parked) {
        // A time-out of 0 makes this a look at the present state without waiting.
        pollfd p{socket, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) continue;
        char byte;
        // Zero bytes from a readable socket mean that the client has closed. Peeking leaves any
        // real bytes in place for the server's own read.
        if ((p.revents & POLLIN) && ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) continue;
        ++open;
    }
    return open;
}

int FakeApi::heldCount(const QString &path) const {
    std::lock_guard<std::mutex> lock(d->waitMutex);
    // value() returns an empty gate for an unknown name and does not create one, so asking has no
    // effect on later requests.
    return d->gates.value(path).held;
}

bool FakeApi::waitForHeld(const QString &path, int n, int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    while (heldCount(path) < n) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        // qWait() keeps the event loop of the calling thread running; a client living in that
        // thread could not send its request during a plain sleep.
        QTest::qWait(1);
    }
    return true;
}

bool FakeApi::waitForRequests(int n, int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    // Counts all logged requests since the start or the last clearRequests(), not just those that
    // arrive during this call.
    while (requestCount() < n) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

FakeApiReply FakeApi::json(int code, const QString &msg, const JsonValue &data) {
    FakeApiReply reply;
    // The result code travels in the body, as in {"code":0,"msg":"success","data":..}. The HTTP
    // status keeps the default of FakeApiReply; text() is the way to set another.
    reply.body = JsonValue{{"code", code}, {"msg", msg}, {"data", data}}.toJson();
    return reply;
}

FakeApiReply FakeApi::ok(const JsonValue &data) { return json(0, QStringLiteral("success"), data); }

FakeApiReply FakeApi::error(int code, const QString &msg) { return json(code, msg); }

FakeApiReply FakeApi::text(int status, const QByteArray &body) {
    FakeApiReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

// The request holds its connection and thread until stop(), which then drops it.
FakeApiReply FakeApi::never() {
    FakeApiReply reply;
    reply.neverAnswer = true;
    return reply;
}

// The client receives the headers and then loses the connection within the body, whereas with
// hangUp() it gets no part of the reply.
FakeApiReply FakeApi::dropConnection() {
    FakeApiReply reply;
    reply.drop = true;
    return reply;
}

FakeApiReply FakeApi::hangUp() {
    FakeApiReply reply;
    reply.hangUp = true;
    return reply;
}

// Uses the same text and digest as the check in record(), so a test can compute the signature the
// server expects.
QByteArray FakeApi::signFor(const QString &canonicalText) const {
    return md5Hex(fullSignText(canonicalText, d->signingKey));
}

QByteArray FakeApi::md5Hex(const QString &text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
}

// If a key occurs twice, the last entry wins, as in the signing map of a request.
QString FakeApi::canonicalTextOf(const QList<QPair<QString, JsonValue>> &entries) {
    QList<QPair<QString, QString>> map;
    for (const auto &[k, v] : entries)
        putEntry(map, k, signTextOf(v));
    return joinSorted(map);
}

// Works through nested values recursively and puts no quotes round strings: the array 1, "a", null
// becomes "[1, a, null]" and an object with b set to 2.0 becomes "{b: 2.0}". Object fields keep
// the order that toObject() gives.
QString FakeApi::signTextOf(const JsonValue &value) {
    switch (value.type()) {
    case JsonValue::Type::Null: return QStringLiteral("null");
    case JsonValue::Type::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Int: return QString::number(value.toInt());
    case JsonValue::Type::Double: return realText(value.toDouble());
    case JsonValue::Type::String: return value.toString();
    case JsonValue::Type::Array: {
        QStringList items;
        for (const auto &e : value.toArray())
            items.append(signTextOf(e));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case JsonValue::Type::Object: {
        QStringList items;
        for (const auto &[k, v] : value.toObject())
            items.append(k + QStringLiteral(": ") + signTextOf(v));
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

QByteArray FakeApi::gunzip(const QByteArray &gz, bool *ok) {
    // Set to false first, so each early return reports failure. The flag is needed because a valid
    // stream may also unpack to nothing.
    if (ok)
        *ok = false;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)   // gzip wrapper only
        return {};
    // zlib takes a non-const pointer here but only reads the input.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.constData()));
    zs.avail_in = uInt(gz.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        // Leftover room in the chunk with no input left means the stream ended too early. A full
        // chunk may still have output waiting inside zlib, so the loop goes on in that case.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break;   // truncated input
    }
    // The input must end exactly with the stream; bytes behind it, such as a second gzip member,
    // make the whole result fail.
    const bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!complete)
        return {};
    if (ok)
        *ok = true;
    return out;
}
