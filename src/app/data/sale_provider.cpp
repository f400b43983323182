#include "data/sale_provider.h"

#include "common/session_data_reset.h"

const NotifierHolder<SaleListStateNotifier> SaleProvider::saleState{
    {.name = QStringLiteral("saleState"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};

const DerivedHolder<SaleInfo> SaleProvider::saleInfo{
    [](DerivedReader &r) { return r.watch(SaleProvider::saleState).saleInfo; }};
const DerivedHolder<bool> SaleProvider::isLoading{
    [](DerivedReader &r) { return r.watch(SaleProvider::saleState).isLoading; }};
const DerivedHolder<bool> SaleProvider::isLoaded{
    [](DerivedReader &r) { return r.watch(SaleProvider::saleState).isLoaded; }};
const DerivedHolder<TimeFilterType> SaleProvider::timeFilterType{
    [](DerivedReader &r) { return r.watch(SaleProvider::saleState).timeFilterType; }};
const DerivedHolder<qint64> SaleProvider::startDate{
    [](DerivedReader &r) { return r.watch(SaleProvider::saleState).startDate; }};
const DerivedHolder<qint64> SaleProvider::endDate{
    [](DerivedReader &r) { return r.watch(SaleProvider::saleState).endDate; }};
