#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "common/book_info.h"
#include "common/mo_storage.h"
#include "common/user_info.h"
#include "login/countdown_notifier.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/other_utils.h"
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

inline UserInfo authSampleUser(qint64 type = 1) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.mobile = QStringLiteral("13900002222");
    u.user_type = type;
    u.book_id = 8;
    u.token = QStringLiteral("tok-new");
    return u;
}

inline BookInfo authSampleBook() {
    BookInfo b;
    b.id = 8;
    b.book_name = QStringLiteral("八号账本");
    return b;
}

// Store, fake server, state container, recorded toasts and a hand-driven countdown clock.
struct AuthFixture {
    std::optional<TestStore> store;
    std::unique_ptr<FakeApi> api;
    std::unique_ptr<StateContainer> container;
    RecordingToast toast;
    ManualTicker *ticker = nullptr;  // the last one handed out
    QList<ManualTicker *> tickers;

    void setUp() {
        MoStorage::closeForTesting();
        store.emplace();
        MoStorage::init();
        api = std::make_unique<FakeApi>();
        configureNetFor(*api);
        container = std::make_unique<StateContainer>();
        container->installAsInstance();
        Toast::setPresenter(&toast);
        toast.shown.clear();
        tickers.clear();
        ticker = nullptr;
        CountdownNotifier::setTickerFactory([this] {
            auto t = std::make_unique<ManualTicker>();
            ticker = t.get();
            tickers << ticker;
            return t;
        });
    }
    void tearDown() {
        Toast::setPresenter(nullptr);
        container.reset();
        CountdownNotifier::setTickerFactory({});
        api.reset();
        MoStorage::closeForTesting();
        store.reset();
    }
};
