/*
 * Loads the buyers with open balances and prepares the rows to show. fetchData() starts
 * _loadDebtBuyers(), which writes the reply or the failure into the notifier; debtBuyerInfo picks
 * the reply out of that state, and filterDebtBuyerList passes it through filterRows() with the
 * keyword, sort type and today switch. Loads can overlap, so after its wait each one checks its
 * request token before it writes anything.
 */
#include "data/debt_buyer_provider.h"

#include <algorithm>

#include "common/decimal.h"
#include "common/mo_exception.h"
#include "net/net_utils.h"
#include "util/toast.h"

// An argument left at nullopt keeps the present value, so clearing a field means passing false or
// an empty DebtBuyerInfo explicitly.
DebtBuyerListState DebtBuyerListState::copyWith(std::optional<DebtBuyerInfo> newInfo, std::optional<bool> newIsLoaded,
                                                std::optional<bool> newIsLoading) const {
    DebtBuyerListState next = *this;
    if (newInfo)
        next.debtBuyerInfo = std::move(*newInfo);
    if (newIsLoaded)
        next.isLoaded = *newIsLoaded;
    if (newIsLoading)
        next.isLoading = *newIsLoading;
    return next;
}

QCoro::Task<bool> DebtBuyerListStateNotifier::fetchData(JsonValue query) {
    return _loadDebtBuyers(this, livenessToken(), std::move(query));
}

// Static with an explicit `self`, because the notifier can be destroyed during the wait: past that
// point `self` may be used only once current() has returned true.
QCoro::Task<bool> DebtBuyerListStateNotifier::_loadDebtBuyers(DebtBuyerListStateNotifier *self, LivenessToken alive,
                                                          JsonValue query) {
    // Starting the new token makes an older load stale, so a late reply to it is dropped.
    const RequestToken token = self->m_guard.start();
    self->m_failure.reset();
    // Only the loading flag changes: the previous rows and isLoaded stay, so a reload does not
    // empty the list.
    self->setState(self->state().copyWith(std::nullopt, std::nullopt, true));
    RequestArgs args;
    args.queryParameters = std::move(query);
    args.cancelToken = token.cancelToken;
    // The notifier may be gone after the await; only the captured tokens are safe to read first.
    const auto current = [&] { return alive && self->m_guard.isCurrent(token); };
    std::optional<DebtBuyerInfo> info;
    try {
        auto request = NetUtils::requestData<DebtBuyerInfo>(Method::Get, QStringLiteral("debt_buyer_list"), args);
        info = co_await std::move(request);
    } catch (const MoException &e) {
        if (!current() || e.code() == 1007)
            co_return false;
        Toast::showFailure(e.msg(), QStringLiteral("获取数据失败"));
        // Stored before setState(), so whoever reacts to the new state already finds the reason in
        // loadFailure().
        self->m_failure = LoadFailure{QStringLiteral("获取数据失败"), e.msg()};
        // isLoaded means that a load has ended, not that it succeeded; the old rows are kept, and
        // loadFailure() tells the two cases apart.
        self->setState(self->state().copyWith(std::nullopt, true, false));
        co_return false;
    }
    // A superseded load leaves the loading flag alone, since it now belongs to the newer one.
    if (!current())
        co_return false;
    self->setState(self->state().copyWith(*info, true, false));
    co_return true;
}

QList<DebtBuyerItem> DebtBuyerProvider::filterRows(const QList<DebtBuyerItem> &rows, const QString &keyword,
                                                   int sortType, bool showToday) {
    const QString key = keyword.trimmed().toLower();
    QList<DebtBuyerItem> out;
    for (const DebtBuyerItem &row : rows) {
        if (showToday && row.is_today != 1)
            continue;
        // The keyword may match anywhere in the name or the initials, ignoring case: " LM "
        // becomes "lm" and finds a buyer with the initials "LM".
        if (!key.isEmpty() && !row.name.toLower().contains(key) && !row.initials.toLower().contains(key))
            continue;
        out.append(row);
    }
    if (sortType == 0) {
        // The sort is stable, so buyers with equal initials keep the order of the reply. The
        // comparison is case-sensitive by character code: "B" comes before "a".
        std::stable_sort(out.begin(), out.end(),
                         [](const DebtBuyerItem &a, const DebtBuyerItem &b) { return a.initials < b.initials; });
    } else {
        // Exact amounts, so 100.10 and 100.1 tie and a text that is no number counts as 0.
        const auto amount = [](const DebtBuyerItem &row) { return Decimal::parse(row.debt_amount).value_or(Decimal()); };
        // Compared as numbers, "9", "100" and "x" become 100, 9, x; as text, "9" would come before
        // "100". The comparison must stay strict, as >= would break what the sort requires of
        // equal amounts.
        std::stable_sort(out.begin(), out.end(),
                         [&](const DebtBuyerItem &a, const DebtBuyerItem &b) { return amount(a) > amount(b); });
    }
    return out;
}


const NotifierHolder<DebtBuyerListStateNotifier> DebtBuyerProvider::debtBuyerListState{
    perAccount(QStringLiteral("debtBuyerListState"))};
const ValueHolder<QString> DebtBuyerProvider::searchBuyerName{QString(),
                                                              perAccount(QStringLiteral("searchBuyerName"))};
const ValueHolder<int> DebtBuyerProvider::sortType{0, perAccount(QStringLiteral("debtBuyerSortType"))};
const ValueHolder<bool> DebtBuyerProvider::isShowToday{false, perAccount(QStringLiteral("isShowToday"))};
const ValueHolder<bool> DebtBuyerProvider::shouldRefreshSaleRepayProvider{
    false, perAccount(QStringLiteral("shouldRefreshSaleRepayProvider"))};
// This and the two selections below need debtBuyerListState to be initialised first, so keep them
// after it.
const DerivedHolder<DebtBuyerInfo> DebtBuyerProvider::debtBuyerInfo =
    select(DebtBuyerProvider::debtBuyerListState, &DebtBuyerListStateNotifier::State::debtBuyerInfo,
           perAccount(QStringLiteral("debtBuyerInfo")));
const DerivedHolder<bool> DebtBuyerProvider::isLoading =
    select(DebtBuyerProvider::debtBuyerListState, &DebtBuyerListStateNotifier::State::isLoading,
           perAccount(QStringLiteral("debtBuyerIsLoading")));
const DerivedHolder<bool> DebtBuyerProvider::isLoaded =
    select(DebtBuyerProvider::debtBuyerListState, &DebtBuyerListStateNotifier::State::isLoaded,
           perAccount(QStringLiteral("debtBuyerIsLoaded")));
// A new keyword, sort type or today switch only filters the rows already held again; no request is
// sent.
const DerivedHolder<QList<DebtBuyerItem>> DebtBuyerProvider::filterDebtBuyerList{
    [](DerivedReader &r) {
        return filterRows(r.watch(DebtBuyerProvider::debtBuyerInfo).data, r.watch(DebtBuyerProvider::searchBuyerName),
                          r.watch(DebtBuyerProvider::sortType), r.watch(DebtBuyerProvider::isShowToday));
    },
    perAccount(QStringLiteral("filterDebtBuyerList"))};
