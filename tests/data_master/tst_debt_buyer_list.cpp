/*
 * Checks how the debtor list is loaded, filtered, sorted and reset. The loading tests script
 * replies on the fake server in m_env, start a load through the debtBuyerListState notifier, wait
 * for its task, then read the derived providers from the same container. Sorting and matching are
 * also checked directly through filterRows, with no server involved. The overlap and sign-out
 * tests park a reply at the server, so the test decides when it lands.
 */
#include <QtTest/QTest>

#include <atomic>

#include "common/session_data_reset.h"
#include "data/debt_buyer_provider.h"
#include "master_test_env.h"
#include "support/rows.h"

namespace {

// A today of 1 gives a row that survives the today filter; the default 0 gives one that the filter
// drops.
DebtBuyerItem debtor(qint64 id, const QString &name, const QString &initials, const QString &debt, qint64 today = 0) {
    DebtBuyerItem row;
    row.id = id;
    row.name = name;
    row.initials = initials;
    row.debt_amount = debt;
    row.is_today = today;
    return row;
}

JsonValue replyWith(std::initializer_list<DebtBuyerItem> rows, const QString &debtAmount = "0") {
    DebtBuyerInfo info;
    info.debt_amount = debtAmount;
    info.data = rows;
    return info.toJson();
}

}  // namespace

