#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "util/operation_log/operation_log_codec.h"

// The local operation-log files: "operation_log_yyyy-MM-dd.log" per local day in the folder
// `operation_logs`. One writer thread does every file operation in call order, so appends never
// block the caller and lines land in the order they were logged. File-system failures only go to
// the debug output; nothing here throws to a caller except a read of a file that is not UTF-8.
// Coroutines take their parameters by value: a reference could dangle while they are suspended.
class OperationLogService {
public:
    static OperationLogService &instance();

    // `baseFolder` holds the `operation_logs` folder; empty means the user's documents folder (the
    // app-data folder when there is none).
    explicit OperationLogService(const QString &baseFolder = QString());
    // Writes everything still queued before it returns.
    ~OperationLogService();

    OperationLogService(const OperationLogService &) = delete;
    OperationLogService &operator=(const OperationLogService &) = delete;

    // Creates the folder and deletes log files older than two months; a failure is printed and the
    // log stays without a folder (lines are dropped; the next use tries again).
    QCoro::Task<> init();

    // Encodes the line with the current local time at once and queues its append to that day's file.
    void logEvent(const QString &code, const OperationLogFields &fields);

    // Completes when every append queued before the call has been written (or has failed).
    QCoro::Task<> flush();

    // The file of a day when it exists.
    QCoro::Task<std::optional<QString>> logFileForDate(QDate day);
    // Log files of the folder (not recursive), by path, descending.
    QCoro::Task<QStringList> listLogFiles();
    // Days that have a log file, newest first (queued appends are written first).
    QCoro::Task<QList<QDate>> listAvailableDates();
    // The whole file of a day as UTF-8 text, empty when the day has no file (queued appends are
    // written first). A file that is not valid UTF-8 fails with std::runtime_error.
    QCoro::Task<QString> readPlaintextForDate(QDate day);
    QCoro::Task<QString> readPlaintextLogFile(QString file);

    // Page names are not logged.
    void updateCurrentPage(const QString &pageName);

    static QString fileNameForDate(QDate day);
    // The day in a log file's name; nothing for other files and names without a yyyy-MM-dd day.
    static std::optional<QDate> dateFromLogFile(const QString &file);
    // Files of days strictly before this date are deleted at start-up.
    static QDate retentionCutoff(QDate today);

private:
    struct Job {
        QString line;                 // an append when `run` is empty
        QDate day;
        std::function<void()> run;
    };

    template <typename F>
    auto post(F fn);
    void enqueue(Job job);
    void writerLoop();
    void runBatch(std::deque<Job> &batch);
    void appendLines(QDate day, const QByteArray &bytes);
    // Writer thread only: true when the folder is set (creating it and cleaning up when not yet).
    bool ensureFolder(QDate today);
    void cleanUp(QDate today);
    QString resolveBaseFolder() const;

    const QString m_baseFolder;
    QString m_folder;  // writer thread only

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_writer;
};
