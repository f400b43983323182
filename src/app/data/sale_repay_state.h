#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/decimal.h"
#include "common/json_value.h"

struct SaleItem;

// One repaid sale as the `content` of a repayment carries it: id and operate date as texts.
struct SaleRepayItem {
    QString id;
    QString date;

    static SaleRepayItem fromSale(const SaleItem &sale);
    JsonValue toJson() const;

    friend bool operator==(const SaleRepayItem &, const SaleRepayItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(SaleRepayItem, Q_RELOCATABLE_TYPE);

// The pending repayment that the repayment form fills in.
struct SaleRepayState {
    QList<SaleRepayItem> saleId;
    qint64 isMljq = 0;       // 1: write off what the payment leaves open
    QString buyerId;
    qint64 isSendSms = 0;
    Decimal repayAmount;     // cash paid, yuan
    qint64 repayDate = 0;    // Unix seconds
    qint64 isUsePrepay = 0;  // 1: the buyer's prepaid balance is used too
    QString note;
    qint64 payType = 0;      // 1 微信, 2 支付宝, 3 现金, 4 转账; 0 none chosen

    // The fields a copy replaces; unset ones keep their value.
    struct Changes {
        std::optional<QList<SaleRepayItem>> saleId = {};
        std::optional<qint64> isMljq = {};
        std::optional<QString> buyerId = {};
        std::optional<qint64> isSendSms = {};
        std::optional<Decimal> repayAmount = {};
        std::optional<qint64> repayDate = {};
        std::optional<qint64> isUsePrepay = {};
        std::optional<QString> note = {};
        std::optional<qint64> payType = {};
    };

    static SaleRepayState getInitialState() { return {}; }
    SaleRepayState copyWith(const Changes &changes) const;

    // The object sent as `content`, keys in the server's order.
    JsonValue toJson() const;
    // Compact UTF-8 JSON of toJson(): the amount always as a real (500.0), ids as texts.
    QString contentText() const;

    friend bool operator==(const SaleRepayState &, const SaleRepayState &) = default;
};

// The reply of a repayment.
struct SaleRepayResult {
    qint64 repay_id = 0;

    static SaleRepayResult fromJson(const JsonValue &json);

    friend bool operator==(const SaleRepayResult &, const SaleRepayResult &) = default;
};

// A share record the server may send; no request of the client asks for it.
struct WxMinProgramShareItem {
    QString path;
    QString appid;
    QString user_name;
    qint64 send_time = 0;

    static WxMinProgramShareItem fromJson(const JsonValue &json);
    JsonValue toJson() const;

    friend bool operator==(const WxMinProgramShareItem &, const WxMinProgramShareItem &) = default;
};
