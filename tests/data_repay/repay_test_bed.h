#pragma once

// Shared set-up of the repayment, prepayment and loan tests: a FakeApi, a state container of
// their own, captured toasts, and the operation-log lines written since the last look.

#include <QCoreApplication>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <optional>

#include "common/clock.h"
#include "common/session_data_reset.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/operation_log/operation_log_service.h"
#include "util/other_utils.h"
#include "util/toast.h"

class CapturedToasts : public ToastPresenter {
public:
    void show(const QString &text) override { shown << text; }
    QStringList shown;
};

class RepayTestBed {
public:
    RepayTestBed() {
        QStandardPaths::setTestModeEnabled(true);
        configureNetFor(api);
        container.installAsInstance();
        Toast::setPresenter(&toasts);
        m_logSeen = logText().size();
    }
    ~RepayTestBed() {
        Toast::setPresenter(nullptr);
    }

    // The whole log of the current day, after every queued line was written.
    static QString logText() {
        waitTask(OperationLogService::instance().flush());
        return waitTask(OperationLogService::instance().readPlaintextForDate(Clock::now().date()));
    }

    // Lines written since the bed was made or last asked, without their time ("r|s=0|...").
    QStringList newLogLines() {
        const QString text = logText();
        const QString fresh = text.mid(m_logSeen);
        m_logSeen = text.size();
        QStringList lines;
        for (const QString &line : fresh.split(u'\n', Qt::SkipEmptyParts))
            lines.append(line.mid(7));  // "HHmmss|"
        return lines;
    }

    // Logs the account out: every holder of the per-account group starts over.
    void resetAccount() { SessionDataReset::clear(container); }

    // Aborts every transfer in flight, as the network layer does when it gives a request up.
    static void abortTransfers() {
        for (QNetworkReply *reply : QCoreApplication::instance()->findChildren<QNetworkReply *>())
            reply->abort();
    }

    FakeApi api;
    StateContainer container;
    CapturedToasts toasts;

private:
    qsizetype m_logSeen = 0;
};
