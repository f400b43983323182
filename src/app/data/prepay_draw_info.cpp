#include "data/prepay_draw_info.h"

#include "net/json_utils.h"

PrepayDrawItem PrepayDrawItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    PrepayDrawItem d;
    d.id = JsonUtils::asInt(m.value(QStringLiteral("id")));
    d.date = JsonUtils::asInt(m.value(QStringLiteral("date")));
    d.amount = JsonUtils::asString(m.value(QStringLiteral("amount")));
    d.note = JsonUtils::asString(m.value(QStringLiteral("note")));
    d.buyer_name = JsonUtils::asString(m.value(QStringLiteral("buyer_name")));
    d.operator_name = JsonUtils::asString(m.value(QStringLiteral("operator_name")));
    return d;
}

QString PrepayDrawItem::getDateFromTimestamp() const {
    return sale_item_detail::formatSeconds(date, QStringLiteral("yy-MM-dd HH:mm"));
}

PrepayDrawDetailItem PrepayDrawDetailItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    PrepayDrawDetailItem d;
    d.draw_amount = JsonUtils::asString(m.value(QStringLiteral("draw_amount")));
    d.amount_before_draw = JsonUtils::asString(m.value(QStringLiteral("amount_before_draw")));
    d.date = JsonUtils::asInt(m.value(QStringLiteral("date")));
    d.buyer_name = JsonUtils::asString(m.value(QStringLiteral("buyer_name")));
    d.operator_name = JsonUtils::asString(m.value(QStringLiteral("operator_name")));
    d.amount = JsonUtils::asString(m.value(QStringLiteral("amount")));
    d.remain_amount = JsonUtils::asString(m.value(QStringLiteral("remain_amount")));
    return d;
}
