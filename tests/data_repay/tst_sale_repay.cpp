/*
 * Follows a sale repayment from the form to the log. The notifier holds the switches, request()
 * joins them with the form's buyer, sales, amount, date and note into a separate state, and
 * postSaleRepay rounds and checks the amount, logs the attempt, sends the state as one JSON text
 * and reports through one of two callbacks. Only one submission may run at a time, so much of the
 * testing is about when the holder is free again: after success, failure, an abort or a logout.
 * Log lines are read in steps, each look returning just what was written since the last.
 */
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "data_repay/repay_test_bed.h"
#include "data/sale_item.h"
#include "data/sale_repay_provider.h"

namespace {

// Fills only the fields a request could draw on. The id and the date reach the content; the buyer
// is there to show that it is not taken from the sales.
SaleItem sale(qint64 id, qint64 buyerId, qint64 operateDate) {
    SaleItem s;
    s.id = id;
    s.buyer_id = buyerId;
    s.operate_date = operateDate;
    return s;
}

// Dereferences the parse result unchecked, so the text must be one the parser accepts; use
// Decimal::invalid() for a bad amount.
Decimal money(const char *text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Collects what the callbacks report. Both fields are optional, so an untouched Outcome proves
// that no callback ran, and a code of 0 would still count as done.
struct Outcome {
    std::optional<SaleRepayResult> result;
    std::optional<int> code;
    QString msg;
    bool done() const { return result || code; }
};

}  // namespace

class TestSaleRepay : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<RepayTestBed> m_bed;

    // Looks the holder up on each call, so that after resetAccount() a test talks to the
    // container's current one.
    SaleRepayNotifier &notifier() { return m_bed->container.notifier(SaleRepayProvider::saleRepayState); }
    SaleRepayState state() { return m_bed->container.read(SaleRepayProvider::saleRepayState); }

