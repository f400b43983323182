#include <QtTest/QTest>

#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "data/buyer_detail_provider.h"
#include "data/money_write_outcomes.h"
#include "support/test_env.h"
#include "support/test_fixture.h"

namespace {

Decimal yuan(const char *text) { return *Decimal::parse(QString::fromLatin1(text)); }

using Record = MoneyWriteFigures::Record;

MoneyWriteFigures records(const QList<Record> &rows, qint64 count, const char *total) {
    MoneyWriteFigures f;
    f.records = rows;
    f.count = count;
    f.total = yuan(total);
    return f;
}

MoneyWriteFigures total(const char *open) {
    MoneyWriteFigures f;
    f.total = yuan(open);
    return f;
}

MoneyWriteFigures debts(const QList<QPair<qint64, const char *>> &owed, bool complete = true) {
    MoneyWriteFigures f;
    for (const auto &[id, debt] : owed)
        f.debts.insert(id, yuan(debt));
    f.complete = complete;
    return f;
}

UserInfo account(qint64 id) {
    UserInfo u;
    u.id = id;
    u.name = QStringLiteral("陈老板");
    u.book_id = 77;
    return u;
}

}  // namespace

Q_DECLARE_METATYPE(MoneyWriteFigures)
Q_DECLARE_METATYPE(SentMoneyWrite)
Q_DECLARE_METATYPE(MoneyWriteKind)
Q_DECLARE_METATYPE(MoneyWriteOutcome)

// What a read after a lost reply tells of the write, and where its mark is kept.
class TestMoneyWriteOutcomes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomeOfTheRead_data() {
        QTest::addColumn<MoneyWriteKind>("kind");
        QTest::addColumn<SentMoneyWrite>("sent");
        QTest::addColumn<MoneyWriteFigures>("before");
        QTest::addColumn<MoneyWriteFigures>("after");
        QTest::addColumn<MoneyWriteOutcome>("outcome");
        const qint64 morning = localTime(2026, 3, 5, 9, 7).toSecsSinceEpoch();
        const qint64 midnight = localTime(2026, 3, 5).toSecsSinceEpoch();
        const qint64 dayBefore = localTime(2026, 3, 4, 23, 59).toSecsSinceEpoch();
        const Record old{1, dayBefore, yuan("100"), QStringLiteral("旧账")};
        const SentMoneyWrite added{yuan("66.66"), morning, QStringLiteral("四月")};
        const auto add = MoneyWriteKind::prepayment;
        const MoneyWriteFigures one = records({old}, 1, "100");
        QTest::newRow("add: one new record alike, same day") << add << added << one
            << records({old, {7, midnight, yuan("66.66"), QStringLiteral("四月")}}, 2, "166.66") << MoneyWriteOutcome::saved;
        QTest::newRow("add: nothing new") << add << added << one << one << MoneyWriteOutcome::notSaved;
        QTest::newRow("add: another note") << add << added << one
            << records({old, {7, morning, yuan("66.66"), QStringLiteral("五月")}}, 2, "166.66") << MoneyWriteOutcome::unknown;
        QTest::newRow("add: another day") << add << added << one
            << records({old, {7, dayBefore, yuan("66.66"), QStringLiteral("四月")}}, 2, "166.66") << MoneyWriteOutcome::unknown;
        QTest::newRow("add: two alike") << MoneyWriteKind::loan << added << one
            << records({old, {7, morning, yuan("66.66"), QStringLiteral("四月")}, {8, morning, yuan("66.66"), QStringLiteral("四月")}},
                       3, "232.32")
            << MoneyWriteOutcome::unknown;
        QTest::newRow("add: the totals moved by more") << add << added << one
            << records({old, {7, morning, yuan("66.66"), QStringLiteral("四月")}}, 2, "200") << MoneyWriteOutcome::unknown;
        QTest::newRow("add: an old record drawn meanwhile") << add << added << one << records({old}, 1, "40")
                                                            << MoneyWriteOutcome::unknown;

        const SentMoneyWrite drawn{yuan("120")};
        QTest::newRow("draw: lowered by it") << MoneyWriteKind::draw << drawn << total("500") << total("380")
                                             << MoneyWriteOutcome::saved;
        QTest::newRow("draw: the whole, to 0") << MoneyWriteKind::loanRepayment << SentMoneyWrite{yuan("500")}
                                               << total("500") << total("0") << MoneyWriteOutcome::saved;
        QTest::newRow("draw: unchanged") << MoneyWriteKind::draw << drawn << total("500") << total("500")
                                         << MoneyWriteOutcome::notSaved;
        QTest::newRow("draw: lowered otherwise") << MoneyWriteKind::loanRepayment << drawn << total("500") << total("260")
                                                 << MoneyWriteOutcome::unknown;

