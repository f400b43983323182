#pragma once

// Shared set-up of the sales-area list tests: a FakeApi the request layer points at, a fresh
// state container and a toast recorder.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <memory>

#include "common/json_value.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "util/other_utils.h"

struct ListFixture : TestEnv {};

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
