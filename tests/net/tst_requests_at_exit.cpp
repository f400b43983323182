#include <QtTest/QTest>

#include "support/net_fixture.h"

// The program ends with requests still out: six at the server, which never answers, and four
// waiting for a free connection. Under the sanitizers the check is the leak report at exit: every
// request's waiter must have run out and the HTTP client's thread must have let go of its
// connections.
class TestRequestsAtExit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestsStillOutWhenTheProgramEnds() {
        // Outlives the application, so the requests are still held when it goes.
        static FakeApi api;
        api.on(QStringLiteral("held"), FakeApi::never());
        configureNetFor(api);
        for (int i = 0; i < net_utils::kMaxRequestsPerHost + 4; ++i)
            NetUtils::requestData<JsonValue>(Method::Get, QStringLiteral("held"));
        QVERIFY(api.waitForRequests(net_utils::kMaxRequestsPerHost));
    }
};

QTEST_MAIN(TestRequestsAtExit)
#include "tst_requests_at_exit.moc"
