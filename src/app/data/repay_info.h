#pragma once

#include <QList>
#include <QString>

#include "common/json_value.h"

// One repayment of the repayment list.
struct RepayItem {
    qint64 id = 0;  // `repay_id` of the detail requests
    QString buyer_name;
    QString operator_name;
    qint64 date = 0;  // Unix seconds
    QString note;
    QString amount;
    qint64 pay_method = 0;  // 1 WeChat, 2 Alipay, 3 cash, 4 transfer

    static RepayItem fromJson(const JsonValue &json);

    // "yy-MM-dd HH:mm" in local time; empty for a date out of range.
    QString getDateFromTimestamp() const;
    QString payMethodText() const { return payMethodName(pay_method); }

    // 微信, 支付宝, 现金, 转账; 未指定 for any other value.
    static QString payMethodName(qint64 method);
    // `pay_method` when the key is present (null reads 0), else `pay_type`.
    static qint64 readPayMethod(const JsonValue &json);

    friend bool operator==(const RepayItem &, const RepayItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(RepayItem, Q_RELOCATABLE_TYPE);

// One page of the repayment list with the server's totals for the whole query.
struct RepayInfo {
    QList<RepayItem> data;
    qint64 cur_page = 1;
    qint64 last_page = 0;
    QString total_count = QStringLiteral("0");
    QString total_amount = QStringLiteral("0");
    QString cash_amount = QStringLiteral("0");
    QString wechat_amount = QStringLiteral("0");
    QString alipay_amount = QStringLiteral("0");
    bool hasTotals = false;  // without them the list page sums the loaded records itself

    static RepayInfo fromJson(const JsonValue &json);
    // The empty list before any load: page 1 of 1.
    static RepayInfo defaultInfo();

    friend bool operator==(const RepayInfo &, const RepayInfo &) = default;
};
