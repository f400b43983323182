/*
 * Describes the sale list as one state value, the traits that fit it to the shared paged notifier,
 * and the holders through which screens reach both. The notifier adds no code of its own: path,
 * page size, variant and page member all come from the traits.
 */
#pragma once

#include "data/paged_list_state.h"
#include "data/sale_item.h"
#include "common/time_filter_type.h"

// All sales of the ledger book, paged, filtered by a time range and optionally by one buyer.
struct SaleListState {
    SaleInfo saleInfo = SaleInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;
    TimeFilterType timeFilterType = TimeFilterType::year;
    qint64 startDate = 0;
    qint64 endDate = 0;

    static SaleListState defaultInfo() { return SaleListState(); }

    friend bool operator==(const SaleListState &, const SaleListState &) = default;
};

struct SaleListTraits {
    using Page = SaleInfo;
    static constexpr const char *kPath = "sale_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    // A pointer to member, so the shared notifier can reach the page inside a SaleListState
    // without knowing the field's name.
    static constexpr auto kPage = &SaleListState::saleInfo;
};

class SaleListStateNotifier : public PagedListNotifier<SaleListState, SaleListTraits> {};

class SaleProvider {
public:
    static const NotifierHolder<SaleListStateNotifier> saleState;
    static const DerivedHolder<SaleInfo> saleInfo;
    static const DerivedHolder<bool> isLoading;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
};
