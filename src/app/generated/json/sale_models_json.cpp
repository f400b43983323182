/*
 * Adds nine models, of which SaleItem and SaleGoodsInfo are also list elements and so can be read
 * from a bare array. registerAll() calls this area first, so its names follow UserInfo and
 * BookInfo in the lookup order.
 */
#include "generated/json/base/json_convert_content.h"

#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "data/sale_goods_provider.h"
#include "data/sale_item.h"
#include "home/provider/home_provider.h"

// Models of sales, dashboard, change history.
void JsonConvert::registerSaleModels(Registrar &r) {
    r.model<SaleItem>("SaleItem");
    r.listElement<SaleItem>("SaleItem");
    r.model<SaleInfo>("SaleInfo");
    r.model<SaleGoodsInfo>("SaleGoodsInfo");
    r.listElement<SaleGoodsInfo>("SaleGoodsInfo");
    r.model<TotalStatistics>("TotalStatistics");
    r.model<TodaySaleInfo>("TodaySaleInfo");
    r.model<OperationLogsInfo>("OperationLogsInfo");
    r.model<SaleLogsDetailInfo>("SaleLogsDetailInfo");
    r.model<BorrowLogsDetailInfo>("BorrowLogsDetailInfo");
    r.model<PrepayLogsDetailInfo>("PrepayLogsDetailInfo");
}
