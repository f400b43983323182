/*
 * Reads sales and pages of sales from JSON and composes the texts that lists and tables show for
 * them. The field tables build on each other, from the shared values to a sale to a repayment's
 * sale, so each level reads everything below it. Composed lines are written once as a sequence of
 * pieces; the string versions pass a joining receiver to the same code, which keeps a width
 * measured from the pieces in step with the text shown.
 */
#include "data/sale_item.h"

#include <stdexcept>

#include "common/decimal.h"
#include "common/json_fields.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"

namespace sale_item_detail {

Decimal amountOf(const QString &text) { return Decimal::parse(text).value_or(Decimal()); }

QString weightUnitWord(qint64 weightUnit) { return weightUnit == 2 ? QStringLiteral("公斤") : QStringLiteral("斤"); }

bool hasGrossTare(const QString &gross, const QString &tare) {
    // The common "0" is told without parsing: tables ask this for every row.
    const auto nonZero = [](const QString &t) { return !StringExtension::isEmptyOrZero(t) && !amountOf(t).isZero(); };
    // One nonzero weight is enough: gross "60" with tare "0" still counts as gross and tare mode.
    return nonZero(gross) || nonZero(tare);
}

QString grossTareText(const QString &gross, const QString &tare, const QString &weight, const QString &unitWord) {
    return u'(' + gross + unitWord + QStringLiteral("(毛重)-") + tare + unitWord + QStringLiteral("(皮重)=") + weight
           + unitWord + u')';
}

}  // namespace sale_item_detail

namespace {

// A member added to SaleValues must be listed here as well, or it keeps its default whatever the
// JSON holds.
constexpr auto kValueFields =
    JSON_FIELDS(SaleValues, buyer_id, goods_name, count, weight, unit, unit_name, total_amount, should_amount,
                real_amount, debt, add_name_1, add_name_2, sub_name_1, sub_name_2, add_amount_1, add_amount_2,
                sub_amount_1, sub_amount_2, type, note, is_calculate_by_count, state, sale_date, is_mljq, repay_date,
                buyer_name, weight_unit, gross_weight, tare_weight);
constexpr auto kSaleFields =
    JsonFields::join(kValueFields, JSON_FIELDS(SaleItem, id, operate_date, img_url, operator_name));

}  // namespace

// For derived types that need just the shared values. SaleItem does not go through it, since its
// own table already includes them.
void SaleValues::readValues(const JsonValue &json) { kValueFields.readInto(*this, json); }

void SaleItem::readFrom(const JsonValue &json) { kSaleFields.readInto(*this, json); }

SaleItem SaleItem::fromJson(const JsonValue &json) {
    SaleItem item;
    item.readFrom(json);
    return item;
}

QString SaleItem::weightUnitText() const { return sale_item_detail::weightUnitWord(weight_unit); }

// The settled state outranks the debt text: a sale with state 1 and debt "3" has no open debt.
bool SaleItem::hasOpenDebt() const { return state != 1 && !StringExtension::isEmptyOrZero(debt); }

QString SaleItem::settlementStatusValue() const {
    SaleTextJoined line;
    settlementStatusPieces(line);
    return line.joined;
}

void SaleItem::settlementStatusPieces(SaleTextPieces &out) const {
    if (hasOpenDebt()) {
        out.text(u"¥");
        // A nonzero debt gets past this branch only when state is 1. There it is the amount
        // written off, and it is shown if is_mljq is 1; otherwise the line just says the sale is
        // settled.
        out.amount(debt);
    } else if (is_mljq == 1 && !StringExtension::isEmptyOrZero(debt)) {
        out.text(u"已结清(抹零¥");
        out.amount(debt);
        out.text(u")");
    } else {
        out.text(u"已结清");
    }
}

QString SaleItem::settlementStatusLabel() const { return hasOpenDebt() ? QStringLiteral("欠账") : QStringLiteral("状态"); }

