#pragma once

// The one list-holder pattern of the ledger: an immutable state record with the page (or the
// rows), `isLoading` and `isLoaded`, and a notifier that loads the first page, a deferred next
// page, and keeps the time range. A holder declares only what differs, in a traits struct:
//
//   struct SaleListState {                       // field names as the feature wants them
//       SaleInfo saleInfo = SaleInfo::defaultInfo();
//       bool isLoading = false;
//       bool isLoaded = false;
//       TimeFilterType timeFilterType = TimeFilterType::year;  // these three are optional:
//       qint64 startDate = 0;                                   // with them the range is sent
//       qint64 endDate = 0;                                     // and changeTime() exists
//       friend bool operator==(const SaleListState &, const SaleListState &) = default;
//   };
//   struct SaleListTraits {
//       using Page = SaleInfo;                        // the reply type (QList<Row> when unpaged)
//       static constexpr const char *kPath = "sale_list";
//       static constexpr int kCount = 40;             // 0: unpaged, no page/count sent
//       static constexpr ListVariant kVariant = ListVariant::guarded;
//       static constexpr auto kPage = &SaleListState::saleInfo;  // where the page lives
//       // Optional:
//       //   static constexpr const char *kFallbackError = "...";  // default "获取数据失败"
//       //   static constexpr const char *kMoreFallbackError = "...";  // a next page's; default the above
//       //   static constexpr bool kDetail = true;        // one record's rows: a query for another
//       //                                                // record clears them (isLoaded false)
//       //   static constexpr bool kEmptyOnFailure = true;  // a failed first page clears the rows
//       //   static constexpr bool kLoadedOnlyBySuccess = true;  // a failed load leaves isLoaded
//       //   static void writeParams(const SaleListState &, JsonValue &params);  // own keys
//       //   static Page prepare(Page reply);              // e.g. sort rows before storing
//       //   static Page merge(const Page &current, const Page &next);  // default: see mergePages
//   };
//   class SaleListStateNotifier : public PagedListNotifier<SaleListState, SaleListTraits> {};
//
// The initial state is S::defaultInfo() when S has one, else S{}. Paged pages need `cur_page`,
// `last_page` and `data`. Declare the holder with perAccount(name).
//
// Variants:
//  - guarded: every load starts on the RequestGuard, cancelling the one in flight; only the
//    newest reply counts. refresh() reloads the saved query.
//  - ignoreWhileLoading: one request at a time, no cancel token. A first page asked for while one
//    runs is kept and sent when the running one ends (the newest query wins; the running reply
//    is then dropped); a next page asked for while loading is dropped.
//  - unguarded: every call sends at once, no loading test; only the newest call's reply counts.
// In every variant a reply that arrives after the holder was reset or disposed (logout, another
// account) changes nothing, and a next page waits one event-loop turn and re-checks the flags.
// A next page always belongs to the query whose rows are shown, as its first page sent it. A
// failed first page of that same query keeps the rows; of another query it clears them, so no
// rows or totals of an older query stand beside its failure and nothing pages under them.
//
// The paging itself (guard, sequence, pending query, saved query, "another record", failure
// rules) is PagedListCore, compiled once; the template only reads and writes its state record.

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/json_value.h"
#include "data/load_failure.h"
#include "net/base_entity.h"
#include "net/request_guard.h"
#include "state/holders.h"
#include "common/time_filter_type.h"

enum class ListVariant { guarded, ignoreWhileLoading, unguarded };

namespace paged_list_detail {

// Toast of a failed load: the message, or the fallback when it is null or blank.
void showFailure(const QString &msg, const char *fallback);
// The params as an object (anything else becomes an empty one).
void ensureObject(JsonValue &params);
// What identifies a query: the params without `page` and `count`.
JsonValue queryKey(const JsonValue &params);

template <class T>
std::remove_cvref_t<T> defaultOf() {
    if constexpr (requires { T::defaultInfo(); })
        return T::defaultInfo();
    else
        return std::remove_cvref_t<T>{};
}

// The outcome of one first-page load, handed to whoever awaits it.
struct LoadOutcome;
using LoadOutcomePtr = std::shared_ptr<LoadOutcome>;

}  // namespace paged_list_detail

// What a list holder lets the paging core read and change. Each write is one state change.
class PagedListAccess {
public:
    virtual ~PagedListAccess() = default;

