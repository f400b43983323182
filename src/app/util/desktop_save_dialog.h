#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Keeps a copy of a file where the user chooses, through the file-selector plugin's save dialog.
class DesktopSaveDialog {
public:
    // True when a copy was written, false when the user cancelled (nothing is written then).
    // A missing file selector, an unreadable source or an unwritable target throws
    // std::runtime_error.
    static QCoro::Task<bool> copyToChosenPath(QString sourcePath, QString suggestedName);
};
