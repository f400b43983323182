#pragma once

#include <QString>

#include "common/json_value.h"
#include "data/record_page.h"

// One draw taken out of a buyer's prepayments.
struct PrepayDrawItem {
    qint64 id = 0;
    qint64 date = 0;
    QString amount;
    QString note;
    QString buyer_name;
    QString operator_name;

    static PrepayDrawItem fromJson(const JsonValue &json);
    // `date` as local "yy-MM-dd HH:mm"; empty for a date out of range.
    QString getDateFromTimestamp() const;

    friend bool operator==(const PrepayDrawItem &, const PrepayDrawItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(PrepayDrawItem, Q_RELOCATABLE_TYPE);

struct PrepayDrawInfo : RecordPage<PrepayDrawInfo, PrepayDrawItem> {};

// One prepayment a draw took money from.
struct PrepayDrawDetailItem {
    QString draw_amount;
    QString amount_before_draw;
    qint64 date = 0;
    QString buyer_name;
    QString operator_name;
    QString amount;
    QString remain_amount;

    static PrepayDrawDetailItem fromJson(const JsonValue &json);

    friend bool operator==(const PrepayDrawDetailItem &, const PrepayDrawDetailItem &);
};
Q_DECLARE_TYPEINFO(PrepayDrawDetailItem, Q_RELOCATABLE_TYPE);

struct PrepayDrawDetailInfo : RecordPage<PrepayDrawDetailInfo, PrepayDrawDetailItem> {};