    virtual bool isLoading() const = 0;
    virtual bool isLoaded() const = 0;
    // The shown page's numbers (an unpaged holder: 1 and 1).
    virtual qint64 curPage() const = 0;
    virtual qint64 lastPage() const = 0;
    // The holder's own query keys, from its state.
    virtual void writeOwnParams(JsonValue &) const {}
    // The state's range; none when the holder keeps no range.
    virtual std::optional<std::pair<qint64, qint64>> timeRange() const { return std::nullopt; }

    virtual void setLoading(bool loading) = 0;
    // Another record's query: the rows go and isLoaded turns false.
    virtual void forgetRows() = 0;
    // The page reader: `data` as a page, null when it reads as no page; throws FormatError when
    // it does not fit (the request layer then reports a parse error). A plain function: a long
    // reply is read on a worker, where the holder may be gone by then.
    using PageReader = std::shared_ptr<const void> (*)(const JsonValue &data);
    virtual PageReader pageReader() const = 0;
    // Stores a page the reader gave: the rows of a first page, or merged after the shown ones.
    virtual void storePage(const void *page, bool firstPage, bool markLoaded) = 0;
    // The end of a failed load: not loading, isLoaded set when asked, rows cleared when asked.
    virtual void applyFailure(bool markLoaded, bool clearRows) = 0;
};

// The paging logic every list holder shares, compiled once. It owns the request guard or
// sequence, the saved query with its time-range switch, the first page waiting for a running one
// and the query whose rows are shown.
class PagedListCore {
public:
    struct Config {
        const char *path = "";
        int count = 0;  // 0: unpaged
        ListVariant variant = ListVariant::guarded;
        bool detail = false;
        bool emptyOnFailure = false;
        bool loadedOnlyBySuccess = false;
        bool hasTimeRange = false;
        const char *fallbackError = "获取数据失败";
        const char *moreFallbackError = "获取数据失败";
    };

    PagedListCore(const Config &config, PagedListAccess &access, const NotifierBase &owner);
    ~PagedListCore();
    PagedListCore(const PagedListCore &) = delete;
    PagedListCore &operator=(const PagedListCore &) = delete;

    // First page. Writes `page`, `count` and the time keys into the caller's map. The task gives
    // true once this query's first page was stored; false when it failed, was superseded or
    // the holder was reset first.
    QCoro::Task<bool> fetchFirst(JsonValue &params, bool appliesTimeRange);
    // Next page of the query whose rows are shown, one event-loop turn later; nothing while a
    // load runs, on the last page, or when no query's rows are shown. `params` only gets the page.
    void requestMore(JsonValue &params);
    // The saved query again, with its own range switch, once a first page has answered; false
    // at once before that.
    QCoro::Task<bool> refresh();
    // Cancels what is in flight and ends every waiting outcome with false.
    void dispose();
    // The query of the last first-page load (an empty object before any).
    const JsonValue &savedQuery() const { return m_savedQuery; }
    // The newest first-page load failed (none while another runs or after one succeeded).
    const std::optional<LoadFailure> &failure() const { return m_failure; }

    bool canLoadMore() const;

private:
    enum class Kind { first, more };
    struct Query {
        JsonValue params;
        bool appliesTimeRange = true;
        paged_list_detail::LoadOutcomePtr outcome;
    };

    void writePage(JsonValue &params, qint64 pageNo) const;
    void writeCommonParams(JsonValue &params, bool appliesTimeRange) const;
    void forgetOtherRecord(const JsonValue &params);
    void sendFirst(Query query);
    void sendMore();
    void send(JsonValue params, Kind kind, bool appliesTimeRange, paged_list_detail::LoadOutcomePtr outcome);
    bool isCurrent(quint64 sequence) const;
    bool runPending();
    void onSuccess(Kind kind, const void *page, const JsonValue &key, bool appliesTimeRange,
                   const paged_list_detail::LoadOutcomePtr &outcome);
    void onFailure(Kind kind, const QString &msg, const JsonValue &key, const paged_list_detail::LoadOutcomePtr &outcome);

