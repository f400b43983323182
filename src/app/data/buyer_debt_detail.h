#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/json_value.h"
#include "data/sale_item.h"

// One page of a buyer's open sales with the buyer's totals; after a chain of pages it holds every
// row loaded so far.
struct BuyerDebtDetail {
    QString count = QStringLiteral("0");
    QString debt_amount = QStringLiteral("0");
    QString should_amount = QStringLiteral("0");
    QString real_amount = QStringLiteral("0");
    QString prepay_amount = QStringLiteral("0");
    QString borrow_amount = QStringLiteral("0");
    QString filter_debt_amount = QStringLiteral("0");
    QString mobile;
    qint64 cur_page = 1;
    qint64 last_page = 1;
    qint64 list_count = 0;
    QList<SaleItem> data;

    static BuyerDebtDetail getDefaultDetail() { return {}; }
    // A missing `last_page` reads as 0: no further page.
    static BuyerDebtDetail fromJson(const JsonValue &json);
    // The six buyer totals stay.
    BuyerDebtDetail copyWith(std::optional<qint64> cur_page = std::nullopt,
                             std::optional<QList<SaleItem>> data = std::nullopt,
                             std::optional<QString> filter_debt_amount = std::nullopt,
                             std::optional<qint64> last_page = std::nullopt,
                             std::optional<qint64> list_count = std::nullopt,
                             std::optional<QString> mobile = std::nullopt) const;

    friend bool operator==(const BuyerDebtDetail &, const BuyerDebtDetail &) = default;
};
