/*
 * Builds the app-wide state a test asks for, takes it down again, and puts what is on screen into
 * words for the message of a failed wait. setUp() finishes by installing describeScreen() as the
 * scene of PatientWait, and tearDown() withdraws it first, because it reads members that are about
 * to go. The log reader keeps an offset into the day's text, so lines it has returned do not come
 * back on the next call.
 */
#include "support/test_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest/QTest>

#include <algorithm>

#include "common/clock.h"
#include "common/mo_storage.h"
#include "pages/dialogs/money_write_notice.h"
#include "routers/navigator.h"
#include "support/net_fixture.h"
#include "util/operation_log/operation_log_service.h"
#include "widgets/base_dialog.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"

// Finds replies through the object tree, so only those with the application object above them
// count. `timeoutMs` bounds the first wait and each of the three pool waits separately, so a stuck
// run can take about four times as long. Running out of time is not reported.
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
        // The pool must be done first: only then are its results posted, for the next two lines to
        // deliver.
        QThreadPool::globalInstance()->waitForDone(timeoutMs);
        QCoreApplication::sendPostedEvents();
        QTest::qWait(1);
    }
}

OperationLogReader::OperationLogReader() {
    QStandardPaths::setTestModeEnabled(true);
    // Starts at the end of the present text, so earlier lines of the day are not taken for new
    // ones.
    m_seen = logText().size();
}

QString OperationLogReader::logText() {
    // Lines still queued would be absent from the text read next, and the offset would be too
    // small.
    waitTask(OperationLogService::instance().flush());
    return waitTask(OperationLogService::instance().readPlaintextForDate(Clock::now().date()));
}

QStringList OperationLogReader::newLines() {
    const QString text = logText();
    // With 40 characters seen and 65 in the log now, the last 25 are fresh.
    const QString fresh = text.mid(m_seen);
    m_seen = text.size();
    QStringList lines;
    for (const QString &line : fresh.split(u'\n', Qt::SkipEmptyParts))
        lines.append(line.mid(7));  // "HHmmss|"
    return lines;
}

void TestEnv::setUp() {
    // Without this, a second setUp() would save this object's own scene function as the one to
    // restore.
    tearDown();
    const Options &o = options;
    toast.shown.clear();
    tickers.clear();
    ticker = nullptr;
    if (o.store || o.operationLog)
        QStandardPaths::setTestModeEnabled(true);
    if (o.store) {
        // Closed before the wipe that TestStore does on construction, and opened again only on the
        // emptied folders.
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
            // The caller of the factory owns the ticker. `ticker` and `tickers` only borrow it, so
            // they are valid no longer than its owner keeps it.
            ticker = t.get();
            tickers << ticker;
            return t;
        });
    }
    if (o.operationLog)
        log.emplace();
    m_sceneBefore = std::exchange(PatientWait::scene(), [this] { return describeScreen(); });
}

void TestEnv::tearDown() {
    // Being set is the sign that our scene is installed, even when the function it holds is empty;
    // a second tearDown() therefore leaves the current scene alone.
    if (m_sceneBefore) {
        PatientWait::scene() = std::move(*m_sceneBefore);
        m_sceneBefore.reset();
    }
    log.reset();
    m_toastPresenter.reset();
    // The container goes while the FakeApi still exists, the reverse of the order they were made
    // in.
    container.reset();
    m_tickerFactory.reset();
    api.reset();
    if (store) {
        MoStorage::closeForTesting();
        store.reset();
    }
}

namespace {

// Keeps a text of several lines on one: "a" over "b" becomes 「a / b」.
QString quoted(QString text) { return QStringLiteral("「") + text.replace(QLatin1Char('\n'), QStringLiteral(" / ")) + QStringLiteral("」"); }

QString nameOf(const QWidget *w) {
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return QStringLiteral("label") + quoted(label->text());
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The page's fields as typed, by the names they are read out with, and its money warning.
QString pageSeen(QWidget *page) {
    QStringList seen{nameOf(page)};
    for (QWidget *field : page->findChildren<QWidget *>()) {
        if (!field->isVisible())
            continue;
        const QString name = field->accessibleName().isEmpty() ? QStringLiteral("field") : field->accessibleName();
        if (auto *line = qobject_cast<QLineEdit *>(field))
            seen << name + quoted(line->text());
        else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
            seen << name + quoted(text->toPlainText());
        else if (auto *notice = qobject_cast<MoneyWriteNotice *>(field))
            seen << QStringLiteral("warning") + quoted(notice->text());
    }
    return seen.join(QLatin1Char(' '));
}

QString windowSeen(QWidget *window) {
    QStringList seen;
    if (auto *nav = window->findChild<Navigator *>(); nav && nav->topPage())
        seen << QStringLiteral("page ") + pageSeen(nav->topPage()) + (nav->isAnimating() ? QStringLiteral(" (moving)") : QString());
    OverlayHost *host = OverlayHost::existing(window);
    // A window without a host, or with no layer on it, gives null here and is described as "no
    // dialog".
    if (OverlayLayer *layer = host ? host->topLayer() : nullptr) {
        QStringList texts;
        for (KitText *t : layer->findChildren<KitText *>()) {
            if (!t->text().isEmpty())
                texts << t->text();
        }
        auto *dialog = layer->findChild<BaseDialog *>();
        seen << (dialog ? QStringLiteral("dialog ") : QStringLiteral("layer ")) + quoted(texts.join(QLatin1Char('\n'))) +
                    (layer->isClosing() ? QStringLiteral(" (closing)") : QString());
    } else {
        seen << QStringLiteral("no dialog");
    }
    return nameOf(window) + QStringLiteral(": ") + seen.join(QStringLiteral("; "));
}

// The last `n` of `items`, saying how many there were in all.
QString lastOf(const QStringList &items, qsizetype n, const QString &what) {
    if (items.isEmpty())
        return QStringLiteral("no ") + what;
    // Ten items with `n` 4 give " (last 4 of 10)" and start at index 6; three items give no note
    // and start at 0.
    const QString all = items.size() > n ? QStringLiteral(" (last %1 of %2)").arg(n).arg(items.size()) : QString();
    return what + all + QStringLiteral(": ") + items.mid(std::max<qsizetype>(0, items.size() - n)).join(QStringLiteral(" | "));
}

}  // namespace

QString TestEnv::describeScreen() const {
    QStringList seen;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::ToolTip)
            seen << windowSeen(window);
    }
    QStringList toasts;
    for (const QString &t : toast.shown)
        toasts << quoted(t);
    seen << lastOf(toasts, 4, QStringLiteral("toasts"));
    // Without a FakeApi the requests are left out altogether, whereas an empty list reads "no
    // requests".
    if (api) {
        QStringList requests;
        for (const FakeApiRequest &r : api->requests())
            requests << r.relativePath;
        seen << lastOf(requests, 8, QStringLiteral("requests"));
    }
    return seen.join(QStringLiteral("\n   "));
}
