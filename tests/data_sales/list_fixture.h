#pragma once

// Shared set-up of the sales-area list tests: a FakeApi the request layer points at, a fresh
// state container and a toast recorder.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <memory>

#include "common/json_value.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "support/test_env.h"

struct ListFixture {
    ListFixture() {
        api = std::make_unique<FakeApi>();
        configureNetFor(*api);
        container = std::make_unique<StateContainer>();
        container->installAsInstance();
        Toast::setPresenter(&toast);
    }
    ~ListFixture() {
        Toast::setPresenter(nullptr);
        container.reset();
        api.reset();
    }

    std::unique_ptr<FakeApi> api;
    std::unique_ptr<StateContainer> container;
    RecordingToast toast;
};

// {"id": id, "goods_name": name} rows.
inline JsonValue rowsOf(const QList<int> &ids, const QString &name = QStringLiteral("g")) {
    JsonValue rows = JsonValue::makeArray();
    for (int id : ids) {
        JsonValue row = JsonValue::makeObject();
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("goods_name"), name);
        rows.append(row);
    }
    return rows;
}

// A page object; a negative page number leaves that key out.
inline JsonValue pageOf(int curPage, int lastPage, const QList<int> &ids, const QString &name = QStringLiteral("g")) {
    JsonValue page = JsonValue::makeObject();
    if (curPage >= 0)
        page.insert(QStringLiteral("cur_page"), curPage);
    if (lastPage >= 0)
        page.insert(QStringLiteral("last_page"), lastPage);
    page.insert(QStringLiteral("data"), rowsOf(ids, name));
    return page;
}

inline JsonValue paramsOf(std::initializer_list<std::pair<const char *, JsonValue>> entries) {
    JsonValue params = JsonValue::makeObject();
    for (const auto &[key, value] : entries)
        params.insert(QString::fromLatin1(key), value);
    return params;
}

// Lets queued replies and zero-delay tasks run.
inline void settle(int ms = 150) { QTest::qWait(ms); }
