/*
 * Checks when the shared reporter sends an address to the server and what it records about that in
 * the store. A case fakes the server reply, the clock and the address lookup, signs an account in
 * through MoStorage and runs the reporter with runReport(). The bool that comes back is true only
 * for a report that was sent and accepted. The request count and the two last-report values in
 * MoStorage show the rest. Reporter and store are shared by the whole process, so init() and
 * cleanup() reset them around each case.
 */
#include <QtTest/QTest>
#include <QRegularExpression>

#include <optional>

#include "common/mo_storage.h"
#include "common/user_info.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_hooks.h"
#include "util/location_reporter.h"

namespace {

UserInfo account(qint64 id) {
    UserInfo u;
    u.id = id;
    u.name = QStringLiteral("用户%1").arg(id);
    u.token = QStringLiteral("tok-%1").arg(id);
    return u;
}

// The shared reporter with a fixed address and the real sender.
LocationReporter &reporter(const QString &address = QStringLiteral("192.168.1.23")) {
    LocationReporter &r = LocationReporter::instance();
    // The reset comes before the resolver is set, so it cannot undo it.
    r.resetForTesting();
    // The address is captured by value: the default argument is a temporary that is gone once
    // reporter() returns, while the lambda runs later.
    r.resolver = [address]() -> QCoro::Task<QString> { co_return address; };
    return r;
}

bool runReport() {
    return waitTask(LocationReporter::reportIfNeeded());
}

}  // namespace