    Config m_config;
    PagedListAccess &m_access;
    const NotifierBase &m_owner;
    RequestGuard m_guard;
    quint64 m_sequence = 0;  // the variants without a guard
    JsonValue m_savedQuery = JsonValue::makeObject();
    bool m_savedAppliesTimeRange = true;
    std::optional<Query> m_pending;         // a first page waiting for the running load
    paged_list_detail::LoadOutcomePtr m_firstInFlight;  // the outcome of the first page sent last
    std::optional<JsonValue> m_shownQuery;  // the query whose rows the state holds
    bool m_shownAppliesTimeRange = true;
    std::optional<LoadFailure> m_failure;
};

template <class S, class Traits>
class PagedListNotifier : public Notifier<S>, private PagedListAccess {
public:
    using Page = typename Traits::Page;
    static constexpr bool kPaged = Traits::kCount > 0;
    static constexpr ListVariant kVariant = Traits::kVariant;
    static constexpr bool kHasTimeRange = requires(S s) {
        s.startDate = qint64(0);
        s.endDate = qint64(0);
        s.timeFilterType = TimeFilterType::all;
    };

    PagedListNotifier() : Notifier<S>(paged_list_detail::defaultOf<S>()), m_core(config(), *this, *this) {}

    // First page. Writes `page`, `count` and the time keys into the caller's map. The task gives
    // true only when this load succeeded (false: failed, superseded, or the holder was reset).
    QCoro::Task<bool> fetchData(JsonValue &params) { return m_core.fetchFirst(params, true); }
    QCoro::Task<bool> fetchData(JsonValue &&params = JsonValue::makeObject()) {
        JsonValue own = std::move(params);
        return fetchData(own);
    }

    // The newest first-page load failed, with what and why; none while one runs.
    const std::optional<LoadFailure> &loadFailure() const { return m_core.failure(); }

    // Next page of the rows shown, one event-loop turn later; nothing while a load runs or on
    // the last page.
    void reqMoreData(JsonValue &params)
        requires kPaged
    {
        m_core.requestMore(params);
    }
    void reqMoreData(JsonValue &&params = JsonValue::makeObject())
        requires kPaged
    {
        JsonValue own = std::move(params);
        reqMoreData(own);
    }
    // The name the ignore-while-loading members use.
    void fetchMoreData(JsonValue &params)
        requires kPaged
    {
        reqMoreData(params);
    }
    void fetchMoreData(JsonValue &&params = JsonValue::makeObject())
        requires kPaged
    {
        reqMoreData(std::move(params));
    }
    bool hasMore() const { return curPage() < lastPage(); }
    // Where a state record keeps its page (or rows).
    static const Page &pageOf(const S &state) { return state.*Traits::kPage; }

    // Stores the range for the next loads; loads nothing.
    void changeTime(TimeFilterType type, qint64 startDate, qint64 endDate)
        requires kHasTimeRange
    {
        S next = this->state();
        next.timeFilterType = type;
        next.startDate = startDate;
        next.endDate = endDate;
        this->setState(std::move(next));
    }

    // The first page again with the last query, its range switch and the current range, once a
    // load has answered. True only when that reload succeeded.
    QCoro::Task<bool> refresh() { return m_core.refresh(); }

    // The default rule: rows appended, the reply's page numbers when above 0.
    static Page mergePages(const Page &current, const Page &next)
        requires kPaged
    {
        if constexpr (requires { Traits::merge(current, next); }) {
            return Traits::merge(current, next);
        } else {
            Page merged = current;
            merged.data = current.data + next.data;
            merged.cur_page = next.cur_page > 0 ? next.cur_page : current.cur_page + 1;
            merged.last_page = next.last_page > 0 ? next.last_page : current.last_page;
            return merged;
        }
    }

protected:
    void onDispose() override { m_core.dispose(); }

    const Page &page() const { return this->state().*Traits::kPage; }

    // A first page whose time keys follow `appliesTimeRange`: off, it sends none whatever range
    // the state holds (a buyer's own tab lists all of that buyer's records). Its next pages and
    // refresh keep the switch.
    QCoro::Task<bool> fetchFirstPage(JsonValue &params, bool appliesTimeRange)
        requires kHasTimeRange
    {
        return m_core.fetchFirst(params, appliesTimeRange);
    }

private:
    static PagedListCore::Config config() {
        PagedListCore::Config c;
        c.path = Traits::kPath;
        c.count = Traits::kCount;
        c.variant = Traits::kVariant;
        if constexpr (requires { Traits::kDetail; })
            c.detail = Traits::kDetail;
        if constexpr (requires { Traits::kEmptyOnFailure; })
            c.emptyOnFailure = Traits::kEmptyOnFailure;
        if constexpr (requires { Traits::kLoadedOnlyBySuccess; })
            c.loadedOnlyBySuccess = Traits::kLoadedOnlyBySuccess;
        c.hasTimeRange = kHasTimeRange;
        if constexpr (requires { Traits::kFallbackError; })
            c.fallbackError = Traits::kFallbackError;
        c.moreFallbackError = c.fallbackError;
        if constexpr (requires { Traits::kMoreFallbackError; })
            c.moreFallbackError = Traits::kMoreFallbackError;
        return c;
    }

