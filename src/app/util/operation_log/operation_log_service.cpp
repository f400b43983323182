/*
 * Turns log calls into lines in daily files and answers questions about those files, with the file
 * work done on one background thread. Callers either queue a line through logEvent or hand post a
 * function and await its future; both go through enqueue into m_jobs, which m_mutex guards.
 * writerLoop swaps the whole queue out and runBatch works through it in order, so a query sees the
 * lines logged before it. m_folder has no lock because only code running on the writer thread
 * touches it, so new code that needs it must go through post.
 */
#include "util/operation_log/operation_log_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>
#include <QStringDecoder>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "common/clock.h"

namespace {

const QString kFolderName = QStringLiteral("operation_logs");
const QString kPrefix = QStringLiteral("operation_log_");
const QString kSuffix = QStringLiteral(".log");

bool isLogFileName(const QString &name) {
    return name.startsWith(kPrefix) && name.endsWith(kSuffix);
}

void debugLine(const QString &text) { qDebug().noquote() << text; }

}  // namespace

OperationLogService &OperationLogService::instance() {
    static OperationLogService service;
    return service;
}

// m_writer is the last member declared in the class, so the queue, mutex and flag exist before the
// thread starts using them; moving it up would let writerLoop run on unconstructed members.
OperationLogService::OperationLogService(const QString &baseFolder)
    : m_baseFolder(baseFolder), m_writer([this] { writerLoop(); }) {}

OperationLogService::~OperationLogService() {
    {
        // Setting the flag under the mutex keeps it from changing between the writer's check of
        // its wait condition and its going to sleep, where the notify would be lost and join would
        // hang.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

// Runs `fn` on the writer thread after everything queued before; its result or exception comes
// back through the future.
template <typename F>
auto OperationLogService::post(F fn) {
    using R = std::invoke_result_t<F>;
    // std::function needs a copyable callable and QPromise can only be moved, so the promise sits
    // behind a shared_ptr. For the same reason fn itself must be copyable.
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    Job job;
    job.run = [promise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
            } else {
                promise->addResult(fn());
            }
        } catch (...) {
            // An exception leaving the thread function would end the process, so it is handed to
            // the awaiting coroutine instead.
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    enqueue(std::move(job));
    return future;
}

void OperationLogService::enqueue(Job job) {
    bool wasEmpty;
    {
        std::lock_guard lock(m_mutex);
        // Read before the push and under the same lock; a non-empty queue means an earlier wake-up
        // has yet to be acted on.
        wasEmpty = m_jobs.empty();
        m_jobs.push_back(std::move(job));
    }
    // The writer takes the whole queue at once; it only sleeps when the queue is empty.
    if (wasEmpty)
        m_wake.notify_one();
}

void OperationLogService::writerLoop() {
    for (;;) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(m_mutex);
            // The condition is checked before sleeping, so jobs queued while a batch was running
            // are picked up without another notify. It also absorbs spurious wake-ups.
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;  // stopping, and everything queued is written
            batch.swap(m_jobs);
        }
        // The lock is released by now, so callers can queue more lines while this batch is being
        // written.
        runBatch(batch);
    }
}

void OperationLogService::runBatch(std::deque<Job> &batch) {
    // Consecutive appends of one day go to the file in one open/write/close.
    QByteArray bytes;
    QDate day;
    auto writePending = [&] {
        if (!bytes.isEmpty())
            appendLines(day, bytes);
        bytes.clear();
    };
    for (Job &job : batch) {
        if (job.run) {
            // Lines ahead of this job must be in their file before it runs; flush and the readers
            // depend on it. For line, line, flush, line, the first two share one write, the flush
            // job runs, and the last line gets a write of its own.
            writePending();
            job.run();
            continue;
        }
        // For the first line of a batch day is still the null date, so this is true, but bytes is
        // empty and nothing is written.
        if (job.day != day)
            writePending();
        day = job.day;
        bytes.append(job.line.toUtf8());
        bytes.append('\n');
    }
    writePending();
}

