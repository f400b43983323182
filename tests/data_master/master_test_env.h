#pragma once

#include <QStringList>

#include <memory>

#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "support/test_env.h"

// Records every toast, from either toast service.
// A FakeApi the request layer talks to, a fresh state container and recorded toasts.
struct MasterTestEnv {
    std::unique_ptr<FakeApi> api;
    std::unique_ptr<StateContainer> container;
    RecordingToast toast;

    void setUp() {
        toast.shown.clear();
        api = std::make_unique<FakeApi>();
        configureNetFor(*api);
        container = std::make_unique<StateContainer>();
        container->installAsInstance();
        Toast::setPresenter(&toast);
    }
    void tearDown() {
        Toast::setPresenter(nullptr);
        container.reset();
        api.reset();
    }
};

// Every reply of these tests comes a little later, as a real server's would.
constexpr int kReplyDelayMs = 20;

inline FakeApiReply later(const JsonValue &data, int delayMs = kReplyDelayMs) {
    return FakeApi::ok(data).withDelay(delayMs);
}
inline FakeApiReply laterError(int code, const QString &msg, int delayMs = kReplyDelayMs) {
    return FakeApi::error(code, msg).withDelay(delayMs);
}
