#include "data/goods_item.h"

#include "data/az_index.h"
#include "net/json_utils.h"

QString GoodsItem::indexTag() const { return tagIndex.value_or(AzIndex::kOtherTag); }

QString GoodsItem::unitPrice() const { return unit_price == QLatin1String("0") ? QString() : unit_price; }

GoodsItem GoodsItem::fromJson(const JsonValue &json) {
    GoodsItem item;
    item.id = JsonUtils::asInt(json.value(QStringLiteral("id")));
    item.name = JsonUtils::asString(json.value(QStringLiteral("name")));
    item.unit = JsonUtils::asString(json.value(QStringLiteral("unit")));
    item.unit_price = JsonUtils::asString(json.value(QStringLiteral("unit_price")));
    item.is_often = JsonUtils::asString(json.value(QStringLiteral("is_often")), QStringLiteral("0"));
    item.initials = JsonUtils::asString(json.value(QStringLiteral("initials")));
    return item;
}

JsonValue GoodsItem::toJson() const {
    JsonValue json = JsonValue::makeObject();
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("unit"), unit);
    json.insert(QStringLiteral("unit_price"), unit_price);
    json.insert(QStringLiteral("is_often"), is_often);
    json.insert(QStringLiteral("initials"), initials);
    return json;
}

GoodsItem GoodsItem::copyWith(const std::optional<QString> &isOften, const std::optional<QString> &newTag) const {
    GoodsItem copy = *this;
    if (isOften)
        copy.is_often = *isOften;
    if (newTag)
        copy.tagIndex = newTag;
    copy.sectionStart = false;
    return copy;
}
