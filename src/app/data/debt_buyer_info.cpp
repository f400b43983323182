#include "data/debt_buyer_info.h"

#include "data/sale_item.h"
#include "net/json_utils.h"

namespace {

QString text(const JsonValue &json, const char *key, const QString &fallback = QString()) {
    return JsonUtils::asString(json.value(QString::fromLatin1(key)), fallback);
}

}  // namespace

DebtBuyerItem DebtBuyerItem::fromJson(const JsonValue &json) {
    DebtBuyerItem item;
    item.id = JsonUtils::asInt(json.value(QStringLiteral("id")));
    item.prepay_amount = text(json, "prepay_amount");
    item.prepay_count = text(json, "prepay_count");
    item.name = text(json, "name");
    item.initials = text(json, "initials");
    item.debt_amount = text(json, "debt_amount");
    item.debt_count = text(json, "debt_count");
    item.borrow_amount = text(json, "borrow_amount");
    item.borrow_count = text(json, "borrow_count");
    item.is_today = JsonUtils::asInt(json.value(QStringLiteral("is_today")));
    return item;
}

JsonValue DebtBuyerItem::toJson() const {
    return JsonValue{{QStringLiteral("id"), id},
                     {QStringLiteral("prepay_amount"), prepay_amount},
                     {QStringLiteral("prepay_count"), prepay_count},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("initials"), initials},
                     {QStringLiteral("debt_amount"), debt_amount},
                     {QStringLiteral("debt_count"), debt_count},
                     {QStringLiteral("borrow_amount"), borrow_amount},
                     {QStringLiteral("borrow_count"), borrow_count},
                     {QStringLiteral("is_today"), is_today}};
}

DebtBuyerInfo DebtBuyerInfo::fromJson(const JsonValue &json) {
    const QString zero = QStringLiteral("0");
    DebtBuyerInfo info;
    info.debt_count = text(json, "debt_count", zero);
    info.debt_amount = text(json, "debt_amount", zero);
    info.prepay_count = text(json, "prepay_count", zero);
    info.prepay_amount = text(json, "prepay_amount", zero);
    info.borrow_count = text(json, "borrow_count", zero);
    info.borrow_amount = text(json, "borrow_amount", zero);
    info.data = sale_item_detail::readList<DebtBuyerItem>(json.value(QStringLiteral("data")));
    return info;
}

JsonValue DebtBuyerInfo::toJson() const {
    JsonValue rows = JsonValue::makeArray();
    for (const DebtBuyerItem &row : data)
        rows.append(row.toJson());
    return JsonValue{{QStringLiteral("debt_count"), debt_count},     {QStringLiteral("debt_amount"), debt_amount},
                     {QStringLiteral("prepay_count"), prepay_count}, {QStringLiteral("prepay_amount"), prepay_amount},
                     {QStringLiteral("borrow_count"), borrow_count}, {QStringLiteral("borrow_amount"), borrow_amount},
                     {QStringLiteral("data"), rows}};
}
