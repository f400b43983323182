/*
 * Turns change-log replies for sales, loans and prepayments into typed values, and turns a sale
 * snapshot into text for display. A reply splits into the record's current values and a list of
 * changes. A sale change carries snapshots from before and after plus the keys that were sent, and
 * each key can be passed to the snapshot's label and value lookups. Loan and prepayment changes
 * carry just an operator and a date. The holders at the end expose each kind's loading state and,
 * derived from it, the log alone.
 */
#include "data/operation_logs_detail_provider.h"

#include <QHash>

#include "common/json_fields.h"
#include "common/sale_role_labels.h"
#include "data/sale_item.h"
#include "util/string_extension.h"
#include "util/mo_date_utils.h"

namespace {

QString dateText(qint64 seconds) { return MoDateUtils::serverDateText(seconds); }

// cur_data and mod_data of a change-log reply.
template <class Info>
Info readLogs(const JsonValue &json) {
    // The macro takes member names, so Info must have members called exactly cur_data and
    // mod_data. Renaming either one in a log struct breaks this template.
    return JSON_FIELDS(Info, cur_data, mod_data).read(json);
}

template <class Change>
Change readOperatorAndDate(const JsonValue &json) {
    return JSON_FIELDS(Change, oper_name, date).read(json);
}

// Both texts become numbers through amountOf before the subtraction, and the result is not clamped
// here: a total of "100" and a part of "30" give 70.
QString difference(const QString &total, const QString &part) {
    return (sale_item_detail::amountOf(total) - sale_item_detail::amountOf(part)).toString();
}


}  // namespace

// Filled in two steps: readValues takes the fields shared through SaleValues, then readInto adds
// the two that exist only in a snapshot. A new shared field belongs in the first step, a log-only
// one in this list.
SaleDetailItem SaleDetailItem::fromJson(const JsonValue &json) {
    SaleDetailItem item;
    item.readValues(json);
    JSON_FIELDS(SaleDetailItem, modify_date, oper_name).readInto(item, json);
    return item;
}

QString SaleDetailItem::getPropertyName(const QString &key, const std::optional<UserInfo> &account) const {
    // Static, so it is built on the first call and shared by every item. It may hold only labels
    // that depend on neither the account nor the item; the others are chosen below.
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("buyer_id"), QStringLiteral("买家")},
        {QStringLiteral("goods_name"), QStringLiteral("货品")},
        {QStringLiteral("count"), QStringLiteral("数量")},
        {QStringLiteral("weight"), QStringLiteral("重量")},
        {QStringLiteral("weight_unit"), QStringLiteral("重量单位")},
        {QStringLiteral("gross_weight"), QStringLiteral("毛重")},
        {QStringLiteral("tare_weight"), QStringLiteral("皮重")},
        {QStringLiteral("unit"), QStringLiteral("单价")},
        {QStringLiteral("unit_name"), QStringLiteral("单位名称")},
        {QStringLiteral("total_amount"), QStringLiteral("货品总价")},
        {QStringLiteral("debt"), QStringLiteral("欠款")},
        {QStringLiteral("note"), QStringLiteral("备注")},
        {QStringLiteral("modify_date"), QStringLiteral("修改日期")},
        {QStringLiteral("is_calculate_by_count"), QStringLiteral("计价方式")},
        {QStringLiteral("state"), QStringLiteral("状态")},
        {QStringLiteral("sale_date"), QStringLiteral("销售日期")},
        {QStringLiteral("is_mljq"), QStringLiteral("抹零结清")},
        {QStringLiteral("repay_date"), QStringLiteral("还款日期")},
        {QStringLiteral("buyer_name"), QStringLiteral("买家")},
        {QStringLiteral("oper_name"), QStringLiteral("操作人")},
        {QStringLiteral("oper_id"), QStringLiteral("操作人")},
    };
    if (key == u"should_amount")
        return SaleRoleLabels(account).shouldAmountLabel();
    if (key == u"real_amount")
        return SaleRoleLabels(account).realAmountLabel();
    // The label of an extra amount is the name stored in this same snapshot, so the before and
    // after sides of one change can give different labels for one key.
    if (key == u"add_amount_1")
        return add_name_1;
    if (key == u"add_amount_2")
        return add_name_2;
    if (key == u"sub_amount_1")
        return sub_name_1;
    if (key == u"sub_amount_2")
        return sub_name_2;
    // QHash::value returns an empty string for a key outside the table, for example "add_name_1".
    return fixed.value(key);
}

