/*
 * Loads the dashboard's totals and the day's sale list into one HomeState, and decides when the
 * totals are stale. The totals run in a detached coroutine, and callers that arrive during a load
 * wait on the same LoadOutcome. The sale list is driven by PagedListCore, which sees the state
 * through the TodayList adapter: it asks for the current and last page, parses a reply and hands
 * the page back to be stored. Both paths change the state by copying it, editing the copy and
 * passing it to setState.
 */
#include "home/provider/home_provider.h"

#include "common/clock.h"
#include "common/json_fields.h"
#include "common/mo_exception.h"
#include "data/master_list_load.h"
#include "net/json_utils.h"
#include "net/net_utils.h"
#include "util/toast.h"
#include "util/string_extension.h"

Today Today::fromJson(const JsonValue &json) {
    // Names the fields inherited from BalanceTotals next to the struct's own repay pair. A field
    // added to either struct is not read until it is listed here too.
    static constexpr auto fields = JSON_FIELDS(Today, debt_count, debt_amount, prepay_count, prepay_amount,
                                               borrow_count, borrow_amount, repay_count, repay_amount);
    return fields.read(json);
}

QString Today::getDebtAmount() const { return StringExtension::formatCurrency(debt_amount); }
QString Today::getPrepayAmount() const { return StringExtension::formatCurrency(prepay_amount); }
QString Today::getBorrowAmount() const { return StringExtension::formatCurrency(borrow_amount); }
QString Today::getRepayAmount() const { return StringExtension::formatCurrency(repay_amount); }

TotalStatistics TotalStatistics::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(TotalStatistics, debt_count, debt_amount, prepay_count, prepay_amount,
                                               borrow_count, borrow_amount, today);
    return fields.read(json);
}

TodaySaleInfo TodaySaleInfo::fromJson(const JsonValue &json) {
    static constexpr auto fields =
        JSON_FIELDS(TodaySaleInfo, count, debt_amount, should_amount, real_amount, last_page, cur_page, data);
    return fields.read(json);
}

TodaySaleInfo TodaySaleInfo::copyWith(qint64 curPage, const QList<SaleItem> &records,
                                      std::optional<qint64> lastPage) const {
    TodaySaleInfo next = *this;
    next.cur_page = curPage;
    next.data = records;
    if (lastPage)
        next.last_page = *lastPage;
    return next;
}

bool HomeState::needsRefreshOnResume() const {
    if (!lastUpdatedAt)
        return true;
    const QDateTime now = Clock::now();
    const QDate last = lastUpdatedAt->date();
    const QDate today = now.date();
    // The calendar day is compared before the age: totals loaded at 23:59 are stale at 00:01,
    // although only 120 s have passed.
    if (last.year() != today.year() || last.month() != today.month() || last.day() != today.day())
        return true;
    // A clock set back gives a negative age: not stale.
    return lastUpdatedAt->secsTo(now) >= 300;
}

namespace {

PagedListCore::Config todayListConfig() {
    PagedListCore::Config c;
    c.path = "today_sale_list";
    c.count = 40;
    c.variant = ListVariant::guarded;
    return c;
}

}  // namespace

// m_todayAccess is declared before m_todayList and so is already built when it is passed to the
// core; the two declarations must keep that order.
HomeNotifier::HomeNotifier() : m_todayList(todayListConfig(), m_todayAccess, *this) {}

QCoro::Task<bool> HomeNotifier::fetchData() {
    if (!m_totalsInFlight) {
        // Set before the load starts, as this pointer is what makes a second caller skip the block
        // and join. The coroutine gets its own shared_ptr, so the outcome outlives the reset of
        // the member.
        m_totalsInFlight = std::make_shared<LoadOutcome>();
        HomeState next = state();
        next.isLoading = true;
        setState(std::move(next));
        (void)runTotals(this, livenessToken(), m_totalsInFlight);
    }
    return LoadOutcome::wait(m_totalsInFlight);
}

