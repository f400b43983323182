#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "common/json_value.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "util/other_utils.h"

namespace report_test {

// A JSON fixture; a typo in it stops the test at once.
inline JsonValue parsed(const QByteArray &json) {
    QString error;
    const JsonValue v = JsonValue::parse(json, &error);
    if (!error.isEmpty())
        qFatal("bad fixture JSON: %s", qPrintable(error));
    return v;
}

// A fresh server, state container (not installed as the instance) and toast collector for each
// test function.
struct HolderFixture : TestEnv {
    HolderFixture() : TestEnv({.installContainer = false}, Deferred{}) {}
    void start() { setUp(); }
    void stop() { tearDown(); }
};

}  // namespace report_test
