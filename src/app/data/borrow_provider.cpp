#include "data/borrow_provider.h"

#include "common/session_data_reset.h"

const NotifierHolder<BorrowListStateNotifier> BorrowProvider::borrowListState{
    {.name = QStringLiteral("borrowListState"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};

const DerivedHolder<BorrowInfo> BorrowProvider::borrowInfo{
    [](DerivedReader &r) { return r.watch(BorrowProvider::borrowListState).borrowInfo; }};
const DerivedHolder<bool> BorrowProvider::isLoading{
    [](DerivedReader &r) { return r.watch(BorrowProvider::borrowListState).isLoading; }};
const DerivedHolder<bool> BorrowProvider::isLoaded{
    [](DerivedReader &r) { return r.watch(BorrowProvider::borrowListState).isLoaded; }};
const DerivedHolder<TimeFilterType> BorrowProvider::timeFilterType{
    [](DerivedReader &r) { return r.watch(BorrowProvider::borrowListState).timeFilterType; }};
const DerivedHolder<qint64> BorrowProvider::startDate{
    [](DerivedReader &r) { return r.watch(BorrowProvider::borrowListState).startDate; }};
const DerivedHolder<qint64> BorrowProvider::endDate{
    [](DerivedReader &r) { return r.watch(BorrowProvider::borrowListState).endDate; }};
