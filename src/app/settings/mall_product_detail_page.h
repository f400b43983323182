#pragma once

#include <array>

#include "data/mall_state.h"
#include "settings/settings_page_frame.h"

class QBoxLayout;
class SettingsInlineField;
class StyledButton;
class TextController;

// One product and how to pay for it. The desktop takes no payments: "微信支付" explains that the
// mobile app is needed and nothing is sent; the delivery entries of shipped goods are only shown.
class MallProductDetailPage : public SettingsPageFrame {
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 980;

    explicit MallProductDetailPage(MallProduct product, QWidget *parent = nullptr);

    const MallProduct &product() const { return m_product; }
    // Recipient, phone and address; empty for a product that is not shipped.
    QList<SettingsInlineField *> addressFields() const;
    StyledButton *payButton() const { return m_pay; }
    StyledButton *checkButton() const { return m_check; }
    QWidget *productCard() const { return m_productCard; }
    QWidget *paymentCard() const { return m_paymentCard; }
    bool isSideBySide() const;

    void pay();
    void checkStatus();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *buildProductCard();
    QWidget *buildPaymentCard();

    const MallProduct m_product;
    std::array<TextController *, 3> m_texts{};
    std::array<SettingsInlineField *, 3> m_fields{};
    QBoxLayout *m_cards = nullptr;
    QWidget *m_productCard = nullptr;
    QWidget *m_paymentCard = nullptr;
    QWidget *m_payBox = nullptr;
    StyledButton *m_pay = nullptr;
    StyledButton *m_check = nullptr;
};
