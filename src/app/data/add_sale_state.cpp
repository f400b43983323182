/*
 * Builds the next sale draft from the current one and a set of changes, leaving the current one
 * untouched.
 */
#include "data/add_sale_state.h"

AddSaleState AddSaleState::copyWith(const Changes &c) const {
    AddSaleState next = *this;
    if (c.saleData)
        next.saleData = *c.saleData;
    // Only the outer optional is tested; an empty inner one is copied over and so clears the
    // field.
    if (c.saleItem)
        next.saleItem = *c.saleItem;
    if (c.selectGoodsItem)
        next.selectGoodsItem = *c.selectGoodsItem;
    if (c.selectBuyerItem)
        next.selectBuyerItem = *c.selectBuyerItem;
    if (c.batchBuyerItem)
        next.batchBuyerItem = *c.batchBuyerItem;
    // A flag once set can become true or false but not unset again.
    const auto keepUnlessGiven = [](std::optional<bool> &field, std::optional<bool> given) {
        if (given)
            field = given;
    };
    keepUnlessGiven(next.isPriceByCount, c.isPriceByCount);
    keepUnlessGiven(next.isCalcPriceConverse, c.isCalcPriceConverse);
    keepUnlessGiven(next.isMljq, c.isMljq);
    keepUnlessGiven(next.isWeightByKg, c.isWeightByKg);
    keepUnlessGiven(next.isGrossTareMode, c.isGrossTareMode);
    if (c.saleType)
        next.saleType = *c.saleType;
    // The clear switches come last so that they win over a value given in the same change.
    if (c.clearSaleItem)
        next.saleItem.reset();
    if (c.clearGoodsItem)
        next.selectGoodsItem.reset();
    if (c.clearBuyerItem)
        next.selectBuyerItem.reset();
    return next;
}