void OperationLogService::appendLines(QDate day, const QByteArray &bytes) {
    // The line's own day serves as today if the folder is set up here, so the clean-up cutoff is
    // then counted from that day.
    if (!ensureFolder(day))
        return;  // no folder: the lines are dropped
    // The folder may have been removed while the app runs; losing every later line is worse.
    if (!QFileInfo(m_folder).isDir())
        QDir().mkpath(m_folder);
    QFile file(m_folder + u'/' + fileNameForDate(day));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        debugLine(QStringLiteral("OperationLog write failed: ") + file.errorString() + u'\n');
        return;
    }
    // QFile buffers writes, so a full disk may show only at the flush; both results are checked.
    // Failed bytes are reported and not queued again.
    if (file.write(bytes) != bytes.size() || !file.flush())
        debugLine(QStringLiteral("OperationLog write failed: ") + file.errorString() + u'\n');
    file.close();
}

QString OperationLogService::resolveBaseFolder() const {
    if (!m_baseFolder.isEmpty())
        return m_baseFolder;
    // Qt's test mode redirects the app-data folders but not the documents folder; keep test runs
    // out of the user's real documents.
    if (!QStandardPaths::isTestModeEnabled()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            return documents;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool OperationLogService::ensureFolder(QDate today) {
    // Once set, the folder is kept for the life of the service, so clean-up runs once. After a
    // failure m_folder is still empty and the next call starts over.
    if (!m_folder.isEmpty())
        return true;
    const QString base = resolveBaseFolder();
    if (base.isEmpty()) {
        debugLine(QStringLiteral("OperationLog init failed: no documents or app-data folder\n"));
        return false;
    }
    const QString path = QDir(base).filePath(kFolderName);
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        debugLine(QStringLiteral("OperationLog init failed: cannot create folder ") + path + u'\n');
        return false;
    }
    // Must be set before cleanUp, which reads m_folder. A failed clean-up does not undo it, so
    // logging goes on.
    m_folder = path;
    debugLine(QStringLiteral("OperationLog directory: ") + path);
    cleanUp(today);
    return true;
}

QDate OperationLogService::retentionCutoff(QDate today) {
    int year = today.year();
    // Going back two months can cross a year: January gives 1 - 2 = -1, which the loop turns into
    // November of the year before.
    int month = today.month() - 2;
    while (month < 1) {
        month += 12;
        year -= 1;
    }
    // The target month may be shorter: 30 April 2023 would give 30 February, which is clamped to
    // 28 February.
    const int lastDay = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::clamp(today.day(), 1, lastDay));
}

void OperationLogService::cleanUp(QDate today) {
    const QDate cutoff = retentionCutoff(today);
    const QDir dir(m_folder);
    if (!dir.exists()) {
        debugLine(QStringLiteral("OperationLog cleanup failed: folder is gone ") + m_folder);
        return;
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const auto day = dateFromLogFile(entry.fileName());
        // Names without a valid day are kept, so unrelated files in the folder survive. If today
        // is 15 March the cutoff is 15 January: the file of the 14th goes and that of the 15th
        // stays.
        if (!day || *day >= cutoff)
            continue;
        QFile file(entry.absoluteFilePath());
        if (!file.remove()) {
            // Stop at the first failure; files not reached yet stay.
            debugLine(QStringLiteral("OperationLog cleanup failed: ") + file.errorString());
            return;
        }
    }
}

// GCC 12 can destroy temporaries of a co_await expression twice; every future and task below is
// named before it is awaited.

QCoro::Task<> OperationLogService::init() {
    const QDate today = Clock::now().date();
    // ensureFolder reports failure through its result, which is dropped here, so init completes
    // normally even when there is no folder.
    QFuture<void> done = post([this, today] { ensureFolder(today); });
    co_await done;
}

void OperationLogService::logEvent(const QString &code, const OperationLogFields &fields) {
    // The line's day is the day of its own time, so a line logged just before midnight never lands
    // in the next day's file.
    const QDateTime now = Clock::now();
    Job job;
    // Encoding happens on the calling thread, so the fields need not outlive the call. Leaving run
    // empty marks the job as an append.
    job.line = OperationLogCodec::encode(now, code, fields);
    job.day = now.date();
    enqueue(std::move(job));
}

QCoro::Task<> OperationLogService::flush() {
    // An empty job is enough: runBatch writes the pending lines before running it, so the future
    // completes after them.
    QFuture<void> done = post([] {});
    co_await done;
}

