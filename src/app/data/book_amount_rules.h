#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

#include "common/book_info.h"
#include "common/decimal.h"

// The current book's money rules, shared by every sale screen: how computed amounts are rounded
// and printed, and which amount texts may be stored or typed.
class BookAmountRules {
public:
    static inline const QString kStorageMessage = QStringLiteral("金额不能超过99999999.99，最多两位小数");
    static inline const QString kIntegerMessage = QStringLiteral("未开启货品总价保留小数，金额需为整数");
    // What an amount too large to compute prints as; it reads back as too large, never as 0.
    static inline const QString kOverflowText = QStringLiteral("NaN");

    // Sale arithmetic reads texts leniently: absent, empty or not a number counts as 0. A number
    // too large to hold (or kOverflowText) gives an invalid value, so it stays too large.
    static Decimal readNumber(const std::optional<QString> &text);

    static bool allowsPenny(const std::optional<BookInfo> &book);
    // Rounded half away from zero (to whole yuan without pennies) and printed as "61.5", "62".
    static QString formatMoney(bool allowsPennies, Decimal value);
    static QString formatBookMoney(const std::optional<BookInfo> &book, Decimal value);
    // Without pennies: a number text rounded to whole yuan; anything else comes back unchanged.
    static QString normalizeIntegerMoney(const QString &text, const std::optional<BookInfo> &book);
    static bool hasFractionalAmount(const QString &text);
    static std::optional<QString> decimalAmountMessage(const QList<QString> &texts,
                                                       const std::optional<BookInfo> &book);

    // Only the empty text passes without being a number; a number passes with at most eight
    // integer digits, two decimals and an absolute value up to 99999999.99.
    static std::optional<QString> storageAmountError(const std::optional<QString> &text);
    static std::optional<QString> storageAmountMessage(const QList<std::optional<QString>> &texts);

    struct SaleAmounts {
        std::optional<QString> shouldAmount;
        std::optional<QString> realAmount;
        std::optional<QString> addAmount1;
        std::optional<QString> addAmount2;
        std::optional<QString> subAmount1;
        std::optional<QString> subAmount2;
        std::optional<QString> debt;
    };
    // Checks total, due, received, debt, add 1, add 2, subtract 1, subtract 2 in that order.
    static std::optional<QString> saleRecordAmountMessage(const std::optional<QString> &total,
                                                          const SaleAmounts &amounts);

    // Whether a money field may take `text` while it is being typed: "", "-", "." and "-." are
    // unfinished and pass; otherwise a number within the limits and the book's decimals.
    static bool canAcceptMoneyInput(const QString &text, bool allowsPennies);

private:
    static bool hasValidStoredScale(QStringView text, bool allowIncomplete = false, int maxFractionDigits = 2);
};
