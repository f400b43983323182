#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "common/user_info.h"
#include "data/paged_list_state.h"
#include "data/sale_item.h"

// A snapshot of a sale's values in a change log.
struct SaleDetailItem : SaleValues {
    qint64 modify_date = 0;
    QString oper_name;  // an operator's name

    static SaleDetailItem fromJson(const JsonValue &json);
    static SaleDetailItem getDefault() { return SaleDetailItem(); }

    // Label and display value of one changed field; both empty for an unknown key.
    QString getPropertyName(const QString &key, const std::optional<UserInfo> &account) const;
    QString getPropertyValue(const QString &key) const;
    // The stored texts unformatted, unlike SaleItem's.
    QString totalAmountStr() const;
    QString shouldAmountStr() const;

    friend bool operator==(const SaleDetailItem &, const SaleDetailItem &);
};
Q_DECLARE_TYPEINFO(SaleDetailItem, Q_RELOCATABLE_TYPE);

struct SaleModifyData {
    QString type;  // "删除" marks a deletion
    QString oper_name;
    std::optional<SaleDetailItem> mod_before;
    std::optional<SaleDetailItem> mod_after;
    qint64 date = 0;
    qint64 id = 0;
    QStringList changedKeys;  // the keys of mod_after, in the reply's order

    static SaleModifyData fromJson(const JsonValue &json);

    friend bool operator==(const SaleModifyData &, const SaleModifyData &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(SaleModifyData, Q_RELOCATABLE_TYPE);

struct SaleLogsDetailInfo {
    SaleDetailItem cur_data;
    QList<SaleModifyData> mod_data;

    static SaleLogsDetailInfo fromJson(const JsonValue &json);
    static SaleLogsDetailInfo getDefault() { return SaleLogsDetailInfo(); }

    friend bool operator==(const SaleLogsDetailInfo &, const SaleLogsDetailInfo &) = default;
};

struct BorrowDetailItem {
    QString amount;
    QString note;
    QString debt_amount;
    QString buyer_name;

    static BorrowDetailItem fromJson(const JsonValue &json);
    static BorrowDetailItem getDefault() { return BorrowDetailItem(); }
    QString repayAmount() const;  // amount - debt_amount, exact

    friend bool operator==(const BorrowDetailItem &, const BorrowDetailItem &) = default;
};

struct BorrowModifyData {
    QString oper_name;
    qint64 date = 0;

    static BorrowModifyData fromJson(const JsonValue &json);

    friend bool operator==(const BorrowModifyData &, const BorrowModifyData &);
};
Q_DECLARE_TYPEINFO(BorrowModifyData, Q_RELOCATABLE_TYPE);

struct BorrowLogsDetailInfo {
    BorrowDetailItem cur_data;
    QList<BorrowModifyData> mod_data;

    static BorrowLogsDetailInfo fromJson(const JsonValue &json);
    static BorrowLogsDetailInfo getDefault() { return BorrowLogsDetailInfo(); }

    friend bool operator==(const BorrowLogsDetailInfo &, const BorrowLogsDetailInfo &) = default;
};

struct PrepayDetailItem {
    QString amount;
    QString remain_amount;
    QString note;
    QString buyer_name;

    static PrepayDetailItem fromJson(const JsonValue &json);
    static PrepayDetailItem getDefault() { return PrepayDetailItem(); }
    QString usedAmount() const;  // amount - remain_amount, exact

    friend bool operator==(const PrepayDetailItem &, const PrepayDetailItem &) = default;
};

struct PrepayModifyData {
    QString oper_name;
    qint64 date = 0;

    static PrepayModifyData fromJson(const JsonValue &json);

    friend bool operator==(const PrepayModifyData &, const PrepayModifyData &);
};
Q_DECLARE_TYPEINFO(PrepayModifyData, Q_RELOCATABLE_TYPE);

struct PrepayLogsDetailInfo {
    PrepayDetailItem cur_data;
    QList<PrepayModifyData> mod_data;

    static PrepayLogsDetailInfo fromJson(const JsonValue &json);
    static PrepayLogsDetailInfo getDefault() { return PrepayLogsDetailInfo(); }

    friend bool operator==(const PrepayLogsDetailInfo &, const PrepayLogsDetailInfo &) = default;
};

// The change log of one record. `isLoaded` is false while the log of another record than the
// one shown is on its way, so the screen shows its loading view instead of that record's log.
template <class Info>
struct LogsDetailState {
    Info info = Info::getDefault();
    bool isLoading = false;
    bool isLoaded = false;

    friend bool operator==(const LogsDetailState &, const LogsDetailState &) = default;
};

// The caller's map holds `id`; the notifier adds `type` (1 sale, 2 loan, 3 prepayment).
template <class Info, int kType>
struct LogsDetailTraits {
    using Page = Info;
    static constexpr const char *kPath = "operation_logs";
    static constexpr int kCount = 0;
    static constexpr ListVariant kVariant = ListVariant::unguarded;
    static constexpr auto kPage = &LogsDetailState<Info>::info;
    static constexpr const char *kFallbackError = "获取日志详情失败";
    static constexpr bool kDetail = true;
    static constexpr bool kEmptyOnFailure = true;
    static void writeParams(const LogsDetailState<Info> &, JsonValue &params) {
        params.insert(QStringLiteral("type"), JsonValue(kType));
    }
};

class SaleLogsDetailStateNotifier
    : public PagedListNotifier<LogsDetailState<SaleLogsDetailInfo>, LogsDetailTraits<SaleLogsDetailInfo, 1>> {};
class BorrowLogsDetailStateNotifier
    : public PagedListNotifier<LogsDetailState<BorrowLogsDetailInfo>, LogsDetailTraits<BorrowLogsDetailInfo, 2>> {};
class PrepayLogsDetailStateNotifier
    : public PagedListNotifier<LogsDetailState<PrepayLogsDetailInfo>, LogsDetailTraits<PrepayLogsDetailInfo, 3>> {};

class OperationLogsDetailProvider {
public:
    static const NotifierHolder<SaleLogsDetailStateNotifier> saleLogsDetailState;
    static const NotifierHolder<BorrowLogsDetailStateNotifier> borrowLogsDetailState;
    static const NotifierHolder<PrepayLogsDetailStateNotifier> prepayLogsDetailState;
    static const DerivedHolder<SaleLogsDetailInfo> saleLogsDetail;
    static const DerivedHolder<BorrowLogsDetailInfo> borrowLogsDetail;
    static const DerivedHolder<PrepayLogsDetailInfo> prepayLogsDetail;
};