QCoro::Task<std::optional<QString>> OperationLogService::logFileForDate(QDate day) {
    const QDate today = Clock::now().date();
    QFuture<std::optional<QString>> found = post([this, today, day]() -> std::optional<QString> {
        // ensureFolder is asked first, so a mere query can be what creates the folder and triggers
        // the clean-up.
        if (!ensureFolder(today) || !day.isValid())
            return std::nullopt;
        const QString path = m_folder + u'/' + fileNameForDate(day);
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        return path;
    });
    std::optional<QString> file = co_await found;
    co_return file;
}

QCoro::Task<QStringList> OperationLogService::listLogFiles() {
    const QDate today = Clock::now().date();
    QFuture<QStringList> listed = post([this, today] {
        QStringList out;
        if (!ensureFolder(today) || !QFileInfo(m_folder).isDir())
            return out;
        const QFileInfoList entries = QDir(m_folder).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            if (entry.isFile() && isLogFileName(entry.fileName()))
                out.append(entry.absoluteFilePath());
        }
        // The paths share one folder and the dates are zero-padded, so among dated files
        // descending text order puts the newest day first.
        std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a > b; });
        return out;
    });
    QStringList files = co_await listed;
    co_return files;
}

QCoro::Task<QList<QDate>> OperationLogService::listAvailableDates() {
    QCoro::Task<QStringList> listing = listLogFiles();
    const QStringList files = co_await listing;
    QList<QDate> days;
    for (const QString &file : files) {
        // listLogFiles checks only prefix and suffix, so a file such as operation_log_old.log gets
        // this far and is skipped here.
        if (const auto day = dateFromLogFile(file))
            days.append(*day);
    }
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    co_return days;
}

namespace {

QString readUtf8File(const QString &path) {
    QFile file(path);
    // A missing file reads as empty text, while one that exists but cannot be opened throws.
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly)) {
        const QString error = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString();
        throw std::runtime_error(error.toStdString());
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode does its work on conversion to QString, so the explicit type matters: with auto,
    // hasError would be asked before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        const QString error = QStringLiteral("not valid UTF-8: ") + path;
        throw std::runtime_error(error.toStdString());
    }
    return text;
}

}  // namespace

QCoro::Task<QString> OperationLogService::readPlaintextForDate(QDate day) {
    // Queued after every append logged so far, so the text includes them.
    QCoro::Task<std::optional<QString>> finding = logFileForDate(day);
    const std::optional<QString> file = co_await finding;
    if (!file)
        co_return QString();
    QCoro::Task<QString> reading = readPlaintextLogFile(*file);
    QString text = co_await reading;
    co_return text;
}

QCoro::Task<QString> OperationLogService::readPlaintextLogFile(QString file) {
    // Going through post keeps the read off the calling thread and in order with the appends, so
    // it does not overlap a batch being written.
    QFuture<QString> read = post([file] { return readUtf8File(file); });
    QString text = co_await read;
    co_return text;
}

void OperationLogService::updateCurrentPage(const QString &pageName) { Q_UNUSED(pageName); }

QString OperationLogService::fileNameForDate(QDate day) {
    return kPrefix + day.toString(Qt::ISODate) + kSuffix;
}

std::optional<QDate> OperationLogService::dateFromLogFile(const QString &file) {
    const QString name = QFileInfo(file).fileName();
    if (!isLogFileName(name))
        return std::nullopt;
    // The prefix has 14 characters and the suffix 4, so operation_log_2024-03-09.log, 28 long,
    // leaves the 10 characters of the date.
    const QString middle = name.mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Only the yyyy-MM-dd form the writer uses; out-of-range numbers give no day.
    if (middle.size() != 10 || middle[4] != u'-' || middle[7] != u'-')
        return std::nullopt;
    // toInt accepts a sign, so "+202" would pass as a year; checking each digit first rules that
    // out.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (middle[i] < u'0' || middle[i] > u'9')
            return std::nullopt;
    }
    // QDate rejects impossible days: 2024-02-30 passes the digit checks but comes back invalid.
    const QDate day(middle.left(4).toInt(), middle.mid(5, 2).toInt(), middle.mid(8, 2).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}
