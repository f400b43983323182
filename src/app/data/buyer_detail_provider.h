#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

#include <memory>

#include "common/decimal.h"
#include "common/json_value.h"
#include "data/buyer_debt_detail.h"
#include "net/request_guard.h"
#include "state/holders.h"

struct DebtBuyerDetailState {
    qint64 buyerId = 0;
    BuyerDebtDetail buyerDebtDetail;
    QList<bool> selectedDebtList;  // one flag per row of buyerDebtDetail.data
    bool isLoading = false;        // the first page is in flight
    bool isLoaded = false;         // the current buyer's first page has arrived
    bool isLoadingMore = false;    // further pages are on their way
    bool hasError = false;         // the first page failed
    QString errorMessage;
    // Changes whenever the rows are replaced; a further page only extends them, so a reader that
    // has seen N rows knows they are still the first N.
    int rowsVersion = 0;

    DebtBuyerDetailState copyWith(std::optional<qint64> buyerId = std::nullopt,
                                  std::optional<BuyerDebtDetail> buyerDebtDetail = std::nullopt,
                                  std::optional<QList<bool>> selectedDebtList = std::nullopt,
                                  std::optional<bool> isLoading = std::nullopt,
                                  std::optional<bool> isLoaded = std::nullopt,
                                  std::optional<bool> isLoadingMore = std::nullopt,
                                  std::optional<bool> hasError = std::nullopt,
                                  std::optional<QString> errorMessage = std::nullopt) const;

    friend bool operator==(const DebtBuyerDetailState &, const DebtBuyerDetailState &) = default;
};

// One buyer's open sales: every page of 60 fetched back to back (at most 200 pages), with a
// selection flag per sale. A newer fetchData voids every reply of the chain before it.
class LoadOutcome;

class DebtBuyerDetailStateNotifier : public Notifier<DebtBuyerDetailState> {
public:
    static constexpr int kPageSize = 60;
    static constexpr qint64 kMaxPages = 200;

    // filters: "buyer_id" and optionally "start_date", "end_date", "goods_name". The task gives
    // true once page 1 of this load is stored; false when it failed, was superseded or the
    // holder was reset.
    QCoro::Task<bool> fetchData(const JsonValue &filters);
    // The newest query again; the sales selected now stay selected where they come back (a sale
    // repaid meanwhile may not). False as fetchData.
    QCoro::Task<bool> reloadKeepingSelection();
    // The same reload; the task gives true once every page of it is stored, false when a page
    // failed, the chain stopped at its cap, another load came first or the holder was reset.
    QCoro::Task<bool> reloadWholeKeepingSelection();
    // The map of the newest fetchData (without page and count); an empty object before any.
    const JsonValue &lastFilters() const { return m_lastFilters; }
    void selectAll(bool value);
    void selectDebt(int index);
    // Ignored unless it has as many flags as there are now.
    void replaceSelectedDebtList(const QList<bool> &flags);

    // The "buyer_id" of a filter map, 0 without one.
    static qint64 readBuyerId(const JsonValue &filters);

protected:
    void onDispose() override;

private:
    void _requestPage(qint64 id, qint64 page, const JsonValue &filters, const RequestToken &token);
    void _applyPage(const BuyerDebtDetail &reply, qint64 id, qint64 page, const JsonValue &filters,
                    const RequestToken &token);
    void _failPage(qint64 page, const QString &msg);

    RequestGuard m_guard;
    JsonValue m_lastFilters = JsonValue::makeObject();
    std::shared_ptr<LoadOutcome> m_firstPage;  // the newest load's page-1 outcome
    std::shared_ptr<LoadOutcome> m_allPages;   // the newest load's outcome of its whole chain
    QSet<qint64> m_keepSelected;               // ids selected again as their rows arrive
};

class BuyerDetailProvider {
public:
    static const NotifierHolder<DebtBuyerDetailStateNotifier> debtBuyerDetailState;
    static const DerivedHolder<BuyerDebtDetail> buyerDebtDetail;
    static const DerivedHolder<qint64> currentBuyerId;
    static const DerivedHolder<bool> isLoading;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<bool> isLoadingMore;
    static const DerivedHolder<QList<bool>> selectDebtList;
    static const DerivedHolder<bool> isAllSelected;
    static const DerivedHolder<int> selectCount;
    // Exact sum of the selected rows' `debt` (a text that is no number counts as 0).
    static const DerivedHolder<Decimal> selectAmount;
    static const DerivedHolder<QList<SaleItem>> selectDebtListData;
    // The flag at one index; false outside the list.
    static const Family<int, DerivedHolder<bool>> isDebtSelectedAt;

    static Decimal selectedAmountOf(const QList<SaleItem> &rows, const QList<bool> &flags);
    static QList<SaleItem> selectedRowsOf(const QList<SaleItem> &rows, const QList<bool> &flags);
};
