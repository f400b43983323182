#include <QtTest/QTest>

#include <QNetworkReply>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "common/session_data_reset.h"
#include "data/car_goods_list_provider.h"
#include "net/transport_error.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/other_utils.h"
#include "util/toast.h"

Q_DECLARE_METATYPE(JsonValue)

namespace {

struct Outcome {
    bool done = false;
    int code = 0;  // 0: success
    QString msg;
};

template <class T>
QCoro::Task<> record(QCoro::Task<T> task, std::shared_ptr<Outcome> out) {
    try {
        co_await std::move(task);
    } catch (const MoException &e) {
        out->code = e.code();
        out->msg = e.msg();
    }
    out->done = true;
}

// Starts a request and returns at once; the outcome fills in when it ends.
std::shared_ptr<Outcome> start(Method method, const QString &path, RequestArgs args = {}) {
    auto out = std::make_shared<Outcome>();
    auto task = NetUtils::requestData<NoData>(method, path, std::move(args));
    (void)record(std::move(task), out);
    return out;
}

MoException failureOf(Method method, const QString &path, RequestArgs args = {}) {
    try {
        waitTask(NetUtils::requestData<NoData>(method, path, std::move(args)));
    } catch (const MoException &e) {
        return e;
    }
    return MoException(0, "no failure");
}

// Counts the requests that reached the interceptors, that is, were signed.
class CountingInterceptor : public RequestInterceptor {
public:
    void onRequest(OutgoingRequest &) override { ++count; }
    int count = 0;
};

// An envelope longer than the inline decode limit.
JsonValue longDetail(qint64 id) {
    return JsonValue{{"id", id}, {"note", QString(net_utils::kInlineDecodeLimit + 100, u'x')}};
}

// Holds every body that decodes on the worker until the test lets it go.
struct WorkerGate {
    QSemaphore entered;
    QSemaphore proceed;
    WorkerGate() {
        net_utils::setDecodeObserver([this](bool onWorker) {
            if (!onWorker)
                return;
            entered.release();
            proceed.acquire();
        });
    }
    ~WorkerGate() {
        // A failed check may leave decodes held: let them go before the semaphores do.
        net_utils::setDecodeObserver({});
        proceed.release(64);
        QThreadPool::globalInstance()->waitForDone(5000);
    }
    bool waitEntered() { return QTest::qWaitFor([this] { return entered.tryAcquire(); }, 5000); }
    // Lets the held decodes finish and runs what they queued for the UI thread.
    void finish(int held = 1) {
        proceed.release(held);
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::sendPostedEvents();
    }
};

// A bare HTTP peer that reads a request up to a point and then breaks the connection.
class RawPeer : public QObject {
public:
    enum Mode { Refuse, CloseAfterHead, CloseAfterBody, ResetAfterBody };

