#include "data/buyer_debt_detail.h"

#include "net/json_utils.h"

BuyerDebtDetail BuyerDebtDetail::fromJson(const JsonValue &json) {
    const QString zero = QStringLiteral("0");
    const auto text = [&json](const char *key, const QString &fallback) {
        return JsonUtils::asString(json.value(QString::fromLatin1(key)), fallback);
    };
    BuyerDebtDetail detail;
    detail.count = text("count", zero);
    detail.debt_amount = text("debt_amount", zero);
    detail.should_amount = text("should_amount", zero);
    detail.real_amount = text("real_amount", zero);
    detail.prepay_amount = text("prepay_amount", zero);
    detail.borrow_amount = text("borrow_amount", zero);
    detail.filter_debt_amount = text("filter_debt_amount", zero);
    detail.mobile = text("mobile", QString());
    detail.cur_page = JsonUtils::asInt(json.value(QStringLiteral("cur_page")), 1);
    detail.last_page = JsonUtils::asInt(json.value(QStringLiteral("last_page")), 0);
    detail.list_count = JsonUtils::asInt(json.value(QStringLiteral("list_count")), 0);
    detail.data = sale_item_detail::readList<SaleItem>(json.value(QStringLiteral("data")));
    return detail;
}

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
