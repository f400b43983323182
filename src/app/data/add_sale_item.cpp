/*
 * Turns a sale line into request JSON and into readable text. It calculates nothing: total and net
 * weight are printed as stored, so whoever fills the item must keep them consistent. For the
 * optional texts absent and empty differ: an absent one is left out of the JSON, an empty one is
 * sent as it is, except that count and weight become "0". totalAmountStr builds on weightPartStr,
 * which picks its form by hasGrossTare.
 */
#include "data/add_sale_item.h"

#include "data/sale_weight_unit.h"

// An absent change cannot erase a field. To blank the note, pass an empty text, which then goes
// out as "" rather than being left out.
AddSaleItem AddSaleItem::copyWith(const Changes &c) const {
    AddSaleItem next = *this;
    const auto take = [](auto &field, const auto &change) {
        if (change)
            field = change;
    };
    take(next.add_amount_1, c.add_amount_1);
    take(next.add_amount_2, c.add_amount_2);
    take(next.add_name_1, c.add_name_1);
    take(next.add_name_2, c.add_name_2);
    // The item holds a plain number here, so the optional is unwrapped; passing 0 removes the
    // buyer.
    if (c.buyer_id)
        next.buyer_id = *c.buyer_id;
    take(next.gross_weight, c.gross_weight);
    take(next.img_url, c.img_url);
    take(next.note, c.note);
    take(next.sale_date, c.sale_date);
    take(next.sub_amount_1, c.sub_amount_1);
    take(next.sub_amount_2, c.sub_amount_2);
    take(next.sub_name_1, c.sub_name_1);
    take(next.sub_name_2, c.sub_name_2);
    take(next.tare_weight, c.tare_weight);
    take(next.weight_unit, c.weight_unit);
    return next;
}

JsonValue AddSaleItem::toJson() const {
    JsonValue out = JsonValue::makeObject();
    const auto text = [&out](const char *key, const Text &value) {
        if (value)
            out.insert(QString::fromLatin1(key), *value);
    };
    const auto number = [&out](const char *key, const Int &value) {
        if (value)
            out.insert(QString::fromLatin1(key), *value);
    };
    // An entered but empty quantity becomes "0", while an absent one still gets no key.
    const auto quantity = [&out](const char *key, const Text &value) {
        if (value)
            out.insert(QString::fromLatin1(key), value->isEmpty() ? QStringLiteral("0") : *value);
    };
    if (buyer_id != 0)
        out.insert(QStringLiteral("buyer_id"), buyer_id);
    if (oper_id != 0)
        out.insert(QStringLiteral("oper_id"), oper_id);
    if (!goods_name.isEmpty())
        out.insert(QStringLiteral("goods_name"), goods_name);
    quantity("count", count);
    quantity("weight", weight);
    text("unit", unit);
    text("unit_name", unit_name);
    text("total_amount", total_amount);
    text("should_amount", should_amount);
    text("real_amount", real_amount);
    text("debt", debt);
    number("is_mljq", is_mljq);
    number("is_calculate_by_count", is_calculate_by_count);
    number("state", state);
    number("sale_date", sale_date);
    text("add_name_1", add_name_1);
    text("add_name_2", add_name_2);
    text("sub_name_1", sub_name_1);
    text("sub_name_2", sub_name_2);
    text("add_amount_1", add_amount_1);
    text("add_amount_2", add_amount_2);
    text("sub_amount_1", sub_amount_1);
    text("sub_amount_2", sub_amount_2);
    if (type != 0)
        out.insert(QStringLiteral("type"), type);
    text("note", note);
    number("modify_date", modify_date);
    number("operate_date", operate_date);
    text("img_url", img_url);
    number("weight_unit", weight_unit);
    text("gross_weight", gross_weight);
    text("tare_weight", tare_weight);
    return out;
}

QString AddSaleItem::contentText(const QList<AddSaleItem> &lines) {
    JsonValue list = JsonValue::makeArray();
    for (const AddSaleItem &line : lines)
        list.append(line.toJson());
    return QString::fromUtf8(list.toJson());
}

bool AddSaleItem::hasGrossTare() const { return saleHasGrossTare(gross_weight, tare_weight); }

// An absent unit does not equal 2 and so gives 斤.
QString AddSaleItem::weightUnitText() const {
    return weight_unit == 2 ? QStringLiteral("公斤") : QStringLiteral("斤");
}

QString AddSaleItem::weightPartStr() const {
    const QString u = weightUnitText();
    if (hasGrossTare()) {
        // Only an absent text becomes 0, an empty one stays empty. With gross "12", no tare and
        // weight "12" the result is "(12斤(毛重)-0斤(皮重)=12斤)".
        const auto orZero = [](const Text &t) { return t ? *t : QStringLiteral("0"); };
        return u"(" + orZero(gross_weight) + u + u"(毛重)-" + orZero(tare_weight) + u + u"(皮重)=" +
               orZero(weight) + u + u")";
    }
    if (!weight || weight->isEmpty())
        return QString();
    return *weight + u;
}

// With count "5", unit_name "件", weight "10", weight_unit 1, unit "3", total "30" and charging by
// weight, this gives "5件/10斤 x 3元/斤 = 30元". Without a count the slash goes too.
QString AddSaleItem::totalAmountStr() const {
    QString out;
    if (count && !count->isEmpty())
        out += *count + unit_name.value_or(QString());
    const QString weightPart = weightPartStr();
    if (!weightPart.isEmpty()) {
        if (!out.isEmpty())
            out += u'/';
        out += weightPart;
    }
    // The price unit follows the way of charging, not what is printed before it; an absent flag
    // means by weight.
    const QString priceUnit = is_calculate_by_count == 1 ? unit_name.value_or(QString()) : weightUnitText();
    out += u" x " + unit.value_or(QString()) + u"元/" + priceUnit + u" = " + total_amount.value_or(QString()) + u"元";
    return out;
}
