/*
 * Loads the business report, one request at a time, and keeps it together with the months and
 * calendar month it was asked for. fetch() stores the wanted query in the state, adds a waiting
 * outcome and starts run(), or parks the query in m_next if a load is under way. When run() ends,
 * it discards the reply, starts the parked query, or stores the result. Callers overtaken by a
 * newer query stay in the waiting list and get the outcome of the load that finally counts.
 */
#include "data/vip_report_notifier.h"

#include <QDate>

#include <limits>

#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/session_data_reset.h"
#include "net/json_utils.h"
#include "net/net_utils.h"
#include "state/state_container.h"
#include "util/toast.h"

VipReportState VipReportState::copyWith(bool loading, const VipReportChanges &changes) const {
    VipReportState next = *this;
    next.isLoading = loading;
    // An unset data keeps the previous report, so it stays in the state during a reload and after
    // a failure.
    if (changes.data)
        next.data = changes.data;
    if (changes.isLoaded)
        next.isLoaded = *changes.isLoaded;
    if (changes.months)
        next.months = *changes.months;
    if (changes.calendarMonth)
        next.calendarMonth = *changes.calendarMonth;
    if (changes.errorMsg)
        next.errorMsg = *changes.errorMsg;
    return next;
}

QCoro::Task<bool> VipReportNotifier::fetch(std::optional<int> months, std::optional<QString> calendarMonth) {
    // An omitted argument comes from the state, which already holds the newest wishes and not
    // those of the running load. Changing the months and then the calendar month in quick
    // succession therefore keeps both changes.
    const Query query{months.value_or(state().months), calendarMonth.value_or(state().calendarMonth)};
    auto outcome = std::make_shared<LoadOutcome>();
    m_waiting << outcome;
    setState(state().copyWith(true, {.months = query.months, .calendarMonth = query.calendarMonth}));
    // Only the newest query is parked: while A runs, asking for B and then C leaves C, and asking
    // for A again leaves none.
    if (!m_running)
        start(query);
    else if (query == *m_running)
        m_next.reset();  // the running load answers it
    else
        m_next = query;
    return LoadOutcome::wait(std::move(outcome));
}

void VipReportNotifier::start(const Query &query) {
    m_running = query;
    // The holder is not reset with the account, so a reply for the previous account is
    // recognised by the account group's token instead.
    std::optional<LivenessToken> account;
    // Without a container the token stays unset and run() skips its account check.
    if (StateContainer *c = container())
        account = c->groupToken(QString::fromLatin1(SessionDataReset::kGroup));
    (void)run(this, livenessToken(), account, query);
}

void VipReportNotifier::settleWaiting(bool ok) {
    // Emptied before settling: if a resumed caller fetches again, its new outcome goes into a
    // fresh list and is not settled with the old ones.
    const QList<std::shared_ptr<LoadOutcome>> waiting = std::exchange(m_waiting, {});
    for (const std::shared_ptr<LoadOutcome> &outcome : waiting)
        outcome->settle(ok);
}

// run() returns without settling once the notifier is gone, so the waiting callers must be
// answered here.
void VipReportNotifier::onDispose() {
    m_running.reset();
    m_next.reset();
    settleWaiting(false);
}

void VipReportNotifier::changeMonths(int months) {
    if (months != state().months)
        (void)fetch(months);
}

void VipReportNotifier::changeCalendarMonth(const QString &month) {
    if (month != state().calendarMonth)
        (void)fetch(std::nullopt, month);
}

void VipReportNotifier::shiftCalendarMonth(int n) {
    const QStringList parts = state().calendarMonth.split(u'-');
    // An empty month, or one with a leading minus sign, does not split into two parts and stays as
    // it is.
    if (parts.size() != 2)
        return;
    const QDate today = Clock::now().date();
    const qint64 year = JsonUtils::parseInt(parts.at(0)).value_or(today.year());
    const qint64 month = JsonUtils::parseInt(parts.at(1)).value_or(today.month());
    // Months counted from year 0, so 13 rolls into January of the next year and 0 into December.
    const qint64 index = year * 12 + (month - 1) + n;
    // Integer division cuts toward zero, so negative counts are rounded down by hand: -1 gives
    // year -1 and, below, month 12. For "2024-12" and n = 1 the count is 24300, which gives 2025
    // and month 1.
    const qint64 newYear = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const qint64 newMonth = index - newYear * 12 + 1;
    if (newYear < std::numeric_limits<int>::min() || newYear > std::numeric_limits<int>::max())
        return;
    changeCalendarMonth(VipReportMonth::format(int(newYear), int(newMonth)));
}

// The query and tokens are taken by value so that they live in the coroutine across the wait. self
// may be used after it only once alive has been checked.
QCoro::Task<> VipReportNotifier::run(VipReportNotifier *self, LivenessToken alive,
                                     std::optional<LivenessToken> account, Query query) {
    std::optional<VipReportData> report;
    QString failure;
    // Failures are only noted here and reported after the checks below, so a superseded or
    // outdated load shows no message.
    bool failed = false;
    try {
        RequestArgs args;
        args.queryParameters = JsonValue{{QStringLiteral("months"), query.months},
                                         {QStringLiteral("calendar_month"), query.calendarMonth}};
        auto request = NetUtils::requestData<VipReportData>(Method::Get, QStringLiteral("vip_report"), args);
        report = co_await std::move(request);
    } catch (const MoException &e) {
        failed = true;
        failure = e.msg();
    } catch (...) {
        failed = true;
        failure = QStringLiteral("获取报表失败");
    }
    if (!alive)
        co_return;
    // Cleared before anyone is settled, or a fetch() from a resumed caller would be parked behind
    // a load that has already ended.
    self->m_running.reset();
    if (account && !account->isAlive()) {
        // Signed out or switched account meanwhile: the reply is not this account's report, and
        // what was asked meanwhile belonged to that account too.
        self->m_next.reset();
        self->setState(self->state().copyWith(false));
        self->settleWaiting(false);
        co_return;
    }
    if (self->m_next) {
        // Superseded while it ran: the newest request runs and this reply is not shown.
        const Query next = *std::exchange(self->m_next, std::nullopt);
        // Loading stays on and the waiting callers stay unsettled; the next run answers them.
        self->start(next);
        co_return;
    }
    if (failed || !report) {
        if (!failed)
            failure = QStringLiteral("获取报表失败");
        Toast::showFailure(failure, QStringLiteral("获取报表失败"));
        // isLoaded is set on failure too, so it means that a load has finished, not that a report
        // is there.
        self->setState(self->state().copyWith(false, {.isLoaded = true, .errorMsg = failure}));
        self->settleWaiting(false);
        co_return;
    }
    // The calendar month is taken from the reply in its normalised form, and shiftCalendarMonth()
    // counts on from it. The empty message clears that of an earlier failure.
    self->setState(self->state().copyWith(false, {.data = *report,
                                                  .isLoaded = true,
                                                  .calendarMonth = report->calendar.month,
                                                  .errorMsg = QString()}));
    // Settled after the state is set, so a caller that resumes finds the new report there.
    self->settleWaiting(true);
}

const NotifierHolder<VipReportNotifier> VipReportProvider::reportState{
    {.name = QStringLiteral("vipReport"), .autoDispose = true}};
