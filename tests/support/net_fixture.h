#pragma once

#include <QString>

#include <QEventLoop>

#include <exception>
#include <memory>
#include <optional>

#include "net/intercept.h"
#include "net/net_utils.h"
#include "support/fake_api.h"

// Fixed header values so signature tests can build the expected text by hand.
AuthInterceptor::Sources fixedAuthSources(const QString &token = QStringLiteral("tok-123"), qint64 bookId = 7);

// Points the request layer at `api` with the app's two interceptors (AuthInterceptor with the
// given sources). The time-outs are the app's own: a reply a test holds, or one a loaded machine is
// slow to deliver, must not time out on its own; a test of the time-outs passes shorter ones.
void configureNetFor(const FakeApi &api, const AuthInterceptor::Sources &sources = fixedAuthSources(),
                     net_utils::Timeouts timeouts = net_utils::Timeouts{});

// The master lists a page loads on its own, goods and buyers, answered empty.
void answerListsEmpty(FakeApi &api);

namespace net_fixture_detail {
template <class T, class Result>
QCoro::Task<> capture(QCoro::Task<T> task, Result &result, std::exception_ptr &error, bool &done, QEventLoop &loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result = true;
        } else {
            result.emplace(co_await std::move(task));
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace net_fixture_detail

// Runs a task to completion in a nested event loop and rethrows its exception (QCoro::waitFor
// would hang on one).
template <class T>
T waitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<std::conditional_t<std::is_void_v<T>, int, T>>> result{};
    std::exception_ptr error;
    bool done = false;
    net_fixture_detail::capture<T>(std::move(task), result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
