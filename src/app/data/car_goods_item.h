#pragma once

#include <QList>
#include <QString>

#include <array>

#include "common/json_value.h"

// One named cost item of a truck load: the trimmed name and the amount as stored.
struct CarGoodsNamedAmount {
    QString name;
    QString amount;

    friend bool operator==(const CarGoodsNamedAmount &, const CarGoodsNamedAmount &);
};
Q_DECLARE_TYPEINFO(CarGoodsNamedAmount, Q_RELOCATABLE_TYPE);

// One truck-load settlement. Amounts, counts and weights stay texts exactly as read; they are
// parsed only for the display texts.
struct CarGoodsItem {
    // Out of line: its many strings make the copy and move long, and they are needed wherever
    // rows are kept.
    CarGoodsItem();
    CarGoodsItem(const CarGoodsItem &other);
    CarGoodsItem(CarGoodsItem &&other) noexcept;
    CarGoodsItem &operator=(const CarGoodsItem &other);
    CarGoodsItem &operator=(CarGoodsItem &&other) noexcept;
    ~CarGoodsItem();

    static constexpr int kCostItems = 6;
    using CostTexts = std::array<QString, kCostItems>;  // index 0 is cost item 1

    qint64 id = 0;
    qint64 book_id = 0;
    qint64 oper_id = 0;
    QString count;
    QString weight;
    QString category;
    QString cg_name_1;
    QString cg_name_2;
    QString cg_name_3;
    QString cg_name_4;
    QString cg_name_5;
    QString cg_name_6;
    QString cg_amount_1;
    QString cg_amount_2;
    QString cg_amount_3;
    QString cg_amount_4;
    QString cg_amount_5;
    QString cg_amount_6;
    QString should_pay;
    QString note;
    qint64 date = 0;
    QString sale_count;
    QString should_amount;
    QString debt_count;
    QString debt;
    QString repay_count;
    QString real_amount;  // `real_amount`, else `repay_amount`
    QString operator_name;

    static CarGoodsItem fromJson(const JsonValue &json);
    // The blank record: numbers 0, amounts and counts "0", names and texts empty.
    static CarGoodsItem empty();

    CarGoodsItem copyWith(const QString &count, const QString &weight, const QString &category,
                          const CostTexts &names, const CostTexts &amounts, const QString &note,
                          qint64 date) const;

    // Name and amount of cost item 1..6 as stored (untrimmed); empty for any other index.
    QString cgNameRaw(int index) const;
    QString cgAmountAt(int index) const;
    // Trimmed name of cost item 1..6; empty for any other index.
    QString cgNameAt(int index) const;
    // Cost items 1..6 whose trimmed name is not empty, in order.
    QList<CarGoodsNamedAmount> namedAmounts() const;

    QString dateText() const;      // "yyyy-MM-dd", empty when no date
    QString dateTimeText() const;  // "yyyy-MM-dd HH:mm", empty when no date
    QString displayShouldAmount() const;
    QString displayRealAmount() const;
    QString displayDebtAmount() const;

    friend bool operator==(const CarGoodsItem &, const CarGoodsItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(CarGoodsItem, Q_RELOCATABLE_TYPE);
