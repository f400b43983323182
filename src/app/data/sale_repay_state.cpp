/*
 * Turns a repayment into the JSON text that is sent and reads the reply back. Sales shrink to an
 * id and a date through fromSale(), copyWith() derives changed states from an existing one, and
 * contentText() serialises the object that toJson() builds.
 */
#include "data/sale_repay_state.h"

#include "common/json_fields.h"
#include "data/sale_item.h"

SaleRepayItem SaleRepayItem::fromSale(const SaleItem &sale) {
    return {QString::number(sale.id), QString::number(sale.operate_date)};
}

JsonValue SaleRepayItem::toJson() const { return JsonValue{{QStringLiteral("id"), id}, {QStringLiteral("date"), date}}; }

// A value that is set replaces the field even when it is 0 or empty, which is how a switch is
// turned off again: {.isMljq = 0} takes 1 back to 0. A field added to Changes needs its line here,
// or its change is silently lost.
SaleRepayState SaleRepayState::copyWith(const Changes &c) const {
    SaleRepayState s = *this;
    s.saleId = c.saleId.value_or(saleId);
    s.isMljq = c.isMljq.value_or(isMljq);
    s.buyerId = c.buyerId.value_or(buyerId);
    s.isSendSms = c.isSendSms.value_or(isSendSms);
    s.repayAmount = c.repayAmount.value_or(repayAmount);
    s.repayDate = c.repayDate.value_or(repayDate);
    s.isUsePrepay = c.isUsePrepay.value_or(isUsePrepay);
    s.note = c.note.value_or(note);
    s.payType = c.payType.value_or(payType);
    return s;
}

JsonValue SaleRepayState::toJson() const {
    // Started as an array, so a repayment without sales still sends a list, an empty one.
    JsonValue items = JsonValue::makeArray();
    for (const SaleRepayItem &item : saleId)
        items.append(item.toJson());
    // Keys do not always follow the members: payType goes out as pay_method.
    return JsonValue{
        {QStringLiteral("sale_id"), items},
        {QStringLiteral("buyer_id"), buyerId},
        {QStringLiteral("is_mljq"), isMljq},
        {QStringLiteral("is_send_sms"), isSendSms},
        // At most cents, so the shortest real text is the decimal's own digits.
        {QStringLiteral("repay_amount"), repayAmount.toDouble()},
        {QStringLiteral("repay_date"), repayDate},
        {QStringLiteral("is_use_prepay"), isUsePrepay},
        {QStringLiteral("note"), note},
        {QStringLiteral("pay_method"), payType},
    };
}

QString SaleRepayState::contentText() const { return QString::fromUtf8(toJson().toJson()); }

SaleRepayResult SaleRepayResult::fromJson(const JsonValue &json) {
    return JSON_FIELDS(SaleRepayResult, repay_id).read(json);
}

namespace {

// One table serves both fromJson() and toJson(), so reading and writing cannot drift apart.
constexpr auto kShareFields = JSON_FIELDS(WxMinProgramShareItem, path, appid, user_name, send_time);

}  // namespace

WxMinProgramShareItem WxMinProgramShareItem::fromJson(const JsonValue &json) { return kShareFields.read(json); }

JsonValue WxMinProgramShareItem::toJson() const { return kShareFields.write(*this); }

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const SaleRepayItem &, const SaleRepayItem &) = default;
