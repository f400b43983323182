#pragma once

#include <QVariant>

#include <functional>

#include "common/time_filter_type.h"
#include "state/state_container.h"
#include "widgets/time_selector_panel.h"

// A list holder's time filter as a page reads and changes it: the range lives in the holder, the
// page's time panels show it and hand a new one back.
struct HolderTimeFilter {
    std::function<void(TimeFilterType, qint64, qint64)> change;
    std::function<TimeFilterType()> type;
    std::function<qint64()> startDate;
    std::function<qint64()> endDate;

    template <class N>
    static HolderTimeFilter of(const NotifierHolder<N> &decl);

    // A time panel's parameters at the holder's range.
    TimeSelectorPanel::Params panelParams(TimeSelectorPanel::OnChanged onChanged, bool compact = false) const;
    // The page's first range: the one its route argument carries ("timeFilterType", "startDate",
    // "endDate"), else this year when `thisYear` is set or the holder has no range yet.
    void initialize(const QVariant &argument, bool thisYear = false) const;
};

template <class N>
HolderTimeFilter HolderTimeFilter::of(const NotifierHolder<N> &decl) {
    StateContainer *c = &StateContainer::required();
    const NotifierHolder<N> *d = &decl;
    const auto n = [c, d]() -> N & { return c->notifier(*d); };
    HolderTimeFilter f;
    f.change = [n](TimeFilterType t, qint64 a, qint64 b) { n().changeTime(t, a, b); };
    f.type = [n] { return n().state().timeFilterType; };
    f.startDate = [n] { return n().state().startDate; };
    f.endDate = [n] { return n().state().endDate; };
    return f;
}
