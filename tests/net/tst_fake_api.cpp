/*
 * Drives a FakeApi server with real HTTP requests and compares two views of each exchange: what
 * the server recorded and what the client got back. Tests usually create a server, register
 * replies by path, send through one shared QNetworkAccessManager, wait with the event loop
 * running, then read the recorded request. Signatures, gzip data and canonical texts are produced
 * here by separate helpers or written by hand, so a mistake in the server's own code cannot
 * confirm itself. The later tests cover timing: delays, gates, dropped connections and stopping
 * with requests still open.
 */
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest/QTest>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "common/json_value.h"
#include "support/fake_api.h"

namespace {

const QString kKey = QStringLiteral("test-signing-key-19");

// Appends the key as one last pair after the sorted text and hashes the UTF-8 bytes. toHex() gives
// lower-case digits, which is the form the server accepts; the "upper" row of signature() relies
// on that.
QByteArray md5Sign(const QString &canonical) {
    return QCryptographicHash::hash((canonical + QStringLiteral("&sign-key=") + kKey).toUtf8(),
                                    QCryptographicHash::Md5)
        .toHex();
}

// Compresses in a single deflate call. No gzip header fields are set, so zlib writes no timestamp
// and equal input gives equal bytes; the multipart test calls this twice for the same log and
// depends on it.
QByteArray gzipOf(const QByteArray &plain) {
    // Zero initialisation matters: zlib reads the allocator fields during init, and null there
    // selects its default allocators.
    z_stream zs{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer in place of the zlib
    // wrapper.
    deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream, hence its place after deflateInit2(). With at
    // least that much room, one Z_FINISH call can write the whole stream.
    QByteArray out(int(deflateBound(&zs, uLong(plain.size()))) + 32, '\0');
    // zlib's input pointer may be declared non-const, but deflate only reads through it, so the
    // cast does not lead to a write into shared QByteArray data.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    zs.avail_in = uInt(plain.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer was sized for the worst case; total_out is the length really written and is read
    // while the stream state still exists.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Runs the event loop while waiting, which the reply needs in order to reach its finished state. A
// timeout gives false, so callers wrap it in QVERIFY.
bool waitFinished(QNetworkReply *reply, int timeoutMs = 5000) {
    return QTest::qWaitFor([reply] { return reply->isFinished(); }, timeoutMs);
}

int envelopeCode(const QByteArray &body) {
    return int(JsonValue::parse(body).value(QStringLiteral("code")).toInt());
}

}  // namespace

// Each test builds its own FakeApi, while the network manager is shared by all of them. Replies
// are declared after the server in the tests, so they are destroyed before it.
class TestFakeApi : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_nam;

    // Takes headers as "name: value" strings so that test rows stay readable. The caller owns the
    // returned reply and puts it in a unique_ptr.
    QNetworkReply *send(const QByteArray &method, const QUrl &url, const QStringList &headers,
                        const QByteArray &contentType = {}, const QByteArray &body = {}) {
        QNetworkRequest req(url);
        for (const QString &h : headers) {
            // Splits at the first colon, so a value may contain more of them, and "session:" gives
            // an empty value. An entry needs a colon: without one, left(-1) and mid(0) would both
            // return the whole string.
            const qsizetype colon = h.indexOf(QLatin1Char(':'));
            req.setRawHeader(h.left(colon).trimmed().toUtf8(), h.mid(colon + 1).trimmed().toUtf8());
        }
        // A row with no content type sets none on the request, which keeps that case apart from a
        // wrong type such as text/plain.
        if (!contentType.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // The verb is passed as given, so one helper serves both the GET and the POST rows.
        return m_nam.sendCustomRequest(req, method, body);
    }

private Q_SLOTS:
    // The server rebuilds the signed text from what arrived; these rows spell it out by hand.
    void signature_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("pathAndQuery");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("canonical");   // what the server must have computed
        // Besides empty, two values are markers: "-" sends no sign header and "upper" sends the
        // right digest in capitals. Anything else is sent literally.
        QTest::addColumn<QByteArray>("sign");      // empty: sign the canonical text correctly

        const QStringList ident = {"token: tk1",          "app-key: 0123abcd", "book-id: 7",
                                   "device-model: PC-1",  "system-version: Debian 12",
                                   "device-id: dev-9",    "app-version-name: 2.0.21"};
        // Seven headers and two query values end up in one sorted list, so count falls between
        // book-id and device-id. Values are signed unescaped: "Debian 12" keeps its blank.
        const QString identGet = QStringLiteral(
            "app-key=0123abcd&app-version-name=2.0.21&book-id=7&count=40&device-id=dev-9&"
            "device-model=PC-1&page=1&system-version=Debian 12&token=tk1");

        QTest::newRow("GET with every header and a query")
            << QByteArray("GET") << "sale_list?page=1&count=40" << QByteArray() << QByteArray()
            << ident << identGet << QByteArray();
        QTest::newRow("wrong sign") << QByteArray("GET") << "sale_list?page=1&count=40"
                                    << QByteArray() << QByteArray() << ident << identGet
                                    << QByteArray("0123456789abcdef0123456789abcdef");
        QTest::newRow("missing sign") << QByteArray("GET") << "sale_list?page=1&count=40"
                                      << QByteArray() << QByteArray() << ident << identGet
                                      << QByteArray("-");
        // The digits are right and only their case differs, so this row fails if the server
        // compares signatures without regard to case.
        QTest::newRow("upper-case hex is not the sign")
            << QByteArray("GET") << "sale_list?page=1&count=40" << QByteArray() << QByteArray()
            << ident << identGet << QByteArray("upper");

        // Null entries are not signed, reals keep ".0", nested values use the bare text forms,
        // and a body key equal to a header name replaces the header's value.
        QTest::newRow("JSON body")
            << QByteArray("POST") << "repay_add" << QByteArray("application/json")
            << QByteArray("{\"buyer_id\":3,\"amount\":12.0,\"note\":null,\"ok\":true,"
                          "\"sale_id\":[{\"id\":5,\"money\":\"1.50\",\"x\":null},2.5],"
                          "\"token\":\"body-token\",\"small\":1e-7}")
            << QStringList{"token: tk1", "app-key: k", "book-id: 0"}
            << QStringLiteral("amount=12.0&app-key=k&book-id=0&buyer_id=3&ok=true&"
                              "sale_id=[{id: 5, money: 1.50, x: null}, 2.5]&small=1e-7&token=body-token")
            << QByteArray();
        // The same kind of body as in the row above, but buyer_id is absent from the canonical
        // text: the content type decides whether body fields are signed.
        QTest::newRow("a JSON body sent as text is not read")
            << QByteArray("POST") << "repay_add" << QByteArray("text/plain")
            << QByteArray("{\"buyer_id\":3}") << QStringList{"app-key: k", "book-id: 0"}
            << QStringLiteral("app-key=k&book-id=0") << QByteArray();
        QTest::newRow("session header is signed")
            << QByteArray("POST") << "sale_add" << QByteArray("application/json")
            << QByteArray("{\"a\":\"x y\"}") << QStringList{"app-key: k", "book-id: 0", "session: s-1"}
            << QStringLiteral("a=x y&app-key=k&book-id=0&session=s-1") << QByteArray();
        // Unlike a non-empty session, this one leaves no "session=" pair behind; the pair is
        // dropped whole, not signed with an empty value.
        QTest::newRow("empty session is not signed")
            << QByteArray("POST") << "sale_add" << QByteArray("application/json")
            << QByteArray("{\"a\":1}") << QStringList{"app-key: k", "book-id: 0", "session:"}
            << QStringLiteral("a=1&app-key=k&book-id=0") << QByteArray();
        // '-' (0x2D) sorts before '_' (0x5F), and '_' before 'p' (0x70), which gives a-b, a_b,
        // app-key. X-Other arrives as a header but does not enter the text.
        QTest::newRow("keys sort by code unit, upper case first")
            << QByteArray("GET") << "x?b=1&B=2&a_b=3&a-b=4" << QByteArray() << QByteArray()
            << QStringList{"app-key: k", "book-id: 0", "X-Other: not signed"}
            << QStringLiteral("B=2&a-b=4&a_b=3&app-key=k&b=1&book-id=0") << QByteArray();
    }
    // Signs the row's hand-written text, not the server's, then checks the text the server built,
    // its verdict and the reply. A server that assembled a different text would fail the
    // comparison and also refuse the request.
    void signature() {
        QFETCH(QByteArray, method);
        QFETCH(QString, pathAndQuery);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, headers);
        QFETCH(QString, canonical);
        QFETCH(QByteArray, sign);

        FakeApi api(kKey);
        // Counts handler runs to show that a refused request does not reach the handler. It is
        // atomic so that the count holds on whichever thread the handler runs.
        std::atomic<int> handled{0};
        api.setDefaultHandler([&handled](const FakeApiRequest &) {
            ++handled;
            return FakeApi::ok(JsonValue("fine"));
        });

        const bool correct = sign.isEmpty();
        if (correct)
            headers << QStringLiteral("sign: ") + QString::fromLatin1(md5Sign(canonical));
        else if (sign == "upper")
            headers << QStringLiteral("sign: ") + QString::fromLatin1(md5Sign(canonical).toUpper());
        else if (sign != "-")
            headers << QStringLiteral("sign: ") + QString::fromLatin1(sign);

        std::unique_ptr<QNetworkReply> reply(
            send(method, QUrl(api.baseUrl() + pathAndQuery), headers, contentType, body));
        QVERIFY(waitFinished(reply.get()));
        // Holds for the refused rows too: a sign mismatch is reported as a code inside the
        // envelope, with HTTP status 200, not as an HTTP error.
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QByteArray answer = reply->readAll();

        // Refused requests are recorded as well, so the count is 1 in every row.
        QCOMPARE(api.requestCount(), 1);
        const FakeApiRequest got = api.lastRequest();
        // Compared before signatureOk on purpose of order: a failed QCOMPARE leaves the function,
        // and the two texts tell more than a bare false.
        QCOMPARE(got.canonicalText, canonical);
        QCOMPARE(got.signatureOk, correct);
        QCOMPARE(got.body, body);
        if (correct) {
            QCOMPARE(envelopeCode(answer), 0);
            QCOMPARE(handled.load(), 1);
        } else {
            QCOMPARE(envelopeCode(answer), FakeApi::kSignMismatchCode);
            QCOMPARE(JsonValue::parse(answer).value("msg").toString(), QStringLiteral("sign mismatch"));
            QCOMPARE(handled.load(), 0);
        }
        // The helper for hand-built texts agrees with the check above.
        QCOMPARE(api.signFor(canonical), md5Sign(canonical));
    }

