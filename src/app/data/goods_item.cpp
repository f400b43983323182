/*
 * Converts a goods row to and from JSON and makes altered copies; tagIndex and sectionStart stay
 * out of the JSON, being set for the sorted list.
 */
#include "data/goods_item.h"

#include "data/az_index.h"
#include "common/json_fields.h"

QString GoodsItem::indexTag() const { return tagIndex.value_or(AzIndex::kOtherTag); }

QString GoodsItem::unitPrice() const { return unit_price == QLatin1String("0") ? QString() : unit_price; }

namespace {

constexpr auto kFields = JSON_FIELDS(GoodsItem, id, name, unit, unit_price, is_often, initials);

}  // namespace

GoodsItem GoodsItem::fromJson(const JsonValue &json) { return kFields.read(json); }

JsonValue GoodsItem::toJson() const { return kFields.write(*this); }

// An absent argument keeps the old value: copyWith(std::nullopt, "A") sets the tag and clears
// sectionStart, leaving is_often alone.
GoodsItem GoodsItem::copyWith(const std::optional<QString> &isOften, const std::optional<QString> &newTag) const {
    GoodsItem copy = *this;
    if (isOften)
        copy.is_often = *isOften;
    if (newTag)
        copy.tagIndex = newTag;
    copy.sectionStart = false;
    return copy;
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const GoodsItem &, const GoodsItem &) = default;
