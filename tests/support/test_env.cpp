/*
 * Gives a test an empty store on disk and a clock that moves only when told. Both work through
 * process-wide settings: test mode stays on after the store is gone, while the clock source is
 * reset.
 */
#include "support/test_env.h"

#include <QDir>
#include <QStandardPaths>

#include "common/clock.h"

TestStore::TestStore() {
    QStandardPaths::setTestModeEnabled(true);
    wipe();
}

TestStore::~TestStore() { wipe(); }

void TestStore::wipe() {
    for (auto loc : {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation,
                     QStandardPaths::GenericConfigLocation, QStandardPaths::AppLocalDataLocation}) {
        const QString path = QStandardPaths::writableLocation(loc);
        // Test mode points these under ~/.qttest; never wipe anything outside it.
        if (!path.isEmpty() && path.contains(QLatin1String(".qttest")))
            QDir(path).removeRecursively();
    }
}

FixedClock::FixedClock(const QDateTime &at) : m_now(std::make_shared<QDateTime>(at)) {
    // The source holds its own share of the instant, so set() and advanceSecs() reach it through
    // the pointer without installing it again.
    auto now = m_now;
    Clock::setSource([now] { return *now; });
}

FixedClock::~FixedClock() { Clock::setSource({}); }

void FixedClock::set(const QDateTime &at) { *m_now = at; }

void FixedClock::advanceSecs(qint64 secs) { *m_now = m_now->addSecs(secs); }

QDateTime localTime(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}
