#pragma once

#include <QCoro/QCoroTask>

#include "data/paged_list_state.h"
#include "data/repay_detail_info.h"

struct RepayDetailState {
    RepayDetailInfo info = RepayDetailInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;

    friend bool operator==(const RepayDetailState &, const RepayDetailState &) = default;
};

// One repayment's settled sales. Loads are not refused while one runs, but only the newest
// query's reply is shown, and asking for another repayment first clears the rows shown.
struct RepayDetailTraits {
    using Page = RepayDetailInfo;
    static constexpr const char *kPath = "sale_repay_detail";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::unguarded;
    static constexpr auto kPage = &RepayDetailState::info;
    static constexpr bool kDetail = true;
    // A failed first page keeps the loading view of a repayment not yet seen.
    static constexpr bool kLoadedOnlyBySuccess = true;
    // The repayment's own fields stay those of the first page.
    static RepayDetailInfo merge(const RepayDetailInfo &current, const RepayDetailInfo &next);
};

class RepayDetailStateNotifier : public PagedListNotifier<RepayDetailState, RepayDetailTraits> {
public:
    // The detail page's map holds `repay_id`; `page` and `count` are written into it.
    QCoro::Task<bool> fetchDetail(JsonValue &params) { return fetchData(params); }
};

class RepayDetailProvider {
public:
    static const NotifierHolder<RepayDetailStateNotifier> repayDetailState;
    static const DerivedHolder<RepayDetailInfo> repayDetailInfo;

    // The first page (40 sales) of one repayment, outside any holder; throws MoException.
    static QCoro::Task<RepayDetailInfo> requestDetailById(qint64 repayId);
};
