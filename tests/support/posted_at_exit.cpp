// Linked into every test program on its own (not through test_support), so that it is never
// dropped as unreferenced.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// A test program ends straight after its last check; a coroutine whose resumption was queued
// then (a load that settled as the test finished) would be dropped with its frame and read as a
// leak. So would one still waiting for a reply (a check the last screen started, slow on a loaded
// machine): such replies end as cancelled, and their waiters run out with everything else that is
// still posted before the application goes. A request that waited for a free connection starts
// when an aborted one gives its connection back, so this repeats until no reply is left running.
int abortRunningReplies() {
    int aborted = 0;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        for (QNetworkReply *reply : app->findChildren<QNetworkReply *>())
            if (reply->isRunning()) {
                reply->abort();
                ++aborted;
            }
    }
    return aborted;
}

void endWhatIsStillRunning() {
    for (int round = 0; round < 64; ++round) {
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents();
        if (abortRunningReplies() == 0)
            break;
    }
    // The HTTP client's thread is ended while the application can still deliver what it posts on
    // the way out; ended later, with the application's other children, it can leave the thread's
    // connections behind.
    if (QCoreApplication *app = QCoreApplication::instance())
        qDeleteAll(app->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
}

void endAtExit() { qAddPostRoutine(endWhatIsStillRunning); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(endAtExit)
