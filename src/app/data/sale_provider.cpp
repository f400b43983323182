/*
 * Exposes the sale list's state, with one notifier as the only source and a derived holder for
 * each part: the page of sales, the loading flags and the time range. The notifier's holder is
 * defined first because the selections below it are initialised from it in order.
 */
#include "data/sale_provider.h"


const NotifierHolder<SaleListStateNotifier> SaleProvider::saleState{
    perAccount(QStringLiteral("saleState"))};

const DerivedHolder<SaleInfo> SaleProvider::saleInfo =
    select(SaleProvider::saleState, &SaleListStateNotifier::State::saleInfo);
const DerivedHolder<bool> SaleProvider::isLoading =
    select(SaleProvider::saleState, &SaleListStateNotifier::State::isLoading);
const DerivedHolder<bool> SaleProvider::isLoaded =
    select(SaleProvider::saleState, &SaleListStateNotifier::State::isLoaded);
const DerivedHolder<TimeFilterType> SaleProvider::timeFilterType =
    select(SaleProvider::saleState, &SaleListStateNotifier::State::timeFilterType);
const DerivedHolder<qint64> SaleProvider::startDate =
    select(SaleProvider::saleState, &SaleListStateNotifier::State::startDate);
const DerivedHolder<qint64> SaleProvider::endDate =
    select(SaleProvider::saleState, &SaleListStateNotifier::State::endDate);
