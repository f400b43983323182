/*
 * Converts buyer balances from and to JSON. Each type has one field table that serves both
 * directions, so fromJson() and toJson() cover the same members.
 */
#include "data/debt_buyer_info.h"

#include "common/json_fields.h"

namespace {

// A new member has to be added here too, or it is neither read nor written.
constexpr auto kItemFields = JSON_FIELDS(DebtBuyerItem, id, prepay_amount, prepay_count, name, initials, debt_amount,
                                         debt_count, borrow_amount, borrow_count, is_today);
// All but `data` are inherited from BalanceTotals.
constexpr auto kInfoFields = JSON_FIELDS(DebtBuyerInfo, debt_count, debt_amount, prepay_count, prepay_amount,
                                         borrow_count, borrow_amount, data);

}  // namespace

DebtBuyerItem DebtBuyerItem::fromJson(const JsonValue &json) { return kItemFields.read(json); }

JsonValue DebtBuyerItem::toJson() const { return kItemFields.write(*this); }

DebtBuyerInfo DebtBuyerInfo::fromJson(const JsonValue &json) { return kInfoFields.read(json); }

JsonValue DebtBuyerInfo::toJson() const { return kInfoFields.write(*this); }

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const DebtBuyerItem &, const DebtBuyerItem &) = default;