        const auto repay = MoneyWriteKind::repayment;
        const SentMoneyWrite repaid{yuan("120")};
        const MoneyWriteFigures owed = debts({{11, "300"}, {12, "200"}});
        QTest::newRow("repay: lowered by it") << repay << repaid << owed << debts({{11, "180"}, {12, "200"}})
                                              << MoneyWriteOutcome::saved;
        QTest::newRow("repay: unchanged") << repay << repaid << owed << owed << MoneyWriteOutcome::notSaved;
        QTest::newRow("repay: lowered otherwise") << repay << repaid << owed << debts({{11, "180"}, {12, "190"}})
                                                  << MoneyWriteOutcome::unknown;
        QTest::newRow("repay: a settled sale left the whole list")
            << repay << SentMoneyWrite{yuan("300")} << owed << debts({{12, "200"}}) << MoneyWriteOutcome::saved;
        QTest::newRow("repay: a sale missing from a partial read")
            << repay << SentMoneyWrite{yuan("300")} << owed << debts({{12, "200"}}, false) << MoneyWriteOutcome::unknown;
        QTest::newRow("repay: the rest written off, all settled")
            << repay << SentMoneyWrite{yuan("495"), 0, {}, true} << owed << debts({}) << MoneyWriteOutcome::saved;
        QTest::newRow("repay: written off, one still owes")
            << repay << SentMoneyWrite{yuan("495"), 0, {}, true} << owed << debts({{12, "5"}}) << MoneyWriteOutcome::unknown;
    }
    void outcomeOfTheRead() {
        QFETCH(MoneyWriteKind, kind);
        QFETCH(SentMoneyWrite, sent);
        QFETCH(MoneyWriteFigures, before);
        QFETCH(MoneyWriteFigures, after);
        QFETCH(MoneyWriteOutcome, outcome);
        QCOMPARE(outcomeOf(kind, sent, before, after), outcome);
    }

    // A mark belongs to its account, buyer and kind; the per-account reset leaves it, so the same
    // account signed in again finds it and another account never does.
    void marksAreKeptPerAccountBuyerAndKind() {
        TestEnv env({.store = true});
        StateContainer &c = *env.container;
        UserInfoState &user = c.notifier(UserProviders::userInfo);
        user.loginSuccess(account(501));
        UnknownMoneyWrites &marks = c.notifier(MoneyWriteOutcomes::unknownWrites);
        const auto key = UnknownMoneyWrites::keyOf(c, 31, MoneyWriteKind::prepayment);
        marks.mark(key, SentMoneyWrite{yuan("66.66")}, std::nullopt);
        QVERIFY(marks.find(key));
        QVERIFY(!marks.find(UnknownMoneyWrites::keyOf(c, 31, MoneyWriteKind::loan)));
        QVERIFY(!marks.find(UnknownMoneyWrites::keyOf(c, 32, MoneyWriteKind::prepayment)));

        user.logOut();
        SessionDataReset::clear(c);
        user.loginSuccess(account(502));
        UnknownMoneyWrites &after = c.notifier(MoneyWriteOutcomes::unknownWrites);
        QVERIFY(!after.find(UnknownMoneyWrites::keyOf(c, 31, MoneyWriteKind::prepayment)));
        user.loginSuccess(account(501));
        QVERIFY(after.find(UnknownMoneyWrites::keyOf(c, 31, MoneyWriteKind::prepayment)));
    }

    // A read settles only the mark it was read for: a newer write of the same key stays marked.
    void aNewerWriteKeepsItsMark() {
        TestEnv env;
        UnknownMoneyWrites &marks = env.container->notifier(MoneyWriteOutcomes::unknownWrites);
        const auto key = UnknownMoneyWrites::keyOf(*env.container, 31, MoneyWriteKind::draw);
        const quint64 first = marks.mark(key, SentMoneyWrite{yuan("100")}, total("500"));
        const quint64 second = marks.mark(key, SentMoneyWrite{yuan("100")}, total("400"));
        QCOMPARE(marks.state().size(), 1);
        QVERIFY(!marks.settle(key, first, total("400")));
        QVERIFY(marks.find(key));
        QCOMPARE(marks.settle(key, second, total("300")), std::optional(MoneyWriteOutcome::saved));
        QVERIFY(!marks.find(key));
        // Without figures from the send nothing is told for certain.
        marks.mark(key, SentMoneyWrite{yuan("100")}, std::nullopt);
        QCOMPARE(marks.settle(key, 0, total("500")), std::optional(MoneyWriteOutcome::unknown));
        QVERIFY(marks.find(key));
    }
};

QTEST_MAIN(TestMoneyWriteOutcomes)
#include "tst_money_write_outcomes.moc"