    // The form's submit path: its switches first, then the request of the buyer, the ticked
    // sales, the amount, the date and the note.
    SaleRepayState request(const char *amount = "500", const QString &note = QStringLiteral("付清")) {
        // The sale ids 11 and 12 and the buyer 17 are what the expected content and the ids= and
        // bi= log fields are built from.
        return notifier().request(17, {sale(11, 17, 1700000000), sale(12, 17, 1700000100)}, money(amount), 1700003600,
                                  note);
    }
    // Returns what postSaleRepay returns: 0 when the request was taken on, otherwise the code of
    // the refusal. The callbacks write into out by reference, so a test has to keep it alive until
    // the submission has settled.
    int submit(Outcome &out, const char *amount = "500") {
        SaleRepayNotifier &n = notifier();
        n.setPayType(3);
        return n.postSaleRepay(request(amount), [&out](const SaleRepayResult &r) { out.result = r; },
                               [&out](int code, const QString &msg) {
                                   out.code = code;
                                   out.msg = msg;
                               });
    }

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<TestStore>(); }
    void init() { m_bed = std::make_unique<RepayTestBed>(); }
    void cleanup() { m_bed.reset(); }
    void cleanupTestCase() { m_store.reset(); }

    // The rows differ in the amount, the two switches and the note; the sales, the date and the
    // pay type stay fixed, which lets them share the head.
    void contentText_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("usePrepay");
        QTest::addColumn<int>("mljq");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("content");
        const QString items = QStringLiteral("[{\"id\":\"11\",\"date\":\"1700000000\"},{\"id\":\"12\",\"date\":\"1700000100\"}]");
        const QString head = QStringLiteral("{\"sale_id\":") + items + QStringLiteral(",\"buyer_id\":\"17\",");
        // A whole amount gains a fraction: 500 is written as 500.0.
        QTest::newRow("whole amount has a fraction")
            << "500" << 0 << 0 << "付清"
            << head + "\"is_mljq\":0,\"is_send_sms\":1,\"repay_amount\":500.0,\"repay_date\":1700003600,"
                      "\"is_use_prepay\":0,\"note\":\"付清\",\"pay_method\":3}";
        QTest::newRow("cents kept exactly")
            << "12.5" << 0 << 1 << ""
            << head + "\"is_mljq\":1,\"is_send_sms\":1,\"repay_amount\":12.5,\"repay_date\":1700003600,"
                      "\"is_use_prepay\":0,\"note\":\"\",\"pay_method\":3}";
        // A zero amount is still written, as 0.0, next to the switch for the prepaid balance.
        QTest::newRow("prepaid balance only")
            << "0" << 1 << 0 << "n"
            << head + "\"is_mljq\":0,\"is_send_sms\":1,\"repay_amount\":0.0,\"repay_date\":1700003600,"
                      "\"is_use_prepay\":1,\"note\":\"n\",\"pay_method\":3}";
        // The note holds a quote, a line break and a backslash, and each has to come out as a JSON
        // escape.
        QTest::newRow("quote and line break escaped")
            << "0.07" << 0 << 0 << "a\"b\nc\\"
            << head + "\"is_mljq\":0,\"is_send_sms\":1,\"repay_amount\":0.07,\"repay_date\":1700003600,"
                      "\"is_use_prepay\":0,\"note\":\"a\\\"b\\nc\\\\\",\"pay_method\":3}";
    }
    // The `content` text byte for byte: key order, ids as texts, the amount as a real.
    void contentText() {
        QFETCH(QString, amount);
        QFETCH(int, usePrepay);
        QFETCH(int, mljq);
        QFETCH(QString, note);
        QFETCH(QString, content);
        SaleRepayNotifier &n = notifier();
        n.setPayType(3);
        n.setIsSendSms(1);
        n.setIsUsePrepay(usePrepay);
        n.setIsMljq(mljq);
        // Compares the raw text, because parsing it first would hide the key order and the
        // difference between 500 and 500.0. The temporary Latin-1 bytes live until the end of this
        // statement, long enough for request() to read them.
        QCOMPARE(request(amount.toLatin1().constData(), note).contentText(), content);
    }

    // The request is the form's: its buyer (not one read off the sales), the ticked sales in
    // order, its date and note; the held state is left as the switches set it.
    void requestTakesTheFormsBuyerAndRowsInOrder() {
        notifier().setPayType(2);
        // The sales belong to buyer 6 while the form says 5, and the ids 30, 4, 12 are unsorted,
        // so a buyer read off the rows or a sorted list would show.
        const SaleRepayState s =
            notifier().request(5, {sale(30, 6, 100), sale(4, 6, 200), sale(12, 6, 300)}, money("8"), 99, QStringLiteral("x"));
        QCOMPARE(s.saleId, (QList<SaleRepayItem>{{"30", "100"}, {"4", "200"}, {"12", "300"}}));
        QCOMPARE(s.buyerId, QStringLiteral("5"));
        // The Decimal's own text has no added fraction, unlike the amount in the content.
        QCOMPARE(s.repayAmount.toString(), QStringLiteral("8"));
        QCOMPARE(s.repayDate, 99);
        QCOMPARE(s.note, QStringLiteral("x"));
        QCOMPARE(s.payType, 2);
        // Only payType differs from the initial state: request() filled in a separate state and
        // left the held one alone.
        QCOMPARE(state(), SaleRepayState::getInitialState().copyWith({.payType = 2}));
        QVERIFY(notifier().request(5, {}, money("1"), 1, QString()).saleId.isEmpty());  // nothing ticked: no crash
    }

    // The body carries exactly the content field; the log has the attempt before the request and
    // the success after it, with the repayment's own fields.
    void successSendsContentAndLogs() {
        // The delay leaves time to see the running state and the attempt line before the reply
        // comes.
        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 88}}).withDelay(50));
        notifier().setIsUsePrepay(1);
        Outcome out;
        QCOMPARE(submit(out, "500"), 0);
        QVERIFY(notifier().isSubmitting());
        // amt is written as in the content, with its fraction. pp=1 comes from the switch set
        // above and pt=3 from submit().
        const QString fields = QStringLiteral("bi=17|amt=500.0|ids=11,12|ml=0|pp=1|pt=3");
        QCOMPARE(m_bed->newLogLines(), QStringList{"r|s=0|" + fields});
        QTRY_VERIFY(out.done());
        QCOMPARE(out.result->repay_id, 88);
        QVERIFY(!notifier().isSubmitting());
        // The attempt line was taken by the look before, so only the result line is left.
        QCOMPARE(m_bed->newLogLines(), QStringList{"r|s=1|" + fields});

        const FakeApiRequest req = m_bed->api.lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.relativePath, QStringLiteral("sale_repay"));
        QVERIFY(req.signatureOk);
        const JsonValue body = req.json();
        // The content travels as a JSON text inside the JSON body, so the body itself has a single
        // key.
        QCOMPARE(body.keys(), QStringList{"content"});
        // Building the request again gives the same text, since the switches are still held and
        // the form values are fixed.
        QCOMPARE(body.value("content").toString(), request().contentText());
        // What was sent is the request's: the held state keeps only the switches.
        QVERIFY(state().saleId.isEmpty());
    }

    // A code of 0 in the table stands for a range, because a dropped connection may surface as one
    // of several transport codes.
    void failuresAreLoggedAndSettled_data() {
        QTest::addColumn<int>("kind");  // 0 server error, 1 dropped connection, 2 success without data
        QTest::addColumn<int>("code");  // expected; 0: any transport code
        QTest::addColumn<QString>("msg");
        QTest::newRow("server error") << 0 << 30001 << "欠款已结清";
        QTest::newRow("transport error") << 1 << 0 << "";
        QTest::newRow("reply without data") << 2 << 1001 << "数据解析错误";
    }
    // Failure lines: the fields first, then s=2, cd, mg; the callback gets the same code and the
    // next submit is accepted.
    void failuresAreLoggedAndSettled() {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, msg);
        if (kind == 0)
            m_bed->api.on("sale_repay", FakeApi::error(code, msg).withDelay(30));
        else if (kind == 1)
            m_bed->api.on("sale_repay", FakeApi::dropConnection());
        else
            m_bed->api.on("sale_repay", FakeApi::ok().withDelay(30));
        Outcome out;
        QCOMPARE(submit(out), 0);
        QTRY_VERIFY(out.done());
        QVERIFY(!out.result);
        if (code != 0) {
            QCOMPARE(*out.code, code);
            QCOMPARE(out.msg, msg);
        } else {
            // 1007 is left out of the range: that code belongs to an aborted transfer, which has
            // its own test.
            QVERIFY2(*out.code >= 1000 && *out.code <= 1006, qPrintable(QString::number(*out.code)));
        }
        const QString fields = QStringLiteral("bi=17|amt=500.0|ids=11,12|ml=0|pp=0|pt=3");
        // The expected line is built from the code and message the callback got, so it also fits
        // the transport row. An empty message leaves out the whole mg field.
        QCOMPARE(m_bed->newLogLines(),
                 (QStringList{"r|s=0|" + fields, "r|" + fields + "|s=2|cd=" + QString::number(*out.code) +
                                                     (out.msg.isEmpty() ? QString() : "|mg=" + out.msg)}));
        QVERIFY(!notifier().isSubmitting());

        // A failure has to free the holder, or this submission would be refused as busy.
        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 2}}));
        Outcome again;
        QCOMPARE(submit(again), 0);
        QTRY_VERIFY(again.done());
        QCOMPARE(again.result->repay_id, 2);
    }

    // A second submit while one runs sends nothing, logs nothing and reports -9001.
    void secondSubmitWhileRunningIsRefused() {
        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 1}}).withDelay(150));
        Outcome first, second;
        QCOMPARE(submit(first), 0);
        // The busy refusal is told by the return value alone; neither callback runs, as the check
        // on second below shows.
        QCOMPARE(submit(second), MoneyWrite::kBusyCode);
        QCOMPARE(m_bed->newLogLines().size(), 1);
        QTRY_VERIFY(first.done());
        QVERIFY(!second.done());
        QCOMPARE(m_bed->api.requestsTo("sale_repay").size(), 1);
        // One more line since the last look: the result of the first submission. The refused one
        // left none.
        QCOMPARE(m_bed->newLogLines().size(), 1);
    }

    // An aborted transfer (1007) still settles: a result line, the failure callback, and the next
    // submit goes out.
    void cancelledTransferSettles() {
        m_bed->api.on("sale_repay", FakeApi::never());
        Outcome out;
        QCOMPARE(submit(out), 0);
        // Without this wait the abort could come before the transfer exists and would find nothing
        // to stop.
        QVERIFY(m_bed->api.waitForRequests(1));
        RepayTestBed::abortTransfers();
        QTRY_VERIFY(out.done());
        QCOMPARE(*out.code, 1007);
        QVERIFY(!notifier().isSubmitting());
        const QStringList lines = m_bed->newLogLines();
        // Nothing looked at the log before this, so the attempt and the result come together.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(1).contains("|s=2|cd=1007"), qPrintable(lines.at(1)));

        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 3}}));
        Outcome again;
        QCOMPARE(submit(again), 0);
        QTRY_VERIFY(again.done());
        QCOMPARE(again.result->repay_id, 3);
    }

    // A reply that arrives after a logout reaches no callback and leaves the fresh state alone,
    // but its result line is still written; the new account can submit at once.
    void replyAfterLogoutChangesNothing() {
        // The 150 ms delay makes the reply arrive after the reset.
        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 9}}).withDelay(150));
        Outcome out;
        QCOMPARE(submit(out), 0);
        m_bed->resetAccount();
        QCOMPARE(state(), SaleRepayState::getInitialState());
        // The old transfer is still running, yet the fresh holder counts as idle.
        QVERIFY(!notifier().isSubmitting());
        QCOMPARE(m_bed->newLogLines().size(), 1);

        // newLogLines() hands out each line once, while QTRY_VERIFY evaluates its expression again
        // and again, so the lines are gathered here. Otherwise a line taken by one poll would be
        // lost to the checks after it.
        QStringList result;
        QTRY_VERIFY((result += m_bed->newLogLines()).size() == 1);
        QVERIFY2(result.first().startsWith("r|s=1|"), qPrintable(result.first()));
        // The log line may be written before a callback would run, so this gives a stray one time
        // to show up.
        QTest::qWait(50);
        QVERIFY(!out.done());
        QCOMPARE(state(), SaleRepayState::getInitialState());

        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 10}}));
        Outcome again;
        QCOMPARE(submit(again), 0);
        QTRY_VERIFY(again.done());
        QCOMPARE(again.result->repay_id, 10);
    }

    // The flags are read through their own providers and follow the held state. The subscription
    // is in place before the first change, so it would also record calls that have nothing to do
    // with its flag.
    void derivedFlagsFollowTheState() {
        StateContainer &c = m_bed->container;
        QStringList seen;
        QObject context;
        c.subscribe(SaleRepayProvider::isUsePrepay, &context, [&](bool v) { seen << QString::number(v); });
        notifier().setPayType(4);
        notifier().setIsMljq(1);
        notifier().setIsSendSms(1);
        notifier().setIsUsePrepay(1);
        QCOMPARE(c.read(SaleRepayProvider::payType), 4);
        QVERIFY(c.read(SaleRepayProvider::isMljq));
        QVERIFY(c.read(SaleRepayProvider::isSendSms));
        QVERIFY(c.read(SaleRepayProvider::isUsePrepay));
        notifier().setIsUsePrepay(2);  // only 1 counts as on
        QVERIFY(!c.read(SaleRepayProvider::isUsePrepay));
        // Two calls only: none on subscribing and none for the three other switches, whose changes
        // leave this flag as it was.
        QCOMPARE(seen, (QStringList{"1", "0"}));
    }

    // The refusal is immediate: the failure callback has already run with -1 when the call
    // returns, so out.code can be read without waiting. Unlike a busy refusal it does reach the
    // callback, and it writes no log line either.
    void invalidAmountSendsNothing() {
        Outcome out;
        QCOMPARE(notifier().postSaleRepay(notifier().request(2, {sale(1, 2, 3)}, Decimal::invalid(), 4, QString()),
                                          [&](const SaleRepayResult &r) { out.result = r; },
                                          [&](int code, const QString &) { out.code = code; }),
                 -1);
        QCOMPARE(*out.code, -1);
        QCOMPARE(m_bed->api.requestCount(), 0);
        QVERIFY(m_bed->newLogLines().isEmpty());
    }

    // The limit is 99999999.99 and applies after rounding. 99999999.994 rounds down to it and is
    // sent, although the raw value lies above; 99999999.995 rounds up to 100000000.00 and is
    // refused.
    void amountIsRoundedAndChecked_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sent");  // the amount's text in content and log; empty: refused
        QTest::newRow("third decimal rounds up") << "12.345" << "12.35";
        QTest::newRow("third decimal rounds down") << "0.074" << "0.07";
        QTest::newRow("largest amount") << "99999999.99" << "99999999.99";
        QTest::newRow("rounds down to the largest") << "99999999.994" << "99999999.99";
        QTest::newRow("rounds up beyond it") << "99999999.995" << "";
        QTest::newRow("nine integer digits") << "100000000" << "";
        QTest::newRow("far beyond") << "1000000000000" << "";
    }
    // The amount is rounded to cents; the rounded value is what is checked against the largest
    // amount and what goes into the content and the log.
    void amountIsRoundedAndChecked() {
        QFETCH(QString, amount);
        QFETCH(QString, sent);
        m_bed->api.on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 5}}));
        Outcome out;
        const int code = submit(out, amount.toLatin1().constData());
        // Refused rows expect the result at once, with nothing sent and nothing logged.
        if (sent.isEmpty()) {
            QCOMPARE(code, -1);
            QCOMPARE(*out.code, -1);
            QCOMPARE(m_bed->api.requestCount(), 0);
            QVERIFY(m_bed->newLogLines().isEmpty());
            return;
        }
        QCOMPARE(code, 0);
        QTRY_VERIFY(out.done());
        const QString content = m_bed->api.lastRequest().json().value("content").toString();
        // The comma after the amount makes sure that the whole number matches and not just its
        // first digits; the bar after amt does the same for the log line.
        QVERIFY2(content.contains("\"repay_amount\":" + sent + ","), qPrintable(content));
        QVERIFY2(m_bed->newLogLines().join("\n").contains("|amt=" + sent + "|"), qPrintable(sent));
    }

    // Blanks around the number and a missing leading zero are accepted; exponents, grouping commas
    // and names such as inf are not. The limit after rounding holds here as well.
    void typedAmountText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("amount");  // the stored amount when accepted
        QTest::newRow("plain") << "500" << true << "500";
        QTest::newRow("blanks around, rounded") << " 12.345 " << true << "12.35";
        QTest::newRow("leading point") << ".5" << true << "0.5";
        QTest::newRow("exponent") << "1e3" << false << "";
        QTest::newRow("not a number") << "NaN" << false << "";
        QTest::newRow("infinity") << "inf" << false << "";
        QTest::newRow("lone minus") << "-" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("grouped") << "1,000" << false << "";
        QTest::newRow("beyond the largest after rounding") << "99999999.995" << false << "";
    }
    // A typed amount is read by the money reader alone; a refused text leaves nothing to send.
    void typedAmountText() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, amount);
        // Stores a good amount first, so a refused text has to clear it; otherwise the old 3 could
        // be sent in place of what was typed.
        QVERIFY(notifier().setRepayAmountText(QStringLiteral("3")));
        QCOMPARE(notifier().setRepayAmountText(typed), accepted);
        if (accepted) {
            // The stored value is already rounded: " 12.345 " is kept as 12.35.
            QCOMPARE(state().repayAmount.toString(), amount);
            return;
        }
        QVERIFY(!state().repayAmount.isValid());
        Outcome out;
        // The success callback can stay empty, since an invalid amount is turned away before a
        // request is made.
        QCOMPARE(notifier().postSaleRepay(notifier().request(2, {sale(1, 2, 3)}, state().repayAmount, 4, QString()), {},
                                          [&](int code, const QString &) { out.code = code; }),
                 -1);
        QCOMPARE(m_bed->api.requestCount(), 0);
    }

    void replyModels() {
        QCOMPARE(SaleRepayResult::fromJson(JsonValue{{"repay_id", "42"}}).repay_id, 42);
        // A reply without the id still gives a result, with 0 in its place.
        QCOMPARE(SaleRepayResult::fromJson(JsonValue::makeObject()).repay_id, 0);
        const WxMinProgramShareItem w = WxMinProgramShareItem::fromJson(
            JsonValue{{"send_time", "7"}, {"user_name", "gh_1"}, {"appid", 5}, {"path", "p/a"}});
        // The output follows the record's own key order, not that of the input. The number 5
        // becomes the text "5" and the text "7" becomes a number.
        QCOMPARE(w.toJson().toJson(), QByteArray("{\"path\":\"p/a\",\"appid\":\"5\",\"user_name\":\"gh_1\",\"send_time\":7}"));
    }
};

QTEST_GUILESS_MAIN(TestSaleRepay)
#include "tst_sale_repay.moc"
