#pragma once

#include <QString>

#include <functional>

// Wraps a root screen (loading, splash, home, login) and reports its page name: once after the
// first frame that follows its creation, and again whenever it is rebuilt with another name.
class OperationLogHomeTracker {
public:
    using Reporter = std::function<void(const QString &pageName)>;

    // The default reporter is OperationLog::pageEnter.
    explicit OperationLogHomeTracker(const QString &pageName, Reporter reporter = {});

    // Called after each painted frame; only the first one reports.
    void frameShown();
    void rebuilt(const QString &pageName);

    const QString &pageName() const { return m_pageName; }

private:
    QString m_pageName;
    Reporter m_reporter;
    bool m_firstFrameReported = false;
};
