/*
 * Pushes a path and, after one round of pending events, returns the new top page as Page, or null
 * if it is another type.
 */
#pragma once

#include <QObject>
#include <QtTest/QTest>

#include <qcoro/qcorotask.h>

#include <memory>

#include "pickers/picker_fixture.h"
#include "routers/route_navigator.h"
#include "support/manual_time.h"

template <class Page>
Page *openPage(Navigator *nav, const QString &path, NavigatorUtils::PushOptions options = {}) {
    NavigatorUtils::push(nav, path, std::move(options));
    auto *page = qobject_cast<Page *>(nav->topPage());
    QCoreApplication::processEvents();
    return page;
}
