#pragma once

#include <QList>

#include "data/mall_state.h"
#include "state/holders.h"

// The mall's holders. The lists stay between visits and go with the account.
class MallProvider {
public:
    static const NotifierHolder<MallStateNotifier> mallState;
    static const DerivedHolder<QList<MallProduct>> mallProducts;
    static const DerivedHolder<QList<MallOrder>> mallOrders;
};

namespace mall_provider {

// The products a page offers: only the SMS products when `onlySms`, else all of them, in order.
QList<MallProduct> visibleMallProducts(const QList<MallProduct> &products, bool onlySms);

}  // namespace mall_provider
