/*
 * Keeps the pending repayment of a form and posts it once confirmed. The setters each replace one
 * field of the held state. request() then combines that state with what the form passes in and
 * returns a separate value, which the caller hands to postSaleRepay(). That method checks the
 * amount, derives the log fields and the body from the same value and sends them through
 * MoneyWrite.
 */
#include "data/sale_repay_provider.h"

#include <QStringList>

#include "data/sale_item.h"

void SaleRepayNotifier::setPayType(qint64 payType) { update({.payType = payType}); }
void SaleRepayNotifier::setIsMljq(qint64 value) { update({.isMljq = value}); }
void SaleRepayNotifier::setIsSendSms(qint64 value) { update({.isSendSms = value}); }
void SaleRepayNotifier::setIsUsePrepay(qint64 value) { update({.isUsePrepay = value}); }

// Text that is no amount overwrites the earlier one with Decimal::invalid() instead of leaving it:
// after "12" and then "abc" the state no longer holds 12.
bool SaleRepayNotifier::setRepayAmountText(QStringView typed) {
    const std::optional<Decimal> amount = Decimal::parseMoney(typed, true);
    update({.repayAmount = amount.value_or(Decimal::invalid())});
    return amount.has_value();
}

// Leaves the pending state unchanged. The amount kept by setRepayAmountText() is replaced by cash,
// so only the argument counts here.
SaleRepayState SaleRepayNotifier::request(qint64 buyerId, const QList<SaleItem> &sales, Decimal cash,
                                          qint64 repayDate, const QString &note) const {
    QList<SaleRepayItem> items;
    items.reserve(sales.size());
    for (const SaleItem &sale : sales)
        items.append(SaleRepayItem::fromSale(sale));
    return state().copyWith({.saleId = items,
                             .buyerId = QString::number(buyerId),
                             .repayAmount = cash.roundMoney(true),
                             .repayDate = repayDate,
                             .note = note});
}

// The sale ids are joined by commas, so sales 7 and 9 are logged as "7,9". The text message
// switch, the repayment date, the sales' dates and the note are not logged.
OperationLogFields SaleRepayNotifier::logFields(const SaleRepayState &s) {
    QStringList ids;
    for (const SaleRepayItem &item : s.saleId)
        ids.append(item.id);
    OperationLogFields f;
    OperationLogCodec::put(f, QStringLiteral("bi"), s.buyerId);
    OperationLogCodec::put(f, QStringLiteral("amt"), s.repayAmount.toDouble());
    OperationLogCodec::put(f, QStringLiteral("ids"), ids.join(u','));
    OperationLogCodec::put(f, QStringLiteral("ml"), s.isMljq);
    OperationLogCodec::put(f, QStringLiteral("pp"), s.isUsePrepay);
    OperationLogCodec::put(f, QStringLiteral("pt"), s.payType);
    return f;
}

int SaleRepayNotifier::postSaleRepay(const SaleRepayState &s, std::function<void(const SaleRepayResult &)> onSuccess,
                                     std::function<void(int, const QString &)> onFailure, MoneyWriteTracking tracking) {
    // NaN would go out as a bare word the server cannot read; the server stores at most 99999999.99.
    if (!s.repayAmount.withinMoneyLimit()) {
        // Either callback may be left empty; calling an empty std::function would throw.
        if (onFailure)
            onFailure(-1, QString());
        return -1;
    }
    MoneyWriteRequest request{QStringLiteral("r"), logFields(s), QStringLiteral("sale_repay"),
                              JsonValue{{QStringLiteral("content"), s.contentText()}}};
    request.tracking = std::move(tracking);
    // m_gate is the gate that isSubmitting() reads, so a form can disable its button by the same
    // condition that blocks a second send.
    return MoneyWrite::send<SaleRepayResult>(
        m_gate, livenessToken(), std::move(request),
        [onSuccess = std::move(onSuccess)](const std::optional<SaleRepayResult> &result) {
            // A success without a result still reaches the caller as a success, with repay_id 0.
            if (onSuccess)
                onSuccess(result.value_or(SaleRepayResult{}));
        },
        std::move(onFailure));
}


const NotifierHolder<SaleRepayNotifier> SaleRepayProvider::saleRepayState{
    perAccount(QStringLiteral("saleRepayState"))};

const DerivedHolder<qint64> SaleRepayProvider::payType =
    select(SaleRepayProvider::saleRepayState, &SaleRepayNotifier::State::payType,
           {.name = QStringLiteral("saleRepayPayType"), .autoDispose = true});
// The state holds the switch as a number and only exactly 1 counts as on.
const DerivedHolder<bool> SaleRepayProvider::isMljq{
    [](DerivedReader &r) { return r.watch(SaleRepayProvider::saleRepayState).isMljq == 1; },
    {.name = QStringLiteral("saleRepayIsMljq"), .autoDispose = true}};
const DerivedHolder<bool> SaleRepayProvider::isSendSms{
    [](DerivedReader &r) { return r.watch(SaleRepayProvider::saleRepayState).isSendSms == 1; },
    {.name = QStringLiteral("saleRepayIsSendSms"), .autoDispose = true}};
const DerivedHolder<bool> SaleRepayProvider::isUsePrepay{
    [](DerivedReader &r) { return r.watch(SaleRepayProvider::saleRepayState).isUsePrepay == 1; },
    {.name = QStringLiteral("saleRepayIsUsePrepay"), .autoDispose = true}};
