#pragma once

#include "data/repay_detail_info.h"
#include "home/page/statistic/report_detail_shell.h"
#include "state/subscription_scope.h"

class SaleItemCardRows;
class TapCardDetailGuideMixin;

// One repayment ("还款详情"): who repaid, when, how much and how, and the sales it settled with
// what each owed before and what this repayment covered. Each sale opens the read-only sale sheet.
class RepayDetailPage : public ReportDetailShell {
    Q_OBJECT
public:
    explicit RepayDetailPage(qint64 repayId, QWidget *parent = nullptr);
    ~RepayDetailPage() override;

    qint64 repayId() const { return m_repayId; }
    // The detail shown: the holder's once this page asked for its repayment, else a blank one.
    RepayDetailInfo shownDetail() const;
    // The holder holds this repayment's own record (its first page came).
    bool recordArrived() const;
    const QList<RepayDetailItem> &rows() const { return m_rows; }
    // The header's fields; before the record has arrived (`known` false) what only the record can
    // tell (amount, method, operator, note) reads as not known yet.
    static QList<QList<money_report::Field>> compactFields(const RepayDetailInfo &detail, bool known);
    static QList<money_report::Field> tabletFields(const RepayDetailInfo &detail, bool known);
    void openSale(int index);

private:
    void sync();

    qint64 m_repayId;
    bool m_asked = false;  // this page's first load was asked for
    QList<RepayDetailItem> m_rows;
    SaleItemCardRows *m_cards = nullptr;
    std::unique_ptr<TapCardDetailGuideMixin> m_guide;
    SubscriptionScope m_subscriptions;
};
