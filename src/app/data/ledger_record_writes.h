#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "common/json_value.h"
#include "data/money_write.h"
#include "net/base_entity.h"
#include "net/error_handle.h"
#include "util/toast.h"

// Paths and log codes of one ledger's three writes: add a record, the second write (a draw or a
// repayment) and delete a record.
struct LedgerWritePaths {
    const char *addPath;
    const char *addCode;
    const char *secondPath;
    const char *secondCode;
    const char *removePath;
    const char *removeCode;
};

// The writes of the prepayment and loan holders: single-flight per holder, logged with the money
// fields of their bodies. None of them touches the list; the callers reload. Each returns 0 when
// sent and MoneyWrite::kBusyCode, sending nothing, while a write of the same holder runs.
// `onFailure` lets a caller settle its own submit state; a cancelled transfer (1007) shows nothing.
template <class AddReply>
class LedgerRecordWrites {
public:
    using Failure = MoneyWrite::Failure;

    explicit LedgerRecordWrites(LedgerWritePaths paths) : m_paths(paths) {}

    bool isBusy() const { return m_gate.isBusy(); }

    // On success: `success` (the data part), then the page's `onDone` (it closes itself there).
    // A failure is the caller's to tell (its form knows when nothing lies over it).
    int add(LivenessToken alive, const JsonValue &body, std::function<void()> onDone, std::function<void()> success,
            Failure onFailure = {}, MoneyWriteTracking tracking = {}) {
        return MoneyWrite::send<AddReply>(
            m_gate, std::move(alive), request(m_paths.addCode, m_paths.addPath, body, std::move(tracking)),
            [success = std::move(success), onDone = std::move(onDone)](const std::optional<AddReply> &) {
                if (success)
                    success();
                if (onDone)
                    onDone();
            },
            std::move(onFailure));
    }

    // The holder shows nothing; the caller gets the reply's data map or the failure.
    int second(LivenessToken alive, const JsonValue &body, std::function<void(const JsonValue &data)> success,
               Failure onFailure, MoneyWriteTracking tracking = {}) {
        return MoneyWrite::send<JsonMap>(
            m_gate, std::move(alive), request(m_paths.secondCode, m_paths.secondPath, body, std::move(tracking)),
            [success = std::move(success)](const std::optional<JsonMap> &data) {
                if (success)
                    success(data ? data->value : JsonValue::makeObject());
            },
            std::move(onFailure));
    }

    // On success "删除成功" and then `success`; on failure the message (or "删除失败") as a toast.
    int remove(LivenessToken alive, const JsonValue &body, std::function<void()> success, Failure onFailure = {}) {
        return MoneyWrite::send<NoData>(
            m_gate, std::move(alive), request(m_paths.removeCode, m_paths.removePath, body),
            [success = std::move(success)](const std::optional<NoData> &) {
                Toast::show(QStringLiteral("删除成功"));
                if (success)
                    success();
            },
            toastThen(QStringLiteral("删除失败"), std::move(onFailure)));
    }

private:
    static MoneyWriteRequest request(const char *code, const char *path, const JsonValue &body,
                                     MoneyWriteTracking tracking = {}) {
        MoneyWriteRequest r{QString::fromLatin1(code), OperationLogCodec::moneyFields(body), QString::fromLatin1(path), body};
        r.tracking = std::move(tracking);
        return r;
    }

    static Failure toastThen(QString fallback, Failure onFailure) {
        return [fallback, onFailure = std::move(onFailure)](int code, const QString &msg) {
            if (code != 1007)
                Toast::showFailure(msg, fallback);
            if (onFailure)
                onFailure(code, msg);
        };
    }

    LedgerWritePaths m_paths;
    MoneyWriteGate m_gate;
};
