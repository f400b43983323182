/*
 * Reads a truck load and its sales from the same JSON object, and can replace the record while the
 * sales stay as they were.
 */
#include "data/car_goods_detail_info.h"

#include "common/json_fields.h"

CarGoodsDetailInfo CarGoodsDetailInfo::fromJson(const JsonValue &json) {
    return CarGoodsDetailInfo{CarGoodsItem::fromJson(json),
                              JsonFields::readList<SaleItem>(json.value(QStringLiteral("sales")))};
}

CarGoodsDetailInfo CarGoodsDetailInfo::defaultInfo() { return CarGoodsDetailInfo{}; }

CarGoodsDetailInfo CarGoodsDetailInfo::copyWith(const CarGoodsItem &record) const {
    return CarGoodsDetailInfo{record, sales};
}
