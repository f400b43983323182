/*
 * Reads repayments and pages of them from JSON and turns payment codes into the names shown to the
 * user. A page is read in two steps: a table handles the rows and page numbers, then firstTotal
 * looks up each total, and all those lookups share one flag that records whether the reply had any
 * totals.
 */
#include "data/repay_info.h"

#include <initializer_list>

#include "common/json_fields.h"
#include "data/sale_item.h"
#include "util/mo_date_utils.h"

namespace {

// The first of `keys` present in the reply is read, even when its value is null ("0"); the later
// ones are not looked at.
QString firstTotal(const JsonValue &map, std::initializer_list<const char *> keys, bool &present) {
    for (const char *key : keys) {
        if (const JsonValue *value = map.find(QLatin1String(key))) {
            // Only ever set, never cleared, so a later total that is missing does not undo an
            // earlier one that was found.
            present = true;
            return JsonUtils::asString(*value, QStringLiteral("0"));
        }
    }
    return QStringLiteral("0");
}

}  // namespace

qint64 RepayItem::readPayMethod(const JsonValue &json) {
    // find() is used to tell a null value from a missing key: with pay_method null and pay_type 2
    // the result is 0, not 2.
    if (const JsonValue *method = json.find(QStringLiteral("pay_method")))
        return JsonUtils::asInt(*method);
    return JsonUtils::asInt(json.value(QStringLiteral("pay_type")));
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
    // Also reached by 0, the value of a repayment whose method was never set.
    default:
        return QStringLiteral("未指定");
    }
}

RepayItem RepayItem::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(RepayItem, id, buyer_name, operator_name, date, note, amount);
    RepayItem r = fields.read(json);
    r.pay_method = readPayMethod(json);
    return r;
}

QString RepayItem::getDateFromTimestamp() const {
    return MoDateUtils::serverDateText(date);
}

RepayInfo RepayInfo::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    RepayInfo info = JSON_FIELDS(RepayInfo, data, cur_page, last_page).read(m);
    bool present = false;
    info.total_count = firstTotal(m, {"total_count"}, present);
    info.total_amount = firstTotal(m, {"total_amount"}, present);
    info.cash_amount = firstTotal(m, {"cash_amount"}, present);
    // The order of the keys is their priority: if wechat_amount and wx_amount are both present,
    // the first one wins.
    info.wechat_amount = firstTotal(m, {"wechat_amount", "weixin_amount", "wx_amount"}, present);
    info.alipay_amount = firstTotal(m, {"alipay_amount", "zfb_amount"}, present);
    // One key is enough: a reply with only cash_amount sets this to true and leaves the other
    // totals at "0".
    info.hasTotals = present;
    return info;
}

RepayInfo RepayInfo::defaultInfo() {
    RepayInfo info;
    // A plain RepayInfo has last_page 0, which would not match its cur_page of 1.
    info.last_page = 1;
    return info;
}

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const RepayItem &, const RepayItem &) = default;
