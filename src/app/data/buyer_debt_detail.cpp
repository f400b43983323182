/*
 * Builds a buyer's debt page from JSON and makes changed copies of it.
 */
#include "data/buyer_debt_detail.h"

#include "common/json_fields.h"

BuyerDebtDetail BuyerDebtDetail::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(BuyerDebtDetail, count, debt_amount, should_amount, real_amount,
                                               prepay_amount, borrow_amount, filter_debt_amount, mobile, cur_page,
                                               last_page, list_count, data);
    // Starts from the struct's defaults, where last_page is 1. The 0 has to be set before
    // readInto, so that a last_page in the reply still overwrites it.
    BuyerDebtDetail detail;
    detail.last_page = 0;  // a reply without it has no further page
    fields.readInto(detail, json);
    return detail;
}

// An empty optional keeps the old value, while a given one replaces it even if it is 0 or an empty
// text. The rows come by value and are moved in, so a caller can hand over its list.
BuyerDebtDetail BuyerDebtDetail::copyWith(std::optional<qint64> curPage, std::optional<QList<SaleItem>> rows,
                                          std::optional<QString> filterDebtAmount, std::optional<qint64> lastPage,
                                          std::optional<qint64> listCount, std::optional<QString> newMobile) const {
    BuyerDebtDetail next = *this;
    if (curPage)
        next.cur_page = *curPage;
    if (rows)
        next.data = std::move(*rows);
    if (filterDebtAmount)
        next.filter_debt_amount = *filterDebtAmount;
    if (lastPage)
        next.last_page = *lastPage;
    if (listCount)
        next.list_count = *listCount;
    if (newMobile)
        next.mobile = *newMobile;
    return next;
}
