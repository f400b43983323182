#include "data/prepay_info.h"

#include "common/decimal.h"

namespace ledger_amount {

QString difference(const QString &a, const QString &b) {
    const Decimal left = Decimal::parse(a).value_or(Decimal());
    const Decimal right = Decimal::parse(b).value_or(Decimal());
    return (left - right).toString();
}

}  // namespace ledger_amount

PrepayItem PrepayItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    PrepayItem p;
    p.id = JsonUtils::asInt(m.value(QStringLiteral("id")));
    p.date = JsonUtils::asInt(m.value(QStringLiteral("date")));
    p.amount = JsonUtils::asString(m.value(QStringLiteral("amount")));
    p.remain_amount = JsonUtils::asString(m.value(QStringLiteral("remain_amount")));
    p.note = JsonUtils::asString(m.value(QStringLiteral("note")));
    p.buyer_name = JsonUtils::asString(m.value(QStringLiteral("buyer_name")));
    p.operator_name = JsonUtils::asString(m.value(QStringLiteral("operator_name")));
    return p;
}

JsonValue PrepayItem::toJson() const {
    return JsonValue{{QStringLiteral("id"), id},
                     {QStringLiteral("date"), date},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("remain_amount"), remain_amount},
                     {QStringLiteral("note"), note},
                     {QStringLiteral("buyer_name"), buyer_name},
                     {QStringLiteral("operator_name"), operator_name}};
}

QString PrepayItem::getWithDrawAmount() const { return ledger_amount::difference(amount, remain_amount); }
