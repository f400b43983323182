#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/json_value.h"

// One operator of the account: a further login to the same ledger with its own permissions.
struct OperatorInfo {
    qint64 id = 0;
    QString name;
    QString mobile;  // also the operator's login
    qint64 canSale = 0;
    qint64 canRepay = 0;
    qint64 canModify = 0;

    // Lenient: numbers may come as text; anything missing reads as 0 or empty.
    static OperatorInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;

    // Only the value 1 grants a permission.
    bool hasSale() const { return canSale == 1; }
    bool hasRepay() const { return canRepay == 1; }
    bool hasModify() const { return canModify == 1; }
    int permissionCount() const { return int(hasSale()) + int(hasRepay()) + int(hasModify()); }

    friend bool operator==(const OperatorInfo &, const OperatorInfo &) = default;
};

Q_DECLARE_TYPEINFO(OperatorInfo, Q_RELOCATABLE_TYPE);

// The operator list of the account.
struct OperatorList {
    QList<OperatorInfo> list;  // server order; an added operator goes to the end
    bool isLoading = false;
    bool isLoaded = false;     // a load, add or change has finished, well or not

    OperatorList copyWith(bool isLoading, std::optional<QList<OperatorInfo>> list = std::nullopt,
                          std::optional<bool> isLoaded = std::nullopt) const;

    friend bool operator==(const OperatorList &, const OperatorList &) = default;
};
