#include "data/repay_detail_info.h"

#include "data/repay_info.h"
#include "net/json_utils.h"

namespace {

QString str(const JsonValue &map, const char *key) { return JsonUtils::asString(map.value(QLatin1String(key))); }

qint64 num(const JsonValue &map, const char *key, qint64 fallback = 0) {
    return JsonUtils::asInt(map.value(QLatin1String(key)), fallback);
}

}  // namespace

RepayDetailInfo RepayDetailInfo::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    RepayDetailInfo d;
    d.id = num(m, "id");
    d.amount = str(m, "amount");
    d.buyer_id = num(m, "buyer_id");
    d.oper_id = num(m, "oper_id");
    d.date = num(m, "date");
    d.note = str(m, "note");
    d.buyer_name = str(m, "buyer_name");
    d.operator_name = str(m, "operator_name");
    d.pay_method = RepayItem::readPayMethod(m);
    d.last_page = num(m, "last_page");
    d.cur_page = num(m, "cur_page", 1);
    const JsonValue sales = m.value(QStringLiteral("sales"));
    d.sales = sale_item_detail::readList<RepayDetailItem>(sales.isNull() ? m.value(QStringLiteral("data")) : sales);
    return d;
}

RepayDetailInfo RepayDetailInfo::defaultInfo() {
    RepayDetailInfo d;
    d.cur_page = 0;
    return d;
}

RepayDetailInfo RepayDetailInfo::copyWith(qint64 curPage, const QList<RepayDetailItem> &newSales,
                                          std::optional<qint64> lastPage) const {
    RepayDetailInfo d = *this;
    d.cur_page = curPage;
    d.sales = newSales;
    if (lastPage)
        d.last_page = *lastPage;
    return d;
}
