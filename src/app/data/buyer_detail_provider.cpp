/*
 * Loads a buyer's open sales page by page and keeps one selection flag for each row. fetchData
 * publishes the loading state and asks for page 1; _applyPage stores each reply and requests the
 * next page until the chain ends. Two outcomes follow a load, one for page 1 and one for the whole
 * chain, and a newer load or disposal settles both with false. The holders at the end derive the
 * selection's count, sum and rows from that state.
 */
#include "data/buyer_detail_provider.h"

#include <algorithm>

#include "data/master_list_load.h"
#include "net/json_utils.h"
#include "util/toast.h"

// The arguments are positional: buyer, detail, flags, loading, loaded, loading more, error,
// message. An empty optional keeps the old value, so callers pass nullopt to skip one. rowsVersion
// has no argument and is carried over.
DebtBuyerDetailState DebtBuyerDetailState::copyWith(std::optional<qint64> newBuyerId,
                                                    std::optional<BuyerDebtDetail> newDetail,
                                                    std::optional<QList<bool>> newSelected,
                                                    std::optional<bool> newIsLoading, std::optional<bool> newIsLoaded,
                                                    std::optional<bool> newIsLoadingMore,
                                                    std::optional<bool> newHasError,
                                                    std::optional<QString> newErrorMessage) const {
    DebtBuyerDetailState next = *this;
    if (newBuyerId)
        next.buyerId = *newBuyerId;
    if (newDetail)
        next.buyerDebtDetail = std::move(*newDetail);
    if (newSelected)
        next.selectedDebtList = std::move(*newSelected);
    if (newIsLoading)
        next.isLoading = *newIsLoading;
    if (newIsLoaded)
        next.isLoaded = *newIsLoaded;
    if (newIsLoadingMore)
        next.isLoadingMore = *newIsLoadingMore;
    if (newHasError)
        next.hasError = *newHasError;
    if (newErrorMessage)
        next.errorMessage = *newErrorMessage;
    return next;
}

// A missing buyer_id gives 0. Ids count from 1 here, so the loading code takes 0 as "no buyer
// given" and leaves the state's buyer alone.
qint64 DebtBuyerDetailStateNotifier::readBuyerId(const JsonValue &filters) {
    return JsonUtils::asInt(filters.value(QStringLiteral("buyer_id")), 0);
}

// Settles both outcomes so that a coroutine waiting for this load gets false instead of waiting
// for a reply that will not be applied.
void DebtBuyerDetailStateNotifier::onDispose() {
    m_guard.cancel();
    if (m_firstPage)
        m_firstPage->settle(false);
    if (m_allPages)
        m_allPages->settle(false);
}

// Remembers the selected sales by id, because a reload may bring the rows in another order or
// number. fetchData clears m_keepSelected on entry, so the ids can only be stored once it has
// returned.
QCoro::Task<bool> DebtBuyerDetailStateNotifier::reloadKeepingSelection() {
    const DebtBuyerDetailState &s = state();
    QSet<qint64> keep;
    for (const SaleItem &sale : BuyerDetailProvider::selectedRowsOf(s.buyerDebtDetail.data, s.selectedDebtList))
        keep.insert(sale.id);
    const JsonValue filters = m_lastFilters;
    QCoro::Task<bool> loading = fetchData(filters);
    m_keepSelected = std::move(keep);
    return loading;
}

QCoro::Task<bool> DebtBuyerDetailStateNotifier::reloadWholeKeepingSelection() {
    QCoro::Task<bool> firstPage = reloadKeepingSelection();
    // Taken before the first co_await: a newer load puts its own outcome in m_allPages, and this
    // caller must go on waiting for the chain it started.
    std::shared_ptr<LoadOutcome> allPages = m_allPages;
    const bool ok = co_await std::move(firstPage);
    if (!ok)
        co_return false;
    const bool whole = co_await LoadOutcome::wait(std::move(allPages));
    co_return whole;
}

