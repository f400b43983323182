#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/json_value.h"
#include "data/debt_buyer_info.h"
#include "data/load_failure.h"
#include "net/request_guard.h"
#include "state/holders.h"

struct DebtBuyerListState {
    DebtBuyerInfo debtBuyerInfo;
    bool isLoaded = false;
    bool isLoading = false;

    DebtBuyerListState copyWith(std::optional<DebtBuyerInfo> debtBuyerInfo = std::nullopt,
                                std::optional<bool> isLoaded = std::nullopt,
                                std::optional<bool> isLoading = std::nullopt) const;

    friend bool operator==(const DebtBuyerListState &, const DebtBuyerListState &) = default;
};

// Every buyer with an open balance, loaded in one request; a newer load supersedes an older one.
class DebtBuyerListStateNotifier : public Notifier<DebtBuyerListState> {
public:
    // Ends when the load has ended: applied, failed (toast) or superseded. The query goes to the
    // server unchanged. True only when this load's reply was applied.
    QCoro::Task<bool> fetchData(JsonValue query = JsonValue::makeObject());
    // The newest load failed, with what and why; none while one runs.
    const std::optional<LoadFailure> &loadFailure() const { return m_failure; }

protected:
    void onDispose() override { m_guard.cancel(); }

private:
    static QCoro::Task<bool> _loadDebtBuyers(DebtBuyerListStateNotifier *self, LivenessToken alive, JsonValue query);

    RequestGuard m_guard;
    std::optional<LoadFailure> m_failure;
};

class DebtBuyerProvider {
public:
    static const NotifierHolder<DebtBuyerListStateNotifier> debtBuyerListState;
    static const ValueHolder<QString> searchBuyerName;
    static const ValueHolder<int> sortType;  // 0 by name, 1 by amount
    static const ValueHolder<bool> isShowToday;
    // Set by the screens that changed money data; the repayment tab reloads and clears it.
    static const ValueHolder<bool> shouldRefreshSaleRepayProvider;
    static const DerivedHolder<DebtBuyerInfo> debtBuyerInfo;
    static const DerivedHolder<bool> isLoading;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<QList<DebtBuyerItem>> filterDebtBuyerList;

    // The rows to show: today's only when asked, matching the keyword, sorted by initials (0) or
    // by debt, largest first (any other sort type).
    static QList<DebtBuyerItem> filterRows(const QList<DebtBuyerItem> &rows, const QString &keyword, int sortType,
                                           bool showToday);
};
