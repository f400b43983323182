#include "data/prepay_provider.h"

#include "common/session_data_reset.h"

const NotifierHolder<PrepayListStateNotifier> PrepayProvider::prepayListState{
    {.name = QStringLiteral("prepayListState"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};

const DerivedHolder<PrepayInfo> PrepayProvider::prepayInfo =
    select(PrepayProvider::prepayListState, &PrepayListStateNotifier::State::prepayInfo,
           {.name = QStringLiteral("prepayInfo")});
