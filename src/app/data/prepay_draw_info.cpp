/*
 * Turns JSON replies into rows of the draw list and of one draw's detail, and defines how such
 * rows compare.
 */
#include "data/prepay_draw_info.h"

#include "common/json_fields.h"
#include "util/mo_date_utils.h"

PrepayDrawItem PrepayDrawItem::fromJson(const JsonValue &json) {
    // The member names listed here also serve as the JSON keys, so renaming a member changes which
    // key is read. The table is a compile-time constant shared by all calls.
    static constexpr auto fields = JSON_FIELDS(PrepayDrawItem, id, date, amount, note, buyer_name, operator_name);
    return fields.read(json);
}

QString PrepayDrawItem::getDateFromTimestamp() const {
    return MoDateUtils::serverDateText(date);
}

PrepayDrawDetailItem PrepayDrawDetailItem::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(PrepayDrawDetailItem, draw_amount, amount_before_draw, date, buyer_name,
                                               operator_name, amount, remain_amount);
    return fields.read(json);
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const PrepayDrawItem &, const PrepayDrawItem &) = default;
bool operator==(const PrepayDrawDetailItem &, const PrepayDrawDetailItem &) = default;
