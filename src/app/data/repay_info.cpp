#include "data/repay_info.h"

#include <initializer_list>

#include "data/sale_item.h"
#include "net/json_utils.h"

namespace {

QString str(const JsonValue &map, const char *key) { return JsonUtils::asString(map.value(QLatin1String(key))); }

qint64 num(const JsonValue &map, const char *key, qint64 fallback = 0) {
    return JsonUtils::asInt(map.value(QLatin1String(key)), fallback);
}

// The first of `keys` present in the reply is read, even when its value is null ("0"); the later
// ones are not looked at.
QString firstTotal(const JsonValue &map, std::initializer_list<const char *> keys, bool &present) {
    for (const char *key : keys) {
        if (const JsonValue *value = map.find(QLatin1String(key))) {
            present = true;
            return JsonUtils::asString(*value, QStringLiteral("0"));
        }
    }
    return QStringLiteral("0");
}

}  // namespace

qint64 RepayItem::readPayMethod(const JsonValue &json) {
    if (const JsonValue *method = json.find(QStringLiteral("pay_method")))
        return JsonUtils::asInt(*method);
    return num(json, "pay_type");
}

QString RepayItem::payMethodName(qint64 method) {
    switch (method) {
    case 1:
        return QStringLiteral("微信");
    case 2:
        return QStringLiteral("支付宝");
    case 3:
        return QStringLiteral("现金");
    case 4:
        return QStringLiteral("转账");
    default:
        return QStringLiteral("未指定");
    }
}

RepayItem RepayItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    RepayItem r;
    r.id = num(m, "id");
    r.buyer_name = str(m, "buyer_name");
    r.operator_name = str(m, "operator_name");
    r.date = num(m, "date");
    r.note = str(m, "note");
    r.amount = str(m, "amount");
    r.pay_method = readPayMethod(m);
    return r;
}

QString RepayItem::getDateFromTimestamp() const {
    return sale_item_detail::formatSeconds(date, QStringLiteral("yy-MM-dd HH:mm"));
}

RepayInfo RepayInfo::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    RepayInfo info;
    info.data = sale_item_detail::readList<RepayItem>(m.value(QStringLiteral("data")));
    info.cur_page = num(m, "cur_page", 1);
    info.last_page = num(m, "last_page");
    bool present = false;
    info.total_count = firstTotal(m, {"total_count"}, present);
    info.total_amount = firstTotal(m, {"total_amount"}, present);
    info.cash_amount = firstTotal(m, {"cash_amount"}, present);
    info.wechat_amount = firstTotal(m, {"wechat_amount", "weixin_amount", "wx_amount"}, present);
    info.alipay_amount = firstTotal(m, {"alipay_amount", "zfb_amount"}, present);
    info.hasTotals = present;
    return info;
}

RepayInfo RepayInfo::defaultInfo() {
    RepayInfo info;
    info.last_page = 1;
    return info;
}
