/*
 * Reads repayments, and the loans a repayment paid down, from JSON through constant field tables,
 * and defines their comparisons.
 */
#include "data/borrow_repay_info.h"

#include "common/json_fields.h"

BorrowRepayItem BorrowRepayItem::fromJson(const JsonValue &json) {
    // A member added to the struct must be listed here to be read, while the defaulted comparison
    // picks it up by itself.
    static constexpr auto fields = JSON_FIELDS(BorrowRepayItem, id, buyer_name, operator_name, amount, date, note);
    return fields.read(json);
}

BorrowRepayDetailItem BorrowRepayDetailItem::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(BorrowRepayDetailItem, repay_amount, amount_before_repay, date, amount,
                                               note, debt_amount, buyer_name, oper_name);
    return fields.read(json);
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const BorrowRepayItem &, const BorrowRepayItem &) = default;
bool operator==(const BorrowRepayDetailItem &, const BorrowRepayDetailItem &) = default;
