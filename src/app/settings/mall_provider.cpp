/*
 * Defines the mall's state holder per account and two lists derived from it, so a page can watch
 * products or orders alone, and filters the products a page may offer.
 */
#include "settings/mall_provider.h"

#include "state/state_container.h"

const NotifierHolder<MallStateNotifier> MallProvider::mallState{perAccount(QStringLiteral("mallState"))};

const DerivedHolder<QList<MallProduct>> MallProvider::mallProducts{
    [](DerivedReader &r) { return r.watch(MallProvider::mallState).products; },
    {.name = QStringLiteral("mallProducts"), .autoDispose = true}};

const DerivedHolder<QList<MallOrder>> MallProvider::mallOrders{
    [](DerivedReader &r) { return r.watch(MallProvider::mallState).orders; },
    {.name = QStringLiteral("mallOrders"), .autoDispose = true}};

namespace mall_provider {

// Without the filter the list is returned as it came. With it the SMS products keep their relative
// order, and the result may be empty.
QList<MallProduct> visibleMallProducts(const QList<MallProduct> &products, bool onlySms) {
    if (!onlySms)
        return products;
    QList<MallProduct> shown;
    for (const MallProduct &p : products)
        if (p.isSmsProduct())
            shown << p;
    return shown;
}

}  // namespace mall_provider
