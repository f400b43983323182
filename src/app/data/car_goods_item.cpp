/*
 * Reads, edits and formats a truck-load settlement whose amounts stay texts. The six cost items
 * are separate numbered members, and two tables of member pointers let loops and the index-based
 * getters reach them without a switch. Numbers outside 1 to 6 yield empty texts. Formatting
 * happens in the display methods alone, so the stored texts keep their exact form.
 */
#include "data/car_goods_item.h"

#include "common/json_fields.h"
#include "data/sale_item.h"
#include "util/string_extension.h"
#include "util/mo_date_utils.h"

namespace {

using Field = QString CarGoodsItem::*;
// Slot i holds cost item i + 1, so cgNameRaw(3) reads kNames[2], which is cg_name_3. This table
// and kAmounts must keep the same order, or a name would be paired with another item's amount.
constexpr std::array<Field, CarGoodsItem::kCostItems> kNames{
    &CarGoodsItem::cg_name_1, &CarGoodsItem::cg_name_2, &CarGoodsItem::cg_name_3,
    &CarGoodsItem::cg_name_4, &CarGoodsItem::cg_name_5, &CarGoodsItem::cg_name_6};
constexpr std::array<Field, CarGoodsItem::kCostItems> kAmounts{
    &CarGoodsItem::cg_amount_1, &CarGoodsItem::cg_amount_2, &CarGoodsItem::cg_amount_3,
    &CarGoodsItem::cg_amount_4, &CarGoodsItem::cg_amount_5, &CarGoodsItem::cg_amount_6};

// Must be checked before `index - 1` is cast to size_t: index 0 would wrap to a huge slot number.
bool validIndex(int index) { return index >= 1 && index <= CarGoodsItem::kCostItems; }

}  // namespace

CarGoodsItem CarGoodsItem::fromJson(const JsonValue &json) {
    // A member added to the struct has to be added to this list as well, or it keeps its default
    // in rows read from JSON.
    static constexpr auto fields = JSON_FIELDS(
        CarGoodsItem, id, book_id, oper_id, count, weight, category, cg_name_1, cg_amount_1, cg_name_2, cg_amount_2,
        cg_name_3, cg_amount_3, cg_name_4, cg_amount_4, cg_name_5, cg_amount_5, cg_name_6, cg_amount_6, should_pay, note,
        date, sale_count, should_amount, debt_count, debt, repay_count, real_amount, operator_name);
    CarGoodsItem c = fields.read(json);
    // The fallback depends on emptiness, not on value: a real_amount of "0" stays, even beside a
    // repay_amount of "50".
    if (c.real_amount.isEmpty())
        c.real_amount = JsonUtils::asString(json.value(QStringLiteral("repay_amount")));
    return c;
}

// The cost names stay empty although their amounts are "0", so namedAmounts gives no entries for a
// blank record.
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

// Every parameter overwrites its field; there is no way to say "keep the old one". The ids,
// should_pay and the sale, debt and repayment figures are carried over and not recalculated from
// the new amounts.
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

// Gaps close up: with names in items 1 and 4 the result has two entries, the second holding item
// 4's amount. A position in the result is therefore no cost item number, and an amount without a
// name is left out.
QList<CarGoodsNamedAmount> CarGoodsItem::namedAmounts() const {
    QList<CarGoodsNamedAmount> out;
    for (int i = 1; i <= kCostItems; ++i) {
        const QString name = cgNameAt(i);
        if (!name.isEmpty())
            out.append({name, cgAmountAt(i)});
    }
    return out;
}

QString CarGoodsItem::dateText() const { return MoDateUtils::serverDateText(date, QStringLiteral("yyyy-MM-dd")); }

QString CarGoodsItem::dateTimeText() const { return MoDateUtils::serverDateText(date, QStringLiteral("yyyy-MM-dd HH:mm")); }

// The second key counts only when the first is empty, not when it does not read as a number.
QString CarGoodsItem::displayShouldAmount() const {
    return StringExtension::formatDouble(should_amount.isEmpty() ? should_pay : should_amount);
}

QString CarGoodsItem::displayRealAmount() const { return StringExtension::formatDouble(real_amount); }

QString CarGoodsItem::displayDebtAmount() const { return StringExtension::formatDouble(debt); }

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const CarGoodsItem &, const CarGoodsItem &) = default;
bool operator==(const CarGoodsNamedAmount &, const CarGoodsNamedAmount &) = default;

CarGoodsItem::CarGoodsItem() = default;
CarGoodsItem::CarGoodsItem(const CarGoodsItem &other) = default;
CarGoodsItem::CarGoodsItem(CarGoodsItem &&other) noexcept = default;
CarGoodsItem &CarGoodsItem::operator=(const CarGoodsItem &other) = default;
CarGoodsItem &CarGoodsItem::operator=(CarGoodsItem &&other) noexcept = default;
CarGoodsItem::~CarGoodsItem() = default;
