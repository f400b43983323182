/*
 * Sets up two paged lists, the draws and the prepayments behind one draw, on the same pattern. A
 * state struct holds the page and its loading flags, a traits struct gives the request path, page
 * size and load variant, and PagedListNotifier is instantiated with both. The provider classes
 * then expose each notifier and views of its state.
 */
#pragma once

#include "data/paged_list_state.h"
#include "data/prepay_draw_info.h"
#include "common/time_filter_type.h"

// The draws of every buyer or one buyer in a time range.
struct PrepayDrawState {
    // Starts from defaultInfo() rather than a plain page, whose last_page would be 0 instead of 1.
    PrepayDrawInfo info = PrepayDrawInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;
    TimeFilterType timeFilterType = TimeFilterType::day;
    qint64 startDate = 0;
    qint64 endDate = 0;

    static PrepayDrawState defaultInfo() { return PrepayDrawState(); }

    // Compares the flags and the range as well as the rows, so two states that differ only in
    // isLoading are unequal.
    friend bool operator==(const PrepayDrawState &, const PrepayDrawState &) = default;
};

struct PrepayDrawTraits {
    using Page = PrepayDrawInfo;
    static constexpr const char *kPath = "prepay_draw_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::ignoreWhileLoading;
    // A pointer to member tells the shared notifier where this state keeps its page; the member's
    // type must match Page.
    static constexpr auto kPage = &PrepayDrawState::info;
};

class PrepayDrawNotifier : public PagedListNotifier<PrepayDrawState, PrepayDrawTraits> {};

// The prepayments one draw took money from (query `id`).
struct PrepayDrawDetailState {
    PrepayDrawDetailInfo info = PrepayDrawDetailInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;

    static PrepayDrawDetailState defaultInfo() { return PrepayDrawDetailState(); }

    friend bool operator==(const PrepayDrawDetailState &, const PrepayDrawDetailState &) = default;
};

struct PrepayDrawDetailTraits {
    using Page = PrepayDrawDetailInfo;
    static constexpr const char *kPath = "prepay_draw_detail";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::ignoreWhileLoading;
    static constexpr auto kPage = &PrepayDrawDetailState::info;
    // Set for this state, which has no time filter or date members, unlike the list state above.
    static constexpr bool kDetail = true;
};

class PrepayDrawDetailNotifier : public PagedListNotifier<PrepayDrawDetailState, PrepayDrawDetailTraits> {};

class PrepayDrawProvider {
public:
    static const NotifierHolder<PrepayDrawNotifier> prepayDrawState;
    static const DerivedHolder<PrepayDrawInfo> prepayDrawInfo;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
};

class PrepayDrawDetailProvider {
public:
    static const NotifierHolder<PrepayDrawDetailNotifier> prepayDrawDetailState;
    static const DerivedHolder<PrepayDrawDetailInfo> prepayDrawDetailInfo;
};
