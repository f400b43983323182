#pragma once

#include <QStringList>

#include <memory>

#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "util/other_utils.h"

// A FakeApi the request layer talks to, a fresh state container and recorded toasts; set up per
// test function.
struct MasterTestEnv : TestEnv {
    MasterTestEnv() : TestEnv(Options{}, Deferred{}) {}
};

// Every reply of these tests comes a little later, as a real server's would.
constexpr int kReplyDelayMs = 20;

inline FakeApiReply later(const JsonValue &data, int delayMs = kReplyDelayMs) {
    return FakeApi::ok(data).withDelay(delayMs);
}
inline FakeApiReply laterError(int code, const QString &msg, int delayMs = kReplyDelayMs) {
    return FakeApi::error(code, msg).withDelay(delayMs);
}
