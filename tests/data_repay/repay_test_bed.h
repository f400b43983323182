#pragma once

// Shared set-up of the repayment, prepayment and loan tests: a FakeApi, a state container of
// their own, captured toasts, and the operation-log lines written since the last look.

#include <QCoreApplication>
#include <QNetworkReply>
#include <QStringList>

#include "common/clock.h"
#include "common/session_data_reset.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "util/operation_log/operation_log_service.h"
#include "util/other_utils.h"

class RepayTestBed : public TestEnv {
public:
    RepayTestBed() : TestEnv({.operationLog = true}) {}

    // The whole log of the current day, after every queued line was written.
    static QString logText() { return OperationLogReader::logText(); }

    // Lines written since the bed was made or last asked, without their time ("r|s=0|...").
    QStringList newLogLines() { return log->newLines(); }

    // Logs the account out: every holder of the per-account group starts over.
    void resetAccount() { SessionDataReset::clear(container); }

    // Aborts every transfer in flight, as the network layer does when it gives a request up.
    static void abortTransfers() {
        for (QNetworkReply *reply : QCoreApplication::instance()->findChildren<QNetworkReply *>())
            reply->abort();
    }

    FakeApi &api = *TestEnv::api;
    StateContainer &container = *TestEnv::container;
    RecordingToast &toasts = toast;
};
