#pragma once

#include <QString>

#include "common/json_value.h"
#include "data/record_page.h"

// One repayment of a buyer's loans.
struct BorrowRepayItem {
    qint64 id = 0;
    QString buyer_name;
    QString operator_name;
    QString amount;
    qint64 date = 0;
    QString note;

    static BorrowRepayItem fromJson(const JsonValue &json);

    friend bool operator==(const BorrowRepayItem &, const BorrowRepayItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(BorrowRepayItem, Q_RELOCATABLE_TYPE);

struct BorrowRepayInfo : RecordPage<BorrowRepayInfo, BorrowRepayItem> {};

// One loan a repayment paid down. The operator's key is `oper_name` here.
struct BorrowRepayDetailItem {
    QString repay_amount;
    QString amount_before_repay;
    qint64 date = 0;
    QString amount;
    QString note;
    QString debt_amount;
    QString buyer_name;
    QString oper_name;

    static BorrowRepayDetailItem fromJson(const JsonValue &json);

    friend bool operator==(const BorrowRepayDetailItem &, const BorrowRepayDetailItem &);
};
Q_DECLARE_TYPEINFO(BorrowRepayDetailItem, Q_RELOCATABLE_TYPE);

struct BorrowRepayDetailInfo : RecordPage<BorrowRepayDetailInfo, BorrowRepayDetailItem> {};