// Static, with the notifier passed as a plain pointer: after the co_await, self may be touched
// only once alive has been checked.
QCoro::Task<> HomeNotifier::runTotals(HomeNotifier *self, LivenessToken alive, std::shared_ptr<LoadOutcome> outcome) {
    std::optional<TotalStatistics> totals;
    std::optional<MoException> failure;
    try {
        auto request = NetUtils::requestData<TotalStatistics>(Method::Get, QStringLiteral("total_statistics"));
        totals = co_await std::move(request);
    } catch (const MoException &e) {
        failure = e;
    } catch (const std::exception &e) {
        // A detached load: nothing above it could catch this.
        qWarning("home totals: %s", e.what());
    }
    // After a reset the reply belongs to an account that is gone: nothing is applied or shown.
    if (alive) {
        // Cleared before the new state is set, so that a fetchData call from here on starts a new
        // load instead of joining this finished one.
        self->m_totalsInFlight.reset();
        HomeState next = self->state();
        next.isLoading = false;
        // A failed load leaves the old totals and their time in place, so staleness is still
        // measured from the last success.
        if (totals) {
            next.totalStatistics = *totals;
            next.lastUpdatedAt = Clock::now();
        }
        self->setState(std::move(next));
        // Code 1007 ends without a toast here. So does a std::exception of another type, which
        // leaves failure empty and is only logged.
        if (failure && failure->code() != 1007)
            Toast::showFailure(failure->msg(), QStringLiteral("获取数据失败"));
    }
    // Outside the alive check, so that waiters are released after a reset as well; they then get
    // false.
    outcome->settle(alive && totals.has_value());
}

QCoro::Task<bool> HomeNotifier::fetchTodaySaleList(JsonValue &params) { return m_todayList.fetchFirst(params, true); }

void HomeNotifier::fetchMoreTodaySaleList(JsonValue &params) { m_todayList.requestMore(params); }

QCoro::Task<bool> HomeNotifier::refreshTodaySaleList() {
    JsonValue query = m_todayList.savedQuery();
    return m_todayList.fetchFirst(query, true);
}

qint64 HomeNotifier::TodayList::curPage() const {
    // With no page stored, this and lastPage both give 1, which reads as a list whose first page
    // is also its last.
    const std::optional<TodaySaleInfo> &info = m_home.state().todaySaleInfo;
    return info ? info->cur_page : 1;
}

qint64 HomeNotifier::TodayList::lastPage() const {
    const std::optional<TodaySaleInfo> &info = m_home.state().todaySaleInfo;
    return info ? info->last_page : 1;
}

PagedListAccess::PageReader HomeNotifier::TodayList::pageReader() const {
    // The page travels through the core as an untyped pointer, null when the reply does not
    // convert. storePage casts it back, so both must name the same type.
    return [](const JsonValue &data) -> std::shared_ptr<const void> {
        std::optional<TodaySaleInfo> page = base_entity_detail::convert<TodaySaleInfo>(data);
        return page ? std::make_shared<const TodaySaleInfo>(std::move(*page)) : nullptr;
    };
}

void HomeNotifier::TodayList::storePage(const void *stored, bool firstPage, bool) {
    const TodaySaleInfo &page = *static_cast<const TodaySaleInfo *>(stored);
    m_loading = false;
    HomeState next = m_home.state();
    // A later page that finds no rows stored is kept whole, since there is nothing to append it
    // to.
    if (firstPage || !next.todaySaleInfo) {
        next.todaySaleInfo = page;
    } else {
        // Totals and last_page stay the first page's; a missing page number still moves on.
        const TodaySaleInfo &previous = *next.todaySaleInfo;
        // With page 2 held, a reply whose cur_page is 0 is stored as page 3.
        const qint64 cur = page.cur_page > 0 ? page.cur_page : previous.cur_page + 1;
        next.todaySaleInfo = previous.copyWith(cur, previous.data + page.data);
    }
    m_home.setState(std::move(next));
}

// The day list has no loaded flag of its own: its rows being there is that flag.
void HomeNotifier::TodayList::applyFailure(bool, bool clearRows) {
    m_loading = false;
    // Rows stay on screen unless the core asks to clear them, and without rows no state change is
    // sent. Clearing also turns isLoaded false.
    if (!clearRows || !m_home.state().todaySaleInfo)
        return;
    HomeState next = m_home.state();
    next.todaySaleInfo.reset();
    m_home.setState(std::move(next));
}

void HomeNotifier::onDispose() { m_todayList.dispose(); }

const NotifierHolder<HomeNotifier> HomeProvider::homeDataProvider{
    perAccount(QStringLiteral("homeDataProvider"))};
const ValueHolder<bool> HomeProvider::shouldRefreshHomeProvider{
    false, perAccount(QStringLiteral("shouldRefreshHomeProvider"))};
const ValueHolder<int> HomeProvider::homeIndexProvider{0, {.name = QStringLiteral("homeIndexProvider")}};
