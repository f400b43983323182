#pragma once

#include <QDebug>
#include <QList>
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

// How one money write ended, as far as the program can know it.
struct MoneyWriteEnd {
    enum class Result {
        saved,    // the service answered success
        refused,  // the service answered with a refusal in its own envelope
        notSent,  // it failed before the request went out
        unknown,  // sent, and no answer of the service came back
    };
    Result result = Result::unknown;
    qint64 recordId = 0;  // saved: the stored record's id where the answer gives it

    // The end of a failure: only the service's own refusal is an answer; only a failure to
    // connect at all is known to have sent nothing.
    static Result ofFailure(const MoException &e);
};

inline MoneyWriteEnd::Result MoneyWriteEnd::ofFailure(const MoException &e) {
    if (e.isServiceAnswer())
        return Result::refused;
    switch (e.code()) {
    case ExceptionHandle::Codes::kNetwork:         // refused, host not found, TLS handshake
    case ExceptionHandle::Codes::kConnectTimeout:  // nothing went out
        return Result::notSent;
    default:
        return Result::unknown;
    }
}

// Who follows one write beside its page: told as it goes out and how it ended, on every outcome,
// also when the asking holder was reset or its page has gone meanwhile. Nothing is told of a
// submit refused before the request (a busy holder).
struct MoneyWriteTracking {
    std::function<void()> onSend;
    std::function<void(const MoneyWriteEnd &)> onEnd;
};

// One money request: a POST with the loading overlay, its attempt line(s) before and its result
// line after, whatever the outcome.
struct MoneyWriteRequest {
    QString code;               // event code of every line
    OperationLogFields fields;  // on the result line, and on the attempt unless `attempts` is given
    QString path;
    JsonValue body;
    HeaderList headers;         // e.g. the retry "session" of a sale save
    // Written before the request instead of the one line "s=0" + fields (a sale writes one per line).
    std::optional<QList<OperationLogFields>> attempts;
    // Result lines as fields followed by s, cd, mg; otherwise s=1 leads a success line.
    bool fieldsBeforeResult = false;
    MoneyWriteTracking tracking;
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
        auto running = perform<T>(gate, std::move(request));
        (void)settle<T>(std::move(running), std::move(alive), std::move(onSuccess), std::move(onFailure));
        return 0;
    }

    // The same write as a task: the gate is taken and the attempt written before this returns;
    // the task gives the reply's data or throws MoException (kBusyCode with no text, logging
    // nothing, when the gate is taken). The gate is released and the result line written on every
    // outcome, even when nobody awaits the task any more.
    template <class T>
    static QCoro::Task<std::optional<T>> perform(MoneyWriteGate &gate, MoneyWriteRequest request) {
        if (gate.isBusy())
            throw MoException(kBusyCode, QString());
        const std::shared_ptr<bool> busy = gate.m_busy;
        *busy = true;
        if (request.attempts) {
            for (const OperationLogFields &line : *request.attempts)
                OperationLog::event(request.code, line);
        } else {
            OperationLog::event(request.code, OperationLogCodec::moneyAttemptFields(request.fields));
        }
        std::optional<T> data;
        std::optional<std::pair<int, QString>> failure;
        MoneyWriteEnd end;
        if (request.tracking.onSend)
            request.tracking.onSend();
        try {
            RequestArgs args;
            args.params = request.body;
            args.isShowLoading = true;
            if (!request.headers.isEmpty())
                args.options = RequestOptions{.headers = request.headers};
            auto sending = NetUtils::requestData<T>(Method::Post, request.path, args);
            data = co_await std::move(sending);
            end.result = MoneyWriteEnd::Result::saved;
            if (data)
                end.recordId = recordIdOf(*data);
        } catch (const MoException &e) {
            failure.emplace(e.code(), e.msg());
            end.result = MoneyWriteEnd::ofFailure(e);
        } catch (...) {
            failure.emplace(9999, QStringLiteral("数据处理失败"));
            end.result = MoneyWriteEnd::Result::unknown;
        }
        *busy = false;
        OperationLog::event(request.code, resultLine(request, failure));
        if (request.tracking.onEnd) {
            try {
                request.tracking.onEnd(end);
            } catch (...) {
                qDebug().noquote() << QStringLiteral("money write: the end was not recorded");
            }
        }
        if (failure)
            throw MoException(failure->first, failure->second);
        co_return data;
    }

private:
    // The id of the stored record, where the reply's data names it.
    template <class T>
    static qint64 recordIdOf(const T &data) {
        if constexpr (requires { data.repay_id; })
            return qint64(data.repay_id);
        else if constexpr (requires { data.id; })
            return qint64(data.id);
        else if constexpr (requires { data.value; })
            return JsonUtils::asInt(data.value.value(QStringLiteral("id")));
        else
            return 0;
    }

    static OperationLogFields resultLine(const MoneyWriteRequest &request,
                                         const std::optional<std::pair<int, QString>> &failure) {
        if (request.fieldsBeforeResult) {
            OperationLogFields out = request.fields;
            out.append(failure ? OperationLogCodec::resultFields(false, failure->first, failure->second)
                               : OperationLogCodec::resultFields(true));
            return out;
        }
        return failure ? OperationLogCodec::moneyResultFields(request.fields, false, failure->first, failure->second)
                       : OperationLogCodec::moneyResultFields(request.fields, true);
    }

    template <class T>
    static QCoro::Task<> settle(QCoro::Task<std::optional<T>> running, LivenessToken alive, Success<T> onSuccess,
                                Failure onFailure) {
        std::optional<T> data;
        std::optional<std::pair<int, QString>> failure;
        try {
            data = co_await std::move(running);
        } catch (const MoException &e) {
            failure.emplace(e.code(), e.msg());
        }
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
            qDebug().noquote() << QStringLiteral("money write: ") + QString::fromUtf8(e.what());
        } catch (...) {
            qDebug().noquote() << QStringLiteral("money write: unknown error");
        }
    }
};
