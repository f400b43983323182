#include "data/prepay_draw_provider.h"

#include "common/session_data_reset.h"

namespace {
const QString kGroup = QString::fromLatin1(SessionDataReset::kGroup);
}  // namespace

const NotifierHolder<PrepayDrawNotifier> PrepayDrawProvider::prepayDrawState{
    {.name = QStringLiteral("prepayDrawState"), .group = kGroup}};
const DerivedHolder<PrepayDrawInfo> PrepayDrawProvider::prepayDrawInfo{
    [](DerivedReader &r) { return r.watch(PrepayDrawProvider::prepayDrawState).info; }, {.autoDispose = true}};
const DerivedHolder<TimeFilterType> PrepayDrawProvider::timeFilterType{
    [](DerivedReader &r) { return r.watch(PrepayDrawProvider::prepayDrawState).timeFilterType; },
    {.autoDispose = true}};
const DerivedHolder<qint64> PrepayDrawProvider::startDate{
    [](DerivedReader &r) { return r.watch(PrepayDrawProvider::prepayDrawState).startDate; }, {.autoDispose = true}};
const DerivedHolder<qint64> PrepayDrawProvider::endDate{
    [](DerivedReader &r) { return r.watch(PrepayDrawProvider::prepayDrawState).endDate; }, {.autoDispose = true}};

const NotifierHolder<PrepayDrawDetailNotifier> PrepayDrawDetailProvider::prepayDrawDetailState{
    {.name = QStringLiteral("prepayDrawDetailState"), .group = kGroup}};
const DerivedHolder<PrepayDrawDetailInfo> PrepayDrawDetailProvider::prepayDrawDetailInfo{
    [](DerivedReader &r) { return r.watch(PrepayDrawDetailProvider::prepayDrawDetailState).info; },
    {.autoDispose = true}};
