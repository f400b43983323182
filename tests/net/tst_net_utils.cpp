/*
 * Tests the network layer from request to typed result against a FakeApi server. Awaited requests
 * report failure by throwing MoException, which failureOf() turns into a value, while callback
 * requests report through two functions. Many tests compare error codes and messages; others watch
 * which thread decodes, which replies a guard lets through and what is written to the debug log.
 * Models must be registered first, and observers or handlers that refer to local variables are
 * removed again before the test ends.
 */
#include <QtTest/QTest>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "generated/json/base/json_convert_content.h"
#include "net/request_guard.h"
#include "support/net_fixture.h"
#include "util/other_utils.h"

namespace {

// asInt() also takes a number written as a string, so {"id":"9"} gives 9; the model row of
// statusMapping and listOfModels depend on this.
struct Item {
    qint64 id = 0;
    static Item fromJson(const JsonValue &v) { return Item{JsonUtils::asInt(v.value("id"))}; }
};

// Collects what the callbacks saw. `calls` counts both callbacks together, so a second or unwanted
// call shows up.
struct Outcome {
    bool success = false;
    bool error = false;
    int code = 0;
    QString msg;
    int calls = 0;
};

// An envelope of exactly `length` characters whose data is a padding text.
QByteArray envelopeOfLength(int length) {
    // This head has 27 characters and the tail 2, so `length` must be at least 29. For 10240 the
    // padding is 10211 characters.
    const QByteArray head = "{\"code\":0,\"msg\":\"\",\"data\":\"";
    const QByteArray tail = "\"}";
    return head + QByteArray(length - head.size() - tail.size(), 'x') + tail;
}

// A model that notes on which thread the reply's `data` was read into it.
struct ThreadProbe {
    // -1 means that nothing has been read yet, 0 read on the application's thread, 1 read on
    // another one. Atomic because a worker may write it while the test thread reads it.
    static inline std::atomic<int> readOnWorker{-1};
    static ThreadProbe fromJson(const JsonValue &) {
        readOnWorker = QThread::currentThread() != QCoreApplication::instance()->thread() ? 1 : 0;
        return {};
    }
    friend bool operator==(const ThreadProbe &, const ThreadProbe &) = default;
};

// Waits for the task and drops its result. A task that succeeds gives code 0 and "no failure", so
// a test expecting an error fails on the comparison instead of passing unnoticed.
template <class T>
MoException failureOf(QCoro::Task<std::optional<T>> task) {
    try {
        waitTask(std::move(task));
    } catch (const MoException &e) {
        return e;
    }
    return MoException(0, "no failure");
}

}  // namespace

class TestNetUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test. The list registration is separate from the
    // model's own and serves QList<Item>.
    void initTestCase() {
        JsonConvert::registerModel<Item>("Item");
        JsonConvert::registerListElement<Item>("Item");
        JsonConvert::registerModel<ThreadProbe>("ThreadProbe");
    }

    // Each row gives a status and body and the error the caller must see. The same unreadable body
    // is an error when a model is wanted and a success when no data is.
    void statusMapping_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("modelWanted");
        QTest::addColumn<int>("code");  // 0: success
        QTest::addColumn<QString>("msg");
        // Envelope code 0 cannot stand for success under status 500, so the status becomes the
        // code. The message is kept, trimmed; the next row shows the default used when only blanks
        // remain.
        QTest::newRow("500, code 0 with msg") << 500 << QByteArray("{\"code\":0,\"msg\":\" 忙 \"}") << false << 500 << "忙";
        QTest::newRow("500, code 0 blank msg") << 500 << QByteArray("{\"code\":0,\"msg\":\" \"}") << false << 500 << "服务器异常，请稍后重试";
        QTest::newRow("500, server code wins") << 500 << QByteArray("{\"code\":7,\"msg\":\"x\"}") << false << 7 << "x";
        QTest::newRow("200 empty, no data wanted") << 200 << QByteArray("  ") << false << 0 << "";
        QTest::newRow("200 empty, model wanted") << 200 << QByteArray("") << true << 1001 << "数据解析错误";
        QTest::newRow("200 not json") << 200 << QByteArray("<html>") << true << 1001 << "数据解析错误";
        QTest::newRow("200 not json, no data wanted") << 200 << QByteArray("<html>") << false << 0 << "";
        QTest::newRow("200 code 0 without data, model") << 200 << QByteArray("{\"code\":0}") << true << 1001 << "数据解析错误";
        QTest::newRow("502 not json") << 502 << QByteArray("Bad Gateway") << false << 502 << "服务器异常，请稍后重试";
        QTest::newRow("404 empty") << 404 << QByteArray("") << false << 404 << "请求的资源不存在";
        QTest::newRow("200 array top level") << 200 << QByteArray("[1]") << true << 1001 << "数据解析错误";
        // The code may arrive as a string and the text under "message" in place of "msg".
        QTest::newRow("200 server error code") << 200 << QByteArray("{\"code\":\"20001\",\"message\":\"余额不足\"}") << false << 20001 << "余额不足";
        QTest::newRow("200 model") << 200 << QByteArray("{\"code\":0,\"data\":{\"id\":\"9\"}}") << true << 0 << "";
    }
    void statusMapping() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, modelWanted);
        QFETCH(int, code);
        QFETCH(QString, msg);
        FakeApi api;
        api.on("x", FakeApi::text(status, body));
        configureNetFor(api);
        // Stays 0 unless an exception arrives, which is how the success rows, with code 0 and no
        // message, are matched.
        int got = 0;
        QString gotMsg;
        try {
            if (modelWanted) {
                const auto item = waitTask(NetUtils::requestData<Item>(Method::Get, "x"));
                QCOMPARE(item->id, qint64(9));
            } else {
                waitTask(NetUtils::requestData<NoData>(Method::Get, "x"));
            }
        } catch (const MoException &e) {
            got = e.code();
            gotMsg = e.msg();
        }
        QCOMPARE(got, code);
        QCOMPARE(gotMsg, msg);
    }

    void sessionExpiryHook_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("hookCalls");
        QTest::newRow("100097") << 100097 << 1;
        QTest::newRow("100140") << 100140 << 1;
        QTest::newRow("100141") << 100141 << 1;
        QTest::newRow("other") << 100098 << 0;
    }
    void sessionExpiryHook() {
        QFETCH(int, code);
        QFETCH(int, hookCalls);
        FakeApi api;
        api.on("user_info", [code](const FakeApiRequest &) {
            // The reply has HTTP status 401 as well as an envelope code; the envelope's code is
            // the one that must reach both the caller and the hook decision.
            FakeApiReply r = FakeApi::error(code, "登录已过期");
            r.status = 401;
            return r;
        });
        configureNetFor(api);
        int calls = 0;
        net_utils::setSessionExpiredHandler([&](int, const QString &) { ++calls; });
        const MoException e = failureOf(NetUtils::requestData<NoData>(Method::Get, "user_info"));
        // The handler is global and refers to the local `calls`. It is removed before the
        // comparisons, because a failed one returns at once and would leave a dangling reference
        // behind.
        net_utils::setSessionExpiredHandler({});
        QCOMPARE(e.code(), code);
        QCOMPARE(e.msg(), QString("登录已过期"));
        QCOMPARE(calls, hookCalls);
    }

    void transportFailures() {
        // Accepts and never answers: our receive timer fires.
        {
            FakeApi api;
            api.on("slow", FakeApi::never());
            configureNetFor(api, fixedAuthSources(), {2000, 2000, 300});
            const MoException e = failureOf(NetUtils::requestData<NoData>(Method::Get, "slow"));
            QCOMPARE(e.code(), 1006);
            QCOMPARE(e.msg(), QString("响应超时，请稍后重试"));
        }
        // Nothing listens on the port.
        {
            int port = 0;
            {
                // Starting and stopping a server yields a port that was free to use and now has no
                // listener.
                FakeApi gone;
                port = gone.port();
                gone.stop();
            }
            // configureNetFor() takes a running server, so the address is set by hand here. The
            // variable must be written before reload(), which comes before the network is
            // configured.
            qputenv("MIROLTA_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port) + "/v2/");
            BuildSettings::reload();
            net_utils::configNet({std::make_shared<AuthInterceptor>(fixedAuthSources())});
            const MoException e = failureOf(NetUtils::requestData<NoData>(Method::Get, "x"));
            QCOMPARE(e.code(), 1000);
            QCOMPARE(e.msg(), QString("网络异常，请检查你的网络"));
        }
        // The connection drops mid-reply.
        {
            FakeApi api;
            api.on("drop", FakeApi::dropConnection());
            configureNetFor(api);
            const MoException e = failureOf(NetUtils::requestData<NoData>(Method::Get, "drop"));
            // The exact code is left open. It must only not be 1007, the code for a cancelled
            // request, nor 0, which would mean that no failure was raised.
            QVERIFY2(e.code() != 1007 && e.code() != 0, qPrintable(QString::number(e.code())));
        }
    }

    // Cancelling differs between the two styles: the callback form stays silent and calls neither
    // function, while the awaited form throws code 1007 so that the waiting coroutine ends.
    void cancel() {
        FakeApi api;
        api.on("slow", FakeApi::never());
        configureNetFor(api);
        auto token = CancelToken::create();
        RequestArgs args;
        args.cancelToken = token;

        Outcome out;
        NetUtils::asyncRequestNetwork<NoData>(
            Method::Get, "slow", [&](int c, const QString &) { out.error = true; out.code = c; },
            [&](const std::optional<NoData> &) { out.success = true; }, args);
        // Makes sure the request is under way, so that cancel() interrupts a running request and
        // not one still to be sent.
        QVERIFY(api.waitForRequests(1));
        token->cancel("user left");
        QTest::qWait(100);
        QVERIFY(!out.error && !out.success);

        // The first token is already cancelled, so the second request needs a new one.
        auto token2 = CancelToken::create();
        args.cancelToken = token2;
        // Fires from the event loop while failureOf() waits; a direct call here would cancel
        // before the request had begun.
        QTimer::singleShot(100, [token2] { token2->cancel(); });
        const MoException e = failureOf(NetUtils::requestData<NoData>(Method::Get, "slow", args));
        QCOMPARE(e.code(), 1007);
        QCOMPARE(e.msg(), QString("请求已取消"));
    }

    // The two rows sit on either side of the limit: 10240 is still decoded inline, one more goes
    // to a worker.
    void decodeThread_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("10240 inline") << 10240 << false;
        QTest::newRow("10241 worker") << 10241 << true;
    }
    void decodeThread() {
        QFETCH(int, length);
        QFETCH(bool, onWorker);
        FakeApi api;
        const QByteArray body = envelopeOfLength(length);
        QCOMPARE(body.size(), length);
        api.on("big", FakeApi::text(200, body));
        configureNetFor(api);
        QList<bool> seen;
        net_utils::setDecodeObserver([&seen](bool worker) { seen.append(worker); });
        const auto data = waitTask(NetUtils::requestData<QString>(Method::Get, "big"));
        net_utils::setDecodeObserver({});
        // Comparing the whole list also checks that the observer was called exactly once for the
        // request.
        QCOMPARE(seen, QList<bool>({onWorker}));
        QCOMPARE(data->size(), length - 29);
        QVERIFY(data->startsWith("xxx"));
    }

    // A long reply is read into the caller's type beside the decoding, off the window's thread;
    // a short one stays inline.
    void readThread_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("onWorker");
        QTest::newRow("short inline") << 200 << 0;
        QTest::newRow("long on a worker") << 200000 << 1;
    }
    void readThread() {
        QFETCH(int, length);
        QFETCH(int, onWorker);
        FakeApi api;
        api.on("big", FakeApi::ok(JsonValue{{"pad", QString(length, QLatin1Char('x'))}}));
        configureNetFor(api);
        // The probe is static and keeps its value between rows, so it is reset to tell "not read"
        // from an earlier result.
        ThreadProbe::readOnWorker = -1;
        const auto data = waitTask(NetUtils::requestData<ThreadProbe>(Method::Get, "big"));
        QVERIFY(data.has_value());
        QCOMPARE(ThreadProbe::readOnWorker.load(), onWorker);
    }

    // Starts two loads where the older one would answer last, and checks that only the newer
    // result is applied and that the cancelled one reports no error.
    void guardDropsSupersededReplies() {
        FakeApi api;
        std::atomic<int> n{0};
        api.on("list", [&n](const FakeApiRequest &) {
            // The first reply is slow, the second fast.
            FakeApiReply r = FakeApi::ok(JsonValue{{"id", n.fetch_add(1) + 1}});
            // The counter gives the first request id 1 and the second id 2, so this delays only
            // the first reply.
            if (r.body.contains("\"id\":1"))
                r.delayMs = 300;
            return r;
        });
        configureNetFor(api);

        RequestGuard guard;
        QList<qint64> applied;
        int errors = 0;
        auto load = [&] {
            // The callbacks copy the token, so each load remembers its own sequence while the
            // guard moves on; isCurrent() compares that copy with the guard.
            const RequestToken token = guard.start();
            RequestArgs args;
            args.cancelToken = token.cancelToken;
            NetUtils::asyncRequestNetwork<Item>(
                Method::Get, "list",
                [&, token](int, const QString &) { if (guard.isCurrent(token)) ++errors; },
                [&, token](const Item &item) { if (guard.isCurrent(token)) applied.append(item.id); }, args);
            return token;
        };
        const RequestToken first = load();
        // The first request must be at the server before the second starts, or the ids and the
        // delay could go to the wrong load.
        QVERIFY(api.waitForRequests(1));
        const RequestToken second = load();
        QCOMPARE(first.sequence, quint64(1));
        QCOMPARE(second.sequence, quint64(2));
        QVERIFY(first.cancelToken->isCancelled());
        QCOMPARE(first.cancelToken->reason(), QString("superseded"));
        QTRY_COMPARE(applied.size(), 1);
        // Longer than the 300 ms delay, so a late first reply would have had time to be applied.
        QTest::qWait(400);
        QCOMPARE(applied, QList<qint64>({2}));
        QCOMPARE(errors, 0);

        guard.cancel();
        QCOMPARE(second.cancelToken->reason(), QString("disposed"));
        // cancel() uses up no number and does not reset the count: after 1 and 2 comes 3.
        QCOMPARE(guard.start().sequence, quint64(3));
    }

    // Cancelling before any start() leaves the sequence at 0, so the first load still gets 1.
    void guardWithoutStart() {
        RequestGuard guard;
        guard.cancel();
        QCOMPARE(guard.sequence(), quint64(0));
        QCOMPARE(guard.start().sequence, quint64(1));
    }

    void callbackFailuresAndLoadingCounter() {
        FakeApi api;
        api.on("ok", FakeApi::ok(JsonValue{{"id", 1}}));
        api.on("bad", FakeApi::error(30001, "不行"));
        configureNetFor(api);
        RequestArgs args;
        args.isShowLoading = true;

        Outcome thrown;
        // The success callback throws after counting itself, and the failure callback must then
        // run with the general code 9999, which makes two calls.
        NetUtils::asyncRequestNetwork<Item>(
            Method::Get, "ok", [&](int c, const QString &m) { thrown.code = c; thrown.msg = m; ++thrown.calls; },
            [&](const Item &) { ++thrown.calls; throw std::runtime_error("boom"); }, args);
        // Checked before the event loop runs again, so the counter must rise during the call
        // itself. It has to return to 0 afterwards on both paths, the throwing callback included.
        QCOMPARE(other_utils::loadingCount(), 1);
        QTRY_COMPARE(thrown.calls, 2);
        QCOMPARE(thrown.code, 9999);
        QCOMPARE(thrown.msg, QString("数据处理失败"));
        QCOMPARE(other_utils::loadingCount(), 0);

        Outcome failed;
        NetUtils::asyncRequestNetwork<Item>(
            Method::Get, "bad", [&](int c, const QString &m) { failed.code = c; failed.msg = m; ++failed.calls; },
            [&](const Item &) { ++failed.calls; }, args);
        QTRY_COMPARE(failed.calls, 1);
        QCOMPARE(failed.code, 30001);
        QCOMPARE(failed.msg, QString("不行"));
        QCOMPARE(other_utils::loadingCount(), 0);
    }

    void listOfModels() {
        FakeApi api;
        api.on("items", FakeApi::ok(JsonValue::parse(QByteArray("[{\"id\":1},{\"id\":\"2\"}]"))));
        configureNetFor(api);
        const auto items = waitTask(NetUtils::requestData<QList<Item>>(Method::Get, "items"));
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(1).id, qint64(2));
    }

    void noSecretsInDebugOutput() {
        // A message handler is a plain function pointer, so the lambda cannot capture and needs a
        // static list. Being static, it is cleared first.
        static QStringList lines;
        lines.clear();
        auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines.append(m); });
        FakeApi api;
        api.on("sign_in", FakeApi::error(100097, "x"));
        api.on("never", FakeApi::never());
        // The two requests fail differently, one with a server error code and one by timeout, so
        // the log output of both paths is collected.
        configureNetFor(api, fixedAuthSources("secret-token-9"), {2000, 2000, 200});
        RequestArgs args;
        args.params = JsonValue{{"mobile", "13800000000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"}};
        (void)failureOf(NetUtils::requestData<NoData>(Method::Post, "sign_in", args));
        (void)failureOf(NetUtils::requestData<NoData>(Method::Post, "never", args));
        // Restored before the checks, so that a failed one, which leaves the function, does not
        // keep the collecting handler installed.
        qInstallMessageHandler(previous);
        const QString all = lines.join('\n');
        QVERIFY(!all.contains("secret-token-9"));
        QVERIFY(!all.contains(BuildSettings::signingKey()));
        QVERIFY(!all.contains("sign-key"));
        QVERIFY(!all.contains("e14fcd72fc01736928c70c08a0328de5"));
        QVERIFY(!all.contains("13800000000"));
    }
};

QTEST_GUILESS_MAIN(TestNetUtils)
#include "tst_net_utils.moc"
