/*
 * Defines the holders behind the draw list and the detail of one draw. Each list has one notifier
 * holding its whole state, and the other holders are views that select a single member of that
 * state.
 */
#include "data/prepay_draw_provider.h"



const NotifierHolder<PrepayDrawNotifier> PrepayDrawProvider::prepayDrawState{
    perAccount(QStringLiteral("prepayDrawState"))};
// The views are built from prepayDrawState, so its definition must stay above them: within one
// file, static objects are initialized in the order they are defined.
const DerivedHolder<PrepayDrawInfo> PrepayDrawProvider::prepayDrawInfo =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::info, {.autoDispose = true});
const DerivedHolder<TimeFilterType> PrepayDrawProvider::timeFilterType =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::timeFilterType, {.autoDispose = true});
const DerivedHolder<qint64> PrepayDrawProvider::startDate =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::startDate, {.autoDispose = true});
const DerivedHolder<qint64> PrepayDrawProvider::endDate =
    select(PrepayDrawProvider::prepayDrawState, &PrepayDrawNotifier::State::endDate, {.autoDispose = true});

const NotifierHolder<PrepayDrawDetailNotifier> PrepayDrawDetailProvider::prepayDrawDetailState{
    perAccount(QStringLiteral("prepayDrawDetailState"))};
const DerivedHolder<PrepayDrawDetailInfo> PrepayDrawDetailProvider::prepayDrawDetailInfo =
    select(PrepayDrawDetailProvider::prepayDrawDetailState, &PrepayDrawDetailNotifier::State::info,
           {.autoDispose = true});
