#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>

#include <memory>

// Puts Qt's standard locations into test mode and wipes the app-data, config and documents
// folders the app would use, so each test starts from an empty store and no stale files.
#include "util/toast.h"

// Records the toasts a test causes instead of showing them.
class RecordingToast : public ToastPresenter {
public:
    void show(const QString &text) override { shown << text; }
    // The latest toast, "" before the first: safe to poll while waiting for one.
    QString lastShown() const { return shown.isEmpty() ? QString() : shown.last(); }
    // The toasts that begin with `prefix` (a message followed by what it is about).
    QStringList starting(const QString &prefix) const {
        QStringList out;
        for (const QString &t : shown) {
            if (t.startsWith(prefix))
                out << t;
        }
        return out;
    }
    QStringList shown;
};

class TestStore {
public:
    TestStore();
    ~TestStore();
    static void wipe();
};

// Fixes Clock::now() to a given instant until destroyed; advance() moves it.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &at);
    ~FixedClock();
    void set(const QDateTime &at);
    void advanceSecs(qint64 secs);
    QDateTime now() const { return *m_now; }

private:
    std::shared_ptr<QDateTime> m_now;
};

// A local (Asia/Shanghai in the test environment) date-time from its parts.
QDateTime localTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
