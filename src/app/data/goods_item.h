#pragma once

#include <QString>

#include <optional>

#include "common/json_value.h"

// One goods of the account.
struct GoodsItem {
    qint64 id = 0;
    QString name;
    QString unit;
    QString unit_price;  // "0": no preset price
    QString is_often = QStringLiteral("0");  // "1": a favourite
    QString initials;
    std::optional<QString> tagIndex;  // set by the A-Z index
    bool sectionStart = false;        // first row of its index group in the sorted list

    QString indexTag() const;
    bool isFavourite() const { return is_often == QLatin1String("1"); }
    // The preset price as screens show it: empty for "0" or none, else the text unchanged.
    QString unitPrice() const;

    static GoodsItem fromJson(const JsonValue &json);  // lenient
    JsonValue toJson() const;
    // The copy starts no section.
    GoodsItem copyWith(const std::optional<QString> &isOften = std::nullopt,
                       const std::optional<QString> &tagIndex = std::nullopt) const;

    friend bool operator==(const GoodsItem &, const GoodsItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(GoodsItem, Q_RELOCATABLE_TYPE);
