#pragma once

#include "settings/settings_page_frame.h"
#include "state/subscription_scope.h"

class KitText;
class QBoxLayout;
class StyledButton;

// The account's reward balance, what is missing to the withdrawal threshold of 200 yuan, how
// rewards are earned and how support pays them out. Pulling down refreshes the account.
class RewardPage : public SettingsPageFrame {
    Q_OBJECT
public:
    static constexpr qint64 kThreshold = 200;

    explicit RewardPage(QWidget *parent = nullptr);

    // The line under the balance for a balance of `balance` yuan.
    static QString thresholdLine(qint64 balance);

    KitText *balanceText() const { return m_balance; }
    KitText *thresholdText() const { return m_threshold; }
    StyledButton *contactButton() const { return m_contact; }
    QWidget *methodsCard() const { return m_methods; }

    // From 760 wide: balance and withdrawal in a left column, the explanations on the right.
    bool isWide() const;

protected:
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void render();
    void applyWidth();

    KitText *m_balance = nullptr;
    KitText *m_threshold = nullptr;
    StyledButton *m_contact = nullptr;
    QWidget *m_left = nullptr;
    QWidget *m_methods = nullptr;
    QBoxLayout *m_content = nullptr;
    bool m_shownOnce = false;
    SubscriptionScope m_subscriptions;
};
