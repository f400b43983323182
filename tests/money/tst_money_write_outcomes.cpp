#include <QtTest/QTest>

#include <memory>

#include "common/clock.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "data/money_write.h"
#include "data/money_write_outcomes.h"
#include "data/prepay_info.h"
#include "support/test_env.h"
#include "support/test_fixture.h"

namespace {

Decimal yuan(const char *text) { return *Decimal::parse(QString::fromLatin1(text)); }

const qint64 kSecond = 1000;
// The day every write and read of the table is about, and the moment of the read.
const QDate kDay(2026, 3, 5);

qint64 at(int h, int mi, int s = 0) { return QDateTime(kDay, QTime(h, mi, s)).toSecsSinceEpoch(); }
qint64 ms(int h, int mi, int s = 0) { return at(h, mi, s) * kSecond; }
// A moment of this run, ordered and timed by `ms` (the table keeps one clock for all three).
MoneyStamp stamp(qint64 ms) { return MoneyStamp{ms, ms, ms, 1}; }

// A write of 66.66 "四月" for buyer 31 by 陈老板, unless told otherwise.
SentMoneyWrite sent(const char *amount = "66.66", const QString &note = QStringLiteral("四月")) {
    SentMoneyWrite w;
    w.buyerId = 31;
    w.buyerName = QStringLiteral("张三");
    w.amount = yuan(amount);
    w.date = at(9, 7);
    w.note = note;
    w.operatorName = QStringLiteral("陈老板");
    return w;
}

// A mark whose reply was lost at 9:07:15, read against the list of 9:06 that showed `snapshot`.
MoneyWriteMark lost(const QString &id, std::optional<QSet<qint64>> snapshot = QSet<qint64>{1},
                    SentMoneyWrite write = sent()) {
    MoneyWriteMark m;
    m.id = id;
    m.account = 501;
    m.kind = MoneyWriteKind::prepayment;
    m.sent = write;
    m.snapshot = snapshot;
    m.snapshotBegan = stamp(ms(9, 6));
    m.snapshotEnded = stamp(ms(9, 6, 1));
    m.sentAt = stamp(ms(9, 7));
    m.state = MoneyWriteMark::State::unknown;
    m.failedMs = ms(9, 7, 15);
    m.failedMono = m.failedMs;
    m.failedRun = MoneyStamp::run();
    return m;
}

MoneyWriteMark sendAt(MoneyWriteMark m, qint64 sentMs, qint64 failedMs) {
    m.sentAt = stamp(sentMs);
    m.failedMs = failedMs;
    m.failedMono = failedMs;
    return m;
}

// A later write alike, answered as stored.
MoneyWriteMark resent(const QString &id, qint64 recordId, qint64 sentMs = ms(9, 8)) {
    MoneyWriteMark m = lost(id);
    m.state = MoneyWriteMark::State::saved;
    m.sentAt = stamp(sentMs);
    m.failedMs = 0;
    m.failedMono = 0;
    m.failedRun.clear();
    m.answered = stamp(sentMs + 300);
    m.recordId = recordId;
    return m;
}

MoneyRecord record(qint64 id, const char *amount = "66.66", const QString &note = QStringLiteral("四月"),
                   const QString &op = QStringLiteral("陈老板"), qint64 date = at(9, 7)) {
    return MoneyRecord{id, 0, QStringLiteral("张三"), date, yuan(amount), note, op};
}

MoneyRecord ofSales(MoneyRecord r, const QList<qint64> &sales) {
    r.sales = sales;
    return r;
}

// A repayment of sales `sales` with 20 cash using the balance, that settles 52 as the form shows it.
MoneyWriteMark repaying(const QString &id, const QList<qint64> &sales) {
    MoneyWriteMark m = lost(id, QSet<qint64>{1}, sent("20", QString()));
    m.kind = MoneyWriteKind::repayment;
    m.sent.orAmount = yuan("52");
    m.sent.usesBalance = true;
    m.sent.sales = sales;
    return m;
}

const MoneyRecord kOld{1, 0, QStringLiteral("张三"), at(8, 0), yuan("100"), QStringLiteral("旧账"), QStringLiteral("陈老板")};

MoneyListRead readAt(qint64 beganMs, QList<MoneyRecord> records) {
    records.prepend(kOld);
    return MoneyListRead{kDay, records, stamp(beganMs), stamp(beganMs + 200)};
}

// "saved|not saved|resends stored" per group, ids joined by commas; groups by ";".
QString told(const MoneyReadVerdict &v) {
    QStringList groups;
    for (const MoneyReadVerdict::Group &g : v.groups)
        groups << g.saved.join(QLatin1Char(',')) + QLatin1Char('|') + g.notSaved.join(QLatin1Char(',')) +
                      QLatin1Char('|') + QString::number(g.resentSaved);
    return groups.join(QLatin1Char(';'));
}

UserInfo account(qint64 id, const QString &name = QStringLiteral("陈老板")) {
    UserInfo u;
    u.id = id;
    u.name = name;
    u.book_id = 77;
    return u;
}

}  // namespace

