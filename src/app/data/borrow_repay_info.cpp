#include "data/borrow_repay_info.h"

#include "net/json_utils.h"

BorrowRepayItem BorrowRepayItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    BorrowRepayItem r;
    r.id = JsonUtils::asInt(m.value(QStringLiteral("id")));
    r.buyer_name = JsonUtils::asString(m.value(QStringLiteral("buyer_name")));
    r.operator_name = JsonUtils::asString(m.value(QStringLiteral("operator_name")));
    r.amount = JsonUtils::asString(m.value(QStringLiteral("amount")));
    r.date = JsonUtils::asInt(m.value(QStringLiteral("date")));
    r.note = JsonUtils::asString(m.value(QStringLiteral("note")));
    return r;
}

BorrowRepayDetailItem BorrowRepayDetailItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    BorrowRepayDetailItem r;
    r.repay_amount = JsonUtils::asString(m.value(QStringLiteral("repay_amount")));
    r.amount_before_repay = JsonUtils::asString(m.value(QStringLiteral("amount_before_repay")));
    r.date = JsonUtils::asInt(m.value(QStringLiteral("date")));
    r.amount = JsonUtils::asString(m.value(QStringLiteral("amount")));
    r.note = JsonUtils::asString(m.value(QStringLiteral("note")));
    r.debt_amount = JsonUtils::asString(m.value(QStringLiteral("debt_amount")));
    r.buyer_name = JsonUtils::asString(m.value(QStringLiteral("buyer_name")));
    r.oper_name = JsonUtils::asString(m.value(QStringLiteral("oper_name")));
    return r;
}
