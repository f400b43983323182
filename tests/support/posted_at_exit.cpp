// Linked into every test program on its own (not through test_support), so that it is never
// dropped as unreferenced.
#include <QCoreApplication>
#include <QNetworkReply>

namespace {

// A test program ends straight after its last check; a coroutine whose resumption was queued
// then (a load that settled as the test finished) would be dropped with its frame and read as a
// leak. So would one still waiting for a reply (a check the last screen started, slow on a loaded
// machine): such replies end as cancelled, and their waiters run out with everything else that is
// still posted before the application goes.
void endWhatIsStillRunning() {
    if (QCoreApplication *app = QCoreApplication::instance()) {
        for (QNetworkReply *reply : app->findChildren<QNetworkReply *>())
            if (reply->isRunning())
                reply->abort();
    }
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
}

void endAtExit() { qAddPostRoutine(endWhatIsStillRunning); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(endAtExit)
