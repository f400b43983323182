#include "data/car_goods_item.h"

#include "data/sale_item.h"
#include "net/json_utils.h"
#include "util/string_extension.h"

namespace {

using Field = QString CarGoodsItem::*;
constexpr std::array<Field, CarGoodsItem::kCostItems> kNames{
    &CarGoodsItem::cg_name_1, &CarGoodsItem::cg_name_2, &CarGoodsItem::cg_name_3,
    &CarGoodsItem::cg_name_4, &CarGoodsItem::cg_name_5, &CarGoodsItem::cg_name_6};
constexpr std::array<Field, CarGoodsItem::kCostItems> kAmounts{
    &CarGoodsItem::cg_amount_1, &CarGoodsItem::cg_amount_2, &CarGoodsItem::cg_amount_3,
    &CarGoodsItem::cg_amount_4, &CarGoodsItem::cg_amount_5, &CarGoodsItem::cg_amount_6};

bool validIndex(int index) { return index >= 1 && index <= CarGoodsItem::kCostItems; }

QString formatSeconds(qint64 seconds, const QString &pattern) {
    return seconds <= 0 ? QString() : sale_item_detail::formatSeconds(seconds, pattern);
}

}  // namespace

CarGoodsItem CarGoodsItem::fromJson(const JsonValue &json) {
    using namespace JsonUtils;
    const JsonValue m = asMap(json);
    const auto text = [&m](const char *key) { return asString(m.value(QLatin1String(key))); };
    CarGoodsItem c;
    c.id = asInt(m.value(QStringLiteral("id")));
    c.book_id = asInt(m.value(QStringLiteral("book_id")));
    c.oper_id = asInt(m.value(QStringLiteral("oper_id")));
    c.count = text("count");
    c.weight = text("weight");
    c.category = text("category");
    for (int i = 0; i < kCostItems; ++i) {
        c.*kNames[size_t(i)] = asString(m.value(QStringLiteral("cg_name_%1").arg(i + 1)));
        c.*kAmounts[size_t(i)] = asString(m.value(QStringLiteral("cg_amount_%1").arg(i + 1)));
    }
    c.should_pay = text("should_pay");
    c.note = text("note");
    c.date = asInt(m.value(QStringLiteral("date")));
    c.sale_count = text("sale_count");
    c.should_amount = text("should_amount");
    c.debt_count = text("debt_count");
    c.debt = text("debt");
    c.repay_count = text("repay_count");
    c.real_amount = text("real_amount");
    if (c.real_amount.isEmpty())
        c.real_amount = text("repay_amount");
    c.operator_name = text("operator_name");
    return c;
}

CarGoodsItem CarGoodsItem::empty() {
    const QString zero = QStringLiteral("0");
    CarGoodsItem c;
    c.count = c.weight = c.category = zero;
    for (const Field amount : kAmounts)
        c.*amount = zero;
    c.should_pay = c.sale_count = c.should_amount = zero;
    c.debt_count = c.debt = c.repay_count = c.real_amount = zero;
    return c;
}

CarGoodsItem CarGoodsItem::copyWith(const QString &count, const QString &weight, const QString &category,
                                    const CostTexts &names, const CostTexts &amounts, const QString &note,
                                    qint64 date) const {
    CarGoodsItem c = *this;
    c.count = count;
    c.weight = weight;
    c.category = category;
    for (size_t i = 0; i < size_t(kCostItems); ++i) {
        c.*kNames[i] = names[i];
        c.*kAmounts[i] = amounts[i];
    }
    c.note = note;
    c.date = date;
    return c;
}

QString CarGoodsItem::cgNameRaw(int index) const {
    return validIndex(index) ? this->*kNames[size_t(index - 1)] : QString();
}

QString CarGoodsItem::cgAmountAt(int index) const {
    return validIndex(index) ? this->*kAmounts[size_t(index - 1)] : QString();
}

QString CarGoodsItem::cgNameAt(int index) const { return cgNameRaw(index).trimmed(); }

QList<CarGoodsNamedAmount> CarGoodsItem::namedAmounts() const {
    QList<CarGoodsNamedAmount> out;
    for (int i = 1; i <= kCostItems; ++i) {
        const QString name = cgNameAt(i);
        if (!name.isEmpty())
            out.append({name, cgAmountAt(i)});
    }
    return out;
}

QString CarGoodsItem::dateText() const { return formatSeconds(date, QStringLiteral("yyyy-MM-dd")); }

QString CarGoodsItem::dateTimeText() const { return formatSeconds(date, QStringLiteral("yyyy-MM-dd HH:mm")); }

// The second key counts only when the first is empty, not when it does not read as a number.
QString CarGoodsItem::displayShouldAmount() const {
    return StringExtension::formatDouble(should_amount.isEmpty() ? should_pay : should_amount);
}

QString CarGoodsItem::displayRealAmount() const { return StringExtension::formatDouble(real_amount); }

QString CarGoodsItem::displayDebtAmount() const { return StringExtension::formatDouble(debt); }
