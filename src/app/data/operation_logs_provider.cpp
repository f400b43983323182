/*
 * Reads pages of the change history from JSON and exposes the list's state, with the page itself
 * as a value derived from that state.
 */
#include "data/operation_logs_provider.h"

#include "common/json_fields.h"

OperationLogsItem OperationLogsItem::fromJson(const JsonValue &json) {
    return JSON_FIELDS(OperationLogsItem, id, target_type, target_id, oper_name, date, oper_type, buyer_name).read(json);
}

OperationLogsInfo OperationLogsInfo::fromJson(const JsonValue &json) {
    return JSON_FIELDS(OperationLogsInfo, data, cur_page, last_page).read(json);
}

// Takes nothing from the current object: all three fields come from the arguments.
OperationLogsInfo OperationLogsInfo::copyWith(qint64 curPage, const QList<OperationLogsItem> &entries,
                                              qint64 lastPage) const {
    // The braces follow the order of the struct's fields, entries first, not that of the
    // parameters.
    return OperationLogsInfo{entries, curPage, lastPage};
}

const NotifierHolder<OperationLogsNotifier> OperationLogsProvider::operationLogsState{
    perAccount(QStringLiteral("operationLogsState"))};

// Must stay below operationLogsState, which has to be initialised first.
const DerivedHolder<OperationLogsInfo> OperationLogsProvider::operationLogsInfo =
    select(OperationLogsProvider::operationLogsState, &OperationLogsNotifier::State::info,
           {.name = QStringLiteral("operationLogsInfo"), .autoDispose = true});

// Field-by-field comparisons, here rather than inline in every file that compares lists of rows.
bool operator==(const OperationLogsItem &, const OperationLogsItem &) = default;
