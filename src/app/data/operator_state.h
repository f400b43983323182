#pragma once

#include <QFuture>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "data/load_failure.h"
#include "data/operator_info.h"
#include "state/notifier.h"

// The account's operators: one list load at a time; add, change and delete apply the server's
// answer in place. The pages build the request bodies; they pass through unchanged.
class OperatorStateNotifier : public Notifier<OperatorList> {
public:
    OperatorStateNotifier() : Notifier<OperatorList>(OperatorList{}) {}

    // Loads the list; a call while a load runs waits for that one. True when the list arrived.
    // A failure is silent here: its message is kept in lastFailure() for a pull to show.
    QCoro::Task<bool> fetchData();
    QString lastFailure() const { return m_lastFailure; }
    // The newest load failed, with what and why; none while one runs.
    const std::optional<LoadFailure> &loadFailure() const { return m_failure; }

    // `onDone` runs after the answer was applied; a failure toasts, leaves the list alone and
    // then runs `onFailed` (the page takes input again).
    void addOperator(const JsonValue &params, std::function<void()> onDone, std::function<void()> onFailed = {});
    void modifyOperator(const JsonValue &params, std::function<void()> onDone, std::function<void()> onFailed = {});
    void deleteOperator(const OperatorInfo &op);

private:
    void save(const QString &path, const JsonValue &params, std::function<void()> onDone,
              std::function<void()> onFailed);

    std::optional<QFuture<bool>> m_running;
    QString m_lastFailure;
    std::optional<LoadFailure> m_failure;
};
