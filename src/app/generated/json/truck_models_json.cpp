/*
 * Adds three models; only CarGoodsItem is also a list element, so the other two are read from
 * single objects.
 */
#include "generated/json/base/json_convert_content.h"

#include "data/car_goods_detail_info.h"
#include "data/car_goods_item.h"
#include "data/car_goods_list_info.h"

// Models of truck loads and their payment ledger.
void JsonConvert::registerTruckModels(Registrar &r) {
    r.model<CarGoodsItem>("CarGoodsItem");
    r.listElement<CarGoodsItem>("CarGoodsItem");
    r.model<CarGoodsListInfo>("CarGoodsListInfo");
    r.model<CarGoodsDetailInfo>("CarGoodsDetailInfo");
}
