#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The desktop's file dialogs.
class FileSelector {
public:
    static constexpr const char *kServiceName = "file_selector";
    virtual ~FileSelector() = default;
    // The path the user chose to save to, or empty when cancelled.
    virtual QString saveFilePath(const QString &suggestedName, const QStringList &nameFilters) = 0;
    // The chosen files, or empty when cancelled.
    virtual QStringList openFilePaths(const QStringList &nameFilters, bool multiple) = 0;
};
Q_DECLARE_INTERFACE(FileSelector, "mirolta.plugins.FileSelector/1")
