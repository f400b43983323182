#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "common/json_value.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "support/test_env.h"

namespace report_test {

// Collects the toasts the holders show.
// A JSON fixture; a typo in it stops the test at once.
inline JsonValue parsed(const QByteArray &json) {
    QString error;
    const JsonValue v = JsonValue::parse(json, &error);
    if (!error.isEmpty())
        qFatal("bad fixture JSON: %s", qPrintable(error));
    return v;
}

// A fresh server, state container and toast collector for each test function.
struct HolderFixture {
    std::unique_ptr<FakeApi> api;
    std::unique_ptr<StateContainer> container;
    RecordingToast toast;

    void start() {
        api = std::make_unique<FakeApi>();
        configureNetFor(*api);
        container = std::make_unique<StateContainer>();
        Toast::setPresenter(&toast);
        toast.shown.clear();
    }
    void stop() {
        Toast::setPresenter(nullptr);
        container.reset();
        api.reset();
    }
};

}  // namespace report_test
