/*
 * Chooses the wording for one side of a sale from a single flag fixed at construction. The longer
 * texts are assembled around counterpartyLabel(), so the name of the other party stays the same
 * throughout, and counterpartyNameNow() builds a temporary object for the account currently held
 * by the StateContainer.
 */
#include "common/sale_role_labels.h"

#include "common/user_providers.h"
#include "state/state_container.h"

// A user_type of 1 selects seller wording and any other value buyer wording; without a user the
// test stops early and leaves the flag false.
SaleRoleLabels::SaleRoleLabels(const std::optional<UserInfo> &user) : m_buyer(user && user->user_type != 1) {}

QString SaleRoleLabels::shouldAmountLabel() const { return m_buyer ? QStringLiteral("应付") : QStringLiteral("应收"); }

QString SaleRoleLabels::realAmountLabel() const { return m_buyer ? QStringLiteral("已付") : QStringLiteral("已收"); }

QString SaleRoleLabels::counterpartyLabel() const { return m_buyer ? QStringLiteral("卖家") : QStringLiteral("买家"); }

QString SaleRoleLabels::saleDateLabel() const { return m_buyer ? QStringLiteral("买货日期") : QStringLiteral("卖货日期"); }

QString SaleRoleLabels::realExceedsShouldHint() const {
    return m_buyer ? QStringLiteral("实付金额不能大于应付金额") : QStringLiteral("实收金额不能大于应收金额");
}

QString SaleRoleLabels::realExceedsShouldLog() const {
    return m_buyer ? QStringLiteral("实付金额大于应付金额") : QStringLiteral("实收金额大于应收金额");
}

QString SaleRoleLabels::selectCounterpartyHint() const { return QStringLiteral("请选择") + counterpartyLabel(); }

QString SaleRoleLabels::selectCounterpartyAndGoodsHint() const {
    return QStringLiteral("请选择") + counterpartyLabel() + QStringLiteral("和货品");
}

QString SaleRoleLabels::goodsName(const QString &name) {
    // Trimming only decides whether the name is blank; a name with text is returned with its outer
    // spaces intact.
    return QStringView(name).trimmed().isEmpty() ? QStringLiteral("未命名货品") : name;
}

QString SaleRoleLabels::counterpartyName(const QString &name) const {
    return QStringView(name).trimmed().isEmpty() ? QStringLiteral("未命名") + counterpartyLabel() : name;
}

QString SaleRoleLabels::counterpartyNameNow(const QString &name) {
    if (!QStringView(name).trimmed().isEmpty())
        return name;
    std::optional<UserInfo> user;
    // Without a container the user stays empty, so a blank name becomes "未命名买家".
    if (StateContainer *c = StateContainer::instance())
        user = c->read(UserProviders::userInfo);
    return SaleRoleLabels(user).counterpartyName(name);
}

QString SaleRoleLabels::missingCounterpartyOrGoodsLog() const {
    return QStringLiteral("未选择") + counterpartyLabel() + QStringLiteral("或货品");
}
