/*
 * Converts the book's options to and from JSON through one field table, which reading and writing
 * share.
 */
#include "common/book_info.h"

#include "common/json_fields.h"

namespace {

// A new member must be listed here too, or it is neither read nor written.
constexpr auto kFields = JSON_FIELDS(BookInfo, id, twz_name, is_charge_print, is_repay_print, is_mljq, is_penny, ml_amount,
                                     is_repay_sms, book_name, is_remain_last_goods, add_name_1, add_name_2, sub_name_1,
                                     sub_name_2, cg_name_1, cg_name_2, cg_name_3, cg_name_4, cg_name_5, cg_name_6);

}  // namespace

BookInfo BookInfo::fromJson(const JsonValue &json) { return kFields.read(json); }

JsonValue BookInfo::toJson() const { return kFields.write(*this); }

// Only blank text turns into "100": " 50 " gives "50", and "0" stays "0".
QString BookInfo::effectiveMlAmount() const {
    const QString t = ml_amount.trimmed();
    return t.isEmpty() ? QStringLiteral("100") : t;
}

QString BookInfo::cgNameAt(int index) const {
    switch (index) {
    case 1: return cg_name_1.trimmed();
    case 2: return cg_name_2.trimmed();
    case 3: return cg_name_3.trimmed();
    case 4: return cg_name_4.trimmed();
    case 5: return cg_name_5.trimmed();
    case 6: return cg_name_6.trimmed();
    default: return QString();
    }
}
