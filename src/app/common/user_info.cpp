/*
 * Maps the account to and from JSON through one field table, so reading and writing cover the same
 * keys, and derives label and colours from user_type.
 */
#include "common/user_info.h"

#include "common/json_fields.h"

namespace {

// A member left out of this list is neither read nor written, though operator== still compares it.
constexpr auto kFields = JSON_FIELDS(UserInfo, id, name, mobile, user_type, sms_count, book_id, token, server_time,
                                     identity, lock_pwd, is_multi, signup_date, is_admin, balance, rec_mobile, is_old_list);

}  // namespace

UserInfo UserInfo::fromJson(const JsonValue &json) { return kFields.read(json); }

JsonValue UserInfo::toJson() const { return kFields.write(*this); }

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
