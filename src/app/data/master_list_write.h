#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "net/net_utils.h"
#include "state/liveness_token.h"
#include "util/toast.h"

// The add, edit and delete requests of the buyer and goods lists: a POST whose answer is applied
// to the list in place, then the asking page's `onDone` runs (it closes its dialog or route).
class MasterListWrite {
public:
    // POSTs `body`; a reply reaches `onSuccess` or `onError` only while `alive` holds, so nothing
    // lands in a list that was reset (logout, another account) meanwhile.
    template <class T>
    static void post(const QString &path, const JsonValue &body, bool showLoading, LivenessToken alive,
                     NetUtils::SuccessCallback<T> onSuccess, NetUtils::ErrorCallback onError) {
        RequestArgs args;
        args.params = body;
        args.isShowLoading = showLoading;
        NetUtils::asyncRequestNetwork<T>(
            Method::Post, path,
            [alive, onError = std::move(onError)](int code, const QString &msg) {
                if (alive && onError)
                    onError(code, msg);
            },
            [alive, onSuccess = std::move(onSuccess)](const auto &data) {
                if (alive && onSuccess)
                    onSuccess(data);
            },
            std::move(args));
    }

    // The usual write: loading overlay, the answer applied, then `onDone` (may be empty); a
    // failure is a toast, changes nothing and then runs `onFailed` (the page may take input again).
    template <class T>
    static void apply(const QString &path, const JsonValue &body, LivenessToken alive, std::function<void()> onDone,
                      NetUtils::SuccessCallback<T> applyReply, std::function<void()> onFailed = {}) {
        post<T>(
            path, body, true, alive,
            [applyReply = std::move(applyReply), onDone = std::move(onDone)](const auto &data) {
                applyReply(data);
                if (onDone)
                    onDone();
            },
            [onFailed = std::move(onFailed)](int, const QString &msg) {
                Toast::showFailure(msg, QStringLiteral("操作失败"));
                if (onFailed)
                    onFailed();
            });
    }

    // "id" and "is_delete" = 1: the body of a delete.
    static JsonValue deleteBody(qint64 id);

    // A copy with the first row of the same id replaced, or the row appended.
    template <class T>
    static QList<T> upserted(const QList<T> &rows, const T &row) {
        QList<T> out = rows;
        for (T &existing : out) {
            if (existing.id == row.id) {
                existing = row;
                return out;
            }
        }
        out.append(row);
        return out;
    }

    // A copy without any row of that id.
    template <class T>
    static QList<T> removed(const QList<T> &rows, qint64 id) {
        QList<T> out;
        out.reserve(rows.size());
        for (const T &row : rows)
            if (row.id != id)
                out.append(row);
        return out;
    }
};