// Not a coroutine itself: the state is changed and page 1 requested before it returns, and the
// task only waits for page 1. True therefore says that the first page is stored, not that the
// further pages have arrived.
QCoro::Task<bool> DebtBuyerDetailStateNotifier::fetchData(const JsonValue &filters) {
    m_keepSelected.clear();
    const RequestToken token = m_guard.start();
    // The load before this one will never store its page 1 now.
    if (m_firstPage)
        m_firstPage->settle(false);
    if (m_allPages)
        m_allPages->settle(false);
    auto outcome = std::make_shared<LoadOutcome>();
    m_firstPage = outcome;
    m_allPages = std::make_shared<LoadOutcome>();
    m_lastFilters = filters.isObject() ? filters : JsonValue::makeObject();
    const qint64 id = readBuyerId(filters);
    const DebtBuyerDetailState &s = state();
    // With buyer 7 in the state, a buyer_id of 9 empties the rows and flags at once. A buyer_id of
    // 7, or none, keeps them shown until page 1 replaces them.
    const bool changed = id >= 1 && id != s.buyerId;
    // Another buyer's rows never stay on screen while this one's load.
    DebtBuyerDetailState next = s;
    if (id >= 1)
        next.buyerId = id;
    if (changed) {
        next.buyerDebtDetail = BuyerDebtDetail::getDefaultDetail();
        next.selectedDebtList.clear();
        ++next.rowsVersion;
        next.isLoaded = false;
    }
    next.isLoading = true;
    next.isLoadingMore = false;
    next.hasError = false;
    next.errorMessage.clear();
    setState(std::move(next));
    _requestPage(id, 1, m_lastFilters, token);
    return LoadOutcome::wait(std::move(outcome));
}

// Sends one page of the chain with the load's filters plus page number and count. The token
// travels with every page, so the whole chain belongs to the one load that started it.
void DebtBuyerDetailStateNotifier::_requestPage(qint64 id, qint64 page, const JsonValue &filters,
                                                const RequestToken &token) {
    JsonValue query = filters;
    query.insert(QStringLiteral("page"), page);
    query.insert(QStringLiteral("count"), kPageSize);
    MasterListLoad::send<BuyerDebtDetail>(
        m_guard, token, livenessToken(), QStringLiteral("buyer_debt_detail"), query,
        [this, id, page, filters, token](const BuyerDebtDetail &reply) { _applyPage(reply, id, page, filters, token); },
        [this, page](int, const QString &msg) {
            _failPage(page, msg);
            // Page 1's outcome was already settled with true if a later page fails, so then only
            // the chain's outcome is left to report false.
            if (page == 1 && m_firstPage)
                m_firstPage->settle(false);
            if (m_allPages)
                m_allPages->settle(false);
        });
}

void DebtBuyerDetailStateNotifier::_failPage(qint64 page, const QString &msg) {
    Toast::showFailure(msg, QStringLiteral("获取数据失败"));
    // A failed further page keeps the rows already loaded and sets no error; it only ends the
    // loading flags. A failed first page marks the state as not loaded and gives it an error text,
    // with a fallback when the server sent none.
    if (page >= 2) {
        setState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, false));
        return;
    }
    setState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, false, false, false, true,
                              msg.isEmpty() ? QStringLiteral("加载失败，请重试") : msg));
}