QString SaleItem::getSaleDateFromTimestamp() const {
    return MoDateUtils::serverDateText(sale_date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SaleItem::getDateFromTimestamp() const {
    return MoDateUtils::serverDateText(operate_date, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A quick entry has only an amount owed, so there is no count, weight or price to compose a line
// from.
QString SaleItem::displayDetailStr() const { return type == 2 ? QStringLiteral("快速记账") : totalAmountStr(); }

bool SaleItem::hasGrossTare() const { return sale_item_detail::hasGrossTare(gross_weight, tare_weight); }

QString SaleItem::weightPartStr() const {
    const QString u = weightUnitText();
    // Tested before the net weight, so a sale with gross or tare shows the whole calculation even
    // if its net weight is "0".
    if (hasGrossTare())
        return sale_item_detail::grossTareText(gross_weight, tare_weight, weight, u);
    return StringExtension::isEmptyOrZero(weight) ? QString() : weight + u;
}

void SaleTextJoined::amount(const QString &stored) { joined += StringExtension::formatDouble(stored); }

// Count and weight are each left out when empty or zero, and the "/" appears only if a count
// precedes the weight. With no count, gross "60", tare "10" and weight "50" in unit 1, the line
// starts "(60斤(毛重)-10斤(皮重)=50斤) x ". Counts and weights go out as stored, while price and total go
// through amount() to be formatted.
void SaleItem::totalAmountPieces(SaleTextPieces &out) const {
    const QString unitWord = weightUnitText();
    const bool hasCount = !StringExtension::isEmptyOrZero(count);
    if (hasCount) {
        out.text(count);
        out.text(unit_name);
    }
    // Spells out the same text as grossTareText, piece by piece; change the two together, or this
    // line and weightPartStr will differ.
    if (hasGrossTare()) {
        if (hasCount) out.text(u"/");
        out.text(u"(");
        out.text(gross_weight);
        out.text(unitWord);
        out.text(u"(毛重)-");
        out.text(tare_weight);
        out.text(unitWord);
        out.text(u"(皮重)=");
        out.text(weight);
        out.text(unitWord);
        out.text(u")");
    } else if (!StringExtension::isEmptyOrZero(weight)) {
        if (hasCount) out.text(u"/");
        out.text(weight);
        out.text(unitWord);
    }
    out.text(u" x ");
    out.amount(unit);
    out.text(u"元/");
    // Names what the price is per: the piece unit when calculated by count, else the weight unit.
    out.text(is_calculate_by_count == 1 ? unit_name : unitWord);
    out.text(u" = ");
    out.amount(total_amount);
    out.text(u"元");
}

QString SaleItem::totalAmountStr() const {
    SaleTextJoined line;
    // One buffer for the whole line: report tables build it for every row.
    line.joined.reserve(count.size() + unit_name.size() + weight.size() + 32);
    // The reserved size is only an estimate; a longer line still comes out whole, as the string
    // grows when needed.
    totalAmountPieces(line);
    return line.joined;
}

void SaleItem::shouldAmountPieces(SaleTextPieces &out) const {
    const auto add = [&](QStringView prefix, const QString &amount, const QString &name) {
        // Zero, negative and unreadable amounts are dropped along with their names; the empty test
        // first saves parsing the common case.
        if (amount.isEmpty() || !(sale_item_detail::amountOf(amount) > Decimal())) return;
        out.text(prefix);
        out.amount(amount);
        out.text(u"(");
        out.text(name);
        out.text(u")");
    };
    add(u"+ ", add_amount_1, add_name_1);
    add(u" + ", add_amount_2, add_name_2);
    add(u" - ", sub_amount_1, sub_name_1);
    add(u" - ", sub_amount_2, sub_name_2);
}

QString SaleItem::shouldAmountStr() const {
    SaleTextJoined line;
    shouldAmountPieces(line);
    return line.joined;
}

RepayDetailItem RepayDetailItem::fromJson(const JsonValue &json) {
    static constexpr auto fields =
        JsonFields::join(kSaleFields, JSON_FIELDS(RepayDetailItem, repay_amount, debt_before_repay));
    return fields.read(json);
}

SaleInfo SaleInfo::fromJson(const JsonValue &json) { return JSON_FIELDS(SaleInfo, last_page, cur_page, data).read(json); }

SaleInfo SaleInfo::defaultInfo() {
    SaleInfo info;
    // Set explicitly because a plain SaleInfo starts with last_page 0.
    info.last_page = 1;
    info.cur_page = 1;
    return info;
}

// The records replace the current ones and are not appended, so a caller adding a page must pass
// the joined list. Both page numbers have the same type: the current page comes first, the last
// page after the records.
SaleInfo SaleInfo::copyWith(qint64 curPage, const QList<SaleItem> &records, qint64 lastPage) const {
    SaleInfo next = *this;
    next.cur_page = curPage;
    next.data = records;
    next.last_page = lastPage;
    return next;
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const SaleValues &, const SaleValues &) = default;
// A defaulted comparison includes the base class, so SaleItem also compares all of SaleValues, and
// RepayDetailItem all of SaleItem.
bool operator==(const SaleItem &, const SaleItem &) = default;
bool operator==(const RepayDetailItem &, const RepayDetailItem &) = default;

SaleValues::SaleValues() = default;
SaleValues::SaleValues(const SaleValues &other) = default;
// The moves have to be declared because the declared destructor suppresses the implicit ones;
// without them, moving a row would copy all its strings.
SaleValues::SaleValues(SaleValues &&other) noexcept = default;
SaleValues &SaleValues::operator=(const SaleValues &other) = default;
SaleValues &SaleValues::operator=(SaleValues &&other) noexcept = default;
SaleValues::~SaleValues() = default;
