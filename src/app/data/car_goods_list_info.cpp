#include "data/car_goods_list_info.h"

#include "data/sale_item.h"
#include "net/json_utils.h"

CarGoodsListInfo CarGoodsListInfo::fromJson(const JsonValue &json) {
    using namespace JsonUtils;
    const JsonValue m = asMap(json);
    CarGoodsListInfo info;
    info.last_page = asInt(m.value(QStringLiteral("last_page")));
    info.cur_page = asInt(m.value(QStringLiteral("cur_page")), 1);
    info.data = sale_item_detail::readList<CarGoodsItem>(m.value(QStringLiteral("data")));
    return info;
}

CarGoodsListInfo CarGoodsListInfo::defaultInfo() { return CarGoodsListInfo{1, 1, {}}; }

CarGoodsListInfo CarGoodsListInfo::copyWith(qint64 curPage, const QList<CarGoodsItem> &records,
                                            qint64 lastPage) const {
    return CarGoodsListInfo{lastPage, curPage, records};
}
