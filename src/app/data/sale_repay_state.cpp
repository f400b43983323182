#include "data/sale_repay_state.h"

#include "data/sale_item.h"
#include "net/json_utils.h"

SaleRepayItem SaleRepayItem::fromSale(const SaleItem &sale) {
    return {QString::number(sale.id), QString::number(sale.operate_date)};
}

JsonValue SaleRepayItem::toJson() const { return JsonValue{{QStringLiteral("id"), id}, {QStringLiteral("date"), date}}; }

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
    JsonValue items = JsonValue::makeArray();
    for (const SaleRepayItem &item : saleId)
        items.append(item.toJson());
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
    return {JsonUtils::asInt(json.value(QStringLiteral("repay_id")))};
}

WxMinProgramShareItem WxMinProgramShareItem::fromJson(const JsonValue &json) {
    WxMinProgramShareItem w;
    w.path = JsonUtils::asString(json.value(QStringLiteral("path")));
    w.appid = JsonUtils::asString(json.value(QStringLiteral("appid")));
    w.user_name = JsonUtils::asString(json.value(QStringLiteral("user_name")));
    w.send_time = JsonUtils::asInt(json.value(QStringLiteral("send_time")));
    return w;
}

JsonValue WxMinProgramShareItem::toJson() const {
    return JsonValue{{QStringLiteral("path"), path},
                     {QStringLiteral("appid"), appid},
                     {QStringLiteral("user_name"), user_name},
                     {QStringLiteral("send_time"), send_time}};
}