class TestLocationReporter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        MoStorage::closeForTesting();
        // A fresh store per case means that no last report is known, which
        // failureIsSilentAndRetriedLater() relies on when it compares both values with 0.
        m_store.emplace();
        MoStorage::init();
    }
    void cleanup() {
        LocationReporter::instance().resetForTesting();
        // The store is closed before the TestStore under it is destroyed.
        MoStorage::closeForTesting();
        m_store.reset();
    }

    void firstReportSendsAddressAndRecords() {
        FakeApi api;
        api.on("add_location", FakeApi::ok());
        configureNetFor(api);
        FixedClock clock(localTime(2025, 3, 5, 9, 30));
        MoStorage::setUserinfo(account(11));
        reporter();

        QVERIFY(runReport());
        QCOMPARE(api.requestCount(), 1);
        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.relativePath, QString("add_location"));
        // Compared as text, so the order of the keys and the two empty coordinates are pinned as
        // well.
        QCOMPARE(QString::fromUtf8(r.body), QString("{\"location\":\"192.168.1.23\",\"latitude\":\"\",\"longitude\":\"\"}"));
        QCOMPARE(MoStorage::lastAddLocationUserId(), qint64(11));
        QCOMPARE(MoStorage::lastAddLocationAt(), localTime(2025, 3, 5, 9, 30).toMSecsSinceEpoch());
    }

    // Once per account and local day; only the last account is remembered.
    void oncePerAccountPerDay() {
        FakeApi api;
        api.on("add_location", FakeApi::ok());
        configureNetFor(api);
        FixedClock clock(localTime(2025, 3, 5, 9, 0));
        reporter();

        MoStorage::setUserinfo(account(11));
        QVERIFY(runReport());
        // Still 5 March, so the refusal happens before any request: the count stays at 1.
        clock.set(localTime(2025, 3, 5, 23, 59, 59));
        QVERIFY(!runReport());
        QCOMPARE(api.requestCount(), 1);

        MoStorage::setUserinfo(account(12));
        QVERIFY(runReport());
        QVERIFY(!runReport());
        QCOMPARE(api.requestCount(), 2);

        // Account 11 has reported today already, but the store now remembers 12, so 11 differs
        // from it and a third request goes out.
        MoStorage::setUserinfo(account(11));
        QVERIFY(runReport());
        QCOMPARE(api.requestCount(), 3);

        // Two seconds after the last report at 23:59:59. It is the calendar day that counts, not
        // the time elapsed.
        clock.set(localTime(2025, 3, 6, 0, 0, 1));
        QVERIFY(runReport());
        QCOMPARE(api.requestCount(), 4);
        QCOMPARE(MoStorage::lastAddLocationAt(), localTime(2025, 3, 6, 0, 0, 1).toMSecsSinceEpoch());
    }

    void shouldReport_data() {
        QTest::addColumn<qint64>("lastUserId");
        QTest::addColumn<QDateTime>("lastAt");   // invalid: stored 0
        QTest::addColumn<bool>("expected");
        const QDateTime now = localTime(2025, 3, 5, 10, 0);
        Q_UNUSED(now);
        QTest::newRow("other account") << qint64(12) << localTime(2025, 3, 5, 9, 0) << true;
        QTest::newRow("never reported") << qint64(11) << QDateTime() << true;
        QTest::newRow("same day earlier") << qint64(11) << localTime(2025, 3, 5, 0, 0) << false;
        QTest::newRow("yesterday late") << qint64(11) << localTime(2025, 3, 4, 23, 59, 59) << true;
        // This row and the next share the day number 5 with the current date, so a comparison of
        // the day alone would wrongly give false.
        QTest::newRow("same day last year") << qint64(11) << localTime(2024, 3, 5, 10, 0) << true;
        QTest::newRow("same day last month") << qint64(11) << localTime(2025, 2, 5, 10, 0) << true;
    }
    void shouldReport() {
        QFETCH(qint64, lastUserId);
        QFETCH(QDateTime, lastAt);
        QFETCH(bool, expected);
        const qint64 lastMs = lastAt.isValid() ? lastAt.toMSecsSinceEpoch() : 0;
        // Each row is judged for account 11 at 10:00 on 5 March 2025.
        QCOMPARE(TestHooks<LocationReporter>::_shouldReport(11, lastUserId, lastMs, localTime(2025, 3, 5, 10, 0)), expected);
    }

    void nothingSentWithoutAccount() {
        FakeApi api;
        api.on("add_location", FakeApi::ok());
        configureNetFor(api);
        FixedClock clock(localTime(2025, 3, 5, 9, 0));
        reporter();
        QVERIFY(!runReport());   // nobody signed in

        MoStorage::setUserinfo(account(0));
        QVERIFY(!runReport());   // id 0
        // cleanup() closes the store once more after this, so closing has to work on a store that
        // is already closed.
        MoStorage::closeForTesting();
        QVERIFY(!runReport());   // store not open
        QCOMPARE(api.requestCount(), 0);
    }

    void noAddressIsSentEmpty() {
        FakeApi api;
        api.on("add_location", FakeApi::ok());
        configureNetFor(api);
        FixedClock clock(localTime(2025, 3, 5, 9, 0));
        MoStorage::setUserinfo(account(11));
        // A missing address does not stop the report; it still counts as sent.
        reporter(QString());
        QVERIFY(runReport());
        QCOMPARE(api.lastRequest().json().value(QStringLiteral("location")).toString(), QString());
    }

    // A failed request is silent, records nothing and lets the next sign-in that day try again.
    void failureIsSilentAndRetriedLater_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("server error") << 0;
        QTest::newRow("http 500") << 1;
        QTest::newRow("connection dropped") << 2;
    }
    void failureIsSilentAndRetriedLater() {
        QFETCH(int, kind);
        FakeApi api;
        // Three levels of failure: a reply carrying an error code, a bad HTTP status, and no reply
        // at all.
        const FakeApiReply failure = kind == 0 ? FakeApi::error(5001, QStringLiteral("失败"))
                                     : kind == 1 ? FakeApi::text(500, "oops")
                                                 : FakeApi::dropConnection();
        api.on("add_location", failure);
        configureNetFor(api);
        FixedClock clock(localTime(2025, 3, 5, 9, 0));
        MoStorage::setUserinfo(account(11));
        reporter();
        // Has to be set before the run. The case also fails if the message never comes, so this
        // checks the log line too.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("add_location failed.*"));
        QVERIFY(!runReport());
        QCOMPARE(MoStorage::lastAddLocationUserId(), qint64(0));
        QCOMPARE(MoStorage::lastAddLocationAt(), qint64(0));

        // Same account, same day: the second run can only succeed because the failure left no
        // record. The count of 2 includes the failed request.
        api.on("add_location", FakeApi::ok());
        QVERIFY(runReport());
        QCOMPARE(api.requestCount(), 2);
    }

    void secondReportWhileOneRunsIsRefused() {
        FakeApi api;
        // The delay keeps the first report open while the second one is tried.
        api.on("add_location", FakeApi::ok().withDelay(300));
        configureNetFor(api);
        FixedClock clock(localTime(2025, 3, 5, 9, 0));
        MoStorage::setUserinfo(account(11));
        reporter();
        // A QCoro task starts running when it is called, so the request goes out although nobody
        // waits for the task yet.
        auto first = LocationReporter::reportIfNeeded();
        QVERIFY(api.waitForRequests(1));
        QVERIFY(!runReport());
        // The first report still ends well after the refusal, and the single request shows that
        // the second never reached the server.
        QVERIFY(waitTask(std::move(first)));
        QCOMPARE(api.requestCount(), 1);
    }

private:
    std::optional<TestStore> m_store;
};

QTEST_GUILESS_MAIN(TestLocationReporter)
#include "tst_location_reporter.moc"
