/*
 * Ties two queries, the repayment list and the loans of one repayment, to the shared paged
 * notifier. Each has a state struct, a traits struct and a notifier that adds nothing of its own,
 * so the traits alone tell the two apart. Screens go through the provider classes, which offer the
 * state holder and selections derived from it.
 */
#pragma once

#include "data/borrow_repay_info.h"
#include "data/paged_list_state.h"
#include "common/time_filter_type.h"

// The loan repayments of every buyer or one buyer in a time range.
struct BorrowRepayState {
    BorrowRepayInfo info = BorrowRepayInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;
    qint64 startDate = 0;
    qint64 endDate = 0;
    // A fresh list starts on the day range, where the loan list starts on the year.
    TimeFilterType timeFilterType = TimeFilterType::day;

    static BorrowRepayState defaultInfo() { return BorrowRepayState(); }

    friend bool operator==(const BorrowRepayState &, const BorrowRepayState &) = default;
};

struct BorrowRepayTraits {
    using Page = BorrowRepayInfo;
    static constexpr const char *kPath = "borrow_repay_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    // Points at the state member that holds the page; its type has to be the Page named above.
    static constexpr auto kPage = &BorrowRepayState::info;
};

class BorrowRepayNotifier : public PagedListNotifier<BorrowRepayState, BorrowRepayTraits> {};

// The loans one repayment paid down (query `repay_id`).
struct BorrowRepayDetailState {
    BorrowRepayDetailInfo info = BorrowRepayDetailInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;

    static BorrowRepayDetailState defaultInfo() { return BorrowRepayDetailState(); }

    friend bool operator==(const BorrowRepayDetailState &, const BorrowRepayDetailState &) = default;
};

struct BorrowRepayDetailTraits {
    using Page = BorrowRepayDetailInfo;
    static constexpr const char *kPath = "borrow_repay_detail";
    static constexpr int kCount = 40;
    // The list above is guarded instead, so the two do not treat overlapping loads by the same
    // rule.
    static constexpr ListVariant kVariant = ListVariant::ignoreWhileLoading;
    static constexpr auto kPage = &BorrowRepayDetailState::info;
    // Set for this query only; the list traits above do not declare it.
    static constexpr bool kDetail = true;
};

class BorrowRepayDetailNotifier : public PagedListNotifier<BorrowRepayDetailState, BorrowRepayDetailTraits> {};

class BorrowRepayProvider {
public:
    static const NotifierHolder<BorrowRepayNotifier> borrowRepayState;
    static const DerivedHolder<BorrowRepayInfo> borrowRepayInfo;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
};

class BorrowRepayDetailProvider {
public:
    static const NotifierHolder<BorrowRepayDetailNotifier> borrowRepayDetailState;
    static const DerivedHolder<BorrowRepayDetailInfo> borrowRepayDetailInfo;
};
