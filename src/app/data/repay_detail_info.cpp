/*
 * Reads a repayment together with one page of its sales, and makes copies that carry other rows
 * and page numbers.
 */
#include "data/repay_detail_info.h"

#include "common/json_fields.h"
#include "data/repay_info.h"

RepayDetailInfo RepayDetailInfo::fromJson(const JsonValue &json) {
    static constexpr auto fields = JSON_FIELDS(RepayDetailInfo, id, amount, buyer_id, oper_id, date, note, buyer_name,
                                               operator_name, last_page, cur_page);
    RepayDetailInfo d = fields.read(json);
    // Kept out of the table above because its value may come from either of two keys.
    d.pay_method = RepayItem::readPayMethod(json);
    const JsonValue sales = json.value(QStringLiteral("sales"));
    d.sales = JsonFields::readList<RepayDetailItem>(sales.isNull() ? json.value(QStringLiteral("data")) : sales);
    return d;
}

RepayDetailInfo RepayDetailInfo::defaultInfo() {
    RepayDetailInfo d;
    // The member default is 1, so the page number has to be reset here to mean that nothing is
    // loaded.
    d.cur_page = 0;
    return d;
}

RepayDetailInfo RepayDetailInfo::copyWith(qint64 curPage, const QList<RepayDetailItem> &newSales,
                                          std::optional<qint64> lastPage) const {
    // Starting from a full copy keeps the id, amount, buyer and note.
    RepayDetailInfo d = *this;
    d.cur_page = curPage;
    d.sales = newSales;
    d.last_page = lastPage.value_or(last_page);
    return d;
}
