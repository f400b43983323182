#include "data/prepay_draw_provider.h"

#include "common/session_data_reset.h"

namespace {
const QString kGroup = QString::fromLatin1(SessionDataReset::kGroup);
}  // namespace

const NotifierHolder<PrepayDrawNotifier> PrepayDrawProvider::prepayDrawState{
    {.name = QStringLiteral("prepayDrawState"), .group = kGroup}};
const DerivedHolder<PrepayDrawInfo> PrepayDrawProvider::prepayDrawInfo =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::info, {.autoDispose = true});
const DerivedHolder<TimeFilterType> PrepayDrawProvider::timeFilterType =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::timeFilterType, {.autoDispose = true});
const DerivedHolder<qint64> PrepayDrawProvider::startDate =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::startDate, {.autoDispose = true});
const DerivedHolder<qint64> PrepayDrawProvider::endDate =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::endDate, {.autoDispose = true});

const NotifierHolder<PrepayDrawDetailNotifier> PrepayDrawDetailProvider::prepayDrawDetailState{
    {.name = QStringLiteral("prepayDrawDetailState"), .group = kGroup}};
const DerivedHolder<PrepayDrawDetailInfo> PrepayDrawDetailProvider::prepayDrawDetailInfo =
    select(PrepayDrawDetailProvider::prepayDrawDetailState, &PrepayDrawDetailNotifier::State::info,
           {.autoDispose = true});
