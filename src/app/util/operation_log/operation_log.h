#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "util/operation_log/operation_log_codec.h"

// What the rest of the app calls to write the local operation log. Nothing here fails its caller.
class OperationLog {
public:
    // Prepares the log folder and deletes old files; a failure only disables the log.
    static QCoro::Task<> init();
    // Makes sure the log service exists; writes no line.
    static void appStart();
    // One line with the current local time, the code and the fields; written later, in call order.
    static void event(const QString &code, const OperationLogFields &fields);
    // Page names are reported here but never written.
    static void pageEnter(const QString &pageName);
};
