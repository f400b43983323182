#pragma once

#include <QList>
#include <QString>

#include "common/decimal.h"
#include "data/paged_list_state.h"
#include "data/sale_item.h"
#include "common/time_filter_type.h"

// The totals of one goods over the time range.
struct SaleGoodsInfo {
    QString goods_name;
    QString sale_count;
    QString count;
    QString weight;
    QString should_amount;
    QString real_amount;
    QString debt;

    static SaleGoodsInfo fromJson(const JsonValue &json);

    friend bool operator==(const SaleGoodsInfo &, const SaleGoodsInfo &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(SaleGoodsInfo, Q_RELOCATABLE_TYPE);

// Sums over all rows, exact; a text that is not a number adds 0.
struct SaleGoodsSummary {
    int rowCount = 0;
    Decimal debtTotal;
    Decimal countTotal;
    Decimal weightTotal;
    Decimal shouldAmountTotal;
    Decimal realAmountTotal;

    static SaleGoodsSummary fromList(const QList<SaleGoodsInfo> &rows);

    friend bool operator==(const SaleGoodsSummary &, const SaleGoodsSummary &) = default;
};

struct SaleGoodsState {
    QList<SaleGoodsInfo> data;
    bool isLoading = false;
    bool isLoaded = false;
    qint64 startDate = 0;
    qint64 endDate = 0;
    TimeFilterType timeFilterType = TimeFilterType::day;

    static SaleGoodsState defaultInfo() { return SaleGoodsState(); }

    friend bool operator==(const SaleGoodsState &, const SaleGoodsState &) = default;
};

struct SaleGoodsTraits {
    using Page = QList<SaleGoodsInfo>;
    static constexpr const char *kPath = "sale_goods_list";
    static constexpr int kCount = 0;
    static constexpr ListVariant kVariant = ListVariant::ignoreWhileLoading;
    static constexpr auto kPage = &SaleGoodsState::data;
};

class SaleGoodsNotifier : public PagedListNotifier<SaleGoodsState, SaleGoodsTraits> {};

class SaleGoodsProvider {
public:
    static const NotifierHolder<SaleGoodsNotifier> saleGoodsState;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<QList<SaleGoodsInfo>> saleGoodsInfo;
    static const DerivedHolder<SaleGoodsSummary> saleGoodsSummary;
};

// The sales of one goods (`goods_name` and the range in the screen's map), paged.
struct SaleGoodsDetailState {
    bool isLoading = false;
    bool isLoaded = false;
    SaleInfo info = SaleInfo::defaultInfo();

    static SaleGoodsDetailState defaultInfo() { return SaleGoodsDetailState(); }

    friend bool operator==(const SaleGoodsDetailState &, const SaleGoodsDetailState &) = default;
};

struct SaleGoodsDetailTraits {
    using Page = SaleInfo;
    static constexpr const char *kPath = "sale_goods_detail";
    static constexpr int kCount = 40;
    static constexpr ListVariant kVariant = ListVariant::ignoreWhileLoading;
    static constexpr auto kPage = &SaleGoodsDetailState::info;
    static constexpr bool kDetail = true;  // another goods' sales are never shown
};

class SaleGoodsDetailNotifier : public PagedListNotifier<SaleGoodsDetailState, SaleGoodsDetailTraits> {};

class SaleGoodsDetailProvider {
public:
    static const NotifierHolder<SaleGoodsDetailNotifier> saleGoodsDetailState;
    static const DerivedHolder<SaleInfo> saleGoodsDetailInfo;
};
