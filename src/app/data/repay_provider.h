#pragma once

#include "data/paged_list_state.h"
#include "data/repay_info.h"
#include "common/time_filter_type.h"

// The repayments of the ledger book, paged, by time range and optionally by one buyer.
struct RepayListState {
    RepayInfo info = RepayInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;
    TimeFilterType timeFilterType = TimeFilterType::day;
    qint64 startDate = 0;
    qint64 endDate = 0;

    friend bool operator==(const RepayListState &, const RepayListState &) = default;
};

// Further pages keep the first page's totals: they are the totals of the whole query.
struct RepayListTraits {
    using Page = RepayInfo;
    static constexpr const char *kPath = "repay_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    static constexpr auto kPage = &RepayListState::info;
};

class RepayListStateNotifier : public PagedListNotifier<RepayListState, RepayListTraits> {};

class RepayProvider {
public:
    static const NotifierHolder<RepayListStateNotifier> repayState;
    static const DerivedHolder<RepayInfo> repayInfo;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
};
