#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "data/money_write.h"
#include "data/sale_repay_state.h"
#include "state/holders.h"

struct SaleItem;

// Holds the pending repayment and sends it.
class SaleRepayNotifier : public Notifier<SaleRepayState> {
public:
    SaleRepayNotifier() : Notifier(SaleRepayState::getInitialState()) {}

    void setPayType(qint64 payType);
    void setIsMljq(qint64 value);
    void setIsSendSms(qint64 value);
    void setIsUsePrepay(qint64 value);
    // The typed cash amount, read by Decimal::parseMoney. False (and the amount unset, so nothing
    // can be sent) for a text that is no amount or beyond 99999999.99.
    bool setRepayAmountText(QStringView typed);

    // The repayment a form confirmed, built of what it shows: the switches as they stand (pay
    // method, write-off, text message, prepayment) with its buyer, the ticked sales in list order,
    // the cash rounded to cents (what is checked, logged and sent), the date and the note.
    SaleRepayState request(qint64 buyerId, const QList<SaleItem> &sales, Decimal cash, qint64 repayDate,
                           const QString &note) const;

    // POST `sale_repay` with `request` as `content`. Returns 0 when sent, and
    // MoneyWrite::kBusyCode (sending nothing) while the previous repayment runs; an amount that is
    // not a valid number or is beyond 99999999.99 sends nothing and fails at once with code -1 and
    // no message.
    int postSaleRepay(const SaleRepayState &request, std::function<void(const SaleRepayResult &)> onSuccess,
                      std::function<void(int code, const QString &msg)> onFailure, MoneyWriteTracking tracking = {});
    bool isSubmitting() const { return m_gate.isBusy(); }

    // bi, amt, ids, ml, pp, pt of the repayment's log lines.
    static OperationLogFields logFields(const SaleRepayState &state);

private:
    void update(const SaleRepayState::Changes &changes) { setState(state().copyWith(changes)); }

    MoneyWriteGate m_gate;
};

class SaleRepayProvider {
public:
    static const NotifierHolder<SaleRepayNotifier> saleRepayState;
    static const DerivedHolder<qint64> payType;
    static const DerivedHolder<bool> isMljq;
    static const DerivedHolder<bool> isSendSms;
    static const DerivedHolder<bool> isUsePrepay;
};
