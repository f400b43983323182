#pragma once

#include <QList>

#include "common/json_value.h"
#include "data/car_goods_item.h"
#include "data/sale_item.h"

// One truck load with the sales booked against it.
struct CarGoodsDetailInfo {
    CarGoodsItem item = CarGoodsItem::empty();
    QList<SaleItem> sales;

    // The record's keys sit at the top level of the reply, the sales under `sales`.
    static CarGoodsDetailInfo fromJson(const JsonValue &json);
    static CarGoodsDetailInfo defaultInfo();  // the blank record, no sales
    CarGoodsDetailInfo copyWith(const CarGoodsItem &record) const;

    friend bool operator==(const CarGoodsDetailInfo &, const CarGoodsDetailInfo &) = default;
};
