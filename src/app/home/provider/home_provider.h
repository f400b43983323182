#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "common/json_value.h"
#include "data/balance_totals.h"
#include "data/paged_list_state.h"
#include "data/sale_item.h"
#include "state/holders.h"

class LoadOutcome;

// Today's figures of the dashboard; amounts and counts are the server's decimal texts.
struct Today : BalanceTotals {
    QString repay_count = QStringLiteral("0");
    QString repay_amount = QStringLiteral("0");

    static Today fromJson(const JsonValue &json);
    static Today getDefault() { return Today(); }

    QString getDebtAmount() const;
    QString getPrepayAmount() const;
    QString getBorrowAmount() const;
    QString getRepayAmount() const;

    friend bool operator==(const Today &, const Today &) = default;
};

// The ledger-wide totals.
struct TotalStatistics : BalanceTotals {
    Today today;

    static TotalStatistics fromJson(const JsonValue &json);
    static TotalStatistics getDefault() { return TotalStatistics(); }

    friend bool operator==(const TotalStatistics &, const TotalStatistics &) = default;
};

// One page of a day's credit sales with the day's totals.
struct TodaySaleInfo {
    QString count = QStringLiteral("0");
    QString debt_amount = QStringLiteral("0");
    QString should_amount = QStringLiteral("0");
    QString real_amount = QStringLiteral("0");
    qint64 last_page = 0;
    qint64 cur_page = 1;
    QList<SaleItem> data;

    static TodaySaleInfo fromJson(const JsonValue &json);
    // Keeps the totals (and last_page unless given).
    TodaySaleInfo copyWith(qint64 curPage, const QList<SaleItem> &records,
                           std::optional<qint64> lastPage = std::nullopt) const;

    friend bool operator==(const TodaySaleInfo &, const TodaySaleInfo &) = default;
};

struct HomeState {
    TotalStatistics totalStatistics;
    std::optional<TodaySaleInfo> todaySaleInfo;
    bool isLoading = false;
    std::optional<QDateTime> lastUpdatedAt;  // last successful totals load, local time

    // The totals are stale: never loaded, another day, or loaded 300 s ago or more.
    bool needsRefreshOnResume() const;

    friend bool operator==(const HomeState &, const HomeState &) = default;
};

class HomeNotifier : public Notifier<HomeState> {
public:
    HomeNotifier();

    // One totals load at a time: callers during a load share its result. True when the totals
    // were loaded, false when the load failed or the account was reset meanwhile.
    QCoro::Task<bool> fetchData();
    // The day's credit sales, on the shared paging core: first page (true once it is shown), and
    // the next one appended with the first page's totals and last_page. Writes page and count
    // into the caller's map.
    QCoro::Task<bool> fetchTodaySaleList(JsonValue &params);
    void fetchMoreTodaySaleList(JsonValue &params);
    // Page 1 of the day list again with the query of its last first-page load (its day and
    // counterparty), an empty query when none ran.
    QCoro::Task<bool> refreshTodaySaleList();
    // The day list's newest first page failed, with what and why; none while one runs.
    const std::optional<LoadFailure> &todaySaleListFailure() const { return m_todayList.failure(); }

protected:
    void onDispose() override;

private:
    class TodayList final : public PagedListAccess {
    public:
        explicit TodayList(HomeNotifier &home) : m_home(home) {}
        bool isLoading() const override { return m_loading; }
        bool isLoaded() const override { return m_home.state().todaySaleInfo.has_value(); }
        qint64 curPage() const override;
        qint64 lastPage() const override;
        void setLoading(bool loading) override { m_loading = loading; }
        void forgetRows() override {}
        PageReader pageReader() const override;
        void storePage(const void *page, bool firstPage, bool markLoaded) override;
        void applyFailure(bool markLoaded, bool clearRows) override;

    private:
        HomeNotifier &m_home;
        bool m_loading = false;
    };

    static QCoro::Task<> runTotals(HomeNotifier *self, LivenessToken alive, std::shared_ptr<LoadOutcome> outcome);

    std::shared_ptr<LoadOutcome> m_totalsInFlight;
    TodayList m_todayAccess{*this};
    PagedListCore m_todayList;
};

class HomeProvider {
public:
    static const NotifierHolder<HomeNotifier> homeDataProvider;
    // Raised by a screen that saved money data; the dashboard reloads and lowers it.
    static const ValueHolder<bool> shouldRefreshHomeProvider;
    // The home shell's tab, 0 the dashboard; not per account.
    static const ValueHolder<int> homeIndexProvider;
};
