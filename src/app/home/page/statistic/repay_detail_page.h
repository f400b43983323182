#pragma once

#include <functional>

#include "data/repay_detail_info.h"
#include "home/page/statistic/report_detail_shell.h"
#include "state/subscription_scope.h"

class TapCardDetailGuideMixin;

// One repayment ("还款详情"): who repaid, when, how much and how, and the sales it settled with
// what each owed before and what this repayment covered. Each sale opens the read-only sale sheet.
class RepayDetailPage : public ReportDetailShell {
    Q_OBJECT
public:
    // How a sale's card is measured and painted in the card list.
    struct SaleCardPainter {
        std::function<int(const RepayDetailItem &sale, int index, qreal width, const QWidget *context)> height;
        std::function<void(QPainter *p, const QRectF &box, const RepayDetailItem &sale, int index,
                           const QWidget *context, bool hovered)>
            paint;
    };
    static SaleCardPainter saleCardPainter();

    explicit RepayDetailPage(qint64 repayId, QWidget *parent = nullptr);
    ~RepayDetailPage() override;

    qint64 repayId() const { return m_repayId; }
    // The detail shown: the holder's once this page asked for its repayment, else a blank one.
    RepayDetailInfo shownDetail() const;
    const QList<RepayDetailItem> &rows() const { return m_rows; }
    static QList<QList<money_report::Field>> compactFields(const RepayDetailInfo &detail);
    static QList<money_report::Field> tabletFields(const RepayDetailInfo &detail);
    void openSale(int index);

private:
    void sync();

    qint64 m_repayId;
    bool m_asked = false;  // this page's first load was asked for
    QList<RepayDetailItem> m_rows;
    std::unique_ptr<TapCardDetailGuideMixin> m_guide;
    SubscriptionScope m_subscriptions;
};
