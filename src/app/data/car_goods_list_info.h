/*
 * Value type for one page of truck loads, with its rows and its place in the paging.
 */
#pragma once

#include <QList>

#include "common/json_value.h"
#include "data/car_goods_item.h"

// One page of truck-load records.
struct CarGoodsListInfo {
    // The .cpp fills these members by position, so their order must not change alone.
    qint64 last_page = 0;
    qint64 cur_page = 1;
    QList<CarGoodsItem> data;

    static CarGoodsListInfo fromJson(const JsonValue &json);
    static CarGoodsListInfo defaultInfo();  // pages 1 and 1, no records
    CarGoodsListInfo copyWith(qint64 curPage, const QList<CarGoodsItem> &records, qint64 lastPage) const;

    friend bool operator==(const CarGoodsListInfo &, const CarGoodsListInfo &) = default;
};
