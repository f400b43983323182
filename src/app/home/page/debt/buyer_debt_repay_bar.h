#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

#include "common/decimal.h"
#include "data/debt_buyer_info.h"
#include "state/subscription_scope.h"

class EdgeShadow;
class KitText;
class StyledButton;

// The phone bar's one-line summary: "已选", the count (heavy, strong text), "笔，共" and the sum
// (heavy, debt red), shrunk together to fit; "尚未选择账单" when nothing is selected.
class CompactRepaySummary : public QWidget {
public:
    explicit CompactRepaySummary(QWidget *parent = nullptr);
    void setSelection(int count, const QString &sum);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The sum's colour on `background`: the debt red, lifted only where it would not read.
    static QColor sumColor(const QColor &background);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_count = 0;
    QString m_sum;
};

// The bar under the debt list: how many open sales are selected and their sum, and "去还货款",
// which opens the repayment form for them. Compact: one summary line (phones); else two lines.
class BuyerDebtRepayBar : public QWidget {
public:
    using ResultCallback = std::function<void(const QVariant &result)>;
    BuyerDebtRepayBar(bool compact, const DebtBuyerItem &buyer, ResultCallback onResult, QWidget *parent = nullptr);

    StyledButton *repayButton() const { return m_button; }
    QString summaryText() const;
    QWidget *shadow() const;
    // What "去还货款" does, reading the holders now.
    void pressRepay();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void sync();

    bool m_compact;
    DebtBuyerItem m_buyer;
    ResultCallback m_onResult;
    CompactRepaySummary *m_compactSummary = nullptr;
    KitText *m_line1 = nullptr;
    KitText *m_line2 = nullptr;
    StyledButton *m_button;
    int m_count = 0;
    Decimal m_amount;
    EdgeShadow *m_shadow;
    SubscriptionScope m_subscriptions;
};
