#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/decimal.h"
#include "common/json_value.h"
#include "data/load_failure.h"
#include "provider/holder_time_filter.h"
#include "provider/paged_list_binding.h"
#include "state/liveness_token.h"
#include "state/state_container.h"
#include "state/subscription_scope.h"

// The totals a list holder's page carries besides its rows (zero where it has none).
struct ListTotals {
    QString count = QStringLiteral("0");  // total_count, as the server sends it
    Decimal amount;                       // total_amount; no number reads as 0
    qint64 curPage = 0;
    qint64 lastPage = 0;
};

// How a page binds its list beyond the holder's own loads.
struct ListSourceOptions {
    // The page's own query: every load, next page and pull carries it (the binding's params go unused).
    std::function<JsonValue &()> query;
    // What both the first load and a pull run in place of the holder's load (the page writes its
    // filters first, or notes that it asked).
    std::function<QCoro::Task<bool>()> firstPage;
    // What a pull runs when it differs from the first load (e.g. it says why it failed).
    std::function<QCoro::Task<bool>()> pull;
    // The holder is shared with other screens: its rows are this page's only while this holds.
    std::function<bool()> ownRows;
    // The rows the page shows when it keeps them itself, and whether they have answered; null:
    // the rows of the holder's page, and whether the holder has answered.
    std::function<int()> count;
    std::function<bool()> loaded;
    // The page takes its rows whole: the footer shows its end mark and asks for nothing.
    bool whole = false;
};

// The one way a list page builds the source of its list: a holder's reads taken once (typed by
// the holder, erased so that a page frame serving several holders can keep it), bound with the
// page's options. Rows through a row mapper, the page's totals and its time filter come from the
// same holder.
class ListSource {
public:
    ListSource() = default;

    // A list holder; `rowCount` counts its rows when they are not its page's `data`. A holder that
    // is no paged list leaves what it lacks (its count, its load) to the page's options.
    template <class N>
    static ListSource of(const NotifierHolder<N> &decl, std::function<int(const typename N::State &)> rowCount = {},
                         StateContainer &c = StateContainer::required());
    // Rows of a holder shown through a derived one (e.g. those a search keeps): `shown` gives their
    // count and whether the holder has answered; loads, pulls and failures stay the holder's.
    template <class N>
    static ListSource counted(const DerivedHolder<QPair<int, bool>> &shown, const NotifierHolder<N> &decl,
                              StateContainer &c = StateContainer::required());

    // The rows of the holder's page, each through `rowOf`.
    template <class Row, class N, class Item>
    static std::function<QList<Row>()> rows(const NotifierHolder<N> &decl, Row (*rowOf)(const Item &),
                                            StateContainer &c = StateContainer::required());

    // What the list binding follows.
    PagedListSource bind(ListSourceOptions options = {}) const;

    // The holder's first page with `params`, whatever the page's options.
    QCoro::Task<bool> load(JsonValue &params) const { return m_load(params); }
    Subscription subscribe(QObject *context, std::function<void()> changed) const { return m_subscribe(context, std::move(changed)); }
    ListTotals totals() const { return m_totals ? m_totals() : ListTotals(); }
    bool hasMore() const { return m_hasMore(); }
    bool isLoaded() const { return m_isLoaded(); }
    bool isLoading() const { return m_isLoading ? m_isLoading() : false; }
    std::optional<LoadFailure> failure() const { return m_failure(); }
    // The holder's life: a write begun on it ends unheard once the holder was reset.
    LivenessToken token() const { return m_token(); }
    // The holder's time range (empty when it has none).
    const HolderTimeFilter &time() const { return m_time; }

private:
    std::function<Subscription(QObject *, std::function<void()>)> m_subscribe;
    std::function<int()> m_count;
    std::function<bool()> m_hasMore;
    std::function<bool()> m_isLoaded;
    std::function<bool()> m_isLoading;
    std::function<QCoro::Task<bool>(JsonValue &)> m_load;
    std::function<void(JsonValue &)> m_loadMore;  // null: the holder does not page
    std::function<QCoro::Task<bool>()> m_refresh;
    std::function<std::optional<LoadFailure>()> m_failure;
    std::function<ListTotals()> m_totals;
    std::function<LivenessToken()> m_token;
    HolderTimeFilter m_time;
};

