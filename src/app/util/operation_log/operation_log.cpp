/*
 * Passes each call on to the shared OperationLogService instance and keeps no state of its own;
 * appStart() merely obtains that instance and discards the reference.
 */
#include "util/operation_log/operation_log.h"

#include "util/operation_log/operation_log_service.h"

QCoro::Task<> OperationLog::init() { return OperationLogService::instance().init(); }

void OperationLog::appStart() { OperationLogService::instance(); }

void OperationLog::event(const QString &code, const OperationLogFields &fields) {
    OperationLogService::instance().logEvent(code, fields);
}

void OperationLog::pageEnter(const QString &pageName) {
    OperationLogService::instance().updateCurrentPage(pageName);
}
