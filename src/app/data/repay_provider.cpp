#include "data/repay_provider.h"

#include "common/session_data_reset.h"

const NotifierHolder<RepayListStateNotifier> RepayProvider::repayState{
    {.name = QStringLiteral("repayState"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};

const DerivedHolder<RepayInfo> RepayProvider::repayInfo{
    [](DerivedReader &r) { return r.watch(RepayProvider::repayState).info; }};
const DerivedHolder<bool> RepayProvider::isLoaded{
    [](DerivedReader &r) { return r.watch(RepayProvider::repayState).isLoaded; }};
const DerivedHolder<TimeFilterType> RepayProvider::timeFilterType{
    [](DerivedReader &r) { return r.watch(RepayProvider::repayState).timeFilterType; }};
const DerivedHolder<qint64> RepayProvider::startDate{
    [](DerivedReader &r) { return r.watch(RepayProvider::repayState).startDate; }};
const DerivedHolder<qint64> RepayProvider::endDate{
    [](DerivedReader &r) { return r.watch(RepayProvider::repayState).endDate; }};
