#pragma once

#include <QDebug>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "common/json_value.h"
#include "common/mo_exception.h"
#include "net/net_utils.h"
#include "state/liveness_token.h"
#include "util/operation_log/operation_log.h"

// The in-flight flag of one holder's money writes. Shared with the running request, so a holder
// reset while it runs cannot leave the flag set on anything that is still used.
class MoneyWriteGate {
public:
    bool isBusy() const { return *m_busy; }

private:
    friend class MoneyWrite;
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};

// One money request: a POST with the loading overlay, its attempt line before and its result line
// after, whatever the outcome.
struct MoneyWriteRequest {
    QString code;               // event code of both lines
    OperationLogFields fields;  // the same fields on every line of the request
    QString path;
    JsonValue body;
};

class MoneyWrite {
public:
    // A submit refused because the holder's previous one is still running; callers show nothing.
    static constexpr int kBusyCode = -9001;

    template <class T>
    using Success = std::function<void(const std::optional<T> &data)>;
    using Failure = std::function<void(int code, const QString &msg)>;

    // Sends the request unless one of `gate` runs (then sends and logs nothing and returns
    // kBusyCode); returns 0 when sent. Exactly one callback runs later, also for a cancelled
    // transfer (1007), unless `alive` has died by then: a reply for a reset account only settles
    // the gate and writes its result line.
    template <class T>
    static int send(MoneyWriteGate &gate, LivenessToken alive, MoneyWriteRequest request, Success<T> onSuccess,
                    Failure onFailure) {
        if (gate.isBusy())
            return kBusyCode;
        *gate.m_busy = true;
        OperationLog::event(request.code, OperationLogCodec::moneyAttemptFields(request.fields));
        (void)run<T>(gate.m_busy, std::move(alive), std::move(request), std::move(onSuccess), std::move(onFailure));
        return 0;
    }

private:
    template <class T>
    static QCoro::Task<> run(std::shared_ptr<bool> busy, LivenessToken alive, MoneyWriteRequest request,
                             Success<T> onSuccess, Failure onFailure) {
        std::optional<T> data;
        std::optional<std::pair<int, QString>> failure;
        try {
            RequestArgs args;
            args.params = request.body;
            args.isShowLoading = true;
            auto sending = NetUtils::requestData<T>(Method::Post, request.path, args);
            data = co_await std::move(sending);
        } catch (const MoException &e) {
            failure.emplace(e.code(), e.msg());
        } catch (...) {
            failure.emplace(9999, QStringLiteral("数据处理失败"));
        }
        *busy = false;
        if (failure)
            OperationLog::event(request.code, OperationLogCodec::moneyResultFields(request.fields, false,
                                                                                   failure->first, failure->second));
        else
            OperationLog::event(request.code, OperationLogCodec::moneyResultFields(request.fields, true));
        if (!alive)
            co_return;
        try {
            if (failure) {
                if (onFailure)
                    onFailure(failure->first, failure->second);
            } else if (onSuccess) {
                onSuccess(data);
            }
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("money write %1: ").arg(request.path) + QString::fromUtf8(e.what());
        } catch (...) {
            qDebug().noquote() << QStringLiteral("money write %1: unknown error").arg(request.path);
        }
    }
};
