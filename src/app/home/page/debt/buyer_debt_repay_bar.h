#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

#include "common/decimal.h"
#include "data/debt_buyer_info.h"
#include "state/subscription_scope.h"

class KitText;
class StyledButton;

// The bar under the debt list: how many open sales are selected and their sum, and "去还货款",
// which opens the repayment form for them. Compact: one summary line (phones); else two lines.
class BuyerDebtRepayBar : public QWidget {
public:
    using ResultCallback = std::function<void(const QVariant &result)>;
    BuyerDebtRepayBar(bool compact, const DebtBuyerItem &buyer, ResultCallback onResult, QWidget *parent = nullptr);

    StyledButton *repayButton() const { return m_button; }
    QString summaryText() const;
    // What "去还货款" does, reading the holders now.
    void pressRepay();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void sync();

    bool m_compact;
    DebtBuyerItem m_buyer;
    ResultCallback m_onResult;
    KitText *m_line1;
    KitText *m_line2 = nullptr;
    StyledButton *m_button;
    int m_count = 0;
    Decimal m_amount;
    SubscriptionScope m_subscriptions;
};