// Page 1 replaces the detail, and later pages are appended to it. Both branches work out two
// things: `more`, whether to request another page, and `whole`, whether the chain ended with every
// row.
void DebtBuyerDetailStateNotifier::_applyPage(const BuyerDebtDetail &reply, qint64 id, qint64 page,
                                              const JsonValue &filters, const RequestToken &token) {
    bool more = false;
    qint64 p = page;
    // Settled before the state change reaches the subscribers: one of them may start a new load.
    std::shared_ptr<LoadOutcome> outcome = page == 1 ? m_firstPage : nullptr;
    const std::shared_ptr<LoadOutcome> allPages = m_allPages;
    bool whole = false;
    if (page == 1) {
        DebtBuyerDetailState next = state();
        // Rows the same as those shown are no new rows to a reader.
        if (!(reply.data == next.buyerDebtDetail.data))
            ++next.rowsVersion;
        next.buyerDebtDetail = reply;
        // The further pages are appended to these rows where they stand: room for the whole chain.
        const qint64 expected = std::clamp<qint64>(reply.list_count, 0, kMaxPages * kPageSize);
        next.buyerDebtDetail.data.reserve(std::max<qsizetype>(reply.data.size(), qsizetype(expected)));
        next.selectedDebtList = QList<bool>(reply.data.size(), false);
        // On an ordinary load m_keepSelected is empty, so every row starts unselected.
        for (qsizetype i = 0; i < reply.data.size(); ++i)
            next.selectedDebtList[i] = m_keepSelected.contains(reply.data[i].id);
        p = reply.cur_page > 0 ? reply.cur_page : page;
        // With last_page 3, pages 1 and 2 give more, and page 3 gives whole. An empty reply ends
        // the chain as whole. Stopping at kMaxPages while last_page is higher gives neither, so
        // the chain's outcome is false.
        more = !reply.data.isEmpty() && p < reply.last_page && p < kMaxPages;
        whole = reply.data.isEmpty() || p >= reply.last_page;
        if (id >= 1)
            next.buyerId = id;
        next.isLoading = false;
        next.isLoaded = true;
        next.isLoadingMore = more;
        next.hasError = false;
        next.errorMessage.clear();
        setState(std::move(next));
    } else if (!isDisposed()) {
        // A further page is appended to the rows where they stand, and the state published as
        // changed: a copy-with would copy every row for each page (199 times over a chain of 200).
        // A reader that still holds a copy of the rows makes this copy them; none on the screens
        // of the account does.
        DebtBuyerDetailState &s = const_cast<DebtBuyerDetailState &>(state());
        // Rows that arrive after the user selected every row are selected as well.
        const bool allSelected = !s.selectedDebtList.isEmpty() && !s.selectedDebtList.contains(false);
        BuyerDebtDetail &d = s.buyerDebtDetail;
        d.cur_page = reply.cur_page >= 1 ? reply.cur_page : page;
        d.data.append(reply.data);
        // Taken from every page as it comes. The other buyer totals keep page 1's values.
        d.filter_debt_amount = reply.filter_debt_amount;
        // A reply without last_page reads as 0 and must not erase the known value: if page 2 of 3
        // lacks it, page 3 is still requested.
        if (reply.last_page >= 1)
            d.last_page = reply.last_page;
        if (reply.list_count >= 1)
            d.list_count = reply.list_count;
        if (!reply.mobile.isEmpty())
            d.mobile = reply.mobile;
        // A reload that keeps a selection selects by id only.
        const bool keeping = !m_keepSelected.isEmpty();
        // One flag is appended for each new row, which keeps flags and rows matched by index; the
        // selection's sum and rows depend on that. allSelected had to be worked out before, while
        // the flags covered only the earlier rows.
        s.selectedDebtList.reserve(d.data.size());
        for (const SaleItem &sale : reply.data)
            s.selectedDebtList.append(keeping ? m_keepSelected.contains(sale.id) : allSelected);
        p = d.cur_page > 0 ? d.cur_page : page;
        more = !reply.data.isEmpty() && p < d.last_page && p < kMaxPages;
        whole = reply.data.isEmpty() || p >= d.last_page;
        if (id >= 1)
            s.buyerId = id;
        s.isLoading = false;
        s.isLoaded = true;
        s.isLoadingMore = more;
        s.hasError = false;
        s.errorMessage.clear();
        // The edits above bypass setState, so subscribers learn of them only through this call.
        republish();
    }
    // Uses the pointers copied at the top: a subscriber that began a new load while the state was
    // published has replaced the members, and those outcomes belong to the new load.
    if (outcome)
        outcome->settle(true);
    if (!more && allPages)
        allPages->settle(whole);
    // A subscriber may have started a new load meanwhile; this chain then ends here.
    if (more && !isDisposed() && m_guard.isCurrent(token))
        _requestPage(id, p + 1, filters, token);
}

void DebtBuyerDetailStateNotifier::selectAll(bool value) {
    setState(state().copyWith(std::nullopt, std::nullopt, QList<bool>(state().selectedDebtList.size(), value)));
}

// Flips one row's flag. An index outside the list is ignored, as the rows may have changed since
// the caller took it.
void DebtBuyerDetailStateNotifier::selectDebt(int index) {
    const QList<bool> &current = state().selectedDebtList;
    if (index < 0 || index >= current.size())
        return;
    QList<bool> flags = current;
    flags[index] = !flags[index];
    setState(state().copyWith(std::nullopt, std::nullopt, std::move(flags)));
}

// Flags of another length cannot match the rows and are dropped; equal flags return early, so
// subscribers are not told of a change that is none.
void DebtBuyerDetailStateNotifier::replaceSelectedDebtList(const QList<bool> &flags) {
    if (flags.size() != state().selectedDebtList.size() || flags == state().selectedDebtList)
        return;
    setState(state().copyWith(std::nullopt, std::nullopt, flags));
}

// Adds up the debts of the flagged rows; a text that does not parse adds 0. Debts 12.5, 8 and 30
// with flags true, false, true give 42.5. Looping to the shorter length keeps both indexes in
// range.
Decimal BuyerDetailProvider::selectedAmountOf(const QList<SaleItem> &rows, const QList<bool> &flags) {
    Decimal sum;
    const qsizetype n = std::min(rows.size(), flags.size());
    for (qsizetype i = 0; i < n; ++i)
        if (flags[i])
            sum += Decimal::parse(rows[i].debt).value_or(Decimal());
    return sum;
}

