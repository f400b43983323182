// Seeded random sequences of keys, replies, reads, other devices and clock changes, driven
// through the money flow of each of the five writes against a simulated world; after every step
// the promises of a money form are judged from the world's own truth (money/sim/). A failing
// seed is reduced to the shortest sequence that still breaks the same promise and printed as
// steps a user could follow.
//
//   MONEY_SIM_SEEDS=N (or A-B)  run seeds 1..N (or A..B) instead of the fixed set, split across
//                               processes (MONEY_SIM_JOBS, else one per core), outside QtTest
//   MONEY_SIM_SEED=S            replay seed S, printing every step
//   MONEY_SIM_STEPS="enter read ..."  with MONEY_SIM_SEED, run these steps (as the named orders
//                               write them) instead of the seed's
//   MONEY_SIM_TRACE=1           print every step of a named order or a reduced sequence

#include <QtTest/QTest>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "common/mo_storage.h"
#include "money/sim/sim_driver.h"
#include "support/test_env.h"

using namespace moneysim;

namespace {

constexpr int kLength = 60;

Options optionsFromEnv() {
    Options o;
    o.tracing = !qEnvironmentVariableIsEmpty("MONEY_SIM_TRACE");
    o.watcher = qEnvironmentVariableIsEmpty("MONEY_SIM_NO_WATCH");
    return o;
}

std::pair<quint64, quint64> seedRange(const QByteArray &seeds) {
    if (const qsizetype dash = seeds.indexOf('-'); dash > 0)
        return {seeds.left(dash).toULongLong(), seeds.mid(dash + 1).toULongLong()};
    return {1, seeds.toULongLong()};
}

// Runs seeds `first`..`last`; the first two of each promise broken are reduced and printed.
struct Tally {
    quint64 runs = 0;
    QMap<QString, int> byRule;
    QStringList failures;

    void add(quint64 seed, const Outcome &o, const Options &options) {
        ++runs;
        if (!o.violation)
            return;
        if (!qEnvironmentVariableIsEmpty("MONEY_SIM_LIST"))
            qInfo().noquote() << QStringLiteral("seed %1 %2: %3: %4").arg(seed).arg(kindWord(kindOf(seed)), o.violation->rule, o.violation->detail);
        if (++byRule[o.violation->rule] <= 2)
            failures << report(seed, o, options);
    }
};

Tally runRange(quint64 first, quint64 last, quint64 step = 1) {
    Tally t;
    const Options options = optionsFromEnv();
    Options quiet = options;
    quiet.tracing = false;
    for (quint64 seed = first; seed <= last; seed += step)
        t.add(seed, run(seed, nullptr, kLength, quiet), options);
    return t;
}

// A long run, outside QtTest (no function time-out): the range split across processes, each
// writing its tally to a pipe.
int runLong(const QByteArray &seeds) {
    const auto [first, last] = seedRange(seeds);
    int jobs = qEnvironmentVariableIntValue("MONEY_SIM_JOBS");
    if (jobs <= 0)
        jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    QElapsedTimer clock;
    clock.start();
    struct Child {
        pid_t pid;
        int fd;
    };
    QList<Child> children;
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0)
            return 2;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Every jobs-th seed: the kinds and sizes of sequences spread evenly.
            const Tally t = runRange(first + quint64(j), last, quint64(jobs));
            QByteArray text = QByteArray::number(t.runs) + '\n';
            for (auto it = t.byRule.cbegin(); it != t.byRule.cend(); ++it)
                text += "R" + it.key().toUtf8() + '\t' + QByteArray::number(it.value()) + '\n';
            for (const QString &f : t.failures)
                text += "F" + f.toUtf8().toBase64() + '\n';
            for (qsizetype at = 0; at < text.size();) {
                const ssize_t n = write(fds[1], text.constData() + at, size_t(text.size() - at));
                if (n <= 0)
                    break;
                at += n;
            }
            close(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        children << Child{pid, fds[0]};
    }
    Tally all;
    for (const Child &c : children) {
        QByteArray text;
        char buf[65536];
        for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;)
            text.append(buf, n);
        close(c.fd);
        int status = 0;
        waitpid(c.pid, &status, 0);
        const QList<QByteArray> lines = text.split('\n');
        if (lines.isEmpty() || lines.first().isEmpty()) {
            qCritical("a worker ended without a tally (status %d)", status);
            return 2;
        }
        all.runs += lines.first().toULongLong();
        for (const QByteArray &line : lines.mid(1)) {
            if (line.startsWith('R')) {
                const QList<QByteArray> parts = line.mid(1).split('\t');
                all.byRule[QString::fromUtf8(parts.value(0))] += parts.value(1).toInt();
            } else if (line.startsWith('F') && all.failures.size() < 12) {
                all.failures << QString::fromUtf8(QByteArray::fromBase64(line.mid(1)));
            }
        }
    }
    qInfo("%llu sequences in %.1f s on %d processes", all.runs, clock.elapsed() / 1000.0, jobs);
    for (auto it = all.byRule.cbegin(); it != all.byRule.cend(); ++it)
        qInfo("%s: %d seeds", qPrintable(it.key()), it.value());
    for (const QString &f : all.failures)
        qInfo().noquote() << f << "\n";
    return all.byRule.isEmpty() ? 0 : 1;
}

}  // namespace

