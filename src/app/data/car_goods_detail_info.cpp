#include "data/car_goods_detail_info.h"

#include "net/json_utils.h"

CarGoodsDetailInfo CarGoodsDetailInfo::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    return CarGoodsDetailInfo{CarGoodsItem::fromJson(m),
                              sale_item_detail::readList<SaleItem>(m.value(QStringLiteral("sales")))};
}

CarGoodsDetailInfo CarGoodsDetailInfo::defaultInfo() { return CarGoodsDetailInfo{}; }

CarGoodsDetailInfo CarGoodsDetailInfo::copyWith(const CarGoodsItem &record) const {
    return CarGoodsDetailInfo{record, sales};
}
