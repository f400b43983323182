/*
 * Exercises the lifetime rules of a reactive state container: when a holder's state is built,
 * disposed and rebuilt, and what code that still has an old notifier sees. The holders at
 * namespace scope are shared descriptions, while the state belongs to the StateContainer that a
 * test creates. Changes run from setRows() or load() through setState() to the subscribed
 * callbacks. Disposal is observed from outside through the journal, liveness tokens and
 * isDisposed(). The journal is the one piece of mutable state the tests share, so it has to be
 * emptied before each of them.
 */
#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include "state/holders.h"

#include <chrono>
#include <memory>
#include <optional>

namespace {

// Holders join the group by carrying this string in their options, and invalidateGroup() is called
// with the same string. A holder without it, such as truckList, keeps its state through a group
// reset.
const QString kGroup = QStringLiteral("per-account");

// Where notifiers write what happened to them, so a test sees disposals after the objects are gone.
QStringList journal;

// The defaults, no rows and not loading, are the initial state, so comparing with ListState() asks
// whether a holder was really rebuilt.
struct ListState {
    QList<int> rows;
    bool isLoading = false;

    // An absent argument keeps the current field: copyWith({}, true) on rows [1, 2] gives [1, 2]
    // with isLoading true. A QList that happens to be empty is still a present value and clears
    // the rows, unlike a literal {}.
    ListState copyWith(std::optional<QList<int>> newRows, std::optional<bool> loading = {}) const {
        return {newRows.value_or(rows), loading.value_or(isLoading)};
    }
    // Compares isLoading as well as rows, so a stale loading flag also fails a comparison with
    // ListState().
    bool operator==(const ListState &) const = default;
};

class ListNotifier : public Notifier<ListState> {
public:
    // The default name is what screenList and globalList get, since they pass no factory; their
    // disposal reads "dispose list".
    explicit ListNotifier(QString name = QStringLiteral("list")) : m_name(std::move(name)) {}

    // Leaves isLoading as it was, because the second argument of copyWith() is absent.
    void setRows(const QList<int> &rows) { setState(state().copyWith(rows)); }

    // A request whose reply arrives after `delay`; applied only if the notifier is still the live one.
    QCoro::Task<> load(QList<int> reply, std::chrono::milliseconds delay, std::shared_ptr<QString> outcome) {
        // Taken before the first suspension and kept as a local of the coroutine, so it can be
        // tested later without touching `this`.
        const LivenessToken alive = livenessToken();
        // Runs before the first suspension, so the caller sees isLoading as soon as load() returns
        // its task.
        setState(state().copyWith({}, true));
        // Control goes back to the event loop here; the holder, its group or the container may be
        // reset before the next line runs.
        co_await QCoro::sleepFor(delay);
        if (!alive) {
            *outcome = QStringLiteral("dropped");
            co_return;  // `this` may be deleted by now
        }
        // Rows and the loading flag change in one setState(), so no watcher sees the new rows
        // still marked as loading.
        setState(state().copyWith(reply, false));
        *outcome = QStringLiteral("applied");
    }

protected:
    // Uses m_name while the notifier still exists and leaves the result in the journal, which
    // outlives it.
    void onDispose() override { journal << QStringLiteral("dispose ") + m_name; }

private:
    QString m_name;
};

// The one holder here with autoDispose: its state goes away when the last watcher leaves.
const NotifierHolder<ListNotifier> screenList{{.name = "screenList", .autoDispose = true}};
const NotifierHolder<ListNotifier> globalList;

// The per-account group and one holder outside it.
const NotifierHolder<ListNotifier> saleList{[](StateContainer &) { return std::make_unique<ListNotifier>("sale"); },
                                            {.group = kGroup}};
// Not watched in the group test, so it covers a member that is reset with nobody listening.
const NotifierHolder<ListNotifier> buyerList{[](StateContainer &) { return std::make_unique<ListNotifier>("buyer"); },
                                             {.group = kGroup}};
// Value holders have no ListNotifier behind them, so their reset leaves no journal entry.
const ValueHolder<QString> keyword{QString(), {.group = kGroup}};
const ValueHolder<bool> shouldRefresh{false, {.group = kGroup}};
// Each key gives a holder of its own starting at -1, so focusIndex(0) and focusIndex(6) count as
// two group members.
const Family<int, ValueHolder<int>> focusIndex{[](const int &) { return ValueHolder<int>(-1); }, {.group = kGroup}};
const NotifierHolder<ListNotifier> truckList{[](StateContainer &) { return std::make_unique<ListNotifier>("truck"); }};
// watch() makes this holder a subscriber of saleList, so it follows a group reset although it is
// not in the group itself.
const DerivedHolder<int> saleCount{[](DerivedReader &r) { return int(r.watch(saleList).rows.size()); }};

}  // namespace

class TestStateLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row; entries left by an earlier
    // one would break the exact journal comparisons.
    void init() { journal.clear(); }

    void autoDisposeFollowsWatcherCount_data() {
        QTest::addColumn<bool>("byUnsubscribe");
        QTest::newRow("screens destroyed") << false;
        QTest::newRow("unsubscribed") << true;
    }
    // Two watchers are needed to show that disposal waits for the last one: the count goes from 2
    // to 1 without effect, then from 1 to 0 with disposal.
    void autoDisposeFollowsWatcherCount() {
        QFETCH(bool, byUnsubscribe);
        StateContainer container;
        auto first = std::make_unique<QObject>();
        auto second = std::make_unique<QObject>();
        Subscription firstSub = container.subscribe(screenList, first.get(), [] {});
        Subscription secondSub = container.subscribe(screenList, second.get(), [] {});
        // The raw pointer is kept to inspect this very instance after the container has let go of
        // it.
        ListNotifier *original = &container.notifier(screenList);
        original->setRows({1, 2});
        const LivenessToken token = original->livenessToken();

        byUnsubscribe ? firstSub.unsubscribe() : first.reset();
        QVERIFY(container.isAlive(screenList));
        QVERIFY(journal.isEmpty());
        QVERIFY(token);

        byUnsubscribe ? secondSub.unsubscribe() : second.reset();
        QVERIFY(!container.isAlive(screenList));
        QCOMPARE(journal, QStringList{"dispose list"});
        QVERIFY(!token);
        // Reads through the old pointer, so it relies on the disposed object still being in memory
        // at this point.
        QVERIFY(original->isDisposed());

        // The next read builds a fresh holder with the initial state.
        QCOMPARE(container.read(screenList), ListState());
        QVERIFY(!container.notifier(screenList).isDisposed());
        // Still the single entry from above: building the replacement disposes nothing further.
        QCOMPARE(journal.size(), 1);
    }

    void holderWithoutAutoDisposeOutlivesItsWatchers() {
        StateContainer container;
        {
            QObject screen;
            // The returned Subscription is dropped, yet the watcher stays: its life is tied to the
            // screen, which the inner scope destroys.
            container.subscribe(globalList, &screen, [] {});
            container.notifier(globalList).setRows({4});
        }
        QVERIFY(container.isAlive(globalList));
        QCOMPARE(container.read(globalList).rows, QList<int>{4});
        QVERIFY(journal.isEmpty());
    }

    void lastWatcherLeavingDuringDeliveryIsSafe() {
        StateContainer container;
        // Declared before subscribing so that the callback can capture it and end the subscription
        // it belongs to. With a null owner, no QObject's destruction will end it.
        Subscription sub;
        sub = container.subscribe(screenList, nullptr, [&] { sub.unsubscribe(); });
        ListNotifier &n = container.notifier(screenList);
        n.setRows({1});  // the holder is disposed from inside its own delivery
        QCOMPARE(journal, QStringList{"dispose list"});
        n.setRows({2});  // a late write into the disposed notifier changes nothing
        // Rows stay [1]: the first write was stored before its delivery disposed the notifier, and
        // the second was ignored.
        QCOMPARE(n.state().rows, QList<int>{1});
        QCOMPARE(container.read(screenList), ListState());
    }

    // The expected count of 5 is saleList, buyerList, keyword, focusIndex(0) and focusIndex(6).
    // truckList and saleCount are alive but carry no group.
    void groupInvalidationResetsEveryMemberAndCounts() {
        StateContainer container;
        QObject screen;
        QList<ListState> saleHeard;
        QList<int> countHeard;
        container.subscribe(saleList, &screen, [&](const ListState &s) { saleHeard << s; });
        container.subscribe(saleCount, &screen, [&](int c) { countHeard << c; });
        // Writing to a holder brings its state to life, which is what makes it count in the reset
        // below.
        container.notifier(saleList).setRows({1, 2, 3});
        container.notifier(buyerList).setRows({9});
        container.holder(keyword).setState(QStringLiteral("tea"));
        container.holder(focusIndex(0)).setState(3);
        container.holder(focusIndex(6)).setState(5);
        container.notifier(truckList).setRows({7});
        ListNotifier *oldSale = &container.notifier(saleList);
        // Drops what was heard during setup, so the lists below hold deliveries from the reset
        // onwards.
        saleHeard.clear();
        countHeard.clear();

        // shouldRefresh was never read: nothing of it is alive, nothing to reset.
        QCOMPARE(container.invalidateGroup(kGroup), 5);

        QCOMPARE(journal, QStringList({"dispose sale", "dispose buyer"}));  // in creation order
        QCOMPARE(container.read(saleList), ListState());
        QCOMPARE(container.read(buyerList), ListState());
        QCOMPARE(container.read(keyword), QString());
        QCOMPARE(container.read(focusIndex(0)), -1);
        QCOMPARE(container.read(focusIndex(6)), -1);
        QCOMPARE(container.read(truckList).rows, QList<int>{7});  // outside the group
        // A watched member is rebuilt at once, its watchers told; derived holders follow.
        QVERIFY(&container.notifier(saleList) != oldSale);
        QVERIFY(oldSale->isDisposed());
        QCOMPARE(saleHeard, QList<ListState>{ListState()});
        // One delivery, from 3 rows to 0: the derived value is recomputed from the rebuilt
        // saleList.
        QCOMPARE(countHeard, QList<int>{0});
        QCOMPARE(container.holder(saleList).subscriberCount(), 2);  // the screen and saleCount
        // Writing to the new notifier shows that the old subscriptions moved over to it; one row
        // makes the count 1.
        container.notifier(saleList).setRows({5});
        QCOMPARE(countHeard, (QList<int>{0, 1}));

        QCOMPARE(container.invalidateGroup(QStringLiteral("no such group")), 0);
    }

    void invalidateSingleHolder() {
        StateContainer container;
        // Never read, so there is no state to drop and the result is false. After the write below,
        // the same call returns true.
        QVERIFY(!container.invalidate(keyword));
        container.holder(keyword).setState(QStringLiteral("x"));
        QVERIFY(container.invalidate(keyword));
        QCOMPARE(container.read(keyword), QString());
    }

    void resetFromInsideANotifierCall() {
        // e.g. a session-expiry reply handled while a member notifier is still on the stack
        StateContainer container;
        QObject screen;
        // The reset rebuilds the watched saleList and calls this again with empty rows. Testing
        // for exactly [1] keeps that second call from resetting once more.
        container.subscribe(saleList, &screen, [&](const ListState &s) {
            if (s.rows == QList<int>{1})
                container.invalidateGroup(kGroup);
        });
        ListNotifier &old = container.notifier(saleList);
        old.setRows({1});
        old.setRows({2});  // the caller goes on with the old notifier: dropped
        QCOMPARE(container.read(saleList), ListState());
        QVERIFY(&container.notifier(saleList) != &old);
    }

    // A notifier token follows one instance and a group token follows the group, so invalidating
    // just the holder ends the first and leaves the second alive.
    void livenessTokens_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("notifierAlive");
        QTest::addColumn<bool>("groupAlive");
        QTest::newRow("nothing") << "nothing" << true << true;
        QTest::newRow("group invalidated") << "group" << false << false;
        QTest::newRow("other group invalidated") << "other group" << true << true;
        QTest::newRow("holder invalidated") << "holder" << false << true;
        QTest::newRow("container destroyed") << "container" << false << false;
    }
    void livenessTokens() {
        QFETCH(QString, event);
        QFETCH(bool, notifierAlive);
        QFETCH(bool, groupAlive);
        // Held by pointer so that one row can destroy the container while the tokens live on.
        auto container = std::make_unique<StateContainer>();
        QObject screen;
        // Being watched, saleList is rebuilt at once on a reset; the old token must stay dead even
        // though the holder is alive again.
        container->subscribe(saleList, &screen, [] {});
        const LivenessToken notifierToken = container->notifier(saleList).livenessToken();
        const LivenessToken groupToken = container->groupToken(kGroup);
        if (event == "group")
            container->invalidateGroup(kGroup);
        else if (event == "other group")
            container->invalidateGroup(QStringLiteral("other"));
        else if (event == "holder")
            container->invalidate(saleList);
        else if (event == "container")
            container.reset();
        QCOMPARE(notifierToken.isAlive(), notifierAlive);
        QCOMPARE(groupToken.isAlive(), groupAlive);
        QVERIFY(!LivenessToken().isAlive());
        if (container)
            QVERIFY(container->groupToken(kGroup));  // a token taken after the reset is alive
    }

    void replyArrivingAfterResetIsDropped_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("no reset") << false;
        QTest::newRow("reset while in flight") << true;
    }
    void replyArrivingAfterResetIsDropped() {
        QFETCH(bool, reset);
        StateContainer container;
        QObject screen;
        container.subscribe(saleList, &screen, [] {});
        auto outcome = std::make_shared<QString>();
        // The task is not awaited; the coroutine resumes from the event loop that QTRY_VERIFY
        // keeps running below.
        auto task = container.notifier(saleList).load({1, 2}, std::chrono::milliseconds(30), outcome);
        QVERIFY(container.read(saleList).isLoading);
        if (reset)
            container.invalidateGroup(kGroup);
        // load() writes the outcome as its last step, so once it is filled the state is final and
        // can be compared.
        QTRY_VERIFY(!outcome->isEmpty());
        if (reset) {
            QCOMPARE(*outcome, QStringLiteral("dropped"));
            QCOMPARE(container.read(saleList), ListState());
        } else {
            QCOMPARE(*outcome, QStringLiteral("applied"));
            QCOMPARE(container.read(saleList).rows, (QList<int>{1, 2}));
        }
    }

    void destroyingTheContainerDisposesEverything() {
        auto container = std::make_unique<StateContainer>();
        container->installAsInstance();
        QCOMPARE(StateContainer::instance(), container.get());
        QObject screen;
        // Outlives the container, so it has to turn inactive when the container goes.
        const Subscription sub = container->subscribe(saleList, &screen, [] {});
        // truckList and saleCount are only read, never watched, which shows that destruction also
        // covers state without outside watchers.
        container->read(saleCount);
        container->read(truckList);
        container.reset();
        QCOMPARE(StateContainer::instance(), nullptr);
        QVERIFY(!sub.isActive());
        // Sorted because the order of disposal on destruction is not part of what is checked.
        journal.sort();
        QCOMPARE(journal, QStringList({"dispose sale", "dispose truck"}));
    }
};

// Provides a QCoreApplication without a GUI, which the timer in load() needs for its event loop.
QTEST_GUILESS_MAIN(TestStateLifecycle)
#include "tst_state_lifecycle.moc"
