/*
 * Defines the holders for the repayment list and for the loans of one repayment. Both parts have
 * the same shape: a state holder bound to a notifier, then selections that each read one member of
 * its state.
 */
#include "data/borrow_repay_provider.h"



const NotifierHolder<BorrowRepayNotifier> BorrowRepayProvider::borrowRepayState{
    perAccount(QStringLiteral("borrowRepayState"))};
const DerivedHolder<BorrowRepayInfo> BorrowRepayProvider::borrowRepayInfo =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::info);
const DerivedHolder<TimeFilterType> BorrowRepayProvider::timeFilterType =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::timeFilterType);
const DerivedHolder<qint64> BorrowRepayProvider::startDate =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::startDate);
const DerivedHolder<qint64> BorrowRepayProvider::endDate =
    select(BorrowRepayProvider::borrowRepayState, &BorrowRepayNotifier::State::endDate);

const NotifierHolder<BorrowRepayDetailNotifier> BorrowRepayDetailProvider::borrowRepayDetailState{
    perAccount(QStringLiteral("borrowRepayDetailState"))};
// Marked autoDispose, unlike the list's selections; the state holder it reads is defined without
// that option.
const DerivedHolder<BorrowRepayDetailInfo> BorrowRepayDetailProvider::borrowRepayDetailInfo =
    select(BorrowRepayDetailProvider::borrowRepayDetailState, &BorrowRepayDetailNotifier::State::info,
           {.autoDispose = true});
