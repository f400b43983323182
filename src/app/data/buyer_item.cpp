/*
 * Reads one buyer row from JSON under strict type checks, writes it back, and copies it with an
 * index tag. Reading throws on the first field of the wrong type, so a half-filled row never
 * reaches a list. Writing covers the four server fields alone; the tag and the section flag belong
 * to the sorted list and are worked out there.
 */
#include "data/buyer_item.h"

#include "data/az_index.h"
#include "net/error_handle.h"

namespace {

// The result refers into `json` or to the shared static, so it must not outlive `json`.
const JsonValue &field(const JsonValue &json, const char *key) {
    static const JsonValue none;
    const JsonValue *v = json.find(QString::fromLatin1(key));
    return v ? *v : none;
}

QString requireText(const JsonValue &json, const char *key) {
    const JsonValue &v = field(json, key);
    if (!v.isString())
        throw FormatError(std::string("buyer row: ") + key + " is not a text");
    return v.toString();
}

}  // namespace

QString BuyerItem::indexTag() const { return tagIndex.value_or(AzIndex::kOtherTag); }

BuyerItem BuyerItem::fromJson(const JsonValue &json) {
    if (!json.isObject())
        throw FormatError("buyer row is not an object");
    BuyerItem item;
    const JsonValue &id = field(json, "id");
    if (!id.isNumber())
        throw FormatError("buyer row: id is not a number");
    item.id = id.toInt();
    item.name = requireText(json, "name");
    item.initials = requireText(json, "initials");
    // A text is kept and a null leaves the mobile unset; a bare number such as 138 throws like the
    // other fields.
    const JsonValue &mobile = field(json, "mobile");
    if (mobile.isString())
        item.mobile = mobile.toString();
    else if (!mobile.isNull())
        throw FormatError("buyer row: mobile is not a text");
    return item;
}

JsonValue BuyerItem::toJson() const {
    JsonValue json = JsonValue::makeObject();
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("mobile"), mobile ? JsonValue(*mobile) : JsonValue());
    json.insert(QStringLiteral("initials"), initials);
    return json;
}

// Passing nullopt clears the tag instead of keeping the old one.
BuyerItem BuyerItem::copyWith(const std::optional<QString> &newTag) const {
    BuyerItem copy = *this;
    copy.tagIndex = newTag;
    copy.sectionStart = false;
    return copy;
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const BuyerItem &, const BuyerItem &) = default;
