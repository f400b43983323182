/*
 * Loads the operator list and applies adds, changes and deletes to it by replacing the held state
 * through copyWith. A load publishes a future that later callers can await instead of sending a
 * second request. Writes go through MasterListWrite and edit the rows from the reply, without a
 * reload. Both paths carry a liveness token, because a reply can outlast the notifier.
 */
#include "data/operator_state.h"

#include <QPromise>

#include <QCoro/QCoroFuture>

#include <memory>

#include "common/mo_exception.h"
#include "data/master_list_write.h"
#include "net/net_utils.h"
#include "util/toast.h"

namespace {

void toastOr(const QString &msg, const QString &fallback) { Toast::showFailure(msg, fallback); }

}  // namespace

QCoro::Task<bool> OperatorStateNotifier::fetchData() {
    if (state().isLoading && m_running) {
        // A local copy is awaited because the load that finishes resets m_running.
        QFuture<bool> running = *m_running;
        const bool ok = co_await running;
        co_return ok;
    }
    const LivenessToken alive = livenessToken();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Set before isLoading turns true, so a fetchData() call made in reaction to that change joins
    // this load.
    m_running = promise->future();
    m_failure.reset();
    setState(state().copyWith(true));
    bool ok = false;
    QString failure;
    bool cancelled = false;
    std::optional<QList<OperatorInfo>> rows;
    try {
        auto loading = NetUtils::requestData<QList<OperatorInfo>>(Method::Get, QStringLiteral("operator_list"));
        rows = co_await std::move(loading);
        ok = true;
    } catch (const MoException &e) {
        failure = e.msg();
        // Code 1007 counts as cancelled: no LoadFailure is recorded and isLoaded keeps its value,
        // unlike other failures.
        cancelled = e.code() == 1007;
    } catch (...) {
    }
    if (alive) {
        m_running.reset();
        m_lastFailure = failure;
        // Recorded before setState, so whoever reacts to the new state already finds the failure.
        if (!ok && !cancelled)
            m_failure = LoadFailure{QStringLiteral("获取数据失败"), failure};
        if (ok)
            setState(state().copyWith(false, rows.value_or(QList<OperatorInfo>()), true));
        else if (cancelled)
            setState(state().copyWith(false));
        else
            setState(state().copyWith(false, std::nullopt, true));
    }
    // Outside the liveness check, so joined callers are released even if the notifier is gone;
    // they then get false, even when rows arrived.
    promise->addResult(ok && alive);
    promise->finish();
    co_return ok && bool(alive);
}

void OperatorStateNotifier::addOperator(const JsonValue &params, std::function<void()> onDone,
                                        std::function<void()> onFailed) {
    save(QStringLiteral("bind_operator"), params, std::move(onDone), std::move(onFailed));
}

void OperatorStateNotifier::modifyOperator(const JsonValue &params, std::function<void()> onDone,
                                           std::function<void()> onFailed) {
    save(QStringLiteral("modify_operator"), params, std::move(onDone), std::move(onFailed));
}

void OperatorStateNotifier::save(const QString &path, const JsonValue &params, std::function<void()> onDone,
                                 std::function<void()> onFailed) {
    MasterListWrite::post<OperatorInfo>(
        path, params, true, livenessToken(),
        [this, onDone = std::move(onDone)](const OperatorInfo &op) {
            // Rows are read when the reply arrives, so the edit applies to the current list.
            setState(state().copyWith(false, MasterListWrite::upserted(state().list, op), true));
            if (onDone)
                onDone();
        },
        [this, onFailed = std::move(onFailed)](int, const QString &msg) {
            toastOr(msg, QStringLiteral("操作失败"));
            setState(state().copyWith(false, std::nullopt, true));
            if (onFailed)
                onFailed();
        });
}

void OperatorStateNotifier::deleteOperator(const OperatorInfo &op) {
    // Copied out because the reply handler runs later, when the caller's reference may no longer
    // be valid.
    const qint64 id = op.id;
    MasterListWrite::post<NoData>(
        QStringLiteral("modify_operator"), MasterListWrite::deleteBody(id), true, livenessToken(),
        [this, id](const std::optional<NoData> &) {
            setState(state().copyWith(false, MasterListWrite::removed(state().list, id), true));
            Toast::show(QStringLiteral("删除成功"));
        },
        [](int, const QString &msg) { toastOr(msg, QStringLiteral("删除失败")); });
}
