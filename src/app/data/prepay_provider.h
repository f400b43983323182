#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "data/ledger_record_writes.h"
#include "data/paged_list_state.h"
#include "data/prepay_info.h"
#include "common/time_filter_type.h"

// The prepayment list: every buyer's or one buyer's, in a time range (the list page), or one
// buyer's open records over all dates (the buyer's tab, `is_remain` 1, no range).
struct PrepayListState {
    PrepayInfo prepayInfo = PrepayInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;
    TimeFilterType timeFilterType = TimeFilterType::day;
    qint64 startDate = 0;
    qint64 endDate = 0;

    static PrepayListState defaultInfo() { return PrepayListState(); }

    friend bool operator==(const PrepayListState &, const PrepayListState &) = default;
};

struct PrepayListTraits {
    using Page = PrepayInfo;
    static constexpr const char *kPath = "prepay_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    static constexpr auto kPage = &PrepayListState::prepayInfo;
};

class PrepayListStateNotifier : public PagedListNotifier<PrepayListState, PrepayListTraits> {
public:
    // `applyTimeFilter` false sends no time keys whatever range the state holds; the next pages
    // and refresh of this query keep the choice.
    QCoro::Task<bool> reqPrepayList(JsonValue &params, bool applyTimeFilter = true) {
        return fetchFirstPage(params, applyTimeFilter);
    }

    // Body: buyer_id, amount, note, date. Logged as "p".
    int addPrepay(const JsonValue &body, std::function<void()> onDone, std::function<void()> success,
                  MoneyWrite::Failure onFailure = {}, MoneyWriteTracking tracking = {}) {
        return m_writes.add(livenessToken(), body, std::move(onDone), std::move(success), std::move(onFailure),
                            std::move(tracking));
    }
    // Body: buyer_id, amount, draw_date, note. Logged as "w".
    int prepayDraw(const JsonValue &body, std::function<void(const JsonValue &data)> success,
                   MoneyWrite::Failure onFailure, MoneyWriteTracking tracking = {}) {
        return m_writes.second(livenessToken(), body, std::move(success), std::move(onFailure), std::move(tracking));
    }
    // Body: id. Logged as "z".
    int removePrepay(const JsonValue &body, std::function<void()> success, MoneyWrite::Failure onFailure = {}) {
        return m_writes.remove(livenessToken(), body, std::move(success), std::move(onFailure));
    }
    bool isSubmitting() const { return m_writes.isBusy(); }

private:
    LedgerRecordWrites<PrepayItem> m_writes{
        {"add_prepay", "p", "prepay_draw", "w", "del_prepay", "z"}};
};

class PrepayProvider {
public:
    static const NotifierHolder<PrepayListStateNotifier> prepayListState;
    static const DerivedHolder<PrepayInfo> prepayInfo;
};