QString SaleDetailItem::getPropertyValue(const QString &key) const {
    // Not static, because it holds this item's own values; a static table would keep showing the
    // first item's. The key oper_id maps to the operator's name, matching its label.
    const QHash<QString, QString> texts = {
        {QStringLiteral("goods_name"), goods_name},     {QStringLiteral("count"), count},
        {QStringLiteral("weight"), weight},             {QStringLiteral("gross_weight"), gross_weight},
        {QStringLiteral("tare_weight"), tare_weight},   {QStringLiteral("unit_name"), unit_name},
        {QStringLiteral("note"), note},                 {QStringLiteral("buyer_name"), buyer_name},
        {QStringLiteral("oper_name"), oper_name},       {QStringLiteral("oper_id"), oper_name},
    };
    // Kept apart from the plain texts because these go through toCurrency on the way out.
    const QHash<QString, QString> amounts = {
        {QStringLiteral("unit"), unit},
        {QStringLiteral("total_amount"), total_amount},
        {QStringLiteral("should_amount"), should_amount},
        {QStringLiteral("real_amount"), real_amount},
        {QStringLiteral("debt"), debt},
        {QStringLiteral("add_amount_1"), add_amount_1},
        {QStringLiteral("add_amount_2"), add_amount_2},
        {QStringLiteral("sub_amount_1"), sub_amount_1},
        {QStringLiteral("sub_amount_2"), sub_amount_2},
    };
    // A key found in a table returns here even when its text is empty, so the branches below see
    // only keys that are in neither table.
    if (const auto it = texts.find(key); it != texts.end())
        return *it;
    if (const auto it = amounts.find(key); it != amounts.end())
        return StringExtension::toCurrency(*it);
    if (key == u"buyer_id")
        return QString::number(buyer_id);
    if (key == u"state")
        return QString::number(state);
    if (key == u"weight_unit")
        return sale_item_detail::weightUnitWord(weight_unit);
    if (key == u"modify_date")
        return dateText(modify_date);
    if (key == u"sale_date")
        return dateText(sale_date);
    if (key == u"repay_date")
        return dateText(repay_date);
    // With unit_name "箱", the value 1 gives "按箱计价". Any other value counts as pricing by weight.
    if (key == u"is_calculate_by_count")
        return is_calculate_by_count == 1 ? u'按' + unit_name + QStringLiteral("计价") : QStringLiteral("按重量计价");
    if (key == u"is_mljq")
        return is_mljq == 1 ? QStringLiteral("是") : QStringLiteral("否");
    return QString();
}

// Builds quantity, price and total in one line. A count of "3", unit_name "箱", no weights, unit
// "20", pricing by count and a total of "60" give "3箱 x 20元/箱 = 60元". The total is the stored one
// and is not recalculated.
QString SaleDetailItem::totalAmountStr() const {
    const QString u = sale_item_detail::weightUnitWord(weight_unit);
    QString line = count.isEmpty() ? QString() : count + unit_name;
    QString weightPart;
    // Gross and tare weights take precedence; the net weight stands alone only without them.
    if (sale_item_detail::hasGrossTare(gross_weight, tare_weight))
        weightPart = sale_item_detail::grossTareText(gross_weight, tare_weight, weight, u);
    else if (!weight.isEmpty())
        weightPart = weight + u;
    if (!weightPart.isEmpty()) {
        // The slash separates count from weight, so it appears only when both are present.
        if (!line.isEmpty())
            line += u'/';
        line += weightPart;
    }
    line += QStringLiteral(" x ") + unit + QStringLiteral("元/") + (is_calculate_by_count == 1 ? unit_name : u);
    line += QStringLiteral(" = ") + total_amount + QStringLiteral("元");
    return line;
}

// Lists the named extras and deductions, skipping empty or zero amounts. With add_amount_1 "5"
// named "运费" and sub_amount_1 "2" named "折扣" it gives "+ 5(运费) - 2(折扣)"; with no amounts it is
// empty.
QString SaleDetailItem::shouldAmountStr() const {
    QString text;
    const auto add = [&text](const char *prefix, const QString &amount, const QString &name) {
        if (!StringExtension::isEmptyOrZero(amount))
            text += QLatin1String(prefix) + amount + u'(' + name + u')';
    };
    add("+ ", add_amount_1, add_name_1);
    add(" + ", add_amount_2, add_name_2);
    add(" - ", sub_amount_1, sub_name_1);
    add(" - ", sub_amount_2, sub_name_2);
    return text;
}

