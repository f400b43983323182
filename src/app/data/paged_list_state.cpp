#include "data/paged_list_state.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>

#include "net/net_utils.h"
#include "util/toast.h"

namespace paged_list_detail {

void showFailure(const QString &msg, const char *fallback) { Toast::showFailure(msg, QString::fromUtf8(fallback)); }

void ensureObject(JsonValue &params) {
    if (!params.isObject())
        params = JsonValue::makeObject();
}

JsonValue queryKey(const JsonValue &params) {
    JsonValue key = params;
    key.remove(QStringLiteral("page"));
    key.remove(QStringLiteral("count"));
    return key;
}

struct LoadOutcome {
    std::optional<bool> result;
    std::coroutine_handle<> waiter;
};

namespace {

// Resumes the waiter on a later event-loop turn: an outcome can be settled inside fetchData
// (a superseded load), and the waiter must not run inside the holder's own call.
void settle(const LoadOutcomePtr &outcome, bool ok) {
    if (!outcome || outcome->result)
        return;
    outcome->result = ok;
    std::coroutine_handle<> waiter = std::exchange(outcome->waiter, {});
    if (waiter && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

struct OutcomeAwaiter {
    LoadOutcomePtr outcome;
    bool await_ready() const noexcept { return outcome->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { outcome->waiter = waiter; }
    bool await_resume() const noexcept { return outcome->result.value_or(false); }
};

QCoro::Task<bool> awaitOutcome(LoadOutcomePtr outcome) {
    OutcomeAwaiter awaiter{std::move(outcome)};
    const bool ok = co_await awaiter;
    co_return ok;
}

QCoro::Task<bool> readyOutcome(bool ok) { co_return ok; }

}  // namespace

}  // namespace paged_list_detail

using paged_list_detail::LoadOutcome;
using paged_list_detail::LoadOutcomePtr;

PagedListCore::PagedListCore(const Config &config, PagedListAccess &access, const NotifierBase &owner)
    : m_config(config), m_access(access), m_owner(owner) {}

PagedListCore::~PagedListCore() {
    // A holder dropped without a dispose still releases whoever waits.
    paged_list_detail::settle(m_firstInFlight, false);
    if (m_pending)
        paged_list_detail::settle(m_pending->outcome, false);
}

QCoro::Task<bool> PagedListCore::fetchFirst(JsonValue &params, bool appliesTimeRange) {
    paged_list_detail::ensureObject(params);
    m_savedQuery = params;
    m_savedAppliesTimeRange = appliesTimeRange;
    writePage(params, 1);
    writeCommonParams(params, appliesTimeRange);
    forgetOtherRecord(params);
    Query query{params, appliesTimeRange, std::make_shared<LoadOutcome>()};
    LoadOutcomePtr outcome = query.outcome;
    if (m_config.variant == ListVariant::ignoreWhileLoading && m_access.isLoading()) {
        if (m_pending)
            paged_list_detail::settle(m_pending->outcome, false);
        m_pending = std::move(query);
    } else {
        sendFirst(std::move(query));
    }
    return paged_list_detail::awaitOutcome(std::move(outcome));
}

void PagedListCore::requestMore(JsonValue &params) {
    paged_list_detail::ensureObject(params);
    if (!canLoadMore())
        return;
    writePage(params, m_access.curPage() + 1);
    QObject *context = m_owner.container() ? static_cast<QObject *>(m_owner.container()) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [this, alive = m_owner.livenessToken()] {
        if (alive && canLoadMore())
            sendMore();
    });
}

QCoro::Task<bool> PagedListCore::refresh() {
    if (!m_access.isLoaded())
        return paged_list_detail::readyOutcome(false);
    JsonValue query = m_savedQuery;
    return fetchFirst(query, m_savedAppliesTimeRange);
}

void PagedListCore::dispose() {
    m_failure.reset();
    m_guard.cancel();
    if (m_pending)
        paged_list_detail::settle(m_pending->outcome, false);
    m_pending.reset();
    paged_list_detail::settle(m_firstInFlight, false);
    m_firstInFlight.reset();
}

// Only the query whose rows are shown pages on.
bool PagedListCore::canLoadMore() const {
    return m_config.count > 0 && m_shownQuery && !m_access.isLoading() && m_access.curPage() < m_access.lastPage();
}

void PagedListCore::writePage(JsonValue &params, qint64 pageNo) const {
    if (m_config.count <= 0)
        return;
    params.insert(QStringLiteral("page"), JsonValue(pageNo));
    params.insert(QStringLiteral("count"), JsonValue(m_config.count));
}

// Own keys and the time range: written on every page, so the state's current values apply.
void PagedListCore::writeCommonParams(JsonValue &params, bool appliesTimeRange) const {
    m_access.writeOwnParams(params);
    if (!m_config.hasTimeRange)
        return;
    const std::optional<std::pair<qint64, qint64>> range = m_access.timeRange();
    if (appliesTimeRange && range) {
        applyTimeFilterParams(params, range->first, range->second);
    } else {
        params.remove(QStringLiteral("start_date"));
        params.remove(QStringLiteral("end_date"));
    }
}

// A detail holder never shows one record's rows while another record's are asked for.
void PagedListCore::forgetOtherRecord(const JsonValue &params) {
    if (!m_config.detail)
        return;
    const JsonValue key = paged_list_detail::queryKey(params);
    if (m_shownQuery && *m_shownQuery == key)
        return;
    m_shownQuery.reset();
    m_access.forgetRows();
}

void PagedListCore::sendFirst(Query query) {
    // The first page sent before is superseded: its waiter hears false now.
    paged_list_detail::settle(m_firstInFlight, false);
    m_failure.reset();
    m_firstInFlight = query.outcome;
    send(std::move(query.params), Kind::first, query.appliesTimeRange, std::move(query.outcome));
}

// The next page of the rows shown, whatever query or range was asked for since: a newer query
// shows its own first page, or its failure, never pages under these rows.
void PagedListCore::sendMore() {
    JsonValue params = *m_shownQuery;
    writePage(params, m_access.curPage() + 1);
    send(std::move(params), Kind::more, m_shownAppliesTimeRange, nullptr);
}

void PagedListCore::send(JsonValue params, Kind kind, bool appliesTimeRange, LoadOutcomePtr outcome) {
    RequestArgs args;
    quint64 sequence = 0;
    if (m_config.variant == ListVariant::guarded) {
        const RequestToken token = m_guard.start();
        sequence = token.sequence;
        args.cancelToken = token.cancelToken;
    } else {
        sequence = ++m_sequence;
    }
    m_access.setLoading(true);
    args.queryParameters = params;
    const LivenessToken alive = m_owner.livenessToken();
    const JsonValue key = paged_list_detail::queryKey(params);
    // The page read by the request layer, stored once the reply is known to be current.
    auto page = std::make_shared<std::shared_ptr<const void>>();
    const PagedListAccess::PageReader read = m_access.pageReader();
    net_utils::startRequest(
        Method::Get, QString::fromLatin1(m_config.path), std::move(args), false,
        [read, page](const JsonValue &data) { *page = read(data); },
        [this, alive, kind, sequence, outcome, key](int, const QString &msg) {
            // After a dispose the outcome is settled already and `this` may be gone.
            if (!alive)
                return;
            if (!isCurrent(sequence))
                paged_list_detail::settle(outcome, false);
            else
                onFailure(kind, msg, key, outcome);
        },
        [this, alive, kind, sequence, outcome, appliesTimeRange, page, key]() -> bool {
            if (!alive)
                return true;
            if (!isCurrent(sequence)) {
                paged_list_detail::settle(outcome, false);
                return true;
            }
            if (!*page)
                return false;  // no page: the request layer reports the parse error
            onSuccess(kind, page->get(), key, appliesTimeRange, outcome);
            return true;
        });
}

bool PagedListCore::isCurrent(quint64 sequence) const {
    if (m_config.variant == ListVariant::guarded)
        return sequence == m_guard.sequence();
    return sequence == m_sequence;
}

// A first page asked for during the load replaces it: the reply in hand is dropped.
bool PagedListCore::runPending() {
    if (!m_pending)
        return false;
    Query query = std::move(*m_pending);
    m_pending.reset();
    writeCommonParams(query.params, query.appliesTimeRange);
    sendFirst(std::move(query));
    return true;
}

void PagedListCore::onSuccess(Kind kind, const void *page, const JsonValue &key, bool appliesTimeRange,
                              const LoadOutcomePtr &outcome) {
    if (runPending()) {
        paged_list_detail::settle(outcome, false);
        return;
    }
    const bool first = kind == Kind::first;
    m_access.storePage(page, first, first || m_config.variant != ListVariant::guarded);
    if (first) {
        m_shownQuery = key;
        m_shownAppliesTimeRange = appliesTimeRange;
        if (m_firstInFlight == outcome)
            m_firstInFlight.reset();
    }
    paged_list_detail::settle(outcome, true);
}

void PagedListCore::onFailure(Kind kind, const QString &msg, const JsonValue &key, const LoadOutcomePtr &outcome) {
    if (runPending()) {
        paged_list_detail::settle(outcome, false);
        return;
    }
    const bool first = kind == Kind::first;
    // Known before the state changes, so whoever redraws on that change sees it.
    if (first)
        m_failure = LoadFailure{QString::fromUtf8(m_config.fallbackError), msg};
    const bool markLoaded = !m_config.loadedOnlyBySuccess && (first || m_config.variant != ListVariant::guarded);
    // A failed reload keeps its rows; another query's rows and totals do not stand for this one.
    const bool otherQueryShown = first && m_shownQuery && *m_shownQuery != key;
    if (otherQueryShown)
        m_shownQuery.reset();
    m_access.applyFailure(markLoaded, first && (m_config.emptyOnFailure || otherQueryShown));
    if (m_firstInFlight == outcome)
        m_firstInFlight.reset();
    paged_list_detail::settle(outcome, false);
    paged_list_detail::showFailure(msg, first ? m_config.fallbackError : m_config.moreFallbackError);
}

template class StateHolder<TimeFilterType>;
template class DerivedStateHolder<TimeFilterType>;
template class DerivedHolder<TimeFilterType>;
