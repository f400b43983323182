#include <QObject>
#include <QString>
#include <QtTest/QTest>

#include "state/holders.h"
#include "state/subscription_scope.h"

#include <memory>
#include <optional>

namespace {

struct TallyState {
    int count = 0;
    QString label;

    TallyState copyWith(std::optional<int> newCount, std::optional<QString> newLabel = {}) const {
        return {newCount.value_or(count), newLabel.value_or(label)};
    }
    bool operator==(const TallyState &) const = default;
};

class TallyNotifier : public Notifier<TallyState> {
public:
    TallyNotifier() : Notifier(TallyState{0, QStringLiteral("start")}) {}
    void increment() { setState(state().copyWith(state().count + 1)); }
    void setCount(int count) { setState(state().copyWith(count)); }
    void setLabel(const QString &label) { setState(state().copyWith({}, label)); }
};

const ValueHolder<int> number{0, {.name = "number"}};
const ValueHolder<bool> useFirst{true};
const ValueHolder<int> second{100, {.autoDispose = true}};
const NotifierHolder<TallyNotifier> tally;

int evenComputations = 0;
const DerivedHolder<bool> numberIsEven{[](DerivedReader &r) {
    ++evenComputations;
    return r.watch(number) % 2 == 0;
}};

int pickComputations = 0;
const DerivedHolder<int> picked{[](DerivedReader &r) {
    ++pickComputations;
    return r.watch(useFirst) ? r.watch(number) : r.watch(second);
}};

const DerivedHolder<bool> bothSet{[](DerivedReader &r) {
    return r.watch(number) > 0 && r.watch(tally).count > 0;
}};

// Row-keyed families: a list of flags, and one derived flag per row.
const ValueHolder<QList<bool>> selection{QList<bool>{false, false, false}};
const Family<int, DerivedHolder<bool>> isSelectedAt{[](const int &row) {
    return DerivedHolder<bool>([row](DerivedReader &r) {
        const QList<bool> flags = r.watch(selection);
        return row >= 0 && row < flags.size() && flags.at(row);
    });
}};
const DerivedHolder<QString> tallyLabel = select(tally, &TallyNotifier::State::label, {.name = "tallyLabel"});
const ValueHolder<int> accountCounter{7, perAccount("accountCounter")};

const Family<QString, ValueHolder<int>> counterOf{[](const QString &) { return ValueHolder<int>(-1); }};

}  // namespace

class TestStateHolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valueHolderNotifiesOnlyOnChange_data() {
        QTest::addColumn<QList<int>>("sets");
        QTest::addColumn<QList<int>>("heard");
        QTest::newRow("same as initial") << QList<int>{0, 0} << QList<int>{};
        QTest::newRow("repeats collapse") << QList<int>{1, 1, 2, 2, 2} << QList<int>{1, 2};
        QTest::newRow("back and forth") << QList<int>{1, 0, 0, 1} << QList<int>{1, 0, 1};
    }
    void valueHolderNotifiesOnlyOnChange() {
        QFETCH(QList<int>, sets);
        QFETCH(QList<int>, heard);
        StateContainer container;
        QObject context;
        QList<int> received;
        container.subscribe(number, &context, [&](int v) { received << v; });
        for (int v : sets)
            container.holder(number).setState(v);
        QCOMPARE(received, heard);
        QCOMPARE(container.read(number), sets.last());
    }

    void notifierReplacesWholeStateThroughCopyWith() {
        StateContainer container;
        QObject context;
        QList<TallyState> received;
        container.subscribe(tally, &context, [&](const TallyState &s) { received << s; });
        TallyNotifier &n = container.notifier(tally);
        n.increment();
        n.setLabel(QStringLiteral("start"));  // equal value: nothing to tell
        n.setCount(1);                         // equal value
        n.setLabel(QStringLiteral("x"));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0), (TallyState{1, QStringLiteral("start")}));
        QCOMPARE(received.at(1), (TallyState{1, QStringLiteral("x")}));
        QCOMPARE(container.read(tally), (TallyState{1, QStringLiteral("x")}));
    }

    void callbackWithoutArgumentIsAllowed() {
        StateContainer container;
        int calls = 0;
        container.subscribe(number, nullptr, [&] { ++calls; });
        container.holder(number).setState(3);
        QCOMPARE(calls, 1);
    }

    void deadSubscriberIsNeverCalled() {
        StateContainer container;
        auto gone = std::make_unique<QObject>();
        int calls = 0;
        const Subscription sub = container.subscribe(number, gone.get(), [&] { ++calls; });
        gone.reset();
        QVERIFY(!sub.isActive());
        QCOMPARE(container.holder(number).subscriberCount(), 0);
        container.holder(number).setState(1);
        QCOMPARE(calls, 0);
    }

    void subscriberDestroyedMidDeliveryIsSkipped() {
        StateContainer container;
        QObject closer;
        auto page = std::make_unique<QObject>();
        int pageCalls = 0;
        container.subscribe(number, &closer, [&] { page.reset(); });
        container.subscribe(number, page.get(), [&] { ++pageCalls; });
        container.holder(number).setState(1);
        QVERIFY(!page);
        QCOMPARE(pageCalls, 0);
        QCOMPARE(container.holder(number).subscriberCount(), 1);
    }

    void unsubscribeDuringNotify() {
        StateContainer container;
        QObject context;
        QStringList log;
        Subscription a, b, c;
        a = container.subscribe(number, &context, [&](int v) {
            log << QStringLiteral("a%1").arg(v);
            if (v == 1)
                c.unsubscribe();  // a later subscriber of this very delivery
        });
        b = container.subscribe(number, &context, [&](int v) {
            log << QStringLiteral("b%1").arg(v);
            b.unsubscribe();  // itself, from inside its own callback
            b.unsubscribe();  // twice is harmless
        });
        c = container.subscribe(number, &context, [&](int v) { log << QStringLiteral("c%1").arg(v); });
        container.holder(number).setState(1);
        container.holder(number).setState(2);
        QCOMPARE(log, QStringList({"a1", "b1", "a2"}));
        QVERIFY(a.isActive());
        QVERIFY(!b.isActive());
        QVERIFY(!c.isActive());
    }

    void subscriberAddedDuringNotifyMissesInFlightValue() {
        StateContainer container;
        QObject context;
        QList<int> late;
        bool added = false;
        container.subscribe(number, &context, [&] {
            if (!added) {
                added = true;
                container.subscribe(number, &context, [&](int v) { late << v; });
            }
        });
        container.holder(number).setState(1);
        QVERIFY(late.isEmpty());
        container.holder(number).setState(2);
        QCOMPARE(late, QList<int>{2});
    }

    void nestedChangeNeverDeliversAnOlderValueLast() {
        StateContainer container;
        QObject context;
        QList<int> first, second;
        container.subscribe(number, &context, [&](int v) {
            first << v;
            if (v == 1)
                container.holder(number).setState(2);
        });
        container.subscribe(number, &context, [&](int v) { second << v; });
        container.holder(number).setState(1);
        QCOMPARE(first, (QList<int>{1, 2}));
        QCOMPARE(second, QList<int>{2});
    }

    void derivedNotifiesOnlyWhenItsValueChanges() {
        evenComputations = 0;
        StateContainer container;
        QObject context;
        QList<bool> heard;
        container.subscribe(numberIsEven, &context, [&](bool even) { heard << even; });
        QCOMPARE(container.read(numberIsEven), true);
        for (int v : {2, 4, 5, 7, 8})
            container.holder(number).setState(v);
        QCOMPARE(heard, (QList<bool>{false, true}));
        QCOMPARE(evenComputations, 6);  // once at creation, once per change of the source
    }

    void derivedFollowsEitherSource() {
        StateContainer container;
        QObject context;
        QList<bool> heard;
        container.subscribe(bothSet, &context, [&](bool v) { heard << v; });
        container.holder(number).setState(1);
        container.notifier(tally).increment();
        container.notifier(tally).setLabel(QStringLiteral("other"));  // source changed, result not
        container.holder(number).setState(0);
        QCOMPARE(heard, (QList<bool>{true, false}));
    }

    void derivedDropsDependenciesItNoLongerReads() {
        pickComputations = 0;
        StateContainer container;
        QObject context;
        container.holder(useFirst).setState(false);
        QCOMPARE(container.read(picked), 100);
        QVERIFY(container.isAlive(second));
        container.subscribe(picked, &context, [] {});
        container.holder(useFirst).setState(true);
        QCOMPARE(container.read(picked), 0);
        // The auto-dispose source lost its only watcher, the derived holder.
        QVERIFY(!container.isAlive(second));
        const int computations = pickComputations;
        container.holder(second).setState(7);  // a fresh one, no longer watched
        QCOMPARE(pickComputations, computations);
        container.holder(number).setState(9);
        QCOMPARE(container.read(picked), 9);
        QCOMPARE(pickComputations, computations + 1);
    }

    // A projection follows its one field and stays quiet when another field changes.
    void selectFollowsOneField() {
        StateContainer container;
        QObject context;
        QStringList heard;
        container.subscribe(tallyLabel, &context, [&](const QString &v) { heard << v; });
        QCOMPARE(container.read(tallyLabel), QStringLiteral("start"));
        container.notifier(tally).increment();
        container.notifier(tally).setLabel(QStringLiteral("next"));
        container.notifier(tally).increment();
        QCOMPARE(heard, QStringList{"next"});
    }

    // A scope ends its subscriptions when it goes, also those made without a context; clearing
    // it from inside a delivery is safe.
    void subscriptionScopeEndsWithItsOwner() {
        StateContainer container;
        int heard = 0;
        {
            SubscriptionScope scope;
            scope << container.subscribe(number, nullptr, [&] { ++heard; })
                  << container.subscribe(tally, nullptr, [&] { ++heard; });
            QCOMPARE(scope.activeCount(), 2);
            container.holder(number).setState(1);
            QCOMPARE(heard, 1);
        }
        container.holder(number).setState(2);
        container.notifier(tally).increment();
        QCOMPARE(heard, 1);

        SubscriptionScope scope;
        scope << container.subscribe(number, nullptr, [&] {
            ++heard;
            scope.clear();
        });
        container.holder(number).setState(3);
        container.holder(number).setState(4);
        QCOMPARE(heard, 2);
        QCOMPARE(scope.activeCount(), 0);
    }

    // perAccount declares a holder of the group that the account reset invalidates.
    void perAccountHoldersResetWithTheGroup() {
        StateContainer container;
        QCOMPARE(accountCounter.options().group, QString::fromLatin1(kPerAccountGroup));
        QVERIFY(!accountCounter.options().autoDispose);
        container.holder(accountCounter).setState(9);
        QCOMPARE(container.invalidateGroup(QString::fromLatin1(kPerAccountGroup)), 1);
        QCOMPARE(container.read(accountCounter), 7);
    }

    void familyGivesOneHolderPerParameter() {
        StateContainer container;
        QCOMPARE(&counterOf(QStringLiteral("a")), &counterOf(QStringLiteral("a")));
        QVERIFY(&counterOf(QStringLiteral("a")) != &counterOf(QStringLiteral("b")));
        container.holder(counterOf(QStringLiteral("a"))).setState(5);
        QCOMPARE(container.read(counterOf(QStringLiteral("a"))), 5);
        QCOMPARE(container.read(counterOf(QStringLiteral("b"))), -1);

        // A second container starts from the initial values: the family only declares.
        StateContainer other;
        QCOMPARE(other.read(counterOf(QStringLiteral("a"))), -1);
    }

    void derivedFamilyNotifiesOnlyItsOwnRow() {
        StateContainer container;
        QObject context;
        QList<int> heard;
        for (int row : {0, 1, 2, 7})
            container.subscribe(isSelectedAt(row), &context, [&heard, row] { heard << row; });
        container.holder(selection).setState({false, true, false});
        container.holder(selection).setState({false, true, true});
        container.holder(selection).setState({false, true, true, false, false, false, false, true});
        QCOMPARE(heard, (QList<int>{1, 2, 7}));
        QCOMPARE(container.read(isSelectedAt(-1)), false);
        QCOMPARE(container.read(isSelectedAt(1)), true);
    }
};

QTEST_GUILESS_MAIN(TestStateHolders)
#include "tst_state_holders.moc"
