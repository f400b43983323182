#pragma once

#include <QList>

#include <optional>

#include "common/json_fields.h"
#include "common/json_value.h"
#include "data/sale_item.h"

// One page of a read-only ledger list: `data`, `cur_page` (read default 1) and `last_page` (read
// default 0, so a reply without it asks for no further page). Self is the concrete page type.
template <class Self, class Item>
struct RecordPage {
    QList<Item> data;
    qint64 cur_page = 1;
    qint64 last_page = 0;

    static Self fromJson(const JsonValue &json) {
        Self page;
        JSON_FIELDS(RecordPage, data, cur_page, last_page).readInto(page, json);
        return page;
    }
    // The empty list before any load: page 1 of 1.
    static Self defaultInfo() {
        Self page;
        page.last_page = 1;
        return page;
    }
    Self copyWith(std::optional<QList<Item>> records = std::nullopt, std::optional<qint64> curPage = std::nullopt,
                  std::optional<qint64> lastPage = std::nullopt) const {
        Self page = static_cast<const Self &>(*this);
        page.data = records.value_or(data);
        page.cur_page = curPage.value_or(cur_page);
        page.last_page = lastPage.value_or(last_page);
        return page;
    }

    friend bool operator==(const RecordPage &, const RecordPage &) = default;
};

// A page that also carries the server's totals of the whole query (prepayments, loans).
template <class Self, class Item>
struct TotalledPage : RecordPage<Self, Item> {
    QString total_count = QStringLiteral("0");
    QString total_amount = QStringLiteral("0");

    static Self fromJson(const JsonValue &json) {
        Self page;
        fields().readInto(page, json);
        return page;
    }
    JsonValue toJson() const { return fields().write(*this); }

    friend bool operator==(const TotalledPage &, const TotalledPage &) = default;

private:
    static constexpr auto fields() {
        return JSON_FIELDS(TotalledPage, total_count, total_amount, last_page, cur_page, data);
    }
};
