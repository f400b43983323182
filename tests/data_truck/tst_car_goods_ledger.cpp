/*
 * Drives the car goods ledger through its notifier and reads the results back from the state and
 * from views derived from it: the filtered records, the summary and the time range. A test gets
 * its own container and a fixed clock, because record ids are derived from the current year. The
 * id sequence outlives a reset of the ledger, so tests that pay a record take its id from the
 * state instead of computing it. Records are held newest first, which is why the first one added
 * sits at the highest index.
 */
#include <QtTest/QTest>

#include <memory>

#include "common/session_data_reset.h"
#include "data/car_goods_ledger_provider.h"
#include "state/state_container.h"
#include "support/test_env.h"
#include "util/mo_date_utils.h"

namespace {

// Sets just the two amounts that the settled rule is tested on; the other fields keep their
// defaults.
CarGoodsLedgerRecord record(const QString &total, const QString &paid) {
    CarGoodsLedgerRecord r;
    r.total = total;
    r.paidAmount = paid;
    return r;
}

}  // namespace

class TestCarGoodsLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The clock is put in place before the container exists, so ledger code that asks for the time
    // sees 20 May 2026, 10:00.
    void init() {
        m_clock = std::make_unique<FixedClock>(localTime(2026, 5, 20, 10));
        m_container = std::make_unique<StateContainer>();
    }
    // Reverse order of init: the container goes first, so its teardown still runs under the fixed
    // clock.
    void cleanup() {
        m_container.reset();
        m_clock.reset();
    }

    void projects() {
        auto &ledger = notifier();
        QCOMPARE(state().projects.size(), 3);
        // This name is already among the three starting projects and the next is blank after
        // trimming, so neither is added.
        ledger.addProject(QStringLiteral("车货运费"));
        ledger.addProject(QStringLiteral("   "));
        QCOMPARE(state().projects.size(), 3);
        ledger.addProject(QStringLiteral(" 包装费 "));
        // Names are trimmed before the duplicate check, so this one matches the padded name added
        // just before. One project results, with id 4 after the starting ids.
        ledger.addProject(QStringLiteral("包装费"));
        QCOMPARE(state().projects.last(), (CarGoodsProjectItem{4, QStringLiteral("包装费")}));
        // Id 2 belongs to 代卖结算. Adding that name again gives id 5, not the freed 2, and the size
        // comes to 3 + 1 - 1 + 1 = 4.
        ledger.removeProject(2);
        ledger.addProject(QStringLiteral("代卖结算"));  // the removed name comes back with a new id
        QCOMPARE(state().projects.last(), (CarGoodsProjectItem{5, QStringLiteral("代卖结算")}));
        QCOMPARE(state().projects.size(), 4);
    }

    // Ids start at the start of the current year and never name two records, not even across an
    // account reset, when a dialog may still hold an id of the earlier ledger.
    void recordIdsNeverRepeat() {
        // Ids handed out by earlier tests could otherwise push the sequence past the start of the
        // year, and the exact values expected below would depend on test order.
        m_clock->set(localTime(2090, 7, 1, 8));  // later than any other test's year
        const qint64 yearStart = MoDateUtils::getDateRangeTimestamps(2090).start;
        auto &ledger = notifier();
        // Text arguments are padded with spaces on purpose; the checks below expect them stored
        // trimmed.
        ledger.addRecord(QStringLiteral(" 100 "), QStringLiteral(" 粤A123 "), 5, QStringLiteral(" 备 "),
                         QStringLiteral(" 车货运费 "));
        ledger.addRecord(QStringLiteral("80"), QStringLiteral("粤B9"), 6, QString(), QStringLiteral("装卸服务"));
        QCOMPARE(state().records.size(), 2);
        QCOMPARE(state().records.at(1).id, yearStart);
        QCOMPARE(state().records.at(0).id, yearStart + 1);  // newest first
        // A copy of the record added first; the later one was placed in front of it.
        const CarGoodsLedgerRecord first = state().records.at(1);
        QCOMPARE(first.carNumber, QStringLiteral("粤A123"));
        QCOMPARE(first.total, QStringLiteral("100"));
        QCOMPARE(first.project, QStringLiteral("车货运费"));
        QCOMPARE(first.note, QStringLiteral("备"));
        // A new record starts unpaid, with "0" as text and a pay time of 0, until processPay fills
        // them in.
        QCOMPARE(first.paidAmount, QStringLiteral("0"));
        QCOMPARE(first.payTime, qint64(0));

        // The next account starts empty, and a payment for an id of the earlier ledger finds nothing.
        QVERIFY(SessionDataReset::clear(*m_container) >= 1);
        QVERIFY(state().records.isEmpty());
        // The notifier is fetched again after the reset, so nothing here leans on the reference
        // taken before it.
        notifier().addRecord(QStringLiteral("60"), QStringLiteral("粤C1"), 7, QString(), QStringLiteral("车货运费"));
        // Two ids were used before the reset, so the sequence goes on at yearStart + 2. Restarting
        // at yearStart would let the stale payment below land on the new account's record.
        QCOMPARE(state().records.at(0).id, yearStart + 2);
        notifier().processPay(QStringLiteral("60"), 9, QStringLiteral("现金支付"), QString(), yearStart);
        QCOMPARE(state().records.at(0).paidAmount, QStringLiteral("0"));
    }

    void settled_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("settled");
        // Settled means a total above zero and a paid amount that reaches it. Hence 0 of 0 stays
        // open, and so does a total that can't be read, even with 5 paid.
        QTest::newRow("paid in full") << "100" << "100" << true;
        QTest::newRow("overpaid") << "100" << "120" << true;
        QTest::newRow("part paid") << "100" << "99.99" << false;
        QTest::newRow("total 0") << "0" << "0" << false;
        QTest::newRow("unreadable total") << "abc" << "5" << false;
        // Amounts are compared as decimal values, not as text, so "0.3" and "0.30" are equal.
        QTest::newRow("cents exact") << "0.3" << "0.30" << true;
    }
    void settled() {
        QFETCH(QString, total);
        QFETCH(QString, paid);
        // QTEST compares the result with the column named "settled" of the current data row.
        QTEST(record(total, paid).isSettled(), "settled");
    }

    // Payments replace the paid amount; the summary works on the sums, exactly.
    void paymentsAndSummary() {
        auto &ledger = notifier();
        ledger.addRecord(QStringLiteral("100"), QStringLiteral("A1"), 10, QString(), QStringLiteral("车货运费"));
        ledger.addRecord(QStringLiteral("80"), QStringLiteral("B2"), 20, QString(), QStringLiteral("代卖结算"));
        const qint64 firstId = state().records.at(1).id;
        ledger.processPay(QStringLiteral("50"), 100, QStringLiteral("微信支付"), QStringLiteral("x"), firstId);
        // The second payment overwrites the first: the paid amount becomes 150, not 50 + 150 =
        // 200. Amount, method and note are trimmed as they are stored.
        ledger.processPay(QStringLiteral(" 150 "), 200, QStringLiteral(" 现金支付 "), QStringLiteral(" 尾款 "), firstId);
        const CarGoodsLedgerRecord paid = state().records.at(1);
        QCOMPARE(paid.paidAmount, QStringLiteral("150"));
        QCOMPARE(paid.payTime, qint64(200));
        QCOMPARE(paid.payMethod, QStringLiteral("现金支付"));
        QCOMPARE(paid.payNote, QStringLiteral("尾款"));
        QCOMPARE(state().records.at(0).paidAmount, QStringLiteral("0"));

        const CarGoodsLedgerSummary s = m_container->read(CarGoodsLedgerProvider::summary);
        QCOMPARE(s.count, 2);
        QCOMPARE(s.total.toString(), QStringLiteral("180"));
        QCOMPARE(s.paid.toString(), QStringLiteral("150"));
        // Unpaid is total minus paid over the sums, 180 - 150 = 30. Adding up what single records
        // still owe would give 80, because the 50 overpaid on A1 offsets part of B2.
        QCOMPARE(s.unpaid.toString(), QStringLiteral("30"));

        ledger.setPayStatusFilter(CarGoodsLedgerState::settledOnly);  // only the overpaid one
        const CarGoodsLedgerSummary settled = m_container->read(CarGoodsLedgerProvider::summary);
        QCOMPARE(settled.count, 1);
        // The overpaid record alone would give 100 - 150 = -50; the summary stops at zero instead.
        QCOMPARE(settled.unpaid, Decimal());

        // The summary follows the filter, so it has to be cleared before the two unpaid records
        // below can count.
        ledger.setPayStatusFilter(CarGoodsLedgerState::allRecords);
        ledger.addRecord(QStringLiteral("0.1"), QStringLiteral("C"), 30, QString(), QStringLiteral("车货运费"));
        ledger.addRecord(QStringLiteral("0.2"), QStringLiteral("D"), 30, QString(), QStringLiteral("车货运费"));
        // 100 + 80 + 0.1 + 0.2 must give exactly 180.30, which holds with decimal sums and is the
        // reason not to use binary floating point.
        QCOMPARE(m_container->read(CarGoodsLedgerProvider::summary).total.toFixed(2), QStringLiteral("180.30"));
    }

    void filters_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QStringList>("cars");
        // Status is 0 for all records, 1 for open and 2 for settled. Expected cars are listed
        // newest first, as the view returns them.
        QTest::newRow("none") << "" << "" << 0 << qint64(0) << qint64(0) << QStringList{"c3", "AB12", "c1"};
        // The keyword is trimmed and matched as a part of the text: 运费 is found inside the project
        // name 车货运费 of c1.
        QTest::newRow("keyword in project") << " 运费 " << "" << 0 << qint64(0) << qint64(0) << QStringList{"c1"};
        QTest::newRow("keyword ignores case") << "ab" << "" << 0 << qint64(0) << qint64(0) << QStringList{"AB12"};
        QTest::newRow("keyword in note") << "加急" << "" << 0 << qint64(0) << qint64(0) << QStringList{"c3"};
        QTest::newRow("project") << "" << "代卖结算" << 0 << qint64(0) << qint64(0) << QStringList{"AB12"};
        // The project filter compares the name stored in the record, so it still finds records
        // whose project is not in the project list.
        QTest::newRow("removed project name") << "" << "已删项目" << 0 << qint64(0) << qint64(0) << QStringList{"c3"};
        // A 0 leaves that end of the range open. Both ends are inclusive: the record dated 200
        // passes a start of 200 here and an end of 200 in the next row.
        QTest::newRow("start only") << "" << "" << 0 << qint64(200) << qint64(0) << QStringList{"c3", "AB12"};
        QTest::newRow("end only") << "" << "" << 0 << qint64(0) << qint64(200) << QStringList{"AB12", "c1"};
        QTest::newRow("open") << "" << "" << 1 << qint64(0) << qint64(0) << QStringList{"c3", "AB12"};
        QTest::newRow("settled") << "" << "" << 2 << qint64(0) << qint64(0) << QStringList{"c1"};
        // The conditions must hold together: "c" matches c1 and c3, then the open status and the
        // range from 250 to 400 both rule out c1.
        QTest::newRow("all together") << "c" << "" << 1 << qint64(250) << qint64(400) << QStringList{"c3"};
    }
    void filters() {
        QFETCH(QString, keyword);
        QFETCH(QString, project);
        QFETCH(int, status);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        auto &ledger = notifier();
        ledger.addRecord(QStringLiteral("10"), QStringLiteral("c1"), 100, QString(), QStringLiteral("车货运费"));
        ledger.addRecord(QStringLiteral("10"), QStringLiteral("AB12"), 200, QString(), QStringLiteral("代卖结算"));
        ledger.addRecord(QStringLiteral("10"), QStringLiteral("c3"), 300, QStringLiteral("加急"),
                         QStringLiteral("已删项目"));
        // Index 2 is the oldest record, c1. Paying its full 10 makes it the one settled record
        // that the status rows rely on.
        ledger.processPay(QStringLiteral("10"), 1, QString(), QString(), state().records.at(2).id);
        ledger.setKeyword(keyword);
        ledger.setProjectFilter(project);
        ledger.setPayStatusFilter(status);
        ledger.changeTime(TimeFilterType::custom, start, end);
        QStringList cars;
        for (const CarGoodsLedgerRecord &r : m_container->read(CarGoodsLedgerProvider::filteredRecords))
            cars << r.carNumber;
        QTEST(cars, "cars");
        QCOMPARE(m_container->read(CarGoodsLedgerProvider::startDate), start);
        QCOMPARE(m_container->read(CarGoodsLedgerProvider::timeFilterType), TimeFilterType::custom);
    }

    // The views go with the page; the ledger itself stays until the account changes.
    void viewsReleasedStateKept() {
        notifier().addRecord(QStringLiteral("5"), QStringLiteral("X"), 1, QString(), QStringLiteral("车货运费"));
        QObject page;
        int changes = 0;
        // The subscription keeps the derived view alive, and the counter shows how often the view
        // reports a change.
        Subscription sub = m_container->subscribe(CarGoodsLedgerProvider::filteredRecords, &page, [&] { ++changes; });
        notifier().setKeyword(QStringLiteral("nothing matches"));
        // The keyword empties a list that held one record, which is reported once and within the
        // call. The count also shows that subscribing alone reports nothing.
        QCOMPARE(changes, 1);
        // Dropping the last listener releases the view, while the records and the keyword stay in
        // the ledger's state.
        sub.unsubscribe();
        QVERIFY(!m_container->isAlive(CarGoodsLedgerProvider::filteredRecords));
        QCOMPARE(state().records.size(), 1);
        QCOMPARE(state().keyword, QStringLiteral("nothing matches"));
    }

private:
    CarGoodsLedgerNotifier &notifier() { return m_container->notifier(CarGoodsLedgerProvider::state); }
    // Returns the state by value, so a result is a snapshot: call it again after a change to see
    // the new records.
    CarGoodsLedgerState state() { return m_container->read(CarGoodsLedgerProvider::state); }

    std::unique_ptr<FixedClock> m_clock;
    // Declared after the clock and so destroyed before it, the same order cleanup uses.
    std::unique_ptr<StateContainer> m_container;
};

QTEST_GUILESS_MAIN(TestCarGoodsLedger)
#include "tst_car_goods_ledger.moc"
