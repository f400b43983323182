/*
 * Checks the signature the client puts on its requests against text written out by hand. Each test
 * sends a request through NetUtils to a local FakeApi, then takes the recorded request and looks
 * at its headers, query or body. Where the exact signature matters, the expected key=value pairs
 * are joined with & in key order and hashed by expectedSign, so the rule is checked apart from the
 * fake server's own signatureOk verdict. The handler and configureNetFor must be in place before
 * the request starts, and lastRequest is read after waitTask returns.
 */
#include <QtTest/QTest>

#include "common/build_settings.h"
#include "support/net_fixture.h"

namespace {

// The signing key goes on after the sorted pairs and takes no part in the sorting. The pairs must
// come in raw, without percent encoding, and already in key order.
QByteArray expectedSign(const QString &pairs) {
    return FakeApi::md5Hex(pairs + QStringLiteral("&sign-key=") + BuildSettings::signingKey());
}

// Lower-cases the names, since HTTP header names ignore case, and keeps the order in which the
// headers arrived.
QList<QByteArray> headerNames(const FakeApiRequest &r) {
    QList<QByteArray> out;
    for (const auto &h : r.headers)
        out.append(h.first.toLower());
    return out;
}

// The identification pairs of fixedAuthSources() in sorted position order.
const QString kIdent = QStringLiteral(
    "app-key=%1&app-version-name=2.0.21+1&book-id=7&device-id=host-a&device-model=PC-1");

}  // namespace

