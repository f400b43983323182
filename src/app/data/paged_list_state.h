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
//       //   static void writeParams(const SaleListState &, JsonValue &params);  // own keys
//       //   static Page prepare(Page reply);              // e.g. sort rows before storing
//       //   static Page merge(const Page &current, const Page &next);  // default: see mergePages
//   };
//   class SaleListStateNotifier : public PagedListNotifier<SaleListState, SaleListTraits> {};
//
// The initial state is S::defaultInfo() when S has one, else S{}. Paged pages need `cur_page`,
// `last_page` and `data`. Declare the holder with {.group = SessionDataReset::kGroup}.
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

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <optional>
#include <type_traits>
#include <utility>

#include "common/json_value.h"
#include "net/net_utils.h"
#include "net/request_guard.h"
#include "state/holders.h"
#include "common/time_filter_type.h"

enum class ListVariant { guarded, ignoreWhileLoading, unguarded };

namespace paged_list_detail {

// Toast of a failed load: the message, the fallback when there is none; an empty one shows nothing.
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

}  // namespace paged_list_detail

template <class S, class Traits>
class PagedListNotifier : public Notifier<S> {
public:
    using Page = typename Traits::Page;
    static constexpr bool kPaged = Traits::kCount > 0;
    static constexpr ListVariant kVariant = Traits::kVariant;
    static constexpr bool kHasTimeRange = requires(S s) {
        s.startDate = qint64(0);
        s.endDate = qint64(0);
        s.timeFilterType = TimeFilterType::all;
    };

    PagedListNotifier() : Notifier<S>(paged_list_detail::defaultOf<S>()) {}

    // First page. Writes `page`, `count` and the time keys into the caller's map.
    void fetchData(JsonValue &params) {
        paged_list_detail::ensureObject(params);
        m_savedQuery = params;
        writeFirstPageParams(params);
        forgetOtherRecord(params);
        if constexpr (kVariant == ListVariant::ignoreWhileLoading) {
            if (this->state().isLoading) {
                m_pending = params;
                return;
            }
        }
        sendFirst(params);
    }
    void fetchData(JsonValue &&params = JsonValue::makeObject()) {
        JsonValue own = std::move(params);
        fetchData(own);
    }

