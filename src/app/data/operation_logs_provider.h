#pragma once

#include <QList>
#include <QString>

#include "data/paged_list_state.h"

// One entry of the server's change history.
struct OperationLogsItem {
    qint64 id = 0;
    QString target_type;  // "预存", "借款", anything else a sale
    qint64 target_id = 0;
    QString oper_name;
    qint64 date = 0;
    QString oper_type;  // "删除" marks a deletion
    QString buyer_name;

    static OperationLogsItem fromJson(const JsonValue &json);

    friend bool operator==(const OperationLogsItem &, const OperationLogsItem &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(OperationLogsItem, Q_RELOCATABLE_TYPE);

struct OperationLogsInfo {
    QList<OperationLogsItem> data;
    qint64 cur_page = 1;
    qint64 last_page = 0;

    static OperationLogsInfo fromJson(const JsonValue &json);
    OperationLogsInfo copyWith(qint64 curPage, const QList<OperationLogsItem> &entries, qint64 lastPage) const;

    friend bool operator==(const OperationLogsInfo &, const OperationLogsInfo &) = default;
};

struct OperationLogsState {
    OperationLogsInfo info = OperationLogsInfo{{}, 1, 1};
    bool isLoading = false;
    bool isLoaded = false;

    static OperationLogsState defaultInfo() { return OperationLogsState(); }

    friend bool operator==(const OperationLogsState &, const OperationLogsState &) = default;
};

struct OperationLogsTraits {
    using Page = OperationLogsInfo;
    static constexpr const char *kPath = "modify_logs";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::ignoreWhileLoading;
    static constexpr auto kPage = &OperationLogsState::info;
    // The one holder serves three kinds of record: another kind's entries are never shown.
    static constexpr bool kDetail = true;
};

// The screen's map holds `type` (1 sales, 2 loans, 3 prepayments).
class OperationLogsNotifier : public PagedListNotifier<OperationLogsState, OperationLogsTraits> {};

class OperationLogsProvider {
public:
    static const NotifierHolder<OperationLogsNotifier> operationLogsState;
    static const DerivedHolder<OperationLogsInfo> operationLogsInfo;
};
