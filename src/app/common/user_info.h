#pragma once

#include <QColor>
#include <QString>

#include "common/json_value.h"

// The signed-in account as the server sends it. Fields carry their JSON key names; every field is
// read leniently, so a missing or unreadable key gives its default.
struct UserInfo {
    qint64 id = 0;
    QString name;
    QString mobile;
    qint64 user_type = 0;   // 1 = seller account, anything else a buyer account
    qint64 sms_count = 0;
    qint64 book_id = 0;
    QString token;          // secret: never logged
    qint64 server_time = 0;
    qint64 identity = 0;
    QString lock_pwd;       // secret: screen-lock code, empty when the lock is off
    qint64 is_multi = 0;
    qint64 signup_date = 0;
    qint64 is_admin = 0;    // 1 = administrator, otherwise an operator
    qint64 balance = 0;     // whole yuan
    QString rec_mobile;
    qint64 is_old_list = 0;

    static UserInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;

    UserInfo copyWith(const QString &recMobile) const;

    QString userTypeDesc() const;
    QColor userTypeColor() const;
    QColor userTypeBgColor() const;

    friend bool operator==(const UserInfo &, const UserInfo &) = default;
};
