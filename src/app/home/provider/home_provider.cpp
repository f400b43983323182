#include "home/provider/home_provider.h"

#include <QDebug>
#include <QPromise>

#include "common/clock.h"
#include "common/json_fields.h"
#include "common/mo_exception.h"
#include "common/session_data_reset.h"
#include "net/json_utils.h"
#include "net/net_utils.h"
#include "util/other_utils.h"
#include "util/string_extension.h"

Today Today::fromJson(const JsonValue &json) {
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
    if (last.year() != today.year() || last.month() != today.month() || last.day() != today.day())
        return true;
    // A clock set back gives a negative age: not stale.
    return lastUpdatedAt->secsTo(now) >= 300;
}

HomeNotifier::HomeNotifier() = default;

QFuture<bool> HomeNotifier::fetchData() {
    if (m_totalsInFlight)
        return *m_totalsInFlight;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    m_totalsInFlight = future;
    HomeState next = state();
    next.isLoading = true;
    setState(std::move(next));
    (void)runTotals(this, livenessToken(), promise);
    return future;
}

QCoro::Task<> HomeNotifier::runTotals(HomeNotifier *self, LivenessToken alive, std::shared_ptr<QPromise<bool>> promise) {
    std::optional<TotalStatistics> totals;
    std::optional<MoException> failure;
    std::exception_ptr other;
    try {
        auto request = NetUtils::requestData<TotalStatistics>(Method::Get, QStringLiteral("total_statistics"));
        totals = co_await std::move(request);
    } catch (const MoException &e) {
        failure = e;
    } catch (...) {
        other = std::current_exception();
    }
    // After a reset the reply belongs to an account that is gone: nothing is applied or shown.
    if (alive) {
        self->m_totalsInFlight.reset();
        HomeState next = self->state();
        next.isLoading = false;
        if (totals) {
            next.totalStatistics = *totals;
            next.lastUpdatedAt = Clock::now();
        }
        self->setState(std::move(next));
        if (failure && failure->code() != 1007)
            other_utils::showToast(failure->msg());
    }
    if (other)
        promise->setException(other);
    else
        promise->addResult(alive && totals.has_value());
    promise->finish();
}

void HomeNotifier::fetchTodaySaleList(JsonValue &params) {
    if (!params.isObject())
        params = JsonValue::makeObject();
    const RequestToken token = m_guard.start();
    params.insert(QStringLiteral("page"), JsonValue(1));
    params.insert(QStringLiteral("count"), JsonValue(40));
    m_firstPageInFlight = true;
    (void)runTodayList(this, livenessToken(), token, params, std::nullopt);
}

void HomeNotifier::fetchMoreTodaySaleList(JsonValue &params) {
    const std::optional<TodaySaleInfo> &info = state().todaySaleInfo;
    // A next page of the old query must not replace a first page asked for since.
    if (!info || info->cur_page >= info->last_page || m_firstPageInFlight)
        return;
    if (!params.isObject())
        params = JsonValue::makeObject();
    const RequestToken token = m_guard.start();
    params.insert(QStringLiteral("page"), JsonValue(info->cur_page + 1));
    params.insert(QStringLiteral("count"), JsonValue(40));
    (void)runTodayList(this, livenessToken(), token, params, *info);
}

QCoro::Task<> HomeNotifier::runTodayList(HomeNotifier *self, LivenessToken alive, RequestToken token, JsonValue query,
                                         std::optional<TodaySaleInfo> previous) {
    std::optional<TodaySaleInfo> page;
    std::optional<MoException> failure;
    try {
        RequestArgs args;
        args.queryParameters = query;
        args.cancelToken = token.cancelToken;
        auto request = NetUtils::requestData<TodaySaleInfo>(Method::Get, QStringLiteral("today_sale_list"), args);
        page = co_await std::move(request);
    } catch (const MoException &e) {
        failure = e;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("today sale list: ") + failureText(std::current_exception());
        co_return;
    }
    if (!alive || !self->m_guard.isCurrent(token))
        co_return;
    if (!previous)
        self->m_firstPageInFlight = false;
    if (failure) {
        if (failure->code() != 1007)
            other_utils::showToast(failure->msg());
        co_return;
    }
    HomeState next = self->state();
    if (previous) {
        // Totals and last_page stay the first page's; a missing page number still moves on.
        const qint64 cur = page->cur_page > 0 ? page->cur_page : previous->cur_page + 1;
        next.todaySaleInfo = previous->copyWith(cur, previous->data + page->data);
    } else {
        next.todaySaleInfo = *page;
    }
    self->setState(std::move(next));
}

void HomeNotifier::onDispose() {
    m_guard.cancel();
}

const NotifierHolder<HomeNotifier> HomeProvider::homeDataProvider{
    {.name = QStringLiteral("homeDataProvider"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};
const ValueHolder<bool> HomeProvider::shouldRefreshHomeProvider{
    false, {.name = QStringLiteral("shouldRefreshHomeProvider"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};
const ValueHolder<int> HomeProvider::homeIndexProvider{0, {.name = QStringLiteral("homeIndexProvider")}};
