#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "data/borrow_provider.h"
#include "data/prepay_provider.h"
#include "data_repay/repay_test_bed.h"

namespace {

enum class Op { add, second, remove };

struct Outcome {
    bool succeeded = false;
    JsonValue data;
    std::optional<int> code;
    QString msg;
    bool done() const { return succeeded || code; }
};

}  // namespace

class TestLedgerWrites : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<RepayTestBed> m_bed;

    // Runs one write of the prepayment (loans false) or loan holder.
    int write(bool loans, Op op, const JsonValue &body, Outcome &out) {
        auto ok = [&out] { out.succeeded = true; };
        auto okData = [&out](const JsonValue &data) {
            out.succeeded = true;
            out.data = data;
        };
        auto failed = [&out](int code, const QString &msg) {
            out.code = code;
            out.msg = msg;
        };
        if (loans) {
            auto &n = m_bed->container.notifier(BorrowProvider::borrowListState);
            switch (op) {
            case Op::add: return n.addBorrow(body, nullptr, ok, failed);
            case Op::second: return n.borrowRepay(body, okData, failed);
            case Op::remove: return n.removeBorrow(body, ok, failed);
            }
        }
        auto &n = m_bed->container.notifier(PrepayProvider::prepayListState);
        switch (op) {
        case Op::add: return n.addPrepay(body, nullptr, ok, failed);
        case Op::second: return n.prepayDraw(body, okData, failed);
        case Op::remove: return n.removePrepay(body, ok, failed);
        }
        return 0;
    }

    static JsonValue moneyBody(const char *dateKey, const QString &note) {
        return JsonValue{{"buyer_id", 17}, {"amount", "500"}, {"note", note}, {dateKey, 1700000000}};
    }

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<TestStore>(); }
    void init() { m_bed = std::make_unique<RepayTestBed>(); }
    void cleanup() { m_bed.reset(); }
    void cleanupTestCase() { m_store.reset(); }

    void writes_data() {
        QTest::addColumn<bool>("loans");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<JsonValue>("body");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("successToast");
        const JsonValue del{{"id", 5}};
        QTest::newRow("add prepayment") << false << int(Op::add) << "add_prepay" << "p"
                                        << moneyBody("date", "a|b") << "bi=17|amt=500|n=a\\|b" << "";
        QTest::newRow("draw") << false << int(Op::second) << "prepay_draw" << "w"
                              << moneyBody("draw_date", " ") << "bi=17|amt=500" << "";
        QTest::newRow("delete prepayment") << false << int(Op::remove) << "del_prepay" << "z" << del << "id=5"
                                           << "删除成功";
        QTest::newRow("add loan") << true << int(Op::add) << "add_borrow" << "b" << moneyBody("date", "x")
                                  << "bi=17|amt=500|n=x" << "";
        QTest::newRow("repay loans") << true << int(Op::second) << "borrow_repay" << "t"
                                     << moneyBody("repay_date", "") << "bi=17|amt=500" << "";
        QTest::newRow("delete loan") << true << int(Op::remove) << "del_borrow" << "k" << del << "id=5" << "删除成功";
    }
    // Each write: POSTs its body, logs the attempt and the outcome with the body's money fields,
    // shows what its holder shows, and reports to its caller.
    void writes() {
        QFETCH(bool, loans);
        QFETCH(int, op);
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(JsonValue, body);
        QFETCH(QString, fields);
        QFETCH(QString, successToast);
        m_bed->api.on(path, FakeApi::ok(JsonValue{{"id", 99}, {"left", "12.5"}}).withDelay(30));
        Outcome ok;
        QCOMPARE(write(loans, Op(op), body, ok), 0);
        QTRY_VERIFY(ok.done());
        QVERIFY(ok.succeeded);
        if (Op(op) == Op::second)
            QCOMPARE(ok.data.value("left").toString(), QStringLiteral("12.5"));
        QCOMPARE(m_bed->api.lastRequest().json(), body);
        QCOMPARE(m_bed->newLogLines(), (QStringList{code + "|s=0|" + fields, code + "|s=1|" + fields}));
        QCOMPARE(m_bed->toasts.shown, successToast.isEmpty() ? QStringList() : QStringList{successToast});
        m_bed->toasts.shown.clear();

        // A refusal with the server's own code (1002 would be the transport's socket failure).
        m_bed->api.on(path, FakeApi::error(20002, "余额不足"));
        Outcome failed;
        QCOMPARE(write(loans, Op(op), body, failed), 0);
        QTRY_VERIFY(failed.done());
        QCOMPARE(*failed.code, 20002);
        QCOMPARE(m_bed->newLogLines(), (QStringList{code + "|s=0|" + fields, code + "|" + fields + "|s=2|cd=20002|mg=余额不足"}));
        // The money writes leave the message to their caller (its form tells it once no question
        // lies over it); a delete tells it itself.
        QCOMPARE(m_bed->toasts.shown, Op(op) == Op::remove ? QStringList{"余额不足"} : QStringList());
    }

    void failureWithoutMessageLogsNoMg() {
        m_bed->api.on("del_borrow", FakeApi::json(1002, QString()));
        Outcome out;
        write(true, Op::remove, JsonValue{{"id", 5}}, out);
        QTRY_VERIFY(out.done());
        const QStringList lines = m_bed->newLogLines();
        QVERIFY2(lines.last().startsWith("k|id=5|s=2|cd=1002"), qPrintable(lines.last()));
        QVERIFY2(!lines.last().contains("mg="), qPrintable(lines.last()));
    }

    // An add or a draw whose reply has no data fails with the parse error; a delete accepts it.
    void replyWithoutData() {
        m_bed->api.on("add_prepay", FakeApi::ok());
        m_bed->api.on("del_prepay", FakeApi::ok());
        Outcome add, del;
        write(false, Op::add, moneyBody("date", ""), add);
        QTRY_VERIFY(add.done());
        QCOMPARE(*add.code, 1001);
        write(false, Op::remove, JsonValue{{"id", 1}}, del);
        QTRY_VERIFY(del.done());
        QVERIFY(del.succeeded);
    }

    // One write per holder at a time: the second sends and logs nothing and reports -9001; the
    // other holder is not held up; after the outcome the next write goes out.
    void singleFlightPerHolder() {
        m_bed->api.on("add_prepay", FakeApi::ok(JsonValue{{"id", 1}}).withDelay(150));
        m_bed->api.on("del_prepay", FakeApi::ok());
        m_bed->api.on("del_borrow", FakeApi::ok());
        Outcome first, second, other;
        QCOMPARE(write(false, Op::add, moneyBody("date", ""), first), 0);
        QVERIFY(m_bed->container.notifier(PrepayProvider::prepayListState).isSubmitting());
        QCOMPARE(write(false, Op::remove, JsonValue{{"id", 1}}, second), MoneyWrite::kBusyCode);
        QCOMPARE(write(true, Op::remove, JsonValue{{"id", 2}}, other), 0);
        QTRY_VERIFY(first.done() && other.done());
        QVERIFY(!second.done());
        QCOMPARE(m_bed->api.requestsTo("del_prepay").size(), 0);
        Outcome again;
        QCOMPARE(write(false, Op::remove, JsonValue{{"id", 1}}, again), 0);
        QTRY_VERIFY(again.succeeded);
    }

    // A reply after a logout reaches nobody and shows nothing; its result line is still written
    // and the new account writes at once.
    void replyAfterLogoutChangesNothing() {
        m_bed->api.on("del_borrow", FakeApi::error(1002, "失败").withDelay(150));
        Outcome out;
        QCOMPARE(write(true, Op::remove, JsonValue{{"id", 3}}, out), 0);
        m_bed->resetAccount();
        QCOMPARE(m_bed->newLogLines().size(), 1);
        QStringList result;
        QTRY_VERIFY((result += m_bed->newLogLines()).size() == 1);
        QVERIFY2(result.first().startsWith("k|id=3|s=2|cd=1002"), qPrintable(result.first()));
        QTest::qWait(30);
        QVERIFY(!out.done());
        QVERIFY(m_bed->toasts.shown.isEmpty());

        m_bed->api.on("del_borrow", FakeApi::ok());
        Outcome again;
        QCOMPARE(write(true, Op::remove, JsonValue{{"id", 3}}, again), 0);
        QTRY_VERIFY(again.succeeded);
    }

    // A transfer given up (1007) settles the write without a toast.
    void cancelledTransferSettlesQuietly() {
        m_bed->api.on("add_borrow", FakeApi::never());
        Outcome out;
        QCOMPARE(write(true, Op::add, moneyBody("date", ""), out), 0);
        QVERIFY(m_bed->api.waitForRequests(1));
        RepayTestBed::abortTransfers();
        QTRY_VERIFY(out.done());
        QCOMPARE(*out.code, 1007);
        QVERIFY(m_bed->toasts.shown.isEmpty());
        QVERIFY(!m_bed->container.notifier(BorrowProvider::borrowListState).isSubmitting());
        QVERIFY(m_bed->newLogLines().last().contains("|s=2|cd=1007"));
    }
};

QTEST_GUILESS_MAIN(TestLedgerWrites)
#include "tst_ledger_writes.moc"
