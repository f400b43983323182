/*
 * Builds pages of truck-load records from JSON, as a blank first page, or from given values.
 */
#include "data/car_goods_list_info.h"

#include "common/json_fields.h"

CarGoodsListInfo CarGoodsListInfo::fromJson(const JsonValue &json) {
    return JSON_FIELDS(CarGoodsListInfo, last_page, cur_page, data).read(json);
}

CarGoodsListInfo CarGoodsListInfo::defaultInfo() { return CarGoodsListInfo{1, 1, {}}; }

CarGoodsListInfo CarGoodsListInfo::copyWith(qint64 curPage, const QList<CarGoodsItem> &records,
                                            qint64 lastPage) const {
    // Filled by position, last_page first, while the parameters start with curPage; both are
    // qint64, so a swap would still compile.
    return CarGoodsListInfo{lastPage, curPage, records};
}