template <class N>
ListSource ListSource::of(const NotifierHolder<N> &decl, std::function<int(const typename N::State &)> rowCount,
                          StateContainer &c) {
    using S = typename N::State;
    StateContainer *cp = &c;
    const NotifierHolder<N> *d = &decl;
    const auto n = [cp, d]() -> N & { return cp->notifier(*d); };
    ListSource s;
    s.m_subscribe = [cp, d](QObject *context, std::function<void()> changed) {
        return cp->subscribe(*d, context, std::move(changed));
    };
    if (rowCount) {
        s.m_count = [n, rowCount] { return rowCount(n().state()); };
    } else if constexpr (requires(const S &st) { N::pageOf(st).data.size(); }) {
        s.m_count = [n] { return int(N::pageOf(n().state()).data.size()); };
    } else if constexpr (requires(const S &st) { N::pageOf(st).size(); }) {
        s.m_count = [n] { return int(N::pageOf(n().state()).size()); };
    }
    if constexpr (requires(N &x) { x.hasMore(); })
        s.m_hasMore = [n] { return n().hasMore(); };
    else
        s.m_hasMore = [] { return false; };
    if constexpr (requires(const S &st) { bool(st.isLoaded); })
        s.m_isLoaded = [n] { return bool(n().state().isLoaded); };
    if constexpr (requires(const S &st) { bool(st.isLoading); })
        s.m_isLoading = [n] { return bool(n().state().isLoading); };
    if constexpr (requires(N &x, JsonValue &p) { x.fetchData(p); })
        s.m_load = [n](JsonValue &params) { return n().fetchData(params); };
    else if constexpr (requires(N &x) { x.fetchData(); })
        s.m_load = [n](JsonValue &) { return n().fetchData(); };
    if constexpr (requires { N::kPaged; }) {
        if constexpr (N::kPaged)
            s.m_loadMore = [n](JsonValue &params) { n().reqMoreData(params); };
    }
    if constexpr (requires(N &x) { x.refresh(); })
        s.m_refresh = [n] { return n().refresh(); };
    else if constexpr (requires(N &x) { x.fetchData(); })
        s.m_refresh = [n] { return n().fetchData(); };
    s.m_failure = [n]() -> std::optional<LoadFailure> { return n().loadFailure(); };
    if constexpr (requires(const S &st) { N::pageOf(st).cur_page; }) {
        s.m_totals = [n] {
            const auto &page = N::pageOf(n().state());
            ListTotals t;
            if constexpr (requires { page.total_count; }) {
                t.count = page.total_count;
                t.amount = Decimal::parse(page.total_amount).value_or(Decimal());
            }
            t.curPage = page.cur_page;
            t.lastPage = page.last_page;
            return t;
        };
    }
    s.m_token = [n] { return n().livenessToken(); };
    if constexpr (requires { N::kHasTimeRange; }) {
        if constexpr (N::kHasTimeRange)
            s.m_time = HolderTimeFilter::of(decl);
    }
    return s;
}

template <class N>
ListSource ListSource::counted(const DerivedHolder<QPair<int, bool>> &shown, const NotifierHolder<N> &decl,
                               StateContainer &c) {
    ListSource s = of(decl, {}, c);
    StateContainer *cp = &c;
    const DerivedHolder<QPair<int, bool>> *d = &shown;
    s.m_subscribe = [cp, d](QObject *context, std::function<void()> changed) {
        return cp->subscribe(*d, context, std::move(changed));
    };
    s.m_count = [cp, d] { return cp->read(*d).first; };
    s.m_isLoaded = [cp, d] { return cp->read(*d).second; };
    s.m_hasMore = [] { return false; };
    s.m_loadMore = nullptr;
    // A search result is not a page: a load is the holder's whole first load.
    s.m_load = [cp, dd = &decl](JsonValue &) { return cp->notifier(*dd).fetchData(); };
    return s;
}

template <class Row, class N, class Item>
std::function<QList<Row>()> ListSource::rows(const NotifierHolder<N> &decl, Row (*rowOf)(const Item &), StateContainer &c) {
    StateContainer *cp = &c;
    const NotifierHolder<N> *d = &decl;
    return [cp, d, rowOf] {
        QList<Row> rows;
        for (const Item &item : N::pageOf(cp->notifier(*d).state()).data)
            rows << rowOf(item);
        return rows;
    };
}
