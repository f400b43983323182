#include "support/test_fixture.h"

#include <QStandardPaths>

#include "common/clock.h"
#include "common/mo_storage.h"
#include "support/net_fixture.h"
#include "util/operation_log/operation_log_service.h"
#include "util/other_utils.h"

OperationLogReader::OperationLogReader() {
    QStandardPaths::setTestModeEnabled(true);
    m_seen = logText().size();
}

QString OperationLogReader::logText() {
    waitTask(OperationLogService::instance().flush());
    return waitTask(OperationLogService::instance().readPlaintextForDate(Clock::now().date()));
}

QStringList OperationLogReader::newLines() {
    const QString text = logText();
    const QString fresh = text.mid(m_seen);
    m_seen = text.size();
    QStringList lines;
    for (const QString &line : fresh.split(u'\n', Qt::SkipEmptyParts))
        lines.append(line.mid(7));  // "HHmmss|"
    return lines;
}

void TestEnv::setUp() {
    tearDown();
    const Options &o = options;
    toast.shown.clear();
    tickers.clear();
    ticker = nullptr;
    if (o.store) {
        MoStorage::closeForTesting();
        store.emplace();
        MoStorage::init();
    }
    if (o.api) {
        api = std::make_unique<FakeApi>();
        configureNetFor(*api);
    }
    if (o.container) {
        container = std::make_unique<StateContainer>();
        if (o.installContainer)
            container->installAsInstance();
    }
    if (o.toasts == ToastRecording::Both)
        m_toastService.emplace(&Toast::setPresenter, &toast);
    if (o.toasts != ToastRecording::None)
        m_otherUtilsToast.emplace(&other_utils::setToastPresenter, &toast);
    if (o.ticker) {
        m_tickerFactory.emplace(&CountdownNotifier::setTickerFactory, [this] {
            auto t = std::make_unique<ManualTicker>();
            ticker = t.get();
            tickers << ticker;
            return t;
        });
    }
    if (o.operationLog)
        log.emplace();
}

void TestEnv::tearDown() {
    log.reset();
    m_otherUtilsToast.reset();
    m_toastService.reset();
    container.reset();
    m_tickerFactory.reset();
    api.reset();
    if (store) {
        MoStorage::closeForTesting();
        store.reset();
    }
}
