/*
 * Converts operator records between JSON and a value type, and builds changed copies of the list
 * state without altering the original.
 */
#include "data/operator_info.h"

#include "net/json_utils.h"

OperatorInfo OperatorInfo::fromJson(const JsonValue &json) {
    OperatorInfo o;
    o.id = JsonUtils::asInt(json.value(QStringLiteral("id")));
    o.name = JsonUtils::asString(json.value(QStringLiteral("name")));
    o.mobile = JsonUtils::asString(json.value(QStringLiteral("mobile")));
    // Permissions stay raw numbers, so a 2 survives the round trip through toJson() although
    // hasSale() is false for it.
    o.canSale = JsonUtils::asInt(json.value(QStringLiteral("can_sale")));
    o.canRepay = JsonUtils::asInt(json.value(QStringLiteral("can_repay")));
    o.canModify = JsonUtils::asInt(json.value(QStringLiteral("can_modify")));
    return o;
}

JsonValue OperatorInfo::toJson() const {
    return JsonValue{{"id", id},           {"name", name},           {"mobile", mobile},
                     {"can_sale", canSale}, {"can_repay", canRepay}, {"can_modify", canModify}};
}

// An omitted argument keeps the old value: copyWith(false, std::nullopt, true) ends loading and
// marks the state loaded with its rows intact.
OperatorList OperatorList::copyWith(bool newIsLoading, std::optional<QList<OperatorInfo>> newList,
                                    std::optional<bool> newIsLoaded) const {
    OperatorList next = *this;
    next.isLoading = newIsLoading;
    if (newList)
        next.list = std::move(*newList);
    if (newIsLoaded)
        next.isLoaded = *newIsLoaded;
    return next;
}
