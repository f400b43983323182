#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "support/patient_waits.h"
#include "pages/sign_in/countdown_notifier.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/seam_guard.h"
#include "support/test_env.h"
#include "util/toast.h"

// A countdown clock the test advances by hand.
class ManualTicker : public CountdownTicker {
public:
    void start(std::function<void()> onTick) override {
        m_onTick = std::move(onTick);
        ++starts;
    }
    void stop() override { m_onTick = {}; }
    bool running() const { return bool(m_onTick); }
    void tick(int n = 1) {
        for (int i = 0; i < n && m_onTick; ++i) {
            auto f = m_onTick;
            f();
        }
    }
    int starts = 0;

private:
    std::function<void()> m_onTick;
};

// Waits until no transfer of the app is in flight any more and what their replies set off (a
// decode on the thread pool, queued calls) has run: after releasing a held reply, the point from
// which the app has seen it.
void settleReplies(int timeoutMs = kPatientWaitMs);

// Reads the operation-log lines of the current day written since it was made or last asked.
class OperationLogReader {
public:
    OperationLogReader();
    // The whole log of the current day, after every queued line was written.
    static QString logText();
    // New lines without their time ("r|s=0|...").
    QStringList newLines();

private:
    qsizetype m_seen = 0;
};

// The one test environment: what a test needs of the app's globals, set up in a fixed order and
// taken down in reverse, also when the test fails midway. Each piece is an option:
//   TestEnv env;                                   // FakeApi, container, toasts
//   TestEnv env({.store = true, .ticker = true});  // plus a fresh store and a manual countdown
class TestEnv {
public:
    struct Options {
        bool store = false;              // a wiped store, MoStorage opened on it
        bool api = true;                 // a FakeApi the request layer points at
        bool container = true;           // a fresh state container...
        bool installContainer = true;    // ...installed as StateContainer::instance()
        bool toasts = true;              // `toast` records what Toast::show shows
        bool ticker = false;             // countdowns get a ManualTicker
        bool operationLog = false;       // `log` reads the lines written from now on
    };

    // Deferred: nothing is set up until setUp() (for fixtures that live as long as the test
    // object and are set up per test function).
    struct Deferred {};

    TestEnv() : TestEnv(Options{}) {}
    explicit TestEnv(const Options &options) : options(options) { setUp(); }
    TestEnv(const Options &options, Deferred) : options(options) {}
    ~TestEnv() { tearDown(); }
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    // Both may be called again: setUp() starts from a clean state, tearDown() of nothing is harmless.
    void setUp();
    void tearDown();

    // What the user sees now, for the message of a failed wait (installed as its scene while set
    // up): each window's top page with its fields and warning, the question over it, the last
    // toasts and the last requests.
    QString describeScreen() const;

    const Options options;
    std::optional<TestStore> store;
    std::unique_ptr<FakeApi> api;
    std::unique_ptr<StateContainer> container;
    RecordingToast toast;
    ManualTicker *ticker = nullptr;   // the last one handed out
    QList<ManualTicker *> tickers;
    std::optional<OperationLogReader> log;

private:
    std::optional<ScopedSeam<ToastPresenter *>> m_toastPresenter;
    std::optional<ScopedSeam<CountdownNotifier::TickerFactory>> m_tickerFactory;
    std::optional<std::function<QString()>> m_sceneBefore;  // set while ours is installed
};
