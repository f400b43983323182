#pragma once

#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

#include "common/json_value.h"
#include "data/car_goods_detail_info.h"
#include "data/car_goods_list_info.h"
#include "data/money_write.h"
#include "data/paged_list_state.h"
#include "common/time_filter_type.h"

struct CarGoodsListState {
    CarGoodsListInfo listInfo = CarGoodsListInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;
    TimeFilterType timeFilterType = TimeFilterType::year;
    qint64 startDate = 0;
    qint64 endDate = 0;

    friend bool operator==(const CarGoodsListState &, const CarGoodsListState &) = default;
};

struct CarGoodsListTraits {
    using Page = CarGoodsListInfo;
    static constexpr const char *kPath = "car_goods_list";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    static constexpr auto kPage = &CarGoodsListState::listInfo;
    static constexpr const char *kFallbackError = "获取车货记录失败";
    static constexpr const char *kMoreFallbackError = "加载更多失败";
};

// The truck loads of the ledger book within the state's time range, paged.
class CarGoodsListNotifier : public PagedListNotifier<CarGoodsListState, CarGoodsListTraits> {};

struct CarGoodsDetailState {
    CarGoodsDetailInfo detail = CarGoodsDetailInfo::defaultInfo();
    bool isLoading = false;
    bool isLoaded = false;

    friend bool operator==(const CarGoodsDetailState &, const CarGoodsDetailState &) = default;
};

// Every sale line of a load comes on one page.
struct CarGoodsDetailTraits {
    using Page = CarGoodsDetailInfo;
    static constexpr const char *kPath = "car_goods_detail";
    static constexpr int kCount = 10000;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    static constexpr auto kPage = &CarGoodsDetailState::detail;
    static constexpr const char *kFallbackError = "获取车货详情失败";
    static constexpr bool kDetail = true;
    static CarGoodsDetailInfo merge(const CarGoodsDetailInfo &, const CarGoodsDetailInfo &next) { return next; }
};

// One truck load with its sales, and the change of a load.
class CarGoodsDetailNotifier : public PagedListNotifier<CarGoodsDetailState, CarGoodsDetailTraits> {
public:
    // A modify asked for while one runs: nothing is sent.
    static constexpr int kBusyCode = MoneyWrite::kBusyCode;
    // Operation-log code of a change of a load (attempt and result lines).
    static inline const QString kModifyLogCode = QStringLiteral("g");

    // An id of 0 or less sends nothing and shows the blank record as loaded. True once this
    // record's reply is shown; false when it failed, was superseded or the holder was reset.
    QCoro::Task<bool> fetchDetail(qint64 id);

    // POST "modify_car_goods" with the loading overlay, logged as a money write; gives the
    // reply's record (the id alone when the reply has none), or throws MoException. One at a
    // time: a second call while one runs fails at once with kBusyCode and sends nothing.
    // `names` and `amounts` are keyed by cost item 1..6.
    QCoro::Task<CarGoodsItem> modify(qint64 id, QString count, QString weight, QString category, QString note,
                                     qint64 date, QMap<int, QString> names, QMap<int, QString> amounts);
    bool isModifying() const { return m_gate.isBusy(); }

    // The request body: blank cost names are left out, an empty amount is sent as "0".
    static JsonValue modifyBody(qint64 id, const QString &count, const QString &weight, const QString &category,
                                const QString &note, qint64 date, const QMap<int, QString> &names,
                                const QMap<int, QString> &amounts);
    // The cost pairs of a truck-load body, cost item 1..6 in order: a trimmed name that is not
    // blank, then its trimmed amount or "0".
    static void appendCostPairs(JsonValue &body, const QMap<int, QString> &names, const QMap<int, QString> &amounts);

private:
    void applyModified(const CarGoodsItem &reply);

    // Its flag is shared with the running modify, which settles it whatever happens to this
    // notifier; a reset does not cancel a write already sent.
    MoneyWriteGate m_gate;
};

class CarGoodsListProvider {
public:
    static const NotifierHolder<CarGoodsListNotifier> listState;
    static const DerivedHolder<CarGoodsListInfo> listInfo;
    static const DerivedHolder<bool> isLoading;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;

    static const NotifierHolder<CarGoodsDetailNotifier> detailState;
    static const DerivedHolder<CarGoodsDetailInfo> detailInfo;
    static const DerivedHolder<bool> isDetailLoading;
    static const DerivedHolder<bool> isDetailLoaded;
};
