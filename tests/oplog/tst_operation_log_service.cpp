/*
 * Runs the operation log service on temporary folders and checks the files it leaves, along with
 * its static date helpers. The FixedClock, made before the service, gives each event its time and
 * so the day file its line goes to. logEvent queues the line, so a test has to wait for flush, for
 * a reading or listing call, or for the destructor before it looks at the disk. Results come back
 * as QCoro tasks, which QCoro::waitFor runs to their end. The last test uses the OperationLog
 * facade and the shared service instead of a service of its own.
 */
#include <QtTest/QTest>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <stdexcept>

#include "support/test_env.h"
#include "util/operation_log/operation_log.h"
#include "util/operation_log/operation_log_service.h"
#include "util/operation_log/operation_log_tap_detector.h"

namespace {

// A file that cannot be opened gives a marker text, so a comparison can tell a missing file from
// an empty one.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY returns from this helper alone, so after a failure the calling test goes on, already
// marked as failed. The QFile destructor closes the file, so the bytes have been handed over when
// the helper returns.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Collects the app's debug lines while alive.
class DebugCapture {
public:
    // qInstallMessageHandler takes a plain function, so the state is static and shared between
    // instances. s_previous has room for one handler, so two captures must not overlap.
    DebugCapture() { s_previous = qInstallMessageHandler(&DebugCapture::handler); }
    ~DebugCapture() { qInstallMessageHandler(s_previous); }
    QStringList lines() const {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    bool has(const QString &prefix) const {
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    // Qt may call this from several threads at once, hence the lock. Messages are not passed on to
    // the previous handler, so they do not show in the test output during a capture.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) {
        QMutexLocker lock(&s_mutex);
        s_lines.append(msg);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// QCoro::waitFor never returns when the task throws; this gives the std::runtime_error's text
// instead (empty when the task succeeded).
template <class T>
QCoro::Task<QString> runtimeErrorOf(QCoro::Task<T> task) {
    // The task is a by-value parameter, so the coroutine frame owns it while it is awaited.
    // Whatever the task throws ends here as a text, a std::runtime_error as its message and other
    // exceptions as a marker, so waitFor can return.
    try {
        co_await task;
    } catch (const std::runtime_error &e) {
        co_return QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("<another exception>");
    }
    co_return QString();
}

}  // namespace

class TestOperationLogService : public QObject {
    Q_OBJECT

    QString logDir(const QTemporaryDir &base) { return base.filePath("operation_logs"); }

private Q_SLOTS:
    void appendsLinesToTheFileOfTheDay() {
        QTemporaryDir base;
        FixedClock clock(localTime(2025, 3, 5, 14, 30, 5));
        OperationLogService service(base.path());
        service.logEvent("b", OperationLogFields{{"s", "0"}, {"bi", "17"}, {"amt", "500"}, {"n", "a|b"}});
        clock.advanceSecs(1);
        service.logEvent("k", OperationLogFields{{"id", "5"}, {"s", "2"}, {"cd", "100001"}, {"mg", "记录不存在"}});
        QCoro::waitFor(service.flush());

        const QString file = logDir(base) + "/operation_log_2025-03-05.log";
        const QByteArray expected = "143005|b|s=0|bi=17|amt=500|n=a\\|b\n"
                                    "143006|k|id=5|s=2|cd=100001|mg=" + QString("记录不存在").toUtf8() + "\n";
        QCOMPARE(readBytes(file), expected);
        QCOMPARE(QCoro::waitFor(service.logFileForDate(QDate(2025, 3, 5))), std::optional<QString>(file));
        QCOMPARE(QCoro::waitFor(service.logFileForDate(QDate(2025, 3, 4))), std::nullopt);
        QCOMPARE(QCoro::waitFor(service.readPlaintextForDate(QDate(2025, 3, 5))), QString::fromUtf8(expected));
        QCOMPARE(QCoro::waitFor(service.readPlaintextForDate(QDate(2025, 3, 4))), QString());
    }

    void switchesFileAtMidnight_data() {
        QTest::addColumn<QDateTime>("lastSecond");
        QTest::addColumn<QString>("dayBefore");
        QTest::addColumn<QString>("dayAfter");
        QTest::newRow("month end") << localTime(2025, 2, 28, 23, 59, 59) << "2025-02-28" << "2025-03-01";
        QTest::newRow("year end") << localTime(2024, 12, 31, 23, 59, 59) << "2024-12-31" << "2025-01-01";
    }
    void switchesFileAtMidnight() {
        QFETCH(QDateTime, lastSecond);
        QFETCH(QString, dayBefore);
        QFETCH(QString, dayAfter);
        QTemporaryDir base;
        FixedClock clock(lastSecond);
        OperationLogService service(base.path());
        service.logEvent("a", {{"s", "0"}});
        // Written only after midnight: still filed under the day of its own time.
        clock.advanceSecs(2);
        service.logEvent("a", {{"s", "1"}});
        QCoro::waitFor(service.flush());

        QCOMPARE(readBytes(logDir(base) + "/operation_log_" + dayBefore + ".log"), QByteArray("235959|a|s=0\n"));
        QCOMPARE(readBytes(logDir(base) + "/operation_log_" + dayAfter + ".log"), QByteArray("000001|a|s=1\n"));
    }

    void keepsOrderOfManyQuickEvents() {
        QTemporaryDir base;
        FixedClock clock(localTime(2025, 3, 5, 10, 0, 0));
        OperationLogService service(base.path());
        for (int i = 0; i < 1000; ++i)
            service.logEvent("b", {{"s", "0"}, {"id", QString::number(i)}});
        // No explicit flush: reading waits for what was logged before it.
        const QString text = QCoro::waitFor(service.readPlaintextForDate(QDate(2025, 3, 5)));
        const QStringList lines = text.split(u'\n');
        // Each line ends in a line break, so splitting 1000 lines gives 1001 parts with an empty
        // last one.
        QCOMPARE(lines.size(), 1001);
        QCOMPARE(lines.last(), QString());
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(lines.at(i), "100000|b|s=0|id=" + QString::number(i));
    }

    void retentionCutoff_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("cutoff");
        // The cutoff is two months back, with the day lowered to fit a shorter month: 30 April
        // gives 29 or 28 February. It has to be one step of two months, as going from 31 March by
        // way of February would end on 29 January instead of the 31st.
        QTest::newRow("31 Mar") << QDate(2024, 3, 31) << QDate(2024, 1, 31);
        QTest::newRow("30 Apr, leap Feb") << QDate(2024, 4, 30) << QDate(2024, 2, 29);
        QTest::newRow("30 Apr, common Feb") << QDate(2023, 4, 30) << QDate(2023, 2, 28);
        QTest::newRow("31 Dec") << QDate(2023, 12, 31) << QDate(2023, 10, 31);
        QTest::newRow("15 Jan") << QDate(2024, 1, 15) << QDate(2023, 11, 15);
        QTest::newRow("10 Feb") << QDate(2024, 2, 10) << QDate(2023, 12, 10);
    }
    void retentionCutoff() {
        QFETCH(QDate, today);
        QFETCH(QDate, cutoff);
        QCOMPARE(OperationLogService::retentionCutoff(today), cutoff);
    }

    void initDeletesOnlyOldLogFiles() {
        QTemporaryDir base;
        const QString dir = logDir(base);
        QVERIFY(QDir().mkpath(dir));
        // The clock below stands at 31 March 2024, so the cutoff is 31 January and files dated
        // before it must go. The date in the name decides: these files have just been written, so
        // judging by modification time would spare them.
        const QStringList gone = {"operation_log_2024-01-30.log", "operation_log_2023-12-31.log"};
        const QStringList kept = {"operation_log_2024-01-31.log",  // the cutoff day itself
                                  "operation_log_2024-03-31.log", "operation_log_x.log",
                                  "operation_log_2024-1-5.log",   "operation_log_2024-01-01.log.bak",
                                  "notes.txt"};
        for (const QString &name : gone + kept)
            writeBytes(dir + u'/' + name, "000000|a\n");
        // Its date lies well before the cutoff, yet init must leave it alone, since it removes
        // files and not folders.
        QVERIFY(QDir().mkpath(dir + "/operation_log_2023-01-01.log"));  // a folder named like a log

        FixedClock clock(localTime(2024, 3, 31, 8, 0, 0));
        OperationLogService service(base.path());
        QCoro::waitFor(service.init());

        for (const QString &name : gone)
            QVERIFY2(!QFile::exists(dir + u'/' + name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(dir + u'/' + name), qPrintable(name));
        QVERIFY(QFileInfo(dir + "/operation_log_2023-01-01.log").isDir());
    }

    void listsLogFilesAndDays() {
        QTemporaryDir base;
        const QString dir = logDir(base);
        QVERIFY(QDir().mkpath(dir));
        for (const char *name : {"operation_log_2025-03-04.log", "operation_log_2025-02-27.log",
                                 "operation_log_x.log", "operation_log_2025-03-01.log.bak", "other.log"})
            writeBytes(dir + u'/' + QString::fromUtf8(name), "000000|a\n");
        QVERIFY(QDir().mkpath(dir + "/operation_log_2025-03-03.log"));

        FixedClock clock(localTime(2025, 3, 5, 9, 0, 0));
        OperationLogService service(base.path());
        service.logEvent("a", {{"s", "0"}});  // today's file appears before the listing
        // Names are sorted backwards, which puts the newest day first and operation_log_x.log
        // ahead of the dated ones, as x sorts after the digits. The .bak file, other.log and the
        // folder are left out.
        QCOMPARE(QCoro::waitFor(service.listLogFiles()),
                 QStringList({dir + "/operation_log_x.log", dir + "/operation_log_2025-03-05.log",
                              dir + "/operation_log_2025-03-04.log", dir + "/operation_log_2025-02-27.log"}));
        QCOMPARE(QCoro::waitFor(service.listAvailableDates()),
                 QList<QDate>({QDate(2025, 3, 5), QDate(2025, 3, 4), QDate(2025, 2, 27)}));
    }

    void dateFromLogFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QDate>("day");  // invalid: no day
        QTest::newRow("log file") << "/x/operation_log_2025-03-05.log" << QDate(2025, 3, 5);
        QTest::newRow("bare name") << "operation_log_2024-02-29.log" << QDate(2024, 2, 29);
        QTest::newRow("no date") << "operation_log_x.log" << QDate();
        QTest::newRow("short date") << "operation_log_2024-1-5.log" << QDate();
        // The pattern fits, but 2023 had no 29 February, so the digits must also form a real date.
        QTest::newRow("out of range") << "operation_log_2023-02-29.log" << QDate();
        QTest::newRow("other suffix") << "operation_log_2024-01-01.log.bak" << QDate();
        QTest::newRow("other prefix") << "log_2024-01-01.log" << QDate();
    }
    void dateFromLogFile() {
        QFETCH(QString, file);
        QFETCH(QDate, day);
        const auto got = OperationLogService::dateFromLogFile(file);
        QCOMPARE(got.value_or(QDate()), day);
    }

    void uncreatableFolderDisablesOnlyTheLog() {
        QTemporaryDir base;
        const QString blocker = base.filePath("file");
        writeBytes(blocker, "x");
        // Made before the service and outside its block, so it also catches what the service logs
        // while it is being destroyed.
        DebugCapture debug;
        FixedClock clock(localTime(2025, 3, 5, 9, 0, 0));
        {
            OperationLogService service(blocker);  // operation_logs would be under a regular file
            // init must finish normally although the folder cannot be made, and the calls after it
            // must end with empty results. An exception here would leave waitFor waiting.
            QCoro::waitFor(service.init());
            service.logEvent("b", {{"s", "0"}});
            QCoro::waitFor(service.flush());
            QCOMPARE(QCoro::waitFor(service.listAvailableDates()), QList<QDate>());
            QCOMPARE(QCoro::waitFor(service.readPlaintextForDate(QDate(2025, 3, 5))), QString());
        }
        QVERIFY(debug.has("OperationLog init failed: "));
        QVERIFY(!debug.has("OperationLog directory: "));
        QCOMPARE(readBytes(blocker), QByteArray("x"));
    }

    void failedWriteDoesNotStopLaterWrites() {
        QTemporaryDir base;
        QVERIFY(QDir().mkpath(logDir(base) + "/operation_log_2025-03-05.log"));  // a folder in the way
        DebugCapture debug;
        FixedClock clock(localTime(2025, 3, 5, 23, 59, 59));
        OperationLogService service(base.path());
        service.logEvent("a", {{"s", "0"}});
        // One second later it is midnight, so the second event goes to the file of 6 March, which
        // nothing blocks.
        clock.advanceSecs(1);
        service.logEvent("a", {{"s", "1"}});
        QCoro::waitFor(service.flush());
        QVERIFY(debug.has("OperationLog write failed: "));
        QCOMPARE(readBytes(logDir(base) + "/operation_log_2025-03-06.log"), QByteArray("000000|a|s=1\n"));
    }

    void recreatesARemovedFolder() {
        QTemporaryDir base;
        FixedClock clock(localTime(2025, 3, 5, 9, 0, 0));
        OperationLogService service(base.path());
        QCoro::waitFor(service.init());
        // The folder made by init is gone by the time the event is written, so a write has to
        // create it again and cannot rely on init.
        QVERIFY(QDir(logDir(base)).removeRecursively());
        service.logEvent("a", {{"s", "0"}});
        QCOMPARE(QCoro::waitFor(service.readPlaintextForDate(QDate(2025, 3, 5))), QString("090000|a|s=0\n"));
    }

    void readOfInvalidUtf8Fails() {
        QTemporaryDir base;
        QVERIFY(QDir().mkpath(logDir(base)));
        // The bytes ff and fe do not occur in valid UTF-8. Reading must report them as an error
        // and not hand out text with replacement characters.
        writeBytes(logDir(base) + "/operation_log_2025-03-05.log", "090000|a|mg=\xff\xfe\n");
        FixedClock clock(localTime(2025, 3, 5, 9, 0, 0));
        OperationLogService service(base.path());
        const QString error = QCoro::waitFor(runtimeErrorOf(service.readPlaintextForDate(QDate(2025, 3, 5))));
        QVERIFY2(error.startsWith("not valid UTF-8: "), qPrintable(error));
    }

    void destructorWritesWhatIsQueued() {
        QTemporaryDir base;
        FixedClock clock(localTime(2025, 3, 5, 9, 0, 0));
        {
            OperationLogService service(base.path());
            // No flush follows. Lines may still be queued when the block ends, and the destructor
            // has to write them before it returns, since the file is read right after.
            for (int i = 0; i < 50; ++i)
                service.logEvent("p", {{"s", "0"}});
        }
        QCOMPARE(readBytes(logDir(base) + "/operation_log_2025-03-05.log").count('\n'), 50);
    }

    // The facade writes through the shared service; page names and taps never reach the file.
    void facadeWritesOnlyEvents() {
        TestStore store;
        FixedClock clock(localTime(2025, 3, 5, 14, 30, 5));
        QCoro::waitFor(OperationLog::init());
        OperationLog::appStart();
        OperationLog::pageEnter("HomePage");
        OperationLogTapDetector().tapped(QPointF(10, 20), "保存");
        OperationLog::event("z", {{"s", "0"}, {"id", "9"}});
        // The comparison is with the whole text of the day, so a stray line from the start, page
        // or tap calls would fail it.
        const QString text = QCoro::waitFor(OperationLogService::instance().readPlaintextForDate(QDate(2025, 3, 5)));
        QCOMPARE(text, QString("143005|z|s=0|id=9\n"));
        // Test runs stay out of the user's documents.
        const auto file = QCoro::waitFor(OperationLogService::instance().logFileForDate(QDate(2025, 3, 5)));
        QVERIFY(file.has_value());
        QVERIFY(file->startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }
};

// Even the tap test gets by with a core application, as QPointF belongs to QtCore.
QTEST_GUILESS_MAIN(TestOperationLogService)
#include "tst_operation_log_service.moc"
