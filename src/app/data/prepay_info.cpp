#include "data/prepay_info.h"

#include "common/decimal.h"
#include "common/json_fields.h"

namespace ledger_amount {

QString difference(const QString &a, const QString &b) {
    const Decimal left = Decimal::parse(a).value_or(Decimal());
    const Decimal right = Decimal::parse(b).value_or(Decimal());
    return (left - right).toString();
}

}  // namespace ledger_amount

namespace {

constexpr auto kFields = JSON_FIELDS(PrepayItem, id, date, amount, remain_amount, note, buyer_name, operator_name);

}  // namespace

PrepayItem PrepayItem::fromJson(const JsonValue &json) { return kFields.read(json); }

JsonValue PrepayItem::toJson() const { return kFields.write(*this); }

QString PrepayItem::getWithDrawAmount() const { return ledger_amount::difference(amount, remain_amount); }

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const PrepayItem &, const PrepayItem &) = default;
