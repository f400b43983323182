/*
 * Defines the holder of the prepayment list's state and a view that selects the page from it.
 */
#include "data/prepay_provider.h"


const NotifierHolder<PrepayListStateNotifier> PrepayProvider::prepayListState{
    perAccount(QStringLiteral("prepayListState"))};

const DerivedHolder<PrepayInfo> PrepayProvider::prepayInfo =
    select(PrepayProvider::prepayListState, &PrepayListStateNotifier::State::prepayInfo,
           {.name = QStringLiteral("prepayInfo")});
