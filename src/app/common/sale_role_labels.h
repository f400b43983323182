#pragma once

#include <QString>

#include <optional>

#include "common/user_info.h"

// The wording of the sale screens: a buyer account sees the other side of each sale. With no
// account the seller wording applies.
class SaleRoleLabels {
public:
    explicit SaleRoleLabels(const std::optional<UserInfo> &user);

    bool isBuyerAccount() const { return m_buyer; }
    QString shouldAmountLabel() const;
    QString realAmountLabel() const;
    QString counterpartyLabel() const;
    QString saleDateLabel() const;
    QString realExceedsShouldHint() const;
    QString realExceedsShouldLog() const;
    QString selectCounterpartyHint() const;
    QString selectCounterpartyAndGoodsHint() const;
    QString missingCounterpartyOrGoodsLog() const;

private:
    bool m_buyer = false;
};