class TestMoneySimulation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Orders that once recorded a payment twice, said a wrong verdict or left a write open for
    // good. The seed gives the form (seed % 5: repayment, prepayment, loan, draw, loan repayment),
    // the balance (40 where seed / 5 is odd) and the start (23:59:20 where seed / 10 % 4 is 3).
    // Amounts: 0 = 20, 1 = 26.6, 2 = 12.5, 3 = 40; waits: 0 = 1 s, 1 = 4 s, 2 = 12 s, 3 = 31 s;
    // "read" answers one page of 3 rows.
    void knownOrders_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("steps");
        QTest::newRow("Enter again while the read after a lost reply runs, which finds it stored")
            << quint64(1) << "pick type:0 enter read storeLose enter";
        QTest::newRow("确定 on the question while the due read runs, which finds the form's own write stored")
            << quint64(1) << "pick op read type:1 enter storeLose readFail wait:2 wait:2 enter wait:1 wait:1 confirm read";
        QTest::newRow("a repayment using the balance stored with more of it than the form showed")
            << quint64(630) << "up restart reopen op prepay read type:3 enter up confirm";
        QTest::newRow("the due read fails")
            << quint64(210) << "read type:0 enter confirm storeLose wait:3 readFail readFail";
        QTest::newRow("a record made under the operator's name then, the list naming him so, renamed since")
            << quint64(1) << "pick namesThen op read type:0 enter storeLose renameOp close reopen";
        QTest::newRow("a question taken back while its read runs finds an earlier write stored")
            << quint64(8) << "op read type:0 enter confirm storeLose close reopen op readFail type:2 enter readFail wait:3 confirm cancel read";
        QTest::newRow("a write sent with no snapshot, stored")
            << quint64(1) << "pick op readFail type:0 enter readFail storeLose";
        QTest::newRow("a read that settles nothing while a question is up")
            << quint64(111) << "pick type:3 enter read storeLose delete read enter wait:3 readFail";
        QTest::newRow("two repayments whose amounts meet, one stored between")
            << quint64(742935) << "op prepay prepay read prepay type:0 renameOp enter alike:3 confirm storeLose type:3 enter read enter restart";
        QTest::newRow("a question up when a read finds the form's own write stored")
            << quint64(588) << "op type:0 read alike:0 enter enter storeLose enter read enter wait:3 read";
        QTest::newRow("signed out and in while a write is out")
            << quint64(899) << "type:0 enter opFail read enter relogin reopen op read type:1 enter confirm";
        QTest::newRow("linked writes each judged against its own snapshot")
            << quint64(23455) << "prepay type:0 enter opFail read enter lose readFail alike:2 wait:3 alike:3 prepay read prepay type:2 enter confirm lose";
        QTest::newRow("a read begun before a write fell due ends after it")
            << quint64(238) << "op type:1 enter read enter lose wait:3";
        QTest::newRow("two alike writes stored late, one found stored before the other's record came")
            << quint64(7903841) << "pick:8 type:32 read:43 enter:51 hold:55 enter:8 readFail:26 enter:27 restart:55 reopen:62 type:24 late:6 pick:45 enter:29 read:34 late:20 wait:7";
        QTest::newRow("the operator renamed, the lists naming him both ways: the record taken could be the other's")
            << quint64(7069486) << "renameOp:23 pick:24 opFail:25 read:56 namesThen:63 type:46 enter:29 storeLose:18 stack:3 type:54 pick:57 renameOp:58 read:54 read:57 enter:41 confirm:63";
        // Another device's repayment alike in all a list shows, of other sales than the form's
        // ("alikeElse:0" another sale, ":8" another sale and the form's), stored just before the
        // form's own repayment was lost unstored; the last "read" of a lost reply's check answers
        // the read of the repayments' sales.
        QTest::newRow("a repayment lost unstored beside another device's alike repayment of another sale")
            << quint64(5) << "read prepay type:0 alikeElse:0 enter confirm lose read read wait:3 read read";
        QTest::newRow("a repayment lost unstored beside another device's alike repayment of another sale and its own")
            << quint64(5) << "read prepay type:0 alikeElse:8 enter confirm lose read read wait:3 read read";
        QTest::newRow("a repayment lost unstored beside another's alike repayment whose sales cannot be read")
            << quint64(5) << "read prepay type:0 alikeElse:0 enter confirm lose read readFail wait:3 read readFail wait:1 read read";
        // Orders the judge once misread, the program being right.
        QTest::newRow("a record shown by one form's read, gone from another's begun before that ended")
            << quint64(3944074) << "wait:11 type:26 read:36 enter:41 enter:17 restart:53 reopen:19 alike:54 wait:63 opFail:30 stack:35 read:7 read:44 delete:60 read:35";
        QTest::newRow("of three alike writes two told not stored, the one left offered 已核对")
            << quint64(6054254) << "read:60 type:11 enter:54 other:51 confirm:38 lose:7 enter:38 read:33 enter:31 restart:17 reopen:57 stack:2 wait:59 type:31 enter:23 read:37 read:23 enter:40 read:10 lose:13";
        QTest::newRow("a question naming a write answered as stored, beside a lost alike one not stored")
            << quint64(190620) << "type:58 enter:19 read:17 enter:3 reset:9 enter:18 confirm:61 ok:63 hold:45 enter:14 read:62 wait:35 enter:4 read:7 confirm:56";
        // Orders that catch a flow broken by hand (each passes on the flow as it is).
        QTest::newRow("确定 on a question that named a write only as maybe saved, after a read found it stored")
            << quint64(3627) << "pick:32 type:32 read:19 enter:55 storeLose:13 relogin:2 reopen:41 pick:2 type:17 enter:20 readFail:62 readFail:22 confirm:49 read:35";
        QTest::newRow("a send while the form's own read that finds an earlier write stored runs")
            << quint64(12426) << "pick:9 up:23 read:9 up:32 type:54 other:20 enter:46 storeLose:22 type:24 read:23 enter:11 enter:43 read:10";
        QTest::newRow("a stored write's reply lost, its resend still out as a read takes the record")
            << quint64(11449) << "read:4 type:50 enter:38 enter:14 storeLose:32 enter:11 readFail:48 enter:40 wait:39 read:4 opFail:6 read:43";
        QTest::newRow("a press waiting on a read, then another amount typed")
            << quint64(176) << "type:23 pick:40 enter:14 type:53";
        QTest::newRow("确定 after the figures the question stood for changed")
            << quint64(21925) << "prepay:26 read:31 type:20 enter:31 confirm:33 storeLose:23 readFail:43 enter:10 reload:51 enter:29";
        QTest::newRow("a cash repayment lost, then a repayment of another amount by another operator")
            << quint64(120) << "type:6 read:29 enter:27 confirm:37 lose:40 other:25";
        QTest::newRow("已核对 while a later write of the day may still tell")
            << quint64(2129) << "read:13 alike:39 type:47 enter:59 confirm:62 lose:55 read:50 wait:19 enter:28 read:49 enter:2";
        QTest::newRow("a record a write of another amount could be")
            << quint64(29345) << "read:1 prepay:10 type:35 enter:54 confirm:60 lose:28 type:44 enter:13 readFail:61 enter:50";
        QTest::newRow("a lost write not stored while an alike one may yet be")
            << quint64(94452) << "type:61 pick:16 enter:39 read:16 storeLose:10 enter:22 readFail:7 confirm:18 wait:51 hold:52";
        QTest::newRow("told by a toast after a restart, then the same amount typed")
            << quint64(1) << "pick read type:0 enter storeLose readFail restart wait:0 reopen pick read type:0 enter";
        QTest::newRow("a repayment using the balance stored after its sale was edited up")
            << quint64(45) << "read prepay type:0 enter confirm edit storeLose read wait:3 read";
        QTest::newRow("the wall clock set back an hour after a lost reply")
            << quint64(1) << "pick read type:0 enter lose read back wait:3 read";
        QTest::newRow("a form left on another device's alike record taken for its write, deleted since; then another amount")
            << quint64(2421921) << "pick:12 type:59 enter:27 read:13 lose:23 read:21 enter:45 confirm:55 lose:29 alike:11 read:44 reopen:34 type:57 pick:59 read:37 delete:17 enter:35 wait:39 read:31 enter:30";
        QTest::newRow("a resend refused as busy, then the form's own lost write found stored")
            << quint64(1) << "pick read type:0 enter storeLose readFail busy enter confirm free wait:3 read confirm";
        QTest::newRow("the holders reset while the write is out, then it is stored and answered")
            << quint64(1) << "pick read type:0 enter reset ok enter confirm";
        QTest::newRow("a record deleted between two pages of a read, the lost write's own record among them")
            << quint64(188115) << "alike:25 stack:58 other:9 read:50 type:9 enter:42 other:6 confirm:16 storeLose:55 wait:39 read:11 delete:63 enter:62 read:50 read:44 read:24";
        QTest::newRow("已核对 under two alike lost writes while a third is not yet due")
            << quint64(171991) << "type pick:23 enter:54 read:51 hold:35 enter:29 readFail:24 confirm:39 storeLose:1 delete:25 enter:25 read:57 enter:42 wait:31 read:6 lose:30 checked:52";
        QTest::newRow("a repayment using the balance, that would be ¥27.5, lost; another device's alike record of ¥26.6")
            << quint64(242010) << "up:32 down:22 reload:3 type:14 read:16 prepay:51 enter:36 confirm:3 alike:17 lose read";
        QTest::newRow("the form below reads first and finds the upper form's own write stored")
            << quint64(1) << "pick read type:3 enter lose read stack pick read type:0 enter confirm storeLose wait:3 read:8 enter read read confirm";
    }
    void knownOrders() {
        QFETCH(quint64, seed);
        QFETCH(QString, steps);
        const QList<Step> given = parseSteps(steps);
        const Options options = optionsFromEnv();
        const Outcome o = run(seed, &given, 0, options);
        if (o.violation)
            QFAIL(qPrintable(report(seed, o, options)));
    }

    void everyOrderKeepsItsPromises() {
        const Options options = optionsFromEnv();
        if (const QByteArray one = qgetenv("MONEY_SIM_SEED"); !one.isEmpty()) {
            const quint64 seed = one.toULongLong();
            // With MONEY_SIM_STEPS, those steps as written (as in the named orders) instead of the seed's.
            const QList<Step> given = parseSteps(qEnvironmentVariable("MONEY_SIM_STEPS"));
            Options traced = options;
            traced.tracing = true;
            const Outcome o = qEnvironmentVariableIsEmpty("MONEY_SIM_STEPS") ? run(seed, nullptr, kLength, traced)
                                                                             : run(seed, &given, 0, traced);
            if (o.violation)
                QFAIL(qPrintable(report(seed, o, traced)));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const Tally t = runRange(1, 1500);
        qInfo("%llu sequences in %.1f s", t.runs, clock.elapsed() / 1000.0);
        for (auto it = t.byRule.cbegin(); it != t.byRule.cend(); ++it)
            qInfo("%s: %d seeds", qPrintable(it.key()), it.value());
        if (!t.failures.isEmpty())
            QFAIL(qPrintable(t.failures.join(QStringLiteral("\n\n"))));
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The signed-in account, as the program keeps it, is read from a store of the test's own.
    TestStore store;
    MoStorage::init();
    int result = 0;
    // A long run of many seeds goes outside QtTest, across processes, with no time-out.
    if (const QByteArray seeds = qgetenv("MONEY_SIM_SEEDS"); !seeds.isEmpty() && qEnvironmentVariableIsEmpty("MONEY_SIM_SEED")) {
        result = runLong(seeds);
    } else {
        TestMoneySimulation test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    MoStorage::closeForTesting();
    return result;
}

#include "tst_money_simulation.moc"
