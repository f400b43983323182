/*
 * Defines the holder of the repayment list's state and the views that each select one member of
 * it. The holder is defined first because the views take it as their source while static objects
 * are being initialized, in order of definition.
 */
#include "data/repay_provider.h"


const NotifierHolder<RepayListStateNotifier> RepayProvider::repayState{
    perAccount(QStringLiteral("repayState"))};

const DerivedHolder<RepayInfo> RepayProvider::repayInfo =
    select(RepayProvider::repayState, &RepayListStateNotifier::State::info);
const DerivedHolder<bool> RepayProvider::isLoaded =
    select(RepayProvider::repayState, &RepayListStateNotifier::State::isLoaded);
const DerivedHolder<TimeFilterType> RepayProvider::timeFilterType =
    select(RepayProvider::repayState, &RepayListStateNotifier::State::timeFilterType);
const DerivedHolder<qint64> RepayProvider::startDate =
    select(RepayProvider::repayState, &RepayListStateNotifier::State::startDate);
const DerivedHolder<qint64> RepayProvider::endDate =
    select(RepayProvider::repayState, &RepayListStateNotifier::State::endDate);
