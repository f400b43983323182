#pragma once

#include <QList>

#include <optional>

#include "common/json_value.h"
#include "data/sale_item.h"
#include "net/json_utils.h"

// One page of a read-only ledger list: `data`, `cur_page` (read default 1) and `last_page` (read
// default 0, so a reply without it asks for no further page). Self is the concrete page type.
template <class Self, class Item>
struct RecordPage {
    QList<Item> data;
    qint64 cur_page = 1;
    qint64 last_page = 0;

    static Self fromJson(const JsonValue &json) {
        Self page;
        page.readPage(JsonUtils::asMap(json));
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

protected:
    void readPage(const JsonValue &map) {
        data = sale_item_detail::readList<Item>(map.value(QStringLiteral("data")));
        cur_page = JsonUtils::asInt(map.value(QStringLiteral("cur_page")), 1);
        last_page = JsonUtils::asInt(map.value(QStringLiteral("last_page")), 0);
    }
    JsonValue pageJson() const {
        JsonValue records = JsonValue::makeArray();
        for (const Item &item : data)
            records.append(item.toJson());
        return records;
    }
};

// A page that also carries the server's totals of the whole query (prepayments, loans).
template <class Self, class Item>
struct TotalledPage : RecordPage<Self, Item> {
    QString total_count = QStringLiteral("0");
    QString total_amount = QStringLiteral("0");

    static Self fromJson(const JsonValue &json) {
        const JsonValue m = JsonUtils::asMap(json);
        Self page;
        page.readPage(m);
        page.total_count = JsonUtils::asString(m.value(QStringLiteral("total_count")), QStringLiteral("0"));
        page.total_amount = JsonUtils::asString(m.value(QStringLiteral("total_amount")), QStringLiteral("0"));
        return page;
    }
    JsonValue toJson() const {
        return JsonValue{{QStringLiteral("total_count"), total_count},
                         {QStringLiteral("total_amount"), total_amount},
                         {QStringLiteral("last_page"), this->last_page},
                         {QStringLiteral("cur_page"), this->cur_page},
                         {QStringLiteral("data"), this->pageJson()}};
    }

    friend bool operator==(const TotalledPage &, const TotalledPage &) = default;
};
