#include "data/borrow_info.h"

#include "common/json_fields.h"
#include "data/prepay_info.h"

namespace {

constexpr auto kFields =
    JSON_FIELDS(BorrowItem, buyer_id, date, id, amount, note, debt_amount, buyer_name, operator_name);

}  // namespace

BorrowItem BorrowItem::fromJson(const JsonValue &json) { return kFields.read(json); }

JsonValue BorrowItem::toJson() const { return kFields.write(*this); }

QString BorrowItem::alreadyRepay() const { return ledger_amount::difference(amount, debt_amount); }

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const BorrowItem &, const BorrowItem &) = default;
