/*
 * Loads one truck load with its sales, sends changes to it and defines the holders for the list
 * and the detail. modify() builds the body with modifyBody(), passes it through the money-write
 * gate and lets applyModified() put the reply into the state if the same load is still held. The
 * list notifier needs no code here, as it takes its paging from its base class. The derived
 * holders each select one field of the list or detail state.
 */
#include "data/car_goods_list_provider.h"

#include <optional>

#include "common/mo_exception.h"
#include "net/net_utils.h"


QCoro::Task<bool> CarGoodsDetailNotifier::fetchDetail(qint64 id) {
    if (id <= 0) {
        // A reply still on its way belongs to another record: cancelling drops it.
        PagedListNotifier::onDispose();
        // Not loading, but loaded: the blank record counts as a finished load although nothing was
        // requested.
        setState(CarGoodsDetailState{CarGoodsDetailInfo::defaultInfo(), false, true});
        co_return true;
    }
    JsonValue params{{QStringLiteral("car_goods_id"), id}};
    co_return co_await fetchData(params);
}

// Count, weight, category and note go out exactly as given; only the cost pairs are trimmed.
JsonValue CarGoodsDetailNotifier::modifyBody(qint64 id, const QString &count, const QString &weight,
                                             const QString &category, const QString &note, qint64 date,
                                             const QMap<int, QString> &names, const QMap<int, QString> &amounts) {
    JsonValue body{{QStringLiteral("car_goods_id"), id},
                   {QStringLiteral("count"), count},
                   {QStringLiteral("weight"), weight},
                   {QStringLiteral("category"), category},
                   {QStringLiteral("note"), note},
                   {QStringLiteral("date"), date}};
    appendCostPairs(body, names, amounts);
    return body;
}

void CarGoodsDetailNotifier::appendCostPairs(JsonValue &body, const QMap<int, QString> &names,
                                             const QMap<int, QString> &amounts) {
    // Keys keep the number of their cost item, so gaps stay gaps: names for items 1 and 3 give
    // cg_name_1 and cg_name_3, with no cg_name_2. An item missing from the map reads as an empty
    // name and is skipped together with its amount.
    for (int n = 1; n <= CarGoodsItem::kCostItems; ++n) {
        const QString name = names.value(n).trimmed();
        if (name.isEmpty())
            continue;
        const QString amount = amounts.value(n).trimmed();
        body.insert(QStringLiteral("cg_name_%1").arg(n), name);
        body.insert(QStringLiteral("cg_amount_%1").arg(n), amount.isEmpty() ? QStringLiteral("0") : amount);
    }
}

// The caller gets the record or the exception even when this notifier is gone by the time the
// reply comes; only the update of the shown state depends on it being alive.
QCoro::Task<CarGoodsItem> CarGoodsDetailNotifier::modify(qint64 id, QString count, QString weight, QString category,
                                                         QString note, qint64 date, QMap<int, QString> names,
                                                         QMap<int, QString> amounts) {
    // Fetched before the wait, because afterwards `this` may no longer exist and only a token held
    // by the coroutine can tell.
    const LivenessToken alive = livenessToken();
    MoneyWriteRequest request;
    request.code = kModifyLogCode;
    request.path = QStringLiteral("modify_car_goods");
    request.body = modifyBody(id, count, weight, category, note, date, names, amounts);
    // The category and the cost pairs are not among these fields; they travel only in the body.
    request.fields = {{QStringLiteral("id"), QString::number(id)},
                      {QStringLiteral("c"), count},
                      {QStringLiteral("w"), weight},
                      {QStringLiteral("n"), note},
                      {QStringLiteral("sd"), QString::number(date)}};
    // Taken (or refused with kBusyCode) before the first suspension.
    auto running = MoneyWrite::perform<CarGoodsItem>(m_gate, std::move(request));
    std::optional<CarGoodsItem> reply;
    try {
        reply = co_await std::move(running);
    } catch (const MoException &e) {
        // Busy passes through even without a message, so callers can recognise it by its code.
        // Other errors without a text get a readable one and keep their code.
        if (e.code() == kBusyCode || !e.msg().isEmpty())
            throw;
        throw MoException(e.code(), QStringLiteral("修改车货失败"));
    }
    // A reply without a record is not an error. The shown state stays as it was, so the old values
    // remain visible until the next load.
    if (!reply) {
        CarGoodsItem bare = CarGoodsItem::empty();
        bare.id = id;
        co_return bare;
    }
    if (alive)
        applyModified(*reply);
    co_return *reply;
}

