#include "data/operation_logs_provider.h"

#include "common/session_data_reset.h"
#include "data/sale_item.h"
#include "net/json_utils.h"

OperationLogsItem OperationLogsItem::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    const auto text = [&m](const char *key) { return sale_item_detail::textAt(m, key); };
    const auto number = [&m](const char *key) { return sale_item_detail::intAt(m, key); };
    OperationLogsItem item;
    item.id = number("id");
    item.target_type = text("target_type");
    item.target_id = number("target_id");
    item.oper_name = text("oper_name");
    item.date = number("date");
    item.oper_type = text("oper_type");
    item.buyer_name = text("buyer_name");
    return item;
}

OperationLogsInfo OperationLogsInfo::fromJson(const JsonValue &json) {
    const JsonValue m = JsonUtils::asMap(json);
    OperationLogsInfo info;
    info.data = sale_item_detail::readList<OperationLogsItem>(m.value(QStringLiteral("data")));
    info.cur_page = JsonUtils::asInt(m.value(QStringLiteral("cur_page")), 1);
    info.last_page = JsonUtils::asInt(m.value(QStringLiteral("last_page")), 0);
    return info;
}

OperationLogsInfo OperationLogsInfo::copyWith(qint64 curPage, const QList<OperationLogsItem> &entries,
                                              qint64 lastPage) const {
    return OperationLogsInfo{entries, curPage, lastPage};
}

const NotifierHolder<OperationLogsNotifier> OperationLogsProvider::operationLogsState{
    {.name = QStringLiteral("operationLogsState"), .group = QString::fromLatin1(SessionDataReset::kGroup)}};

const DerivedHolder<OperationLogsInfo> OperationLogsProvider::operationLogsInfo =
    select(OperationLogsProvider::operationLogsState, &OperationLogsNotifier::State::info,
           {.name = QStringLiteral("operationLogsInfo"), .autoDispose = true});
