#include "data/borrow_repay_provider.h"

#include "common/session_data_reset.h"

namespace {
const QString kGroup = QString::fromLatin1(SessionDataReset::kGroup);
}  // namespace

const NotifierHolder<BorrowRepayNotifier> BorrowRepayProvider::borrowRepayState{
    {.name = QStringLiteral("borrowRepayState"), .group = kGroup}};
const DerivedHolder<BorrowRepayInfo> BorrowRepayProvider::borrowRepayInfo{
    [](DerivedReader &r) { return r.watch(BorrowRepayProvider::borrowRepayState).info; }};
const DerivedHolder<TimeFilterType> BorrowRepayProvider::timeFilterType{
    [](DerivedReader &r) { return r.watch(BorrowRepayProvider::borrowRepayState).timeFilterType; }};
const DerivedHolder<qint64> BorrowRepayProvider::startDate{
    [](DerivedReader &r) { return r.watch(BorrowRepayProvider::borrowRepayState).startDate; }};
const DerivedHolder<qint64> BorrowRepayProvider::endDate{
    [](DerivedReader &r) { return r.watch(BorrowRepayProvider::borrowRepayState).endDate; }};

const NotifierHolder<BorrowRepayDetailNotifier> BorrowRepayDetailProvider::borrowRepayDetailState{
    {.name = QStringLiteral("borrowRepayDetailState"), .group = kGroup}};
const DerivedHolder<BorrowRepayDetailInfo> BorrowRepayDetailProvider::borrowRepayDetailInfo{
    [](DerivedReader &r) { return r.watch(BorrowRepayDetailProvider::borrowRepayDetailState).info; },
    {.autoDispose = true}};
