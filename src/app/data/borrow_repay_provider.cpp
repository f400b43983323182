#include "data/borrow_repay_provider.h"

#include "common/session_data_reset.h"

namespace {
const QString kGroup = QString::fromLatin1(SessionDataReset::kGroup);
}  // namespace

const NotifierHolder<BorrowRepayNotifier> BorrowRepayProvider::borrowRepayState{
    {.name = QStringLiteral("borrowRepayState"), .group = kGroup}};
const DerivedHolder<BorrowRepayInfo> BorrowRepayProvider::borrowRepayInfo =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::info);
const DerivedHolder<TimeFilterType> BorrowRepayProvider::timeFilterType =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::timeFilterType);
const DerivedHolder<qint64> BorrowRepayProvider::startDate =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::startDate);
const DerivedHolder<qint64> BorrowRepayProvider::endDate =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::endDate);

const NotifierHolder<BorrowRepayDetailNotifier> BorrowRepayDetailProvider::borrowRepayDetailState{
    {.name = QStringLiteral("borrowRepayDetailState"), .group = kGroup}};
const DerivedHolder<BorrowRepayDetailInfo> BorrowRepayDetailProvider::borrowRepayDetailInfo =
    select(BorrowRepayDetailProvider::borrowRepayDetailState, &BorrowRepayDetailNotifier::State::info,
           {.autoDispose = true});
