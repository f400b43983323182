// Linked into every test program on its own (not through test_support), so that it is never
// dropped as unreferenced.
#include <QCoreApplication>

namespace {

// A test program ends straight after its last check; a coroutine whose resumption was queued
// then (a load that settled as the test finished) would be dropped with its frame and read as a
// leak. The application delivers what is still posted before it goes.
void deliverWhatIsStillPosted() {
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
}

void deliverAtExit() { qAddPostRoutine(deliverWhatIsStillPosted); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(deliverAtExit)