SaleModifyData SaleModifyData::fromJson(const JsonValue &json) {
    SaleModifyData change = JSON_FIELDS(SaleModifyData, type, oper_name, date, id).read(json);
    const JsonValue before = json.value(QStringLiteral("mod_before"));
    const JsonValue after = json.value(QStringLiteral("mod_after"));
    // A null side leaves its optional empty, which keeps "no snapshot" distinct from a snapshot
    // full of defaults.
    if (!before.isNull())
        change.mod_before = SaleDetailItem::fromJson(before);
    if (!after.isNull())
        change.mod_after = SaleDetailItem::fromJson(after);
    // The keys must be taken from the JSON itself: once parsed, a field that was not sent looks
    // the same as one sent with its default value.
    if (after.isObject())
        change.changedKeys = after.keys();
    return change;
}

SaleLogsDetailInfo SaleLogsDetailInfo::fromJson(const JsonValue &json) {
    return readLogs<SaleLogsDetailInfo>(json);
}

BorrowDetailItem BorrowDetailItem::fromJson(const JsonValue &json) {
    return JSON_FIELDS(BorrowDetailItem, amount, note, debt_amount, buyer_name).read(json);
}

// An amount of "1000" with a debt_amount of "400" gives 600 repaid.
QString BorrowDetailItem::repayAmount() const { return difference(amount, debt_amount); }

BorrowModifyData BorrowModifyData::fromJson(const JsonValue &json) { return readOperatorAndDate<BorrowModifyData>(json); }

BorrowLogsDetailInfo BorrowLogsDetailInfo::fromJson(const JsonValue &json) {
    return readLogs<BorrowLogsDetailInfo>(json);
}

PrepayDetailItem PrepayDetailItem::fromJson(const JsonValue &json) {
    return JSON_FIELDS(PrepayDetailItem, amount, remain_amount, note, buyer_name).read(json);
}

QString PrepayDetailItem::usedAmount() const { return difference(amount, remain_amount); }

PrepayModifyData PrepayModifyData::fromJson(const JsonValue &json) { return readOperatorAndDate<PrepayModifyData>(json); }

PrepayLogsDetailInfo PrepayLogsDetailInfo::fromJson(const JsonValue &json) {
    return readLogs<PrepayLogsDetailInfo>(json);
}

const NotifierHolder<SaleLogsDetailStateNotifier> OperationLogsDetailProvider::saleLogsDetailState{
    perAccount(QStringLiteral("saleLogsDetailState"))};
const NotifierHolder<BorrowLogsDetailStateNotifier> OperationLogsDetailProvider::borrowLogsDetailState{
    perAccount(QStringLiteral("borrowLogsDetailState"))};
const NotifierHolder<PrepayLogsDetailStateNotifier> OperationLogsDetailProvider::prepayLogsDetailState{
    perAccount(QStringLiteral("prepayLogsDetailState"))};

// The derived holders must stay below the state holders. Statics in one source file are
// initialised from top to bottom, so select could otherwise receive a holder that is not yet
// constructed.
const DerivedHolder<SaleLogsDetailInfo> OperationLogsDetailProvider::saleLogsDetail =
    select(OperationLogsDetailProvider::saleLogsDetailState, &SaleLogsDetailStateNotifier::State::info,
           {.name = QStringLiteral("saleLogsDetail"), .autoDispose = true});
const DerivedHolder<BorrowLogsDetailInfo> OperationLogsDetailProvider::borrowLogsDetail =
    select(OperationLogsDetailProvider::borrowLogsDetailState, &BorrowLogsDetailStateNotifier::State::info,
           {.name = QStringLiteral("borrowLogsDetail"), .autoDispose = true});
const DerivedHolder<PrepayLogsDetailInfo> OperationLogsDetailProvider::prepayLogsDetail =
    select(OperationLogsDetailProvider::prepayLogsDetailState, &PrepayLogsDetailStateNotifier::State::info,
           {.name = QStringLiteral("prepayLogsDetail"), .autoDispose = true});

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const SaleModifyData &, const SaleModifyData &) = default;
// The default also compares the SaleValues base, and SaleModifyData's comparison relies on this
// operator for its two optional snapshots.
bool operator==(const SaleDetailItem &, const SaleDetailItem &) = default;
bool operator==(const PrepayModifyData &, const PrepayModifyData &) = default;
bool operator==(const BorrowModifyData &, const BorrowModifyData &) = default;
