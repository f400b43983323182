#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "common/decimal.h"
#include "routers/path_router.h"

// The ids that route arguments carry, one typed helper each way: the page that opens a route
// builds its arguments here and the route's builder reads them here, so a search for an id's
// uses follows it from one page to the next.
namespace RouteIds {

// "/repay_detail_page" and "/repay_share_view": the repayment shown.
inline QVariantMap repay(qint64 repayId) { return {{QStringLiteral("repayId"), repayId}}; }
inline std::optional<qint64> repayIdOf(const RouteArgs &args) { return args.integer(QStringLiteral("repayId")); }

// "/car_goods_detail_page": the truck load shown.
inline QVariantMap carGoods(qint64 carGoodsId) { return {{QStringLiteral("carGoodsId"), carGoodsId}}; }
inline std::optional<qint64> carGoodsIdOf(const RouteArgs &args) { return args.integer(QStringLiteral("carGoodsId")); }

// "/modify_debt_log_page": the sale whose changes show and, from the operation logs, the change
// to open at.
inline QVariantMap saleChanges(const QString &buyerName, qint64 saleId, std::optional<qint64> changeId = std::nullopt) {
    QVariantMap map{{QStringLiteral("buyerName"), buyerName}, {QStringLiteral("recordId"), saleId}};
    if (changeId)
        map.insert(QStringLiteral("id"), *changeId);
    return map;
}
inline qint64 changedSaleIdOf(const RouteArgs &args) { return args.integer(QStringLiteral("recordId")).value_or(0); }
inline std::optional<qint64> changeIdOf(const RouteArgs &args) { return args.integer(QStringLiteral("id")); }

// "/borrow_or_prepay_repay_page": the buyer who repays (with the kind, the name and the amount
// open, which are no ids). The amount travels as the exact decimal: a real would lose digits.
inline QVariantMap moneyRepay(int type, const QString &buyerName, qint64 buyerId, Decimal amount) {
    return {{QStringLiteral("type"), type},
            {QStringLiteral("buyerName"), buyerName},
            {QStringLiteral("amount"), QVariant::fromValue(amount)},
            {QStringLiteral("buyerId"), buyerId}};
}
inline std::optional<qint64> repayingBuyerIdOf(const RouteArgs &args) { return args.integer(QStringLiteral("buyerId")); }
inline std::optional<Decimal> repayAmountOf(const RouteArgs &args) {
    const QVariant v = args.value(QStringLiteral("amount"));
    if (v.metaType() != QMetaType::fromType<Decimal>())
        return std::nullopt;
    return v.value<Decimal>();
}

}  // namespace RouteIds
