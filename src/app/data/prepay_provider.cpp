#include "data/prepay_provider.h"

#include "common/session_data_reset.h"

const NotifierHolder<PrepayListStateNotifier> PrepayProvider::prepayListState{
    {.name = QStringLiteral("prepayListState"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};

const DerivedHolder<PrepayInfo> PrepayProvider::prepayInfo{
    [](DerivedReader &r) { return r.watch(PrepayProvider::prepayListState).prepayInfo; },
    {.name = QStringLiteral("prepayInfo")}};
