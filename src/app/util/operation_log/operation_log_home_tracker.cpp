/*
 * Reports a page name through the injected reporter on the first frame and on each change of name,
 * remembering the last name to ignore rebuilds that keep it.
 */
#include "util/operation_log/operation_log_home_tracker.h"

#include "util/operation_log/operation_log.h"

OperationLogHomeTracker::OperationLogHomeTracker(const QString &pageName, Reporter reporter)
    : m_pageName(pageName),
      m_reporter(reporter ? std::move(reporter) : Reporter(&OperationLog::pageEnter)) {}

void OperationLogHomeTracker::frameShown() {
    if (m_firstFrameReported)
        return;
    // Set before the reporter runs, so a nested call from it cannot report the first frame again.
    m_firstFrameReported = true;
    m_reporter(m_pageName);
}

void OperationLogHomeTracker::rebuilt(const QString &pageName) {
    if (pageName == m_pageName)
        return;
    m_pageName = pageName;
    m_reporter(m_pageName);
}