class TestDebtBuyerList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init and cleanup around each test function and, for data-driven ones, around
    // each data row, so setUp and tearDown must cope with many runs in one process.
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void filterAndSort_data() {
        QTest::addColumn<QList<DebtBuyerItem>>("rows");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("sortType");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QList<qint64>>("ids");
        // Ids 3 and 5 hold the same number written differently; ids 2 and 4 hold no number.
        // Largest first gives 100.5, 100.50, 20, 0, 0, and both ties keep their input order, so an
        // unstable sort or a comparison as text would break this case.
        const QList<DebtBuyerItem> amounts{debtor(1, "a", "a", "20"), debtor(2, "b", "b", ""),
                                           debtor(3, "c", "c", "100.5"), debtor(4, "d", "d", "abc"),
                                           debtor(5, "e", "e", "100.50")};
        QTest::newRow("by amount, largest first, non-numbers as 0")
            << amounts << "" << 1 << false << QList<qint64>{3, 5, 1, 2, 4};
        // Capitals come before small letters in code unit order: A (65), B (66), a (97) gives 3,
        // 1, 2.
        QTest::newRow("by initials, code units")
            << QList<DebtBuyerItem>{debtor(1, "x", "B", "1"), debtor(2, "y", "a", "1"), debtor(3, "z", "A", "1")} << ""
            << 0 << false << QList<qint64>{3, 1, 2};
        const QList<DebtBuyerItem> people{debtor(1, "李四", "ls", "1", 1), debtor(2, "Li Ming", "lm", "1", 0),
                                          debtor(3, "王", "wl", "1", 1), debtor(4, "张", "LIz", "1", 1)};
        // The today filter leaves 1, 3 and 4, and of these just 4 matches, through its initials
        // LIz. Row 2 has Li in its name but is not a today row.
        QTest::newRow("today and keyword") << people << "li" << 0 << true << QList<qint64>{4};
        // Row 2 matches by name and row 4 by initials. Capital L sorts before small l, so LIz
        // precedes lm.
        QTest::newRow("keyword in name or initials, any case") << people << "LI" << 0 << false << QList<qint64>{4, 2};
        QTest::newRow("blank keyword, today still applies") << people << "   " << 0 << true << QList<qint64>{4, 1, 3};
    }
    void filterAndSort() {
        QFETCH(QList<DebtBuyerItem>, rows);
        QFETCH(QString, keyword);
        QFETCH(int, sortType);
        QFETCH(bool, today);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(idsOf(DebtBuyerProvider::filterRows(rows, keyword, sortType, today)), ids);
    }

    // The shown rows follow the state and the three settable holders.
    void shownRowsFollowTheirHolders() {
        m_env.api->on("debt_buyer_list",
                      later(replyWith({debtor(1, "李", "l", "5", 1), debtor(2, "赵", "z", "50"), debtor(3, "安", "a", "9")})));
        auto &list = m_env.container->notifier(DebtBuyerProvider::debtBuyerListState);
        int changes = 0;
        m_env.container->subscribe(DebtBuyerProvider::filterDebtBuyerList, this, [&] { ++changes; });
        waitTask(list.fetchData());
        QCOMPARE(idsOf(m_env.container->read(DebtBuyerProvider::filterDebtBuyerList)), (QList<qint64>{3, 1, 2}));
        m_env.container->holder(DebtBuyerProvider::sortType).setState(1);
        QCOMPARE(idsOf(m_env.container->read(DebtBuyerProvider::filterDebtBuyerList)), (QList<qint64>{2, 3, 1}));
        m_env.container->holder(DebtBuyerProvider::isShowToday).setState(true);
        QCOMPARE(idsOf(m_env.container->read(DebtBuyerProvider::filterDebtBuyerList)), QList<qint64>{1});
        m_env.container->holder(DebtBuyerProvider::searchBuyerName).setState("zz");
        QVERIFY(m_env.container->read(DebtBuyerProvider::filterDebtBuyerList).isEmpty());
        // One notification for each step that altered the rows: the load, the sort type, the today
        // switch and the keyword. A notification for the loading flag alone would raise the count.
        QCOMPARE(changes, 4);
    }

    void replyShapes_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("debtAmount");
        QTest::addColumn<QString>("borrowCount");
        QTest::addColumn<int>("rows");
        QTest::newRow("rows are an object") << QByteArray("{\"debt_amount\":\"12.5\",\"data\":{\"id\":1}}") << "12.5" << "0"
                                            << 0;
        // The number 3 is read as text and the missing debt_amount becomes 0. The entry 7 is not
        // an object, yet it keeps its place as a default item, so two rows come out.
        QTest::newRow("totals missing, numbers as text")
            << QByteArray("{\"borrow_count\":3,\"data\":[{\"id\":1},7]}") << "0" << "3" << 2;
    }
    void replyShapes() {
        QFETCH(QByteArray, data);
        QFETCH(QString, debtAmount);
        QFETCH(QString, borrowCount);
        QFETCH(int, rows);
        m_env.api->on("debt_buyer_list", later(JsonValue::parse(data)));
        waitTask(m_env.container->notifier(DebtBuyerProvider::debtBuyerListState).fetchData());
        const DebtBuyerInfo info = m_env.container->read(DebtBuyerProvider::debtBuyerInfo);
        QCOMPARE(info.debt_amount, debtAmount);
        QCOMPARE(info.borrow_count, borrowCount);
        QCOMPARE(info.data.size(), rows);
        if (rows == 2)
            QCOMPARE(info.data[1], DebtBuyerItem());
    }

    // Overlapping reloads: both complete, only the newest reply is applied, the query goes as given.
    void newestReloadWins() {
        // Replies are chosen by arrival order: call 1 gets the old row and stays parked, later
        // calls get the new one. The atomic counter keeps the numbering right even if the handler
        // runs on another thread.
        std::atomic<int> calls{0};
        m_env.api->on("debt_buyer_list", [&calls](const FakeApiRequest &) {
            return ++calls == 1 ? FakeApi::ok(replyWith({debtor(1, "旧", "j", "1")})).heldAt("first")
                                : later(replyWith({debtor(2, "新", "x", "2")}, "2"));
        });
        auto &list = m_env.container->notifier(DebtBuyerProvider::debtBuyerListState);
        QCoro::Task<bool> first = list.fetchData(JsonValue{{"type", 1}});
        // The first load must have taken call number 1 before the second starts, or the two
        // replies could be swapped.
        QVERIFY(m_env.api->waitForHeld("first"));
        QVERIFY(m_env.container->read(DebtBuyerProvider::isLoading));
        QVERIFY(waitTask(list.fetchData()));
        m_env.api->release("first");
        QVERIFY(!waitTask(std::move(first)));  // superseded: no outcome to report
        // Gives the released reply time to be handled. Without it the checks below could pass
        // simply because the old reply had not arrived yet.
        settleReplies();
        QCOMPARE(idsOf(m_env.container->read(DebtBuyerProvider::debtBuyerInfo).data), QList<qint64>{2});
        QVERIFY(!m_env.container->read(DebtBuyerProvider::isLoading));
        QCOMPARE(m_env.toast.shown.join("|"), QString());
        QCOMPARE(m_env.api->requests().first().queryValue("type"), QStringLiteral("1"));
    }

    // A failed reload shows the message and keeps the rows and totals shown before.
    void failureKeepsRows() {
        m_env.api->on("debt_buyer_list", later(replyWith({debtor(1, "李", "l", "5")}, "5")));
        auto &list = m_env.container->notifier(DebtBuyerProvider::debtBuyerListState);
        QVERIFY(waitTask(list.fetchData()));
        m_env.api->on("debt_buyer_list", laterError(20002, "服务器维护中"));
        QVERIFY(!waitTask(list.fetchData()));
        QCOMPARE(m_env.toast.shown, QStringList{"服务器维护中"});
        QCOMPARE(m_env.container->read(DebtBuyerProvider::debtBuyerInfo).debt_amount, QStringLiteral("5"));
        QCOMPARE(m_env.container->read(DebtBuyerProvider::debtBuyerInfo).data.size(), 1);
        // A failed reload does not undo the earlier success: isLoaded stays true while isLoading
        // goes back to false.
        QVERIFY(m_env.container->read(DebtBuyerProvider::isLoaded));
        QVERIFY(!m_env.container->read(DebtBuyerProvider::isLoading));
    }

    // Signed out while the list loads: the late reply changes nothing, the load still completes,
    // and the settable holders are back at their first values.
    void replyAfterLogoutIsDropped() {
        m_env.api->on("debt_buyer_list", FakeApi::ok(replyWith({debtor(1, "李", "l", "5")})));
        m_env.api->hold("debt_buyer_list");
        // Both holders are moved off their first values, since the closing checks would prove
        // nothing otherwise.
        m_env.container->holder(DebtBuyerProvider::sortType).setState(1);
        m_env.container->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
        QCoro::Task<bool> load = m_env.container->notifier(DebtBuyerProvider::debtBuyerListState).fetchData();
        // The request has to be at the server before the reset, or no reply would be on its way to
        // drop.
        QVERIFY(m_env.api->waitForHeld("debt_buyer_list"));
        SessionDataReset::clear(*m_env.container);
        m_env.api->release("debt_buyer_list");
        QVERIFY(!waitTask(std::move(load)));
        settleReplies();
        QCOMPARE(m_env.container->read(DebtBuyerProvider::debtBuyerListState), DebtBuyerListState());
        QCOMPARE(m_env.container->read(DebtBuyerProvider::sortType), 0);
        QCOMPARE(m_env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider), false);
        QCOMPARE(m_env.toast.shown.join("|"), QString());
    }

private:
    MasterTestEnv m_env;
};

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestDebtBuyerList)
#include "tst_debt_buyer_list.moc"
