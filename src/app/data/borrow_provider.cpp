/*
 * Defines the loan list's state holder and the six selections that read it. Each selection names
 * one member of the notifier's state, so a screen can watch the page, a flag or the time range by
 * itself.
 */
#include "data/borrow_provider.h"


// Static members of one file are constructed in the order they are defined, so the holder comes
// before the selections that take it.
const NotifierHolder<BorrowListStateNotifier> BorrowProvider::borrowListState{
    perAccount(QStringLiteral("borrowListState"))};

const DerivedHolder<BorrowInfo> BorrowProvider::borrowInfo =
    select(BorrowProvider::borrowListState, &BorrowListStateNotifier::State::borrowInfo);
const DerivedHolder<bool> BorrowProvider::isLoading =
    select(BorrowProvider::borrowListState, &BorrowListStateNotifier::State::isLoading);
const DerivedHolder<bool> BorrowProvider::isLoaded =
    select(BorrowProvider::borrowListState, &BorrowListStateNotifier::State::isLoaded);
const DerivedHolder<TimeFilterType> BorrowProvider::timeFilterType =
    select(BorrowProvider::borrowListState, &BorrowListStateNotifier::State::timeFilterType);
const DerivedHolder<qint64> BorrowProvider::startDate =
    select(BorrowProvider::borrowListState, &BorrowListStateNotifier::State::startDate);
const DerivedHolder<qint64> BorrowProvider::endDate =
    select(BorrowProvider::borrowListState, &BorrowListStateNotifier::State::endDate);