class TestSignature : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saleListExample() {
        FakeApi api;
        api.on("sale_list", FakeApi::ok(JsonValue::makeObject()));
        configureNetFor(api);
        RequestArgs args;
        args.queryParameters = JsonValue{{"page", 1}, {"count", 40}};
        waitTask(NetUtils::requestData<JsonValue>(Method::Get, "sale_list", args));
        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);

        // The query pairs are sorted in among the identification pairs: count lands between
        // book-id and device-id, and page after device-model, although page was given first.
        const QString pairs = QStringLiteral(
            "app-key=%1&app-version-name=2.0.21+1&book-id=7&count=40&device-id=host-a&device-model=PC-1"
            "&page=1&system-version=10.0.19045&token=tok-123").arg(BuildSettings::apiKey());
        QCOMPARE(r.header("sign"), expectedSign(pairs));

        // Our headers leave in the order they are set, the signature last.
        QList<QByteArray> ours;
        // The list also names session, which this request doesn't set, so a stray session header
        // would make the comparison below fail.
        for (const QByteArray &name : headerNames(r))
            if (QList<QByteArray>({"token", "app-key", "book-id", "device-model", "system-version", "device-id",
                                   "app-version-name", "session", "sign"}).contains(name))
                ours.append(name);
        QCOMPARE(ours, QList<QByteArray>({"token", "app-key", "book-id", "device-model", "system-version",
                                          "device-id", "app-version-name", "sign"}));
        QCOMPARE(r.queryValue("page"), QString("1"));
    }

    void bodies_data() {
        QTest::addColumn<QByteArray>("bodyJson");
        QTest::addColumn<QString>("extraPairs");  // sorted into the identification pairs below
        QTest::addColumn<QString>("token");       // the signed token value
        QTest::newRow("null value sent, not signed")
            << QByteArray("{\"buyer_id\":5,\"note\":null,\"amount\":\"12.50\"}")
            << "amount=12.50|buyer_id=5" << "tok-123";
        // The body's token replaces the stored one in the signed text, so there is still a single
        // token pair.
        QTest::newRow("body key equal to a header name")
            << QByteArray("{\"token\":\"from-body\"}") << "" << "from-body";
        // Only the top-level keys are sorted. Inside the list each map keeps its own key order,
        // strings lose their quotes and 12.0 keeps its decimal.
        QTest::newRow("list of maps in insertion order")
            << QByteArray("{\"sale_id\":[{\"id\":3,\"amount\":\"10.0\",\"ml\":0.5},{\"id\":1,\"amount\":\"2\",\"ml\":12.0}],\"is_sms\":1}")
            << "is_sms=1|sale_id=[{id: 3, amount: 10.0, ml: 0.5}, {id: 1, amount: 2, ml: 12.0}]" << "tok-123";
        QTest::newRow("unicode and blanks kept raw")
            << QByteArray("{\"name\":\"张 三+1\",\"flag\":true}") << "flag=true|name=张 三+1" << "tok-123";
    }
    void bodies() {
        QFETCH(QByteArray, bodyJson);
        QFETCH(QString, extraPairs);
        QFETCH(QString, token);
        FakeApi api;
        api.on("add_thing", FakeApi::ok());
        configureNetFor(api);
        RequestArgs args;
        args.params = JsonValue::parse(bodyJson);
        waitTask(NetUtils::requestData<NoData>(Method::Post, "add_thing", args));
        const FakeApiRequest r = api.lastRequest();
        QVERIFY2(r.signatureOk, qPrintable(r.canonicalText));

        // Hand-built text: every pair, sorted by key.
        QStringList pairs = kIdent.arg(BuildSettings::apiKey()).split('&');
        pairs << "system-version=10.0.19045" << "token=" + token;
        // Splitting an empty string gives one empty entry, which would sort first and put a stray
        // & in front of the text.
        if (!extraPairs.isEmpty())
            pairs << extraPairs.split('|');
        // Compares keys alone. With whole pairs the = would count too: sale-id=1 would come before
        // sale=1, because - sorts below =, while by key sale comes first.
        std::sort(pairs.begin(), pairs.end(), [](const QString &a, const QString &b) {
            return a.section('=', 0, 0) < b.section('=', 0, 0);
        });
        QCOMPARE(r.header("sign"), expectedSign(pairs.join('&')));
        // The body travels as written, nulls included, keys in order.
        QCOMPARE(r.json(), JsonValue::parse(bodyJson));
        // The comparison above is by value; this one also pins the bytes sent.
        QCOMPARE(r.body, JsonValue::parse(bodyJson).toJson());
        // The header keeps the stored token even when the body has its own.
        QCOMPARE(r.header("token"), QByteArray("tok-123"));
    }

    void multipartSignsTextFieldsOnly() {
        FakeApi api;
        api.on("upload", FakeApi::ok());
        configureNetFor(api);
        RequestArgs args;
        MultipartForm form;
        // The explicit length of 9 covers two non-text bytes, a blank and six letters.
        form.addText("date", "2025-03-05").addText("line_count", "3").addFile("file", QByteArray("\x1f\x8b binary", 9), "a.gz");
        args.form = form;
        waitTask(NetUtils::requestData<NoData>(Method::Post, "upload", args));
        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);
        const QString pairs = QStringLiteral(
            "app-key=%1&app-version-name=2.0.21+1&book-id=7&date=2025-03-05&device-id=host-a&device-model=PC-1"
            "&line_count=3&system-version=10.0.19045&token=tok-123").arg(BuildSettings::apiKey());
        QCOMPARE(r.header("sign"), expectedSign(pairs));
        // A failed QVERIFY leaves the test here, so the next line doesn't dereference a missing
        // part.
        QVERIFY(r.part("file"));
        QCOMPARE(r.part("file")->filename, QString("a.gz"));
    }

    void sessionHeader_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("signed_");
        QTest::newRow("retry session is signed") << "6f1c1f52-7a77-4f1e-9a55-9d5d7c1d0b4e" << true;
        // An empty session must add no pair at all, not even a bare session= one.
        QTest::newRow("empty session is not") << "" << false;
    }
    void sessionHeader() {
        QFETCH(QString, session);
        QFETCH(bool, signed_);
        FakeApi api;
        api.on("add_sale", FakeApi::ok());
        // No token stored and no book: token left out, book-id=0.
        configureNetFor(api, fixedAuthSources(QString(), 0));
        RequestArgs args;
        args.params = JsonValue{{"content", "[]"}};
        RequestOptions options;
        options.headers.append({"session", session});
        args.options = options;
        waitTask(NetUtils::requestData<NoData>(Method::Post, "add_sale", args));
        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);
        QVERIFY(!r.hasHeader("token"));
        QString pairs = QStringLiteral("app-key=%1&app-version-name=2.0.21+1&book-id=0&content=[]&device-id=host-a"
                                       "&device-model=PC-1").arg(BuildSettings::apiKey());
        // session sorts between device-model and system-version, so it has to be added before the
        // last pair.
        if (signed_)
            pairs += "&session=" + session;
        pairs += "&system-version=10.0.19045";
        QCOMPARE(r.header("sign"), expectedSign(pairs));
    }

    void queryValuesArePercentEncoded() {
        FakeApi api;
        api.on("buyer_list", FakeApi::ok());
        configureNetFor(api);
        RequestArgs args;
        // Sent raw, the & would end the value early and the + could be read back as a blank. The
        // null parameter must be left out of the query.
        args.queryParameters = JsonValue{{"keyword", "a+b c&d=e/张"}, {"skip", JsonValue()}};
        waitTask(NetUtils::requestData<NoData>(Method::Get, "buyer_list", args));
        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);
        QCOMPARE(r.queryValue("keyword"), QString("a+b c&d=e/张"));
        QVERIFY(!r.hasQuery("skip"));
    }

    void wrongKeyIsRefusedByTheServer() {
        // The server checks with a key other than the client's, so a correctly built signature
        // still doesn't match.
        FakeApi api(QStringLiteral("another-key"));
        api.on("user_info", FakeApi::ok());
        configureNetFor(api);
        // Without this flag the test would pass when no exception came, as the checks in the
        // handler would not run.
        bool threw = false;
        try {
            waitTask(NetUtils::requestData<NoData>(Method::Get, "user_info"));
        } catch (const MoException &e) {
            threw = true;
            QCOMPARE(e.code(), FakeApi::kSignMismatchCode);
        }
        QVERIFY(threw);
        // The request did reach the server, which recorded it and then refused it.
        QVERIFY(!api.lastRequest().signatureOk);
    }
};

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"
