#include "data/borrow_info.h"

#include "data/prepay_info.h"

BorrowItem BorrowItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    BorrowItem b;
    b.buyer_id = JsonUtils::asInt(m.value(QStringLiteral("buyer_id")));
    b.date = JsonUtils::asInt(m.value(QStringLiteral("date")));
    b.id = JsonUtils::asInt(m.value(QStringLiteral("id")));
    b.amount = JsonUtils::asString(m.value(QStringLiteral("amount")));
    b.note = JsonUtils::asString(m.value(QStringLiteral("note")));
    b.debt_amount = JsonUtils::asString(m.value(QStringLiteral("debt_amount")));
    b.buyer_name = JsonUtils::asString(m.value(QStringLiteral("buyer_name")));
    b.operator_name = JsonUtils::asString(m.value(QStringLiteral("operator_name")));
    return b;
}

JsonValue BorrowItem::toJson() const {
    return JsonValue{{QStringLiteral("buyer_id"), buyer_id},
                     {QStringLiteral("date"), date},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("note"), note},
                     {QStringLiteral("debt_amount"), debt_amount},
                     {QStringLiteral("buyer_name"), buyer_name},
                     {QStringLiteral("operator_name"), operator_name}};
}

QString BorrowItem::alreadyRepay() const { return ledger_amount::difference(amount, debt_amount); }
