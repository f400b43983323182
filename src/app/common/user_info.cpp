#include "common/user_info.h"

#include "net/json_utils.h"

UserInfo UserInfo::fromJson(const JsonValue &json) {
    using namespace JsonUtils;
    const JsonValue m = asMap(json);
    UserInfo u;
    u.id = asInt(m.value(QStringLiteral("id")));
    u.name = asString(m.value(QStringLiteral("name")));
    u.mobile = asString(m.value(QStringLiteral("mobile")));
    u.user_type = asInt(m.value(QStringLiteral("user_type")));
    u.sms_count = asInt(m.value(QStringLiteral("sms_count")));
    u.book_id = asInt(m.value(QStringLiteral("book_id")));
    u.token = asString(m.value(QStringLiteral("token")));
    u.server_time = asInt(m.value(QStringLiteral("server_time")));
    u.identity = asInt(m.value(QStringLiteral("identity")));
    u.lock_pwd = asString(m.value(QStringLiteral("lock_pwd")));
    u.is_multi = asInt(m.value(QStringLiteral("is_multi")));
    u.signup_date = asInt(m.value(QStringLiteral("signup_date")));
    u.is_admin = asInt(m.value(QStringLiteral("is_admin")));
    u.balance = asInt(m.value(QStringLiteral("balance")));
    u.rec_mobile = asString(m.value(QStringLiteral("rec_mobile")));
    u.is_old_list = asInt(m.value(QStringLiteral("is_old_list")));
    return u;
}

JsonValue UserInfo::toJson() const {
    return JsonValue{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("mobile"), mobile},
        {QStringLiteral("user_type"), user_type},
        {QStringLiteral("sms_count"), sms_count},
        {QStringLiteral("book_id"), book_id},
        {QStringLiteral("token"), token},
        {QStringLiteral("server_time"), server_time},
        {QStringLiteral("identity"), identity},
        {QStringLiteral("lock_pwd"), lock_pwd},
        {QStringLiteral("is_multi"), is_multi},
        {QStringLiteral("signup_date"), signup_date},
        {QStringLiteral("is_admin"), is_admin},
        {QStringLiteral("balance"), balance},
        {QStringLiteral("rec_mobile"), rec_mobile},
        {QStringLiteral("is_old_list"), is_old_list},
    };
}

UserInfo UserInfo::copyWith(const QString &recMobile) const {
    UserInfo u = *this;
    u.rec_mobile = recMobile;
    return u;
}

QString UserInfo::userTypeDesc() const {
    return user_type == 1 ? QStringLiteral("卖家") : QStringLiteral("买家");
}

QColor UserInfo::userTypeColor() const {
    return user_type == 1 ? QColor(0xFF9800) : QColor(0x2196F3);
}

QColor UserInfo::userTypeBgColor() const {
    return user_type == 1 ? QColor(0xFFF3E0) : QColor(0xE3F2FD);
}
