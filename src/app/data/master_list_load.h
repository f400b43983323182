#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "common/json_value.h"
#include "net/net_utils.h"
#include "net/request_guard.h"
#include "state/liveness_token.h"

// The outcome of one load for whoever awaits it: true once its reply was stored; false when it
// failed, was superseded by a newer load or the holder was reset. Settled once.
class LoadOutcome : public QObject {
    Q_OBJECT
public:
    void settle(bool ok) {
        if (m_result)
            return;
        m_result = ok;
        Q_EMIT settled(ok);
    }
    std::optional<bool> result() const { return m_result; }
    // Waits for the outcome (at once when it is known).
    static QCoro::Task<bool> wait(std::shared_ptr<LoadOutcome> outcome);

Q_SIGNALS:
    void settled(bool ok);

private:
    std::optional<bool> m_result;
};

// Guarded loads of the holders whose state does not fit the paged-list pattern (two orders of
// one list, a chain of pages): a reply counts only while its notifier lives and its token is still
// the guard's newest.
class MasterListLoad {
public:
    // Sends one GET under an already started token (the pages of a chain share one).
    template <class T>
    static void send(const RequestGuard &guard, const RequestToken &token, LivenessToken alive, const QString &path,
                     const JsonValue &query, NetUtils::SuccessCallback<T> onSuccess, NetUtils::ErrorCallback onError) {
        RequestArgs args;
        args.queryParameters = query;
        args.cancelToken = token.cancelToken;
        // `alive` first: once it is dead the guard may be gone with its notifier.
        const auto current = [&guard, alive, token] { return alive && guard.isCurrent(token); };
        NetUtils::asyncRequestNetwork<T>(
            Method::Get, path,
            [current, onError = std::move(onError)](int code, const QString &msg) {
                if (current() && onError)
                    onError(code, msg);
            },
            [current, onSuccess = std::move(onSuccess)](const auto &data) {
                if (current() && onSuccess)
                    onSuccess(data);
            },
            std::move(args));
    }

    // A new load: supersedes the one in flight, runs `onStart`, then sends.
    template <class T>
    static void get(RequestGuard &guard, LivenessToken alive, const QString &path, const JsonValue &query,
                    const std::function<void()> &onStart, NetUtils::SuccessCallback<T> onSuccess,
                    NetUtils::ErrorCallback onError) {
        const RequestToken token = guard.start();
        if (onStart)
            onStart();
        send<T>(guard, token, alive, path, query, std::move(onSuccess), std::move(onError));
    }
};
