/*
 * Checks how ExceptionHandle turns any captured error into a NetError with a code and a
 * user-facing message. Errors are wrapped in an exception_ptr by the handle helper and then
 * classified by type: client errors by their kind, bad responses by status and body, others by a
 * fixed table. For a bad response the text comes from the body first, then the client message,
 * then a default for the status.
 */
#include <QtTest/QTest>

#include "common/mo_exception.h"
#include "net/error_handle.h"

using Kind = HttpClientError::Kind;

namespace {
// Status and body are independent optionals, so a case can model a reply without either. The
// message is the client's own text, used when the body offers none.
HttpClientError makeBadResponse(std::optional<int> status, std::optional<JsonValue> body, const QString &message = QString()) {
    HttpClientError e(Kind::BadResponse, message);
    e.statusCode = status;
    e.responseData = std::move(body);
    return e;
}
// Takes any copyable type, not just exception classes, which lets otherErrors pass a QString or a
// plain int. The error is copied, so callers may change and reuse theirs afterwards.
NetError handle(const auto &error) { return ExceptionHandle::handleException(std::make_exception_ptr(error)); }
}  // namespace

class TestErrorHandle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedTable_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::newRow("1000") << 1000 << "网络异常，请检查你的网络";
        QTest::newRow("1001") << 1001 << "数据解析错误";
        QTest::newRow("1002") << 1002 << "网络连接失败，请检查网络";
        QTest::newRow("1003") << 1003 << "服务器异常，请稍后重试";
        QTest::newRow("1004") << 1004 << "连接超时，请稍后重试";
        QTest::newRow("1005") << 1005 << "请求超时，请稍后重试";
        QTest::newRow("1006") << 1006 << "响应超时，请稍后重试";
        QTest::newRow("1007") << 1007 << "请求已取消";
        QTest::newRow("9999") << 9999 << "未知异常";
    }
    void fixedTable() {
        QFETCH(int, code);
        QFETCH(QString, msg);
        const NetError e = ExceptionHandle::errorFor(code);
        QCOMPARE(e.code, code);
        QCOMPARE(e.msg, msg);
    }

    void statusTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << 401 << "登录状态已失效，请重新登录";
        QTest::newRow("403") << 403 << "没有权限执行该操作";
        QTest::newRow("404") << 404 << "请求的资源不存在";
        QTest::newRow("500") << 500 << "服务器异常，请稍后重试";
        // -1 marks an absent status; the test turns negative values into nullopt before the call.
        QTest::newRow("none") << -1 << "服务器异常，请稍后重试";
    }
    void statusTexts() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(ExceptionHandle::messageForStatusCode(status < 0 ? std::nullopt : std::optional<int>(status)), text);
    }

    void clientKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("connect timeout") << int(Kind::ConnectTimeout) << 1004;
        QTest::newRow("send timeout") << int(Kind::SendTimeout) << 1005;
        QTest::newRow("receive timeout") << int(Kind::ReceiveTimeout) << 1006;
        QTest::newRow("cancel") << int(Kind::Cancel) << 1007;
        QTest::newRow("connection") << int(Kind::ConnectionError) << 1000;
        // With no inner error to classify, these kinds end as 9999; unknownKindClassifiesInner
        // covers the case where there is one.
        QTest::newRow("unknown without inner") << int(Kind::Unknown) << 9999;
        QTest::newRow("certificate without inner") << int(Kind::BadCertificate) << 9999;
    }
    void clientKinds() {
        QFETCH(int, kind);
        QFETCH(int, code);
        // The reason passed here must not surface: for these kinds the message comes from the
        // fixed table, unlike for a bad response.
        const NetError e = handle(HttpClientError(Kind(kind), "reason given by the canceller"));
        QCOMPARE(e.code, code);
        QCOMPARE(e.msg, ExceptionHandle::errorFor(code).msg);
    }

    void unknownKindClassifiesInner() {
        HttpClientError e(Kind::Unknown);
        // The inner error decides the result, so a socket failure wrapped in an Unknown client
        // error gets 1002, the same code as a bare SocketError.
        e.inner = std::make_exception_ptr(SocketError("reset"));
        QCOMPARE(handle(e).code, 1002);
        e.inner = std::make_exception_ptr(HttpProtocolError("bad"));
        QCOMPARE(handle(e).code, 1003);
    }

    void badResponse_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bodyJson");  // empty: no body; "text:" prefix: raw text body
        QTest::addColumn<QString>("clientMessage");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::newRow("padded message") << 500 << "{\"message\":\"  坏了  \"}" << "" << 500 << "坏了";
        // In an error body message wins over msg, whatever their order. This is the reverse of the
        // BaseEntity envelope, where msg wins.
        QTest::newRow("message before msg") << 500 << "{\"msg\":\"b\",\"message\":\"a\"}" << "" << 500 << "a";
        QTest::newRow("empty msg, no client message") << 500 << "{\"msg\":\"\"}" << "" << 500 << "服务器异常，请稍后重试";
        QTest::newRow("empty msg, client message") << 502 << "{\"msg\":\"\"}" << "gateway" << 502 << "gateway";
        QTest::newRow("plain text body") << 502 << "text:  Bad Gateway \n" << "" << 502 << "Bad Gateway";
        // A body that arrives as text is itself tried as JSON, so the msg inside is found instead
        // of showing the raw braces to the user.
        QTest::newRow("json text body") << 500 << "text:{\"msg\":\"x\"}" << "" << 500 << "x";
        QTest::newRow("number body") << 500 << "17" << "" << 500 << "17";
        QTest::newRow("404 no body") << 404 << "" << "" << 404 << "请求的资源不存在";
        // Without a status there is no number to report, so the code falls back to 1003; otherwise
        // the code is the HTTP status itself.
        QTest::newRow("no status") << -1 << "" << "" << 1003 << "服务器异常，请稍后重试";
    }
    void badResponse() {
        QFETCH(int, status);
        QFETCH(QString, bodyJson);
        QFETCH(QString, clientMessage);
        QFETCH(int, code);
        QFETCH(QString, msg);
        std::optional<JsonValue> body;
        // The five-character prefix is cut off and the rest becomes a JSON string value without
        // being parsed, as for a server that answers in plain text.
        if (bodyJson.startsWith("text:"))
            body = JsonValue(bodyJson.mid(5));
        else if (!bodyJson.isEmpty())
            body = JsonValue::parse(bodyJson);
        const NetError e = handle(makeBadResponse(status < 0 ? std::nullopt : std::optional<int>(status), body, clientMessage));
        QCOMPARE(e.code, code);
        QCOMPARE(e.msg, msg);
    }

    void otherErrors() {
        QCOMPARE(handle(FormatError("json")).code, 1001);
        QCOMPARE(handle(SocketError("refused")).code, 1002);
        QCOMPARE(handle(HttpProtocolError("proto")).code, 1003);
        QCOMPARE(handle(QString("plain text")).code, 9999);
        QCOMPARE(handle(42).code, 9999);
        // A null pointer holds nothing to rethrow, so it has to be answered with the unknown code.
        QCOMPARE(ExceptionHandle::handleException(nullptr).code, 9999);
        // An error that is already a NetError passes through untouched, even with a code such as
        // 1234 that the fixed-table cases do not list.
        const NetError same{1234, "kept"};
        QCOMPARE(handle(same), same);
    }
};

QTEST_GUILESS_MAIN(TestErrorHandle)
#include "tst_error_handle.moc"
