/*
 * Joins later pages of a repayment's sales to the rows already held, and defines the holders for
 * that state. It also offers a separate request for the first page that leaves the holders
 * untouched and returns the result to its caller.
 */
#include "data/repay_detail_provider.h"

#include <QDebug>

#include "common/mo_exception.h"
#include "net/net_utils.h"

RepayDetailInfo RepayDetailTraits::merge(const RepayDetailInfo &current, const RepayDetailInfo &next) {
    // Page numbers below 1 in the reply are not taken over: on top of page 2, a reply with
    // cur_page 0 gives page 3, and one with last_page 0 keeps the known last page. The new sales
    // go after the old ones, with no check for duplicates.
    return current.copyWith(next.cur_page > 0 ? next.cur_page : current.cur_page + 1, current.sales + next.sales,
                            next.last_page >= 1 ? next.last_page : current.last_page);
}

QCoro::Task<RepayDetailInfo> RepayDetailProvider::requestDetailById(qint64 repayId) {
    const QString id = QString::number(repayId);
    qDebug().noquote() << QStringLiteral("RepayDetailProvider.requestDetailById repayId=") + id;
    RequestArgs args;
    args.queryParameters = JsonValue{{QStringLiteral("repay_id"), repayId},
                                     {QStringLiteral("page"), 1},
                                     {QStringLiteral("count"), 40}};
    // Filled only when the request succeeds. A failure leaves the function by exception, so the
    // dereferences after the try block always find a value.
    std::optional<RepayDetailInfo> detail;
    try {
        auto request = NetUtils::requestData<RepayDetailInfo>(Method::Get, QStringLiteral("sale_repay_detail"), args);
        detail = co_await std::move(request);
    } catch (const MoException &e) {
        qDebug().noquote() << QStringLiteral("RepayDetailProvider.requestDetailById error repayId=") + id +
                                  QStringLiteral(" code=") + QString::number(e.code()) + QStringLiteral(" msg=") +
                                  e.msg();
        // Rethrows the same exception after logging it, so the caller still has to handle the
        // failure.
        throw;
    }
    qDebug().noquote() << QStringLiteral("RepayDetailProvider.requestDetailById success repayId=") + id +
                              QStringLiteral(" detailId=") + QString::number(detail->id) +
                              QStringLiteral(" items=") + QString::number(detail->sales.size());
    co_return *detail;
}

const NotifierHolder<RepayDetailStateNotifier> RepayDetailProvider::repayDetailState{
    perAccount(QStringLiteral("repayDetailState"))};

const DerivedHolder<RepayDetailInfo> RepayDetailProvider::repayDetailInfo =
    select(RepayDetailProvider::repayDetailState, &RepayDetailStateNotifier::State::info,
           {.name = QStringLiteral("repayDetailInfo"), .autoDispose = true});
