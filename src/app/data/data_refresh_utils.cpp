#include "data/data_refresh_utils.h"

#include "common/json_value.h"
#include "data/buyer_detail_provider.h"
#include "data/car_goods_list_provider.h"
#include "data/sale_provider.h"
#include "home/provider/home_provider.h"
#include "state/state_container.h"

namespace DataRefreshUtils {

void refreshTodayDebtList(StateContainer &container) {
    // The day and counterparty the day list shows stay: an empty query would put another day's
    // sales under its title.
    (void)container.notifier(HomeProvider::homeDataProvider).refreshTodaySaleList();
}

void refreshBuyerDetail(StateContainer &container, qint64 buyerId) {
    DebtBuyerDetailStateNotifier &detail = container.notifier(BuyerDetailProvider::debtBuyerDetailState);
    // The same buyer keeps the filters the user applied; another buyer's starts bare.
    JsonValue filters = detail.lastFilters();
    if (DebtBuyerDetailStateNotifier::readBuyerId(filters) != buyerId) {
        filters = JsonValue::makeObject();
        filters.insert(QStringLiteral("buyer_id"), JsonValue(buyerId));
    }
    (void)detail.fetchData(filters);
}

void refreshSaleList(StateContainer &container) { container.notifier(SaleProvider::saleState).refresh(); }

void refreshTruckLoads(StateContainer &container) {
    // Holders nobody has loaded yet stay unmade and unasked.
    if (container.isAlive(CarGoodsListProvider::listState) && container.read(CarGoodsListProvider::isLoaded))
        (void)container.notifier(CarGoodsListProvider::listState).refresh();
    if (container.isAlive(CarGoodsListProvider::detailState) && container.read(CarGoodsListProvider::isDetailLoaded) &&
        container.read(CarGoodsListProvider::detailInfo).item.id > 0)
        (void)container.notifier(CarGoodsListProvider::detailState).refresh();
}

void refreshAfterModify(StateContainer &container, qint64 buyerId) {
    refreshTodayDebtList(container);
    refreshBuyerDetail(container, buyerId);
    refreshSaleList(container);
    refreshTruckLoads(container);
}

}  // namespace DataRefreshUtils
