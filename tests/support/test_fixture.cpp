#include "support/test_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest/QTest>

#include <algorithm>

#include "common/clock.h"
#include "common/mo_storage.h"
#include "support/net_fixture.h"
#include "util/operation_log/operation_log_service.h"

void settleReplies(int timeoutMs) {
    const auto inFlight = [] {
        const auto replies = QCoreApplication::instance()->findChildren<QNetworkReply *>();
        return std::any_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isRunning(); });
    };
    QElapsedTimer timer;
    timer.start();
    while (inFlight() && timer.elapsed() < timeoutMs)
        QTest::qWait(1);
    // A reply's decode runs on the pool and comes back through the event loop, which may start
    // more of the same; a few rounds reach the end of such chains.
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone(timeoutMs);
        QCoreApplication::sendPostedEvents();
        QTest::qWait(1);
    }
}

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
    if (o.store || o.operationLog)
        QStandardPaths::setTestModeEnabled(true);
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
    if (o.toasts)
        m_toastPresenter.emplace(&Toast::setPresenter, &toast);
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
    m_toastPresenter.reset();
    container.reset();
    m_tickerFactory.reset();
    api.reset();
    if (store) {
        MoStorage::closeForTesting();
        store.reset();
    }
}
