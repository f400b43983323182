#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "data/borrow_info.h"
#include "data/ledger_record_writes.h"
#include "data/paged_list_state.h"
#include "common/time_filter_type.h"

// The loan list: every buyer's or one buyer's, in a time range (the list page), or one buyer's
// open loans over all dates (the buyer's tab, `is_remain` 1, no range).
struct BorrowListState {
    BorrowInfo borrowInfo = BorrowInfo::defaultInfo();
    TimeFilterType timeFilterType = TimeFilterType::year;
    qint64 startDate = 0;
    qint64 endDate = 0;
    bool isLoading = false;
    bool isLoaded = false;

    static BorrowListState defaultInfo() { return BorrowListState(); }

    friend bool operator==(const BorrowListState &, const BorrowListState &) = default;
};

struct BorrowListTraits {
    using Page = BorrowInfo;
    static constexpr const char *kPath = "borrow_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    static constexpr auto kPage = &BorrowListState::borrowInfo;
};

class BorrowListStateNotifier : public PagedListNotifier<BorrowListState, BorrowListTraits> {
public:
    // `applyTimeFilter` false (a buyer's own tab) sends no time keys whatever range the state
    // holds; the next pages and refresh of this query keep the choice.
    QCoro::Task<bool> fetchBorrowList(JsonValue &params, bool applyTimeFilter = true) {
        return fetchFirstPage(params, applyTimeFilter);
    }

    // Body: buyer_id, amount, note, date. Logged as "b".
    int addBorrow(const JsonValue &body, std::function<void()> onDone, std::function<void()> success,
                  MoneyWrite::Failure onFailure = {}, MoneyWriteTracking tracking = {}) {
        return m_writes.add(livenessToken(), body, std::move(onDone), std::move(success), std::move(onFailure),
                            std::move(tracking));
    }
    // Body: buyer_id, amount, repay_date, note. Logged as "t".
    int borrowRepay(const JsonValue &body, std::function<void(const JsonValue &data)> success,
                    MoneyWrite::Failure onFailure, MoneyWriteTracking tracking = {}) {
        return m_writes.second(livenessToken(), body, std::move(success), std::move(onFailure), std::move(tracking));
    }
    // Body: id. Logged as "k".
    int removeBorrow(const JsonValue &body, std::function<void()> success, MoneyWrite::Failure onFailure = {}) {
        return m_writes.remove(livenessToken(), body, std::move(success), std::move(onFailure));
    }
    bool isSubmitting() const { return m_writes.isBusy(); }

private:
    LedgerRecordWrites<BorrowItem> m_writes{
        {"add_borrow", "b", "borrow_repay", "t", "del_borrow", "k"}};
};

class BorrowProvider {
public:
    static const NotifierHolder<BorrowListStateNotifier> borrowListState;
    static const DerivedHolder<BorrowInfo> borrowInfo;
    static const DerivedHolder<bool> isLoading;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
};