QList<SaleItem> BuyerDetailProvider::selectedRowsOf(const QList<SaleItem> &rows, const QList<bool> &flags) {
    QList<SaleItem> out;
    const qsizetype n = std::min(rows.size(), flags.size());
    for (qsizetype i = 0; i < n; ++i)
        if (flags[i])
            out.append(rows[i]);
    return out;
}

namespace {

// Makes a holder that watches the whole state and returns what `read` picks from it. `read` is
// captured by value because the holder outlives this call.
template <class T, class F>
DerivedHolder<T> field(const char *name, F read) {
    return DerivedHolder<T>(
        [read](DerivedReader &r) { return read(r.watch(BuyerDetailProvider::debtBuyerDetailState)); },
        perAccount(QString::fromLatin1(name)));
}
}  // namespace

const NotifierHolder<DebtBuyerDetailStateNotifier> BuyerDetailProvider::debtBuyerDetailState{
    perAccount(QStringLiteral("debtBuyerDetailState"))};
// Hands out the detail with its rows, so a reader that keeps the value shares the list, and the
// next page appended in place must then copy it.
const DerivedHolder<BuyerDebtDetail> BuyerDetailProvider::buyerDebtDetail =
    field<BuyerDebtDetail>("buyerDebtDetail", [](const DebtBuyerDetailState &s) { return s.buyerDebtDetail; });
const DerivedHolder<qint64> BuyerDetailProvider::currentBuyerId =
    field<qint64>("currentBuyerId", [](const DebtBuyerDetailState &s) { return s.buyerId; });
const DerivedHolder<bool> BuyerDetailProvider::isLoading =
    field<bool>("buyerDetailIsLoading", [](const DebtBuyerDetailState &s) { return s.isLoading; });
const DerivedHolder<bool> BuyerDetailProvider::isLoaded =
    field<bool>("buyerDetailIsLoaded", [](const DebtBuyerDetailState &s) { return s.isLoaded; });
const DerivedHolder<bool> BuyerDetailProvider::isLoadingMore =
    field<bool>("isLoadingMore", [](const DebtBuyerDetailState &s) { return s.isLoadingMore; });
const DerivedHolder<QList<bool>> BuyerDetailProvider::selectDebtList =
    field<QList<bool>>("selectDebtList", [](const DebtBuyerDetailState &s) { return s.selectedDebtList; });
const DerivedHolder<bool> BuyerDetailProvider::isAllSelected{
    [](DerivedReader &r) {
        const QList<bool> flags = r.watch(BuyerDetailProvider::selectDebtList);
        // An empty list counts as not all selected, although it holds no false flag.
        return !flags.isEmpty() && !flags.contains(false);
    },
    perAccount(QStringLiteral("isAllSelected"))};
const DerivedHolder<int> BuyerDetailProvider::selectCount{
    [](DerivedReader &r) { return int(r.watch(BuyerDetailProvider::selectDebtList).count(true)); },
    perAccount(QStringLiteral("selectCount"))};
// These two read the rows where the state holds them: a holder that kept a copy of them would
// make every further page copy the whole list.
const DerivedHolder<Decimal> BuyerDetailProvider::selectAmount{
    [](DerivedReader &r) {
        // Bound by reference, so neither the rows nor the flags are copied or kept here.
        const auto &s = r.watchValue<DebtBuyerDetailState>(BuyerDetailProvider::debtBuyerDetailState);
        return selectedAmountOf(s.buyerDebtDetail.data, s.selectedDebtList);
    },
    perAccount(QStringLiteral("selectAmount"))};
const DerivedHolder<QList<SaleItem>> BuyerDetailProvider::selectDebtListData{
    [](DerivedReader &r) {
        const auto &s = r.watchValue<DebtBuyerDetailState>(BuyerDetailProvider::debtBuyerDetailState);
        return selectedRowsOf(s.buyerDebtDetail.data, s.selectedDebtList);
    },
    perAccount(QStringLiteral("selectDebtListData"))};
const Family<int, DerivedHolder<bool>> BuyerDetailProvider::isDebtSelectedAt{
    [](const int &index) {
        // The index is captured by value, since the parameter is a reference that may not outlive
        // the call. With three flags, index 5 reads as not selected.
        return DerivedHolder<bool>([index](DerivedReader &r) {
            const QList<bool> flags = r.watch(BuyerDetailProvider::selectDebtList);
            return index >= 0 && index < flags.size() && flags[index];
        });
    },
    perAccount(QStringLiteral("isDebtSelectedAt"))};
