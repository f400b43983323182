#pragma once

#include <QString>

#include <optional>

#include "common/json_value.h"

// One buyer of the account.
struct BuyerItem {
    qint64 id = 0;
    QString name;
    std::optional<QString> mobile;
    QString initials;
    std::optional<QString> tagIndex;  // set by the A-Z index, never read from the server
    bool sectionStart = false;        // first row of its index group in the sorted list

    QString indexTag() const;

    // Strict: a row of another shape throws FormatError, which fails the whole reply.
    static BuyerItem fromJson(const JsonValue &json);
    JsonValue toJson() const;
    // The server fields with a new tag; the copy starts no section.
    BuyerItem copyWith(const std::optional<QString> &tagIndex) const;

    friend bool operator==(const BuyerItem &, const BuyerItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(BuyerItem, Q_RELOCATABLE_TYPE);