void CarGoodsDetailNotifier::applyModified(const CarGoodsItem &reply) {
    const CarGoodsItem &held = state().detail.item;
    // Another load may have been opened while the write ran: with load 7 held, a reply for load 5
    // must not overwrite it.
    if (held.id != reply.id)
        return;
    CarGoodsItem::CostTexts names;
    CarGoodsItem::CostTexts amounts;
    // Cost items count from 1 and the arrays from 0, so item 1 lands at index 0.
    for (int n = 1; n <= CarGoodsItem::kCostItems; ++n) {
        names[size_t(n - 1)] = reply.cgNameRaw(n);
        amounts[size_t(n - 1)] = reply.cgAmountAt(n);
    }
    // The change is made on a copy, so `held` can still be read as the source of the untouched
    // fields until setState() replaces the state.
    CarGoodsDetailState next = state();
    next.detail = next.detail.copyWith(
        held.copyWith(reply.count, reply.weight, reply.category, names, amounts, reply.note, reply.date));
    setState(std::move(next));
}

const NotifierHolder<CarGoodsListNotifier> CarGoodsListProvider::listState{
    perAccount(QStringLiteral("carGoodsListState"))};

// The derived list holders must stay below listState: statics of one file are initialised from top
// to bottom, and select() is handed that holder.
const DerivedHolder<CarGoodsListInfo> CarGoodsListProvider::listInfo =
    select(CarGoodsListProvider::listState, &CarGoodsListNotifier::State::listInfo,
           {.name = QStringLiteral("carGoodsListInfo"), .autoDispose = true});

const DerivedHolder<bool> CarGoodsListProvider::isLoading =
    select(CarGoodsListProvider::listState, &CarGoodsListNotifier::State::isLoading,
           {.name = QStringLiteral("carGoodsListIsLoading"), .autoDispose = true});

const DerivedHolder<bool> CarGoodsListProvider::isLoaded =
    select(CarGoodsListProvider::listState, &CarGoodsListNotifier::State::isLoaded,
           {.name = QStringLiteral("carGoodsListIsLoaded"), .autoDispose = true});

const DerivedHolder<TimeFilterType> CarGoodsListProvider::timeFilterType =
    select(CarGoodsListProvider::listState, &CarGoodsListNotifier::State::timeFilterType,
           {.name = QStringLiteral("carGoodsListTimeFilterType"), .autoDispose = true});

const DerivedHolder<qint64> CarGoodsListProvider::startDate =
    select(CarGoodsListProvider::listState, &CarGoodsListNotifier::State::startDate,
           {.name = QStringLiteral("carGoodsListStartDate"), .autoDispose = true});

const DerivedHolder<qint64> CarGoodsListProvider::endDate =
    select(CarGoodsListProvider::listState, &CarGoodsListNotifier::State::endDate,
           {.name = QStringLiteral("carGoodsListEndDate"), .autoDispose = true});

// Has to come before the three detail holders below, which are built from it.
const NotifierHolder<CarGoodsDetailNotifier> CarGoodsListProvider::detailState{
    perAccount(QStringLiteral("carGoodsDetailState"))};

const DerivedHolder<CarGoodsDetailInfo> CarGoodsListProvider::detailInfo =
    select(CarGoodsListProvider::detailState, &CarGoodsDetailNotifier::State::detail,
           {.name = QStringLiteral("carGoodsDetailInfo"), .autoDispose = true});

const DerivedHolder<bool> CarGoodsListProvider::isDetailLoading =
    select(CarGoodsListProvider::detailState, &CarGoodsDetailNotifier::State::isLoading,
           {.name = QStringLiteral("carGoodsDetailIsLoading"), .autoDispose = true});

// Also true for the blank record, so check that the item's id is above 0 before treating the
// detail as a real load, as refreshTruckLoads() does.
const DerivedHolder<bool> CarGoodsListProvider::isDetailLoaded =
    select(CarGoodsListProvider::detailState, &CarGoodsDetailNotifier::State::isLoaded,
           {.name = QStringLiteral("carGoodsDetailIsLoaded"), .autoDispose = true});
