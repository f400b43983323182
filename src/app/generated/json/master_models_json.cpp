/*
 * Adds four models to the registry; buyers and goods are also list elements, whereas DebtBuyerInfo
 * and BuyerDebtDetail are registered here for single objects only.
 */
#include "generated/json/base/json_convert_content.h"

#include "data/buyer_debt_detail.h"
#include "data/buyer_item.h"
#include "data/debt_buyer_info.h"
#include "data/goods_item.h"

// Models of buyers, goods, debtors, one buyer's debts.
void JsonConvert::registerMasterModels(Registrar &r) {
    r.model<BuyerItem>("BuyerItem");
    r.model<GoodsItem>("GoodsItem");
    r.model<DebtBuyerInfo>("DebtBuyerInfo");
    r.model<BuyerDebtDetail>("BuyerDebtDetail");

    r.listElement<BuyerItem>("BuyerItem");
    r.listElement<GoodsItem>("GoodsItem");
}
