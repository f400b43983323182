/*
 * Asks the user for a target through the file-selector plugin and then copies the source file
 * there. The dialog comes first, so a cancelled one leaves the source unread.
 */
#include "util/desktop_save_dialog.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

#include "common/app_plugins.h"
#include "plugins/file_selector/file_selector.h"

namespace {

// In the coroutine below the exception is kept in the task and reaches the caller when it awaits
// the result.
[[noreturn]] void fail(const QString &what) { throw std::runtime_error(what.toStdString()); }

}  // namespace

QCoro::Task<bool> DesktopSaveDialog::copyToChosenPath(QString sourcePath, QString suggestedName) {
    auto *selector = AppPlugins::service<FileSelector>(QString::fromLatin1(FileSelector::kServiceName));
    if (!selector)
        fail(QStringLiteral("no file selector"));
    const QString target = selector->saveFilePath(suggestedName, {});
    if (target.isEmpty())
        co_return false;

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    // The whole file is held in memory during the copy.
    const QByteArray bytes = source.readAll();
    source.close();

    // Written beside the target and renamed over it, so a failed write leaves no partial file.
    QSaveFile out(target);
    // A short write counts as a failure too. Without a successful commit() QSaveFile discards its
    // temporary file and an existing target keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    co_return true;
}
