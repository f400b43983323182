#pragma once

#include <QString>

#include "common/json_value.h"

// The ledger book's options as the server sends them. Fields carry their JSON key names; every
// field is read leniently, so a missing or unreadable key gives its default.
struct BookInfo {
    qint64 id = 0;
    QString twz_name;
    qint64 is_charge_print = 0;
    qint64 is_repay_print = 0;
    qint64 is_mljq = 0;
    qint64 is_penny = 0;
    QString ml_amount;      // round-off limit as number text; see effectiveMlAmount()
    qint64 is_repay_sms = 0;
    QString book_name;
    qint64 is_remain_last_goods = 0;
    QString add_name_1;
    QString add_name_2;
    QString sub_name_1;
    QString sub_name_2;
    QString cg_name_1;
    QString cg_name_2;
    QString cg_name_3;
    QString cg_name_4;
    QString cg_name_5;
    QString cg_name_6;

    static BookInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;

    // The round-off limit: `ml_amount` trimmed, "100" when blank.
    QString effectiveMlAmount() const;
    // Cost item name 1..6, trimmed; empty for any other index.
    QString cgNameAt(int index) const;

    friend bool operator==(const BookInfo &, const BookInfo &) = default;
};