    // With the check off, a bad sign no longer blocks the handler, so the envelope has code 0, yet
    // the recorded verdict stays false. Tests can therefore still look at signatures without
    // enforcing them.
    void signatureCheckCanBeTurnedOff() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("user_info", FakeApi::ok(JsonValue{{"id", 1}}));
        std::unique_ptr<QNetworkReply> reply(
            send("GET", QUrl(api.baseUrl() + "user_info"), {"app-key: k", "sign: nonsense"}));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(envelopeCode(reply->readAll()), 0);
        QCOMPARE(api.lastRequest().signatureOk, false);   // still recorded as it was
    }

    // Fixes the text a value takes when it is signed. Client and server must agree on it to the
    // character, since any difference changes the digest.
    void signTextForms_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("integral real") << QByteArray("12.0") << "12.0";
        QTest::newRow("two decimals") << QByteArray("1234.56") << "1234.56";
        QTest::newRow("negative int") << QByteArray("-8") << "-8";
        // Together with the next row this pins the switch to exponent form: 1e20 is written out in
        // full with ".0", 1e21 becomes "1e+21".
        QTest::newRow("big real") << QByteArray("1e21") << "1e+21";
        QTest::newRow("below 1e21") << QByteArray("1e20") << "100000000000000000000.0";
        QTest::newRow("small") << QByteArray("0.000001") << "0.000001";
        // The lower switch: 0.000001 is still plain decimal, while 1.5e-7 keeps its exponent, with
        // no zero padding in it.
        QTest::newRow("smaller") << QByteArray("1.5e-7") << "1.5e-7";
        // Needs all 17 significant digits; fewer would read back as a different double.
        QTest::newRow("shortest") << QByteArray("0.30000000000000004") << "0.30000000000000004";
        QTest::newRow("text stays bare") << QByteArray("\"a, b\"") << "a, b";
        QTest::newRow("empty list and map") << QByteArray("[[],{}]") << "[[], {}]";
        // Nested maps keep the order they arrived in, here z before a. Sorting applies to the
        // top-level keys, as the signature() rows show.
        QTest::newRow("map keeps order") << QByteArray("{\"z\":false,\"a\":null}") << "{z: false, a: null}";
    }
    void signTextForms() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(FakeApi::signTextOf(JsonValue::parse(json)), text);
    }

    void queryIsDecodedInOrder_data() {
        QTest::addColumn<QString>("rawQuery");
        QTest::addColumn<QStringList>("pairs");   // name=value, decoded
        QTest::newRow("order kept") << "z=1&a=2&m=3" << QStringList{"z=1", "a=2", "m=3"};
        // %2B has to come out as a plus while a bare plus in the next row becomes a blank, so the
        // plus must be replaced before the percent codes are decoded, or in the same pass.
        QTest::newRow("encoded blank and plus") << "q=a%20b%2Bc" << QStringList{"q=a b+c"};
        QTest::newRow("bare plus reads as blank") << "q=a+b" << QStringList{"q=a b"};
        QTest::newRow("utf-8") << "name=%E5%B2%9A%E8%88%9F" << QStringList{QStringLiteral("name=岚舟")};
        // A name without '=' is kept with an empty value and cannot be told from "e=" in the
        // recorded pairs.
        QTest::newRow("no value and empty value") << "flag&e=" << QStringList{"flag=", "e="};
        // Splitting must come before decoding. The raw text splits at its one bare '=' into k%3D
        // and v%26w, which decode to "k=" and "v&w"; joined again with '=' they read "k==v&w".
        QTest::newRow("encoded separators") << "k%3D=v%26w" << QStringList{"k==v&w"};
    }
    void queryIsDecodedInOrder() {
        QFETCH(QString, rawQuery);
        QFETCH(QStringList, pairs);
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("sale_list", FakeApi::ok());
        // fromEncoded() takes the row's text as already percent-encoded, so the server receives
        // the escapes the row is about.
        std::unique_ptr<QNetworkReply> reply(send(
            "GET", QUrl::fromEncoded(QString(api.baseUrl() + "sale_list?" + rawQuery).toUtf8()), {}));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);

        const FakeApiRequest got = api.lastRequest();
        // The full path includes the /v2/ prefix from the base URL; relativePath drops it and
        // matches the name given to on().
        QCOMPARE(got.path, QStringLiteral("/v2/sale_list"));
        QCOMPARE(got.relativePath, QStringLiteral("sale_list"));
        QStringList seen;
        for (const auto &[k, v] : got.query)
            seen << k + QLatin1Char('=') + v;
        QCOMPARE(seen, pairs);
    }

    // The recorded list keeps names as sent, while header() finds "App-Key" when asked for
    // "app-key".
    void headersKeepWireOrderAndCase() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("x", FakeApi::ok());
        std::unique_ptr<QNetworkReply> reply(send(
            "GET", QUrl(api.baseUrl() + "x"), {"token: t", "App-Key: a", "book-id: 3", "X-Zeta: z"}));
        QVERIFY(waitFinished(reply.get()));

        // The network manager adds headers of its own, so only the four sent here are picked out.
        // The comparison is case-sensitive, which means a server that changed "App-Key" would
        // leave a gap in the list.
        QList<QByteArray> ours;
        for (const auto &[name, value] : api.lastRequest().headers)
            if (QList<QByteArray>{"token", "App-Key", "book-id", "X-Zeta"}.contains(name))
                ours << name;
        QCOMPARE(ours, (QList<QByteArray>{"token", "App-Key", "book-id", "X-Zeta"}));
        QCOMPARE(api.lastRequest().header("app-key"), QByteArray("a"));
    }

    // The operation-log upload: two text fields and a gzip file, in this order.
    void multipartIsRecordedAndSigned() {
        // The signature check stays on here, so the upload is answered with code 0 only if the
        // form fields were signed as expected.
        FakeApi api(kKey);
        api.on("upload_operation_log", FakeApi::ok());
        const QByteArray log = "line one\n\nline two\nline three\n";

        // The request reads its data from the form while sending, so the form must outlive the
        // upload; it is given to the reply as a child further down.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart date;
        date.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"date\"");
        date.setBody("2025-03-05");
        QHttpPart count;
        count.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"line_count\"");
        count.setBody("3");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=\"operation_log_2025-03-05.log.gz\"");
        // No content type is set on this part, which is why the recorded contentType is expected
        // to be empty.
        file.setBody(gzipOf(log));
        form->append(date);
        form->append(count);
        form->append(file);

        const QString canonical = QStringLiteral("app-key=k&book-id=0&date=2025-03-05&line_count=3");
        QNetworkRequest req(QUrl(api.baseUrl() + "upload_operation_log"));
        req.setRawHeader("app-key", "k");
        req.setRawHeader("book-id", "0");
        req.setRawHeader("sign", md5Sign(canonical));
        std::unique_ptr<QNetworkReply> reply(m_nam.post(req, form));
        // Deleting the reply now deletes the form too. The unique_ptr keeps both until the end of
        // the test, after the transfer is over.
        form->setParent(reply.get());
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(envelopeCode(reply->readAll()), 0);

        const FakeApiRequest got = api.lastRequest();
        QCOMPARE(got.canonicalText, canonical);   // the file is not signed
        QVERIFY(got.signatureOk);
        QCOMPARE(got.parts.size(), 3);
        QCOMPARE(got.parts[0].name, QStringLiteral("date"));
        QCOMPARE(got.parts[0].data, QByteArray("2025-03-05"));
        // Distinguishes a text field from a file part by whether a filename was given at all, not
        // by an empty filename.
        QVERIFY(!got.parts[0].hasFilename);
        QCOMPARE(got.parts[1].name, QStringLiteral("line_count"));
        QCOMPARE(got.parts[1].data, QByteArray("3"));
        const FakeApiPart *gz = got.part("file");
        QVERIFY(gz);
        QVERIFY(gz->hasFilename);
        QCOMPARE(gz->filename, QStringLiteral("operation_log_2025-03-05.log.gz"));
        QCOMPARE(gz->contentType, QByteArray());
        bool ok = false;
        QCOMPARE(FakeApi::gunzip(gz->data, &ok), log);
        QVERIFY(ok);
        QVERIFY(got.body.contains(gzipOf(log)));   // raw body bytes kept as sent
    }

    // Each row must give an empty result and a false flag, including the row whose compressed text
    // could be unpacked in full.
    void gunzipRefusesOtherStreams_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray plain = QByteArray("some log text\n").repeated(50);
        // qCompress() puts a four-byte length before a zlib stream, so neither the start nor the
        // wrapper is that of gzip.
        QTest::newRow("zlib stream (qCompress)") << qCompress(plain, 6);
        // The gzip trailer is eight bytes, a checksum and a length. Cutting six leaves the
        // compressed text whole but the trailer incomplete, so gunzip() must not settle for having
        // decoded all the text.
        QTest::newRow("truncated gzip") << gzipOf(plain).chopped(6);
        QTest::newRow("plain text") << plain;
        QTest::newRow("empty") << QByteArray();
    }
    void gunzipRefusesOtherStreams() {
        QFETCH(QByteArray, bytes);
        // Starts as true so that the false checked below can only have come from gunzip().
        bool ok = true;
        QCOMPARE(FakeApi::gunzip(bytes, &ok), QByteArray());
        QVERIFY(!ok);
    }

    void replyReachesClientAsGiven_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("server error text") << 502 << QByteArray("bad gateway") << QByteArray("text/html");
        QTest::newRow("empty 200") << 200 << QByteArray() << QByteArray();
        QTest::newRow("401 envelope") << 401 << QByteArray("{\"code\":100097,\"msg\":\"expired\"}")
                                      << QByteArray("application/json");
    }
    // Does not compare error(), because the network manager reports 502 and 401 as errors. Status,
    // body and headers stay readable on such a reply and have to match what was registered.
    void replyReachesClientAsGiven() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        FakeApiReply answer;
        answer.status = status;
        answer.body = body;
        answer.contentType = contentType;
        api.on("x", answer.withHeader("X-Trace", "t-1"));

        std::unique_ptr<QNetworkReply> reply(send("GET", QUrl(api.baseUrl() + "x"), {}));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->rawHeader("X-Trace"), QByteArray("t-1"));
        QCOMPARE(reply->rawHeader("Content-Type"), contentType);
    }

    // Walks through the routing rules in sequence on one server: a registered path, an unknown
    // one, a default, then a replaced reply. The order matters because each step changes the
    // server's state.
    void routesByPathWithDefault() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("book_list", FakeApi::ok(JsonValue{{"n", 1}}));
        // Folds three outcomes into one number: -1 for a timeout, the HTTP status when it is not
        // 200, otherwise the envelope's code. So 404 below is a status, whereas 777 and 5 are
        // codes in a 200 reply.
        const auto codeOf = [&](const QString &path) {
            std::unique_ptr<QNetworkReply> reply(send("GET", QUrl(api.baseUrl() + path), {}));
            if (!waitFinished(reply.get()))
                return -1;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return status == 200 ? envelopeCode(reply->readAll()) : status;
        };
        QCOMPARE(codeOf("book_list"), 0);
        QCOMPARE(codeOf("other"), 404);   // no handler, no default
        api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::error(777, "default"); });
        QCOMPARE(codeOf("other"), 777);
        api.on("book_list", FakeApi::error(5, "replaced"));
        QCOMPARE(codeOf("book_list"), 5);
        // Two requests went to book_list, one before and one after its reply was replaced; with
        // the two to "other" that makes four, the 404 included.
        QCOMPARE(api.requestsTo("book_list").size(), 2);
        QCOMPARE(api.requestCount(), 4);
    }

    // Every request carries its own number and the handler sends it back, so a reply that reached
    // the wrong client would show as a wrong number. The short delay makes the requests overlap.
    void concurrentRequestsAreAllRecorded() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.setDefaultHandler([](const FakeApiRequest &r) {
            return FakeApi::ok(JsonValue(r.queryValue("i"))).withDelay(20);
        });
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < 20; ++i)
            replies.emplace_back(send("GET", QUrl(api.baseUrl() + "p?i=" + QString::number(i)), {}));
        // The manager by default limits how many HTTP/1.1 requests run at once to one host, so the
        // last of the twenty arrive only after earlier replies have gone out.
        QVERIFY(api.waitForRequests(20));
        for (int i = 0; i < 20; ++i) {
            QVERIFY(waitFinished(replies[size_t(i)].get()));
            QCOMPARE(JsonValue::parse(replies[size_t(i)]->readAll()).value("data").toString(),
                     QString::number(i));
        }
        QCOMPARE(api.requestCount(), 20);
    }

    void delayedReply() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("slow", FakeApi::ok().withDelay(400));
        QElapsedTimer timer;
        // Started before the request is sent, so the measured time includes the server's whole
        // delay and cannot fall short of 400 ms because of a late start.
        timer.start();
        std::unique_ptr<QNetworkReply> reply(send("GET", QUrl(api.baseUrl() + "slow"), {}));
        // Returns once the request has been recorded, which happens before the delay is over; the
        // next check uses that gap.
        QVERIFY(api.waitForRequests(1));
        QVERIFY(!reply->isFinished());
        QVERIFY(waitFinished(reply.get()));
        QVERIFY(timer.elapsed() >= 400);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(envelopeCode(reply->readAll()), 0);
    }

    void gateHoldsRepliesUntilReleased() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("g", FakeApi::ok());
        api.on("free", FakeApi::ok());
        // Closes the gate before any request is sent; otherwise the first replies could slip
        // through.
        api.hold("g");
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < 3; ++i)
            replies.emplace_back(send("GET", QUrl(api.baseUrl() + "g"), {}));
        QVERIFY(api.waitForHeld("g", 3));
        // A request to another path completes while three are held, so a closed gate does not
        // block the rest of the server.
        std::unique_ptr<QNetworkReply> other(send("GET", QUrl(api.baseUrl() + "free"), {}));
        QVERIFY(waitFinished(other.get()));
        const auto finished = [&] {
            return std::count_if(replies.begin(), replies.end(), [](const auto &r) { return r->isFinished(); });
        };
        QCOMPARE(finished(), 0);

        // Lets a single reply through and leaves the gate closed: one finishes and two remain
        // held.
        api.releaseOne("g");
        // The client notices the reply only when its event loop runs, so the count is polled
        // instead of checked once.
        QTRY_COMPARE(finished(), 1);
        QCOMPARE(api.heldCount("g"), 2);

        api.release("g");
        QTRY_COMPARE(finished(), 3);
        for (const auto &r : replies)
            QCOMPARE(envelopeCode(r->readAll()), 0);
        // An open gate holds nothing more until closed again.
        std::unique_ptr<QNetworkReply> later(send("GET", QUrl(api.baseUrl() + "g"), {}));
        QVERIFY(waitFinished(later.get()));

        // A reply held at a named gate: closed from the start, the path's own gate plays no part.
        api.on("named", FakeApi::ok().heldAt("first"));
        // No hold() call precedes this: heldAt() alone is enough to keep the reply back. It is
        // counted under "first" and not under its path.
        std::unique_ptr<QNetworkReply> named(send("GET", QUrl(api.baseUrl() + "named"), {}));
        QVERIFY(api.waitForHeld("first"));
        QCOMPARE(api.heldCount("named"), 0);
        QVERIFY(!named->isFinished());
        api.release("first");
        QVERIFY(waitFinished(named.get()));
        QCOMPARE(named->error(), QNetworkReply::NoError);
    }

    void droppedConnectionIsAnError() {
        FakeApi api(kKey);
        api.setSignatureCheck(false);
        api.on("gone", FakeApi::dropConnection());
        std::unique_ptr<QNetworkReply> reply(send("GET", QUrl(api.baseUrl() + "gone"), {}));
        QVERIFY(waitFinished(reply.get()));
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // The request is recorded although no reply went out, and it is recorded once.
        QCOMPARE(api.requestCount(), 1);
    }

    // A held request or an idle kept-alive connection must not keep stop() waiting (a hang here
    // would stall every network test at its end).
    void stopDoesNotWaitForHeldRequests_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("never answer") << "never";
        QTest::newRow("long delay") << "delay";
        QTest::newRow("idle keep-alive connection") << "idle";
        QTest::newRow("held at a gate") << "gated";
    }
    // The row's kind is also the path requested. All paths are registered each time, and the
    // request must have reached the server before stop(), or there would be nothing open to wait
    // for.
    void stopDoesNotWaitForHeldRequests() {
        QFETCH(QString, kind);
        auto api = std::make_unique<FakeApi>(kKey);
        api->setSignatureCheck(false);
        api->on("never", FakeApi::never());
        api->on("delay", FakeApi::ok().withDelay(60000));
        api->on("idle", FakeApi::ok());
        api->on("gated", FakeApi::ok());
        api->hold("gated");

        std::unique_ptr<QNetworkReply> reply(send("GET", QUrl(api->baseUrl() + kind), {}));
        QVERIFY(api->waitForRequests(1));
        if (kind == QLatin1String("idle")) {
            QVERIFY(waitFinished(reply.get()));
        } else {
            // Gives a reply sent too early the time to show up before the check that none has.
            QTest::qWait(50);
            QVERIFY(!reply->isFinished());
        }

        QElapsedTimer timer;
        timer.start();
        api->stop();
        // Waiting would take the keep-alive minute or the whole hold; half of that tells it from
        // a slow machine's stop.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!api->isRunning());
        // Stopping closes the open connections, so the client's reply ends as well: with an error
        // for the unanswered kinds, while the idle one had already finished.
        QVERIFY(waitFinished(reply.get()));
        if (kind != QLatin1String("idle"))
            QVERIFY(reply->error() != QNetworkReply::NoError);
        api.reset();   // destructor after stop() is harmless
    }
};

// Runs with a QCoreApplication, which provides the event loop without a display. The moc include
// follows because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// file.
QTEST_GUILESS_MAIN(TestFakeApi)
#include "tst_fake_api.moc"