    explicit RawPeer(Mode mode) : m_mode(mode) {
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        if (mode == Refuse) {
            m_server.close();  // the port stays free: a connect is refused
            return;
        }
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    quint16 port() const { return m_port; }
    bool heardHead() const { return m_heardHead; }

private:
    void read(QTcpSocket *socket) {
        QByteArray &seen = m_seen[socket];
        seen += socket->readAll();
        const qsizetype headEnd = seen.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        m_heardHead = true;
        const QByteArray head = seen.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (m_mode != CloseAfterHead && seen.size() < headEnd + 4 + length)
            return;
        if (m_mode == ResetAfterBody) {
            const linger hard{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            socket->abort();
        } else {
            socket->disconnectFromHost();
        }
    }

    Mode m_mode;
    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QTcpSocket *, QByteArray> m_seen;
    bool m_heardHead = false;
};

}  // namespace

class TestTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whether the whole request went out decides: after it the server may have stored a write,
    // so the outcome is unknown; before it the failure is a plain one.
    void replyErrors_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("unknownOutcome");
        const QString network = "网络异常，请检查你的网络";
        const QString socket = "网络连接失败，请检查网络";
        const QString server = "服务器异常，请稍后重试";
        QTest::newRow("refused") << QNetworkReply::ConnectionRefusedError << false << 1000 << network << false;
        QTest::newRow("unknown host") << QNetworkReply::HostNotFoundError << false << 1000 << network << false;
        QTest::newRow("tls handshake") << QNetworkReply::SslHandshakeFailedError << false << 1000 << network << false;
        QTest::newRow("proxy refused") << QNetworkReply::ProxyConnectionRefusedError << false << 1000 << network << false;
        QTest::newRow("closed before sending") << QNetworkReply::RemoteHostClosedError << false << 1000 << network << false;
        QTest::newRow("write not sent again, before sending")
            << QNetworkReply::ContentReSendError << false << 1000 << network << false;
        QTest::newRow("unknown network error before sending")
            << QNetworkReply::UnknownNetworkError << false << 1000 << network << false;
        QTest::newRow("protocol before sending") << QNetworkReply::ProtocolFailure << false << 1000 << network << false;
        QTest::newRow("time-out before sending") << QNetworkReply::TimeoutError << false << 1004 << "连接超时，请稍后重试" << false;
        QTest::newRow("closed while waiting") << QNetworkReply::RemoteHostClosedError << true << 1002 << socket << true;
        QTest::newRow("write not sent again") << QNetworkReply::ContentReSendError << true << 1002 << socket << true;
        QTest::newRow("unknown network error after sending")
            << QNetworkReply::UnknownNetworkError << true << 1002 << socket << true;
        QTest::newRow("temporary network failure after sending")
            << QNetworkReply::TemporaryNetworkFailureError << true << 1002 << socket << true;
        QTest::newRow("proxy closed") << QNetworkReply::ProxyConnectionClosedError << true << 1002 << socket << true;
        QTest::newRow("protocol") << QNetworkReply::ProtocolFailure << true << 1003 << server << true;
        QTest::newRow("time-out after sending") << QNetworkReply::TimeoutError << true << 1006 << "响应超时，请稍后重试" << true;
        // The client may call a failed connect sent: a refusal still proves nothing went out.
        QTest::newRow("refused, called sent") << QNetworkReply::ConnectionRefusedError << true << 1000 << network << false;
        QTest::newRow("tls handshake, called sent") << QNetworkReply::SslHandshakeFailedError << true << 1000 << network << false;
        QTest::newRow("aborted") << QNetworkReply::OperationCanceledError << true << 1007 << "请求已取消" << false;
        QTest::newRow("aborted before sending") << QNetworkReply::OperationCanceledError << false << 1007 << "请求已取消" << false;
    }
    void replyErrors() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(bool, sent);
        const NetError e = ExceptionHandle::handleException(
            std::make_exception_ptr(net_utils::transportErrorOf(error, "detail", sent)));
        QTEST(e.code, "code");
        QTEST(e.msg, "msg");
        QTEST(ExceptionHandle::isUnknownOutcome(e.code), "unknownOutcome");
    }

    // Our connect timer decides as the client's errors do: by whether the request went out.
    void connectTimerByWhatWentOut_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("unknownOutcome");
        QTest::newRow("nothing went out") << false << 1004 << false;
        QTest::newRow("the request went out") << true << 1006 << true;
    }
    void connectTimerByWhatWentOut() {
        QFETCH(bool, sent);
        const NetError e = ExceptionHandle::handleException(std::make_exception_ptr(net_utils::connectTimeoutOf(sent)));
        QTEST(e.code, "code");
        QTEST(ExceptionHandle::isUnknownOutcome(e.code), "unknownOutcome");
    }

    // A TLS client meeting a plain HTTP server fails in the handshake, before the request went out.
    void tlsHandshakeFailure() {
        FakeApi api;
        qputenv("MIROLTA_BASE_URL", QStringLiteral("https://127.0.0.1:%1/v2/").arg(api.port()).toUtf8());
        BuildSettings::reload();
        net_utils::configNet({std::make_shared<AuthInterceptor>(fixedAuthSources())});
        net_utils::setTimeouts({3000, 3000, 3000});
        RequestArgs args;
        args.params = JsonValue{{"buyer_id", 3}, {"amount", "100.00"}};
        const MoException e = failureOf(Method::Post, "add_repay", args);
        QCOMPARE(e.code(), 1000);
        QCOMPARE(e.msg(), QString("网络异常，请检查你的网络"));
        QVERIFY(!ExceptionHandle::isUnknownOutcome(e.code()));
        QCOMPARE(api.requestCount(), 0);
    }

    // A write over a real socket that breaks at each stage: only once the whole body went out is
    // the outcome unknown.
    void writeBreaksAt_data() {
        QTest::addColumn<int>("peer");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("unknownOutcome");
        // More than the sockets between the two ends hold: most of it is still to write.
        const int longBody = 8 * 1024 * 1024;
        QTest::newRow("refused") << int(RawPeer::Refuse) << 100 << 1000 << false;
        QTest::newRow("closed after the head of a long body") << int(RawPeer::CloseAfterHead) << longBody << 1000 << false;
        QTest::newRow("closed after the body") << int(RawPeer::CloseAfterBody) << 100 << 1002 << true;
        QTest::newRow("reset after the body") << int(RawPeer::ResetAfterBody) << 100 << 1002 << true;
        QTest::newRow("reset after a long body") << int(RawPeer::ResetAfterBody) << longBody << 1002 << true;
    }
    void writeBreaksAt() {
        QFETCH(int, peer);
        QFETCH(int, bodyBytes);
        RawPeer server{RawPeer::Mode(peer)};
        qputenv("MIROLTA_BASE_URL", QStringLiteral("http://127.0.0.1:%1/v2/").arg(server.port()).toUtf8());
        BuildSettings::reload();
        net_utils::configNet({std::make_shared<AuthInterceptor>(fixedAuthSources())});
        net_utils::setTimeouts({});
        RequestArgs args;
        args.params = JsonValue{{"note", QString(bodyBytes, u'x')}};
        const MoException e = failureOf(Method::Post, "add_repay", args);
        QTEST(e.code(), "code");
        QTEST(ExceptionHandle::isUnknownOutcome(e.code()), "unknownOutcome");
        if (RawPeer::Mode(peer) != RawPeer::Refuse)
            QVERIFY(server.heardHead());
    }

    // The client runs six connections per host; more requests wait in the request layer without
    // a clock, so a slow server does not turn them into connect time-outs.
    void manyParallelRequests() {
        FakeApi api;
        std::atomic<int> inFlight{0};
        std::atomic<int> most{0};
        api.on("slow", [&](const FakeApiRequest &) {
            const int now = ++inFlight;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            --inFlight;
            return FakeApi::ok();
        });
        configureNetFor(api, fixedAuthSources(), {1000, 2000, 2500});
        QList<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 12; ++i)
            outcomes << start(Method::Get, "slow");
        QVERIFY(QTest::qWaitFor([&] {
            return std::all_of(outcomes.cbegin(), outcomes.cend(), [](const auto &o) { return o->done; });
        }, 15000));
        for (const auto &o : outcomes)
            QCOMPARE(o->code, 0);
        QCOMPARE(api.requestCount(), 12);
        QCOMPARE(most.load(), net_utils::kMaxRequestsPerHost);
    }

    // A waiting request that is cancelled never goes out, and every ended request frees its slot.
    void queuedRequestCancelled() {
        FakeApi api;
        api.on("held", FakeApi::never());
        api.on("quick", FakeApi::ok());
        configureNetFor(api, fixedAuthSources(), {5000, 5000, 30000});
        QList<CancelTokenPtr> tokens;
        QList<std::shared_ptr<Outcome>> held;
        for (int i = 0; i <= net_utils::kMaxRequestsPerHost; ++i) {
            RequestArgs args;
            args.cancelToken = tokens.emplace_back(CancelToken::create());
            held << start(Method::Get, "held", args);
        }
        QVERIFY(api.waitForRequests(net_utils::kMaxRequestsPerHost));
        const auto waiting = held.last();
        QVERIFY(!waiting->done);
        tokens.last()->cancel();
        QTRY_VERIFY(waiting->done);
        QCOMPARE(waiting->code, 1007);

        for (const auto &token : tokens)
            token->cancel();
        QTRY_VERIFY(std::all_of(held.cbegin(), held.cend(), [](const auto &o) { return o->done && o->code == 1007; }));
        for (int i = 0; i <= net_utils::kMaxRequestsPerHost; ++i)
            waitTask(NetUtils::requestData<NoData>(Method::Get, "quick"));
        QCOMPARE(api.requestsTo("held").size(), net_utils::kMaxRequestsPerHost);
    }

    // The connection closes after the server read the request, before any reply byte.
    void writesAreNeverSentTwice_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("json") << "json";
        QTest::newRow("multipart") << "multipart";
        QTest::newRow("none") << "none";
    }
    void writesAreNeverSentTwice() {
        QFETCH(QString, body);
        FakeApi api;
        api.on("add_repay", FakeApi::hangUp());
        configureNetFor(api);
        RequestArgs args;
        if (body == u"json")
            args.params = JsonValue{{"buyer_id", 3}, {"amount", "100.00"}};
        else if (body == u"multipart")
            args.form = MultipartForm().addText("date", "2025-03-05").addFile("file", QByteArray("bytes"), "a.gz");
        const MoException e = failureOf(Method::Post, "add_repay", args);
        QCOMPARE(e.code(), 1002);
        QCOMPARE(e.msg(), QString("网络连接失败，请检查网络"));
        QVERIFY(e.isTransportFailure());
        QVERIFY(ExceptionHandle::isUnknownOutcome(e.code()));
        QCOMPARE(api.requestsTo("add_repay").size(), 1);
        QVERIFY(api.lastRequest().signatureOk);
    }

    // The read-once body streams a large write whole, in the signed byte order.
    void largeWriteGoesOutWhole() {
        FakeApi api;
        api.on("upload_operation_log", FakeApi::ok());
        // Six megabytes signed and sent take longer than the short test time-outs on a slow or
        // loaded machine; this test is about the bytes, not the clock.
        configureNetFor(api, fixedAuthSources(), {120000, 120000, 120000});
        RequestArgs args;
        args.params = JsonValue{{"date", "2025-03-05"}, {"lines", QString(2 * 1024 * 1024, u'行')}};
        waitTask(NetUtils::requestData<NoData>(Method::Post, "upload_operation_log", args));
        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);
        QCOMPARE(r.body, args.params.toJson());
    }

    // Reads keep the client's own second try.
    void readsAreSentAgain() {
        FakeApi api;
        std::atomic<int> calls{0};
        api.on("sale_list", [&calls](const FakeApiRequest &) {
            return calls++ == 0 ? FakeApi::hangUp() : FakeApi::ok(JsonValue{{"id", 4}});
        });
        configureNetFor(api);
        const auto data = waitTask(NetUtils::requestData<JsonValue>(Method::Get, "sale_list"));
        QCOMPARE(data->value("id").toInt(), 4);
        QCOMPARE(api.requestsTo("sale_list").size(), 2);
    }

    // JSON has no NaN or infinity: such a request is refused before it is signed or sent.
    void nonFiniteValuesRefused_data() {
        QTest::addColumn<JsonValue>("params");
        QTest::addColumn<JsonValue>("query");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("NaN in the body") << JsonValue{{"amount", std::nan("")}} << JsonValue();
        QTest::newRow("infinity in a list") << JsonValue{{"ids", JsonValue::Array{1.5, inf}}} << JsonValue();
        QTest::newRow("infinity in a nested object")
            << JsonValue{{"sale", JsonValue{{"price", -inf}}}} << JsonValue();
        QTest::newRow("-infinity in the query") << JsonValue() << JsonValue{{"page", 1}, {"min", -inf}};
    }
    void nonFiniteValuesRefused() {
        QFETCH(JsonValue, params);
        QFETCH(JsonValue, query);
        FakeApi api;
        api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::ok(); });
        configureNetFor(api);
        auto counting = std::make_shared<CountingInterceptor>();
        net_utils::configNet({counting, std::make_shared<AuthInterceptor>(fixedAuthSources())});
        RequestArgs args;
        args.params = params;
        args.queryParameters = query;
        const MoException e = failureOf(params.isNull() ? Method::Get : Method::Post, "add_sale", args);
        QCOMPARE(e.code(), 9999);
        QCOMPARE(e.msg(), QString("未知异常"));
        QVERIFY(!e.isTransportFailure());
        QCOMPARE(counting->count, 0);
        QCOMPARE(api.requestCount(), 0);

        // The same request with finite values goes out.
        args.params = params.isNull() ? JsonValue() : JsonValue{{"amount", 0.5}};
        args.queryParameters = query.isNull() ? JsonValue() : JsonValue{{"page", 1}};
        waitTask(NetUtils::requestData<NoData>(params.isNull() ? Method::Get : Method::Post, "add_sale", args));
        QCOMPARE(counting->count, 1);
    }

    // A cancel that comes while a long body decodes on the worker still ends the request.
    void cancelWhileDecoding_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("not cancelled") << false;
    }
    void cancelWhileDecoding() {
        QFETCH(bool, cancel);
        FakeApi api;
        api.on("big", FakeApi::ok(longDetail(5)));
        configureNetFor(api);
        WorkerGate gate;
        RequestArgs args;
        args.cancelToken = CancelToken::create();
        const auto awaited = start(Method::Get, "big", args);
        QVERIFY(gate.waitEntered());

        RequestArgs args2;
        args2.cancelToken = CancelToken::create();
        int callbacks = 0;
        NetUtils::asyncRequestNetwork<JsonValue>(
            Method::Get, "big", [&](int, const QString &) { ++callbacks; },
            [&](const std::optional<JsonValue> &) { ++callbacks; }, args2);
        QVERIFY(gate.waitEntered());

        if (cancel) {
            args.cancelToken->cancel();
            args2.cancelToken->cancel();
        }
        gate.finish(2);
        QTRY_VERIFY(awaited->done);
        QCOMPARE(awaited->code, cancel ? 1007 : 0);
        QCOMPARE(callbacks, cancel ? 0 : 1);
    }

    // Clearing the truck-load detail (id 0) while the earlier record's body decodes keeps it blank.
    void truckLoadDetailClearedWhileDecoding() {
        TestStore store;
        FakeApi api;
        api.on("car_goods_detail", [](const FakeApiRequest &r) {
            JsonValue d = longDetail(r.queryValue("car_goods_id").toLongLong());
            d.insert("sales", JsonValue::Array{JsonValue{{"id", 1}}});
            return FakeApi::ok(d);
        });
        configureNetFor(api);
        RecordingToast toast;
        Toast::setPresenter(&toast);
        const auto unset = qScopeGuard([] { Toast::setPresenter(nullptr); });
        StateContainer container;
        container.installAsInstance();
        WorkerGate gate;

        auto &detail = container.notifier(CarGoodsListProvider::detailState);
        detail.fetchDetail(5);
        QVERIFY(gate.waitEntered());
        detail.fetchDetail(0);
        gate.finish();

        const CarGoodsDetailState s = container.read(CarGoodsListProvider::detailState);
        QCOMPARE(s.detail, CarGoodsDetailInfo::defaultInfo());
        QVERIFY(s.isLoaded);
        QVERIFY(!s.isLoading);
        QVERIFY(toast.shown.isEmpty());
    }
};

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