    // Next page, one event-loop turn later; nothing while a load runs or on the last page.
    void reqMoreData(JsonValue &params)
        requires kPaged
    {
        paged_list_detail::ensureObject(params);
        if (!canLoadMore())
            return;
        writePage(params, page().cur_page + 1);
        QObject *context = this->container() ? static_cast<QObject *>(this->container()) : QCoreApplication::instance();
        QTimer::singleShot(0, context, [this, alive = this->livenessToken(), query = params]() mutable {
            if (alive && canLoadMore())
                sendMore(std::move(query));
        });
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

    // The first page again with the last query and the current range, once a load has answered.
    void refresh() {
        if (!this->state().isLoaded)
            return;
        JsonValue query = m_savedQuery;
        fetchData(query);
    }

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
    void onDispose() override {
        m_guard.cancel();
        m_pending.reset();
    }

    const Page &page() const { return this->state().*Traits::kPage; }

    // Off: the next loads send no time keys, whatever range the state holds (a buyer's own tab
    // lists all of that buyer's records).
    void setAppliesTimeRange(bool on)
        requires kHasTimeRange
    {
        m_appliesTimeRange = on;
    }

private:
    enum class Kind { first, more };

    static const char *fallbackError() {
        if constexpr (requires { Traits::kFallbackError; })
            return Traits::kFallbackError;
        else
            return "获取数据失败";
    }
    static const char *moreFallbackError() {
        if constexpr (requires { Traits::kMoreFallbackError; })
            return Traits::kMoreFallbackError;
        else
            return fallbackError();
    }
    static constexpr bool isDetail() {
        if constexpr (requires { Traits::kDetail; })
            return Traits::kDetail;
        else
            return false;
    }
    static constexpr bool emptiesOnFailure() {
        if constexpr (requires { Traits::kEmptyOnFailure; })
            return Traits::kEmptyOnFailure;
        else
            return false;
    }
    static Page prepared(Page reply) {
        if constexpr (requires { Traits::prepare(std::move(reply)); })
            return Traits::prepare(std::move(reply));
        else
            return reply;
    }
    static Page defaultPage() { return paged_list_detail::defaultOf<S>().*Traits::kPage; }

    static void setLoading(S &s, bool loading) {
        if constexpr (requires { s.isLoading = true; })
            s.isLoading = loading;
    }
    static void setLoaded(S &s, bool loaded) {
        if constexpr (requires { s.isLoaded = true; })
            s.isLoaded = loaded;
    }
    bool isLoading() const {
        if constexpr (requires { this->state().isLoading; })
            return this->state().isLoading;
        else
            return false;
    }

    bool canLoadMore() const {
        if constexpr (kPaged)
            return !isLoading() && page().cur_page < page().last_page;
        return false;
    }

    static void writePage(JsonValue &params, qint64 pageNo) {
        if constexpr (kPaged) {
            params.insert(QStringLiteral("page"), JsonValue(pageNo));
            params.insert(QStringLiteral("count"), JsonValue(Traits::kCount));
        }
    }

    // Own keys and the time range: written on every page, so the state's current values apply.
    void writeCommonParams(JsonValue &params) const {
        if constexpr (requires { Traits::writeParams(this->state(), params); })
            Traits::writeParams(this->state(), params);
        if constexpr (kHasTimeRange) {
            if (m_appliesTimeRange) {
                applyTimeFilterParams(params, this->state().startDate, this->state().endDate);
            } else {
                params.remove(QStringLiteral("start_date"));
                params.remove(QStringLiteral("end_date"));
            }
        }
    }

    void writeFirstPageParams(JsonValue &params) const {
        writePage(params, 1);
        writeCommonParams(params);
    }

    // A detail holder never shows one record's rows while another record's are asked for.
    void forgetOtherRecord(const JsonValue &params) {
        if constexpr (isDetail()) {
            const JsonValue key = paged_list_detail::queryKey(params);
            if (m_shownQuery && *m_shownQuery == key)
                return;
            m_shownQuery.reset();
            S next = this->state();
            next.*Traits::kPage = defaultPage();
            setLoaded(next, false);
            this->setState(std::move(next));
        }
    }

    void sendFirst(JsonValue query) {
        S next = this->state();
        setLoading(next, true);
        if constexpr (kVariant == ListVariant::guarded) {
            const RequestToken token = m_guard.start();
            this->setState(std::move(next));
            send(std::move(query), Kind::first, token.sequence, token.cancelToken);
        } else {
            this->setState(std::move(next));
            send(std::move(query), Kind::first, ++m_sequence, nullptr);
        }
    }

    void sendMore(JsonValue query)
        requires kPaged
    {
        writePage(query, page().cur_page + 1);
        writeCommonParams(query);
        S next = this->state();
        setLoading(next, true);
        if constexpr (kVariant == ListVariant::guarded) {
            const RequestToken token = m_guard.start();
            this->setState(std::move(next));
            send(std::move(query), Kind::more, token.sequence, token.cancelToken);
        } else {
            this->setState(std::move(next));
            send(std::move(query), Kind::more, ++m_sequence, nullptr);
        }
    }

    void send(JsonValue query, Kind kind, quint64 sequence, CancelTokenPtr cancelToken) {
        const LivenessToken alive = this->livenessToken();
        RequestArgs args;
        args.queryParameters = query;
        args.cancelToken = std::move(cancelToken);
        NetUtils::asyncRequestNetwork<Page>(
            Method::Get, QString::fromLatin1(Traits::kPath),
            [this, alive, kind, sequence](int, const QString &msg) {
                if (alive && isCurrent(sequence))
                    onFailure(kind, msg);
            },
            [this, alive, kind, sequence, key = paged_list_detail::queryKey(query)](const Page &reply) {
                if (alive && isCurrent(sequence))
                    onSuccess(kind, reply, key);
            },
            std::move(args));
    }

    bool isCurrent(quint64 sequence) const {
        if constexpr (kVariant == ListVariant::guarded)
            return sequence == m_guard.sequence();
        else
            return sequence == m_sequence;
    }

    // A first page asked for during the load replaces it: the reply in hand is dropped.
    bool runPending() {
        if (!m_pending)
            return false;
        JsonValue query = std::move(*m_pending);
        m_pending.reset();
        writeCommonParams(query);
        sendFirst(std::move(query));
        return true;
    }

    void onSuccess(Kind kind, const Page &reply, const JsonValue &key) {
        if (runPending())
            return;
        S next = this->state();
        if (kind == Kind::first) {
            next.*Traits::kPage = prepared(reply);
            setLoaded(next, true);
            m_shownQuery = key;
        } else if constexpr (kPaged) {
            next.*Traits::kPage = mergePages(page(), prepared(reply));
            if constexpr (kVariant != ListVariant::guarded)
                setLoaded(next, true);
        }
        setLoading(next, false);
        this->setState(std::move(next));
    }

    void onFailure(Kind kind, const QString &msg) {
        if (runPending())
            return;
        S next = this->state();
        setLoading(next, false);
        if (kind == Kind::first || kVariant != ListVariant::guarded)
            setLoaded(next, true);
        if (kind == Kind::first && emptiesOnFailure())
            next.*Traits::kPage = defaultPage();
        this->setState(std::move(next));
        paged_list_detail::showFailure(msg, kind == Kind::more ? moreFallbackError() : fallbackError());
    }

    RequestGuard m_guard;
    quint64 m_sequence = 0;               // the variants without a guard
    JsonValue m_savedQuery = JsonValue::makeObject();
    std::optional<JsonValue> m_pending;   // a first page waiting for the running load
    std::optional<JsonValue> m_shownQuery;  // the query whose rows the state holds
    bool m_appliesTimeRange = true;
};