Q_DECLARE_METATYPE(MoneyWriteMark)
Q_DECLARE_METATYPE(MoneyListRead)
Q_DECLARE_METATYPE(MoneyReadContext)
Q_DECLARE_METATYPE(FakeApiReply)
Q_DECLARE_METATYPE(MoneyWriteEnd::Result)

// What a read tells of the money writes whose answer was lost, how a write's end is classed,
// and where the writes are kept.
class TestMoneyWriteOutcomes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each write is settled by its own record beside its snapshot; "not saved" only from a read
    // begun 30 s after the failure; figures other writes move are not looked at.
    void verdictOfARead_data() {
        QTest::addColumn<QList<MoneyWriteMark>>("marks");
        QTest::addColumn<MoneyListRead>("read");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<MoneyReadContext>("context");
        const auto row = [](const char *name, const QList<MoneyWriteMark> &marks, const MoneyListRead &read,
                            const char *verdict, const MoneyReadContext &context = {}) {
            QTest::newRow(name) << marks << read << QString::fromUtf8(verdict) << context;
        };
        const qint64 soon = ms(9, 7, 20);   // 5 s after the failure
        const qint64 late = ms(9, 7, 45);   // 30 s after it
        const QList<MoneyWriteMark> one{lost("A")};
        row("its record came: saved at once", one, readAt(soon, {record(7)}), "A||0");
        row("a record without a day's time: saved", one, readAt(soon, {record(7, "66.66", "四月", "陈老板", at(0, 0))}),
            "A||0");
        row("nothing yet, read at once: no verdict", one, readAt(soon, {}), "");
        row("nothing, read 30 s after: not saved", one, readAt(late, {}), "|A|0");
        row("another amount: not saved", one, readAt(late, {record(7, "300")}), "|A|0");
        // A record at an amount the write could have been stored at may be its own, whatever the
        // rest shows: "not saved" would have it entered twice.
        row("its amount with another note: no verdict", one, readAt(late, {record(7, "66.66", QStringLiteral("五月"))}),
            "");
        row("its amount by another operator: no verdict", one,
            readAt(late, {record(7, "66.66", "四月", QStringLiteral("李四"))}), "");
        row("an unnamed operator's alike record: no verdict", one, readAt(late, {record(7, "66.66", "四月", QString())}),
            "");
        row("two alike records for one write: no verdict", one, readAt(late, {record(7), record(8)}), "");
        row("the alike record was there before: not saved", {lost("A", QSet<qint64>{1, 7})}, readAt(late, {record(7)}),
            "|A|0");
        row("another buyer's record: not saved", one,
            readAt(late, {MoneyRecord{7, 32, {}, at(9, 7), yuan("66.66"), QStringLiteral("四月"), QStringLiteral("陈老板")}}),
            "|A|0");
        // The lists give the buyer's and the operator's names as they are now.
        row("the buyer renamed since: saved", one,
            readAt(soon, {MoneyRecord{7, 31, QStringLiteral("张三丰"), at(9, 7), yuan("66.66"), QStringLiteral("四月"),
                                      QStringLiteral("陈老板")}}),
            "A||0");
        row("the operator renamed since: saved by his name now", one,
            readAt(soon, {record(7, "66.66", "四月", QStringLiteral("陈总"))}), "A||0",
            MoneyReadContext{{}, QStringLiteral("陈总")});
        row("sent after the read began: not judged", {sendAt(lost("A"), late + 10, late + 20)}, readAt(late, {record(7)}),
            "");
        row("a write of another day: not judged", {lost("A", QSet<qint64>{1}, [] {
                SentMoneyWrite w = sent();
                w.date = at(9, 7) - 86400;
                return w;
            }())},
            readAt(late, {}), "");
        row("no snapshot, nothing alike: not saved", {lost("A", std::nullopt)}, readAt(late, {}), "|A|0");
        row("no snapshot, an alike record: no verdict", {lost("A", std::nullopt)}, readAt(late, {record(7)}), "");

        // A resend after the lost write (at 9:08), answered as stored.
        const qint64 afterResend = ms(9, 8, 30);
        row("resent, both stored: saved beside its resend", {lost("A"), resent("B", 8)},
            readAt(afterResend, {record(7), record(8)}), "A||1");
        row("resent, only the resend stored: not saved", {lost("A"), resent("B", 8)}, readAt(afterResend, {record(8)}),
            "|A|1");
        row("resent without its record's id, both stored", {lost("A"), resent("B", 0)},
            readAt(afterResend, {record(7), record(8)}), "A||1");
        row("resent without its record's id, answered after the read began: no verdict", {lost("A"), resent("B", 0)},
            readAt(late, {record(7), record(8)}), "");
        MoneyWriteMark out = sendAt(lost("B"), ms(9, 7, 30), 0);
        out.state = MoneyWriteMark::State::sending;
        out.failedRun.clear();
        row("resent, still out when the read began: no verdict", {lost("A"), out}, readAt(late, {record(7)}), "");

        // Two lost writes alike: which made which record cannot be told, only how many were stored;
        // the asking form's own is settled with the stored one.
        const QList<MoneyWriteMark> two{lost("A"), sendAt(lost("B"), ms(9, 7, 16), ms(9, 7, 17))};
        const qint64 later = ms(9, 7, 50);
        const MoneyReadContext formOfB{QStringLiteral("B"), {}};
        row("two lost, both stored", two, readAt(soon + 2000, {record(7), record(8)}), "A,B||0");
        row("two lost, one stored", two, readAt(later, {record(7)}), "A|B|0");
        row("two lost, one stored, the form's own first", two, readAt(later, {record(7)}), "B|A|0", formOfB);
        row("two lost, one stored, the second too recent", two, readAt(late, {record(7)}), "B||0", formOfB);
        row("two lost, none stored", two, readAt(later, {}), "|A,B|0");
        // One was found stored while its own record could still come; a second record alike came:
        // whichever made which, both made one (the one found first stands beside as stored).
        MoneyWriteMark foundEarly = lost("A");
        foundEarly.state = MoneyWriteMark::State::saved;
        foundEarly.recordId = 7;
        foundEarly.answered = stamp(ms(9, 7, 18));
        row("two lost, one found stored early, a second alike record later: both saved",
            {foundEarly, two.last()}, readAt(later, {record(7), record(8)}), "B||1");
        // The operator renamed and the lists giving both names: the form's own took the record
        // under the name it knows, yet may have made the other; the second, sent beside that
        // other, may then have made this one.
        MoneyWriteMark besideRenamed = two.last();
        besideRenamed.snapshot = QSet<qint64>{1, 7};
        row("two lost, the record taken could be the other's: the other not said not saved",
            {two.first(), besideRenamed}, readAt(later, {record(7, "66.66", "四月", QStringLiteral("陈总")), record(8)}),
            "A||0", MoneyReadContext{QStringLiteral("A"), {}});

        // A draw: its own list only, whatever the prepaid total did meanwhile.
        MoneyWriteMark draw = lost("D", QSet<qint64>{1}, sent("300", QString()));
        draw.kind = MoneyWriteKind::draw;
        row("draw, only another's draw of as much: no verdict", {draw},
            readAt(late, {record(7, "300", QString(), QStringLiteral("李四"))}), "");
        row("draw, another's draw of another amount: not saved", {draw},
            readAt(late, {record(7, "200", QString(), QStringLiteral("李四"))}), "|D|0");

        // A repayment of 20 cash using a prepaid balance of 30, against a debt of 50: its record
        // may show the cash, the sum it settled, or the cash and what the service used of the
        // balance as it stored, which the debt grown meanwhile can make anything above the cash.
        MoneyWriteMark repay = lost("R", QSet<qint64>{1}, sent("20", QString()));
        repay.kind = MoneyWriteKind::repayment;
        repay.sent.orAmount = yuan("50");
        repay.sent.usesBalance = true;
        row("repayment, the record shows the settled sum", {repay}, readAt(soon, {record(7, "50", QString())}), "R||0");
        row("repayment stored with less of the balance (another draw first): no verdict", {repay},
            readAt(late, {record(7, "35", QString())}), "");
        row("repayment stored with more (its sale edited up meanwhile): no verdict", {repay},
            readAt(late, {record(7, "60", QString())}), "");
        row("repayment, a record below its cash: not saved", {repay}, readAt(late, {record(7, "15", QString())}), "|R|0");
        MoneyWriteMark cash = repay;
        cash.sent.orAmount.reset();
        cash.sent.usesBalance = false;
        row("cash repayment, a record above its cash: not saved", {cash}, readAt(late, {record(7, "60", QString())}),
            "|R|0");
        // A lost 800 in cash; later 500 cash and 300 of the balance, answered with its record 800.
        MoneyWriteMark cash800 = lost("C", QSet<qint64>{1}, sent("800", QString()));
        cash800.kind = MoneyWriteKind::repayment;
        MoneyWriteMark mixed = resent("M", 8);
        mixed.kind = MoneyWriteKind::repayment;
        mixed.sent = sent("500", QString());
        mixed.sent.orAmount = yuan("800");
        mixed.sent.usesBalance = true;
        row("another repayment's answered record is set aside", {cash800, mixed},
            readAt(afterResend, {record(8, "800", QString())}), "|C|0");
        MoneyWriteMark mixedOut = mixed;
        mixedOut.id = QStringLiteral("N");
        mixedOut.state = MoneyWriteMark::State::sending;
        mixedOut.recordId = 0;
        mixedOut.sentAt = stamp(ms(9, 9, 1));
        row("a repayment that could be stored alike sent after the read began: no verdict", {cash800, mixedOut},
            readAt(ms(9, 9), {}), "");
        MoneyWriteMark mixedLost = mixedOut;
        mixedLost.state = MoneyWriteMark::State::unknown;
        mixedLost.sentAt = stamp(ms(9, 7, 2));
        mixedLost.failedMs = ms(9, 7, 16);
        mixedLost.failedMono = mixedLost.failedMs;
        mixedLost.failedRun = MoneyStamp::run();
        row("two lost repayments, one record either could be: no saved verdict", {cash800, mixedLost},
            readAt(ms(9, 9), {record(8, "800", QString())}), "");

        // A repayment's record tells which sales it settled: an alike record of other sales is
        // not its own; only one of its very sales stands for it, and one whose sales were not
        // read is no one's for sure.
        const MoneyRecord alike52 = record(7, "52", QString());
        const QList<MoneyWriteMark> sale12{repaying("S", {12})};
        row("repayment, an alike record of another sale: no verdict yet", sale12, readAt(soon, {ofSales(alike52, {11})}), "");
        row("repayment, an alike record of another sale: not saved", sale12, readAt(late, {ofSales(alike52, {11})}), "|S|0");
        row("repayment, an alike record of its sale and another: not saved", sale12,
            readAt(late, {ofSales(alike52, {11, 12})}), "|S|0");
        row("repayment, an alike record of its sale: saved", sale12, readAt(soon, {ofSales(alike52, {12})}), "S||0");
        row("repayment, an alike record whose sales were not read: no verdict", sale12, readAt(soon, {alike52}), "");
        row("repayment, an alike record whose sales were not read, 30 s on: no verdict", sale12, readAt(late, {alike52}), "");
        row("repayment, an alike record of only some of its sales: no verdict", {repaying("S", {11, 12})},
            readAt(late, {ofSales(alike52, {12})}), "");
        row("repayment, beside an alike record of other sales, its own: saved", sale12,
            readAt(soon, {ofSales(alike52, {11}), ofSales(record(8, "52", QString()), {12})}), "S||0");
        // A mark kept by an older version does not name its sales: no record is surely its own.
        row("repayment of unnamed sales, an alike record: no verdict", {repaying("S", {})},
            readAt(late, {ofSales(alike52, {12})}), "");
        row("repayment of unnamed sales, nothing it could be: not saved", {repaying("S", {})},
            readAt(late, {ofSales(record(7, "15", QString()), {12})}), "|S|0");
        // Two lost repayments alike in all but their sales: each has its own record, or none.
        const QList<MoneyWriteMark> twoSales{repaying("A", {11}), sendAt(repaying("B", {12}), ms(9, 7, 16), ms(9, 7, 17))};
        row("two repayments of other sales, one record of the second's", twoSales,
            readAt(later, {ofSales(alike52, {12})}), "|A|0;B||0", MoneyReadContext{QStringLiteral("A"), {}});

        // The 30 s are counted on the run's monotonic clock alone: a wall clock set forward does
        // not shorten them, one set back does not stall them; and a read is ordered after a send
        // by the run's own order, whatever the wall clock said.
        MoneyWriteMark thisRun = lost("A");
        thisRun.failedMono = 5000;
        MoneyListRead stepped = readAt(late, {});
        stepped.began.mono = 10000;
        row("the wall clock set forward: not yet", {thisRun}, stepped, "");
        stepped.began.mono = 35000;
        row("30 s on the run's clock: not saved", {thisRun}, stepped, "|A|0");
        MoneyListRead setBack = stepped;
        setBack.began.ms = ms(8, 7);  // the wall clock set back an hour
        row("the wall clock set back: not saved all the same", {thisRun}, setBack, "|A|0");
        MoneyWriteMark lastRun = thisRun;
        lastRun.failedRun = QStringLiteral("another run");
        row("failed in another run, found without waiting in this one: not yet", {lastRun}, stepped, "");
    }
    void verdictOfARead() {
        QFETCH(QList<MoneyWriteMark>, marks);
        QFETCH(MoneyListRead, read);
        QFETCH(QString, verdict);
        QFETCH(MoneyReadContext, context);
        QCOMPARE(told(judgeMoneyRead(marks, read, context)), verdict);
    }

    // How a money write ended, by what came back: only the service's own refusal is an answer,
    // only a failure to connect sent nothing; a gateway's page, a 5xx or a reply without a code
    // leave it unknown.
    void endOfAWrite_data() {
        QTest::addColumn<FakeApiReply>("reply");
        QTest::addColumn<MoneyWriteEnd::Result>("result");
        QTest::addColumn<qint64>("recordId");
        using R = MoneyWriteEnd::Result;
        const QByteArray page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        QTest::newRow("stored") << FakeApi::ok(JsonValue{{"id", 88}, {"amount", "77.7"}}) << R::saved << qint64(88);
        QTest::newRow("a refusal") << FakeApi::error(20001, QStringLiteral("余额异常")) << R::refused << qint64(0);
        QTest::newRow("a refusal under 400")
            << [] {
                   FakeApiReply r = FakeApi::error(20001, QStringLiteral("参数错误"));
                   r.status = 400;
                   return r;
               }()
            << R::refused << qint64(0);
        QTest::newRow("a gateway's page under 502") << FakeApi::text(502, page) << R::unknown << qint64(0);
        QTest::newRow("a gateway's page under 404") << FakeApi::text(404, page) << R::unknown << qint64(0);
        QTest::newRow("a page under 200") << FakeApi::text(200, page) << R::unknown << qint64(0);
        QTest::newRow("an envelope under 500")
            << [] {
                   FakeApiReply r = FakeApi::error(50000, QStringLiteral("服务繁忙"));
                   r.status = 500;
                   return r;
               }()
            << R::unknown << qint64(0);
        QTest::newRow("an envelope without a code")
            << FakeApi::text(200, R"({"msg":"ok","data":{"id":3}})") << R::unknown << qint64(0);
        QTest::newRow("an empty body") << FakeApi::text(200, "") << R::unknown << qint64(0);
        QTest::newRow("closed after the request") << FakeApi::hangUp() << R::unknown << qint64(0);
        QTest::newRow("cut off mid-reply") << FakeApi::dropConnection() << R::unknown << qint64(0);
    }
    void endOfAWrite() {
        QFETCH(FakeApiReply, reply);
        QFETCH(MoneyWriteEnd::Result, result);
        QFETCH(qint64, recordId);
        TestEnv env;
        env.api->on("add_prepay", reply);
        MoneyWriteGate gate;
        std::optional<MoneyWriteEnd> ended;
        bool sendTold = false;
        MoneyWriteRequest request{QStringLiteral("p"), {}, QStringLiteral("add_prepay"), JsonValue{{"amount", "77.7"}}};
        request.tracking.onSend = [&sendTold] { sendTold = true; };
        request.tracking.onEnd = [&ended](const MoneyWriteEnd &e) { ended = e; };
        QCOMPARE(MoneyWrite::send<PrepayItem>(gate, LivenessToken(), request, {}, {}), 0);
        QVERIFY(sendTold);
        QTRY_VERIFY(ended);
        QCOMPARE(ended->result, result);
        QCOMPARE(ended->recordId, recordId);
    }

    // No connection at all: nothing went out.
    void refusedConnectionSentNothing() {
        TestEnv env;
        env.api->stop();
        MoneyWriteGate gate;
        std::optional<MoneyWriteEnd> ended;
        MoneyWriteRequest request{QStringLiteral("p"), {}, QStringLiteral("add_prepay"), JsonValue{{"amount", "77.7"}}};
        request.tracking.onEnd = [&ended](const MoneyWriteEnd &e) { ended = e; };
        MoneyWrite::send<PrepayItem>(gate, LivenessToken(), request, {}, {});
        QTRY_VERIFY(ended);
        QCOMPARE(ended->result, MoneyWriteEnd::Result::notSent);
    }

    // Each write keeps its own mark in the account's store: a restart finds it unknown, another
    // account never sees it, and an answer settles only its own write.
    void marksAreKeptPerWrite() {
        TestEnv env({.store = true});
        FixedClock clock(QDateTime(kDay, QTime(9, 7)));
        StateContainer &c = *env.container;
        UserInfoState &user = c.notifier(UserProviders::userInfo);
        user.loginSuccess(account(501));
        const auto key = MoneyWriteJournal::keyOf(c, 31, MoneyWriteKind::prepayment);
        MoneyWriteJournal &journal = c.notifier(MoneyWriteOutcomes::journal);
        const QString first = journal.begin(key, sent(), std::nullopt);
        journal.end(first, {MoneyWriteEnd::Result::unknown});
        clock.advanceSecs(1);
        const QString second = journal.begin(key, sent(), std::nullopt);
        const QString third = journal.begin(key, sent("10"), std::nullopt);
        // A later write's answer, even a refusal, leaves the earlier one as it was.
        journal.end(third, {MoneyWriteEnd::Result::refused});
        QCOMPARE(journal.open(key).size(), 2);
        QVERIFY(journal.isUnknown(first));
        QVERIFY(!journal.isUnknown(second));  // still out
        QVERIFY(!journal.hasOpen(MoneyWriteJournal::keyOf(c, 31, MoneyWriteKind::loan)));

        // The program ends with the second still out; started again later, it finds both unknown.
        clock.advanceSecs(60);
        MoneyWriteJournal restarted;
        QCOMPARE(restarted.open(key).size(), 2);
        QVERIFY(restarted.isUnknown(first));
        QVERIFY(restarted.isUnknown(second));
        QCOMPARE(restarted.find(second)->failedMs, clock.now().toMSecsSinceEpoch());

        // Signed out and in as another account: not its writes; the first account again: they are.
        user.logOut();
        SessionDataReset::clear(c);
        user.loginSuccess(account(502));
        QVERIFY(!restarted.hasOpen(MoneyWriteJournal::keyOf(c, 31, MoneyWriteKind::prepayment)));
        user.loginSuccess(account(501));
        QVERIFY(restarted.hasOpen(MoneyWriteJournal::keyOf(c, 31, MoneyWriteKind::prepayment)));

        // An answer to a write no longer out changes nothing; a read without their records, begun
        // 30 s after both failed, settles both as not stored.
        restarted.end(second, {MoneyWriteEnd::Result::saved, 8});
        QVERIFY(restarted.isUnknown(second));
        clock.advanceSecs(31);
        const MoneyReadVerdict v = restarted.settle(key, MoneyListRead{kDay, {kOld}, MoneyStamp::now(), MoneyStamp::now()});
        QCOMPARE(told(v), QStringLiteral("|%1,%2|0").arg(first, second));
        QVERIFY(restarted.state().isEmpty());
        MoneyWriteJournal again;
        QVERIFY(again.state().isEmpty());
    }

    // Two copies of the program on one account keep their marks in one store: each removes only
    // the marks it settled, and writes back none that the other settled.
    void copiesKeepEachOthersMarks() {
        TestEnv env({.store = true});
        FixedClock clock(QDateTime(kDay, QTime(9, 7)));
        StateContainer &c = *env.container;
        c.notifier(UserProviders::userInfo).loginSuccess(account(501));
        const auto key = MoneyWriteJournal::keyOf(c, 31, MoneyWriteKind::prepayment);
        MoneyWriteJournal first;
        const QString a = first.begin(key, sent(), std::nullopt);
        first.end(a, {MoneyWriteEnd::Result::unknown});
        MoneyWriteJournal second;  // started after the first lost its write: it sees it
        QVERIFY(second.find(a));
        const QString b = second.begin(key, sent("10"), std::nullopt);
        second.end(b, {MoneyWriteEnd::Result::unknown});
        // The first settles its write as not stored: the second's stays.
        clock.advanceSecs(60);
        QCOMPARE(told(first.settle(key, MoneyListRead{kDay, {kOld}, MoneyStamp::now(), MoneyStamp::now()})),
                 QStringLiteral("|%1|0").arg(a));
        QVERIFY(MoneyWriteJournal().find(b));
        // The second writes on: the first's settled write does not come back.
        second.end(second.begin(key, sent("12"), std::nullopt), {MoneyWriteEnd::Result::refused});
        const MoneyWriteJournal third;
        QVERIFY(!third.find(a));
        QVERIFY(third.isUnknown(b));
    }

    // A repayment's mark keeps the sales it chose through its stored form; one stored by an older
    // version names none, and is then one that no record can be told to be.
    void repaymentMarkKeepsItsSales_data() {
        QTest::addColumn<MoneyWriteMark>("mark");
        QTest::addColumn<bool>("dropSales");  // stored without them, as an older version did
        QTest::addColumn<QString>("sales");   // as read back; "none" where the kind keeps none
        QTest::newRow("a repayment") << repaying("R", {12, 11}) << false << "11,12";
        QTest::newRow("a repayment of an older version") << repaying("R", {12}) << true << "";
        QTest::newRow("a prepayment") << lost("P") << false << "none";
    }
    void repaymentMarkKeepsItsSales() {
        QFETCH(MoneyWriteMark, mark);
        QFETCH(bool, dropSales);
        QFETCH(QString, sales);
        JsonValue json = mark.toJson();
        if (dropSales) {
            JsonValue older = JsonValue::makeObject();
            for (const QString &k : json.keys()) {
                if (k != QLatin1String("sales"))
                    older.insert(k, json.value(k));
            }
            json = older;
        }
        const std::optional<MoneyWriteMark> back = MoneyWriteMark::fromJson(JsonValue::parse(json.toJson()));
        QVERIFY(back);
        QStringList read;
        for (qint64 id : back->sent.sales.value_or(QList<qint64>()))
            read << QString::number(id);
        QCOMPARE(back->sent.sales ? read.join(QLatin1Char(',')) : QStringLiteral("none"), sales);
        // Its record of the sales it chose, alike in all, 30 s after the failure: its own, unless
        // the mark no longer names them.
        const bool repayment = mark.kind == MoneyWriteKind::repayment;
        const MoneyRecord its = ofSales(record(7, repayment ? "52" : "66.66", repayment ? QString() : QStringLiteral("四月")),
                                        SentMoneyWrite::salesOf(mark.sent.sales.value_or(QList<qint64>{12})));
        const QString verdict = told(judgeMoneyRead({*back}, readAt(ms(9, 7, 45), {its})));
        QCOMPARE(verdict, dropSales ? QString() : back->id + QStringLiteral("||0"));
    }
};

QTEST_MAIN(TestMoneyWriteOutcomes)
#include "tst_money_write_outcomes.moc"
