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
    // A goods or counterparty without a name reads the same on every card, table and document:
    // the name when it has one, else "未命名货品" or "未命名买家" ("未命名卖家" for a buyer account).
    static QString goodsName(const QString &name);
    QString counterpartyName(const QString &name) const;
    // counterpartyName in the wording of the signed-in account (read only for a blank name).
    static QString counterpartyNameNow(const QString &name);

private:
    bool m_buyer = false;
};