    static Page prepared(Page reply) {
        if constexpr (requires { Traits::prepare(std::move(reply)); })
            return Traits::prepare(std::move(reply));
        else
            return reply;
    }
    static Page defaultPage() { return paged_list_detail::defaultOf<S>().*Traits::kPage; }

    static void setLoadingOf(S &s, bool loading) {
        if constexpr (requires { s.isLoading = true; })
            s.isLoading = loading;
    }
    static void setLoadedOf(S &s, bool loaded) {
        if constexpr (requires { s.isLoaded = true; })
            s.isLoaded = loaded;
    }

    // ---- PagedListAccess -----------------------------------------------------------------------
    bool isLoading() const override {
        if constexpr (requires { this->state().isLoading; })
            return this->state().isLoading;
        else
            return false;
    }
    bool isLoaded() const override {
        if constexpr (requires { this->state().isLoaded; })
            return this->state().isLoaded;
        else
            return false;
    }
    // A page without page numbers (one that always comes whole) has no next page.
    qint64 curPage() const override {
        if constexpr (kPaged && requires { page().cur_page; })
            return page().cur_page;
        return 1;
    }
    qint64 lastPage() const override {
        if constexpr (kPaged && requires { page().last_page; })
            return page().last_page;
        return 1;
    }
    void writeOwnParams(JsonValue &params) const override {
        if constexpr (requires { Traits::writeParams(this->state(), params); })
            Traits::writeParams(this->state(), params);
    }
    std::optional<std::pair<qint64, qint64>> timeRange() const override {
        if constexpr (kHasTimeRange)
            return std::pair<qint64, qint64>(this->state().startDate, this->state().endDate);
        return std::nullopt;
    }
    void setLoading(bool loading) override { update(RowChange::keep, nullptr, -1, loading ? 1 : 0); }
    void forgetRows() override { update(RowChange::reset, nullptr, 0, -1); }
    PageReader pageReader() const override {
        return [](const JsonValue &data) -> std::shared_ptr<const void> {
            std::optional<Page> reply = base_entity_detail::convert<Page>(data);
            return reply ? std::make_shared<const Page>(std::move(*reply)) : nullptr;
        };
    }
    void storePage(const void *stored, bool firstPage, bool markLoaded) override {
        update(firstPage ? RowChange::first : RowChange::more, static_cast<const Page *>(stored), markLoaded ? 1 : -1, 0);
    }
    void applyFailure(bool markLoaded, bool clearRows) override {
        update(clearRows ? RowChange::reset : RowChange::keep, nullptr, markLoaded ? 1 : -1, 0);
    }

    // Every change of the state record in one place, so its copy, comparison and replacement are
    // generated once per holder. `loaded` and `loading`: 1 set, 0 clear, -1 keep.
    enum class RowChange { keep, reset, first, more };
    Q_NEVER_INLINE void update(RowChange rows, const Page *reply, int loaded, int loading) {
        S next = this->state();
        switch (rows) {
        case RowChange::keep:
            break;
        case RowChange::reset:
            next.*Traits::kPage = defaultPage();
            break;
        case RowChange::first:
            next.*Traits::kPage = prepared(*reply);
            break;
        case RowChange::more:
            if constexpr (kPaged)
                next.*Traits::kPage = mergePages(page(), prepared(*reply));
            break;
        }
        if (loaded >= 0)
            setLoadedOf(next, loaded == 1);
        if (loading >= 0)
            setLoadingOf(next, loading == 1);
        this->setState(std::move(next));
    }

    PagedListCore m_core;
};

// The range type of the list holders' derived holders, compiled once (paged_list_state.cpp).
extern template class StateHolder<TimeFilterType>;
extern template class DerivedStateHolder<TimeFilterType>;
extern template class DerivedHolder<TimeFilterType>;
