#pragma once

#include <QList>

#include <optional>

#include "data/add_sale_item.h"
#include "data/buyer_item.h"
#include "data/goods_item.h"

// The sale draft of the record tab; replaced whole on every change. Unset flags read as false.
struct AddSaleState {
    QList<AddSaleItem> saleData;          // lines of a batch or a buying list
    std::optional<AddSaleItem> saleItem;  // the one line saved in modes 0 and 1
    std::optional<GoodsItem> selectGoodsItem;
    std::optional<BuyerItem> selectBuyerItem;
    // The one buyer of the batch lines: it goes with them, not with a save of another form.
    std::optional<BuyerItem> batchBuyerItem;
    std::optional<bool> isPriceByCount;
    std::optional<bool> isCalcPriceConverse;
    std::optional<bool> isMljq;
    std::optional<bool> isWeightByKg;
    std::optional<bool> isGrossTareMode;
    int saleType = 0;  // 0 detailed, 1 quick, 2 batch, 3 buying list of a buyer account

    // For saleItem and the buyer and goods selections: not given keeps, an inner none clears. For
    // the rest a none keeps. A true clear switch empties its field whatever else is given.
    template <class T>
    using Settable = std::optional<std::optional<T>>;
    struct Changes {
        std::optional<QList<AddSaleItem>> saleData;
        Settable<AddSaleItem> saleItem;
        Settable<GoodsItem> selectGoodsItem;
        Settable<BuyerItem> selectBuyerItem;
        Settable<BuyerItem> batchBuyerItem;
        std::optional<bool> isPriceByCount;
        std::optional<bool> isCalcPriceConverse;
        std::optional<bool> isMljq;
        std::optional<bool> isWeightByKg;
        std::optional<bool> isGrossTareMode;
        std::optional<int> saleType;
        bool clearSaleItem = false;
        bool clearGoodsItem = false;
        bool clearBuyerItem = false;
    };
    AddSaleState copyWith(const Changes &changes) const;

    friend bool operator==(const AddSaleState &, const AddSaleState &) = default;
};
