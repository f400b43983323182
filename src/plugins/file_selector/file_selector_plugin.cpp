/*
 * Shows Qt's file dialogs for saving and opening, over the application's active window. Both join
 * the name filters with ";;", the separator QFileDialog expects, and pass a cancelled dialog on as
 * an empty result.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

DialogFileSelector::DialogFileSelector(QObject *parent) : QObject(parent) {}

QString DialogFileSelector::saveFilePath(const QString &suggestedName, const QStringList &nameFilters) {
    // "a.csv" starts the dialog at a.csv in the documents folder; an absolute name would replace
    // the folder.
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(suggestedName);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), start,
                                        nameFilters.join(QStringLiteral(";;")));
}

QStringList DialogFileSelector::openFilePaths(const QStringList &nameFilters, bool multiple) {
    const QString filter = nameFilters.join(QStringLiteral(";;"));
    if (multiple)
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), QString(), QString(), filter);
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter);
    // Cancelling gives an empty string, which must become an empty list, not a list with one empty
    // path.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar) {
    registrar->addService(QLatin1String(FileSelector::kServiceName), new DialogFileSelector);
}
