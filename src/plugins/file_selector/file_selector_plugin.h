/*
 * Declares the file selector built on Qt's dialogs and the function that registers it.
 */
#pragma once

#include <QObject>

#include "engine/api/plugin_registry.h"
#include "plugins/file_selector/file_selector.h"

inline constexpr const char *kFileSelectorPluginName = "FileSelectorPlugin";

class DialogFileSelector : public QObject, public FileSelector {
    Q_OBJECT
    Q_INTERFACES(FileSelector)
public:
    explicit DialogFileSelector(QObject *parent = nullptr);
    /* Blocks until the dialog closes, as openFilePaths() does, so call both on the GUI thread. */
    QString saveFilePath(const QString &suggestedName, const QStringList &nameFilters) override;
    QStringList openFilePaths(const QStringList &nameFilters, bool multiple) override;
};

void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
