/*
 * Keeps the account's goods in step with the server and feeds the holders that pages watch. A load
 * goes from startLoad() through the guard to _setData(), while its LoadOutcome tells awaiting
 * callers how it ended. Added, modified and deleted rows are patched into the held list from the
 * write's callback, whereas a favourite switch patches it first and sends afterwards. Row changes
 * meet in _setData(), and favourites and search results derive from the sorted list it builds.
 */
#include "data/goods_provider.h"

#include "data/az_index.h"
#include "data/master_list_load.h"
#include "data/master_list_write.h"
#include "util/toast.h"

GoodsState GoodsState::copyWith(std::optional<QList<GoodsItem>> newData, std::optional<QList<GoodsItem>> newSortData,
                                std::optional<bool> newIsLoading, std::optional<bool> newIsLoaded) const {
    GoodsState next = *this;
    if (newData)
        next.data = std::move(*newData);
    if (newSortData)
        next.sortData = std::move(*newSortData);
    if (newIsLoading)
        next.isLoading = *newIsLoading;
    if (newIsLoaded)
        next.isLoaded = *newIsLoaded;
    return next;
}

void GoodsStateNotifier::fetchGoodsList() { (void)startLoad(); }

QCoro::Task<bool> GoodsStateNotifier::fetchData() { return LoadOutcome::wait(startLoad()); }

// The success and failure callbacks hold the outcome too, so it outlives a caller that ignores the
// returned pointer, as fetchGoodsList() does.
std::shared_ptr<LoadOutcome> GoodsStateNotifier::startLoad() {
    // A newer load makes the older one's outcome false: its reply will be dropped.
    if (m_load)
        m_load->settle(false);
    auto outcome = std::make_shared<LoadOutcome>();
    m_load = outcome;
    m_failure.reset();
    MasterListLoad::get<QList<GoodsItem>>(
        m_guard, livenessToken(), QStringLiteral("goods_list"), JsonValue(),
        [this] { setState(state().copyWith(std::nullopt, std::nullopt, true)); },
        [this, outcome](const QList<GoodsItem> &rows) {
            // Stored before settling, so that whoever awaits the outcome finds the new rows in the
            // state.
            _setData(rows, false, true);
            outcome->settle(true);
        },
        [this, outcome](int, const QString &msg) {
            Toast::showFailure(msg, QStringLiteral("获取数据失败"));
            // Set before setState() because it lies outside GoodsState: code reacting to the state
            // change can then read loadFailure().
            m_failure = LoadFailure{QStringLiteral("获取数据失败"), msg};
            // isLoaded becomes true after a failure as well: it says that a load has ended, not
            // that rows arrived. The old rows stay.
            setState(state().copyWith(std::nullopt, std::nullopt, false, true));
            outcome->settle(false);
        });
    return outcome;
}

void GoodsStateNotifier::onDispose() {
    m_guard.cancel();
    // Frees a coroutine still awaiting fetchData(), which would otherwise stay suspended: the
    // callbacks of a dropped request settle nothing.
    if (m_load)
        m_load->settle(false);
    m_load.reset();
}

std::optional<GoodsItem> GoodsStateNotifier::getGoodsItemById(qint64 id) const {
    for (const GoodsItem &row : state().data)
        if (row.id == id)
            return row;
    return std::nullopt;
}

void GoodsStateNotifier::addGoodsItem(const JsonValue &body, std::function<void()> onDone,
                                      std::function<void()> onFailed) {
    MasterListWrite::apply<GoodsItem>(
        QStringLiteral("add_goods"), body, livenessToken(), std::move(onDone),
        [this](const GoodsItem &row) { _upsertGoods(row); }, std::move(onFailed));
}

void GoodsStateNotifier::modGoodsItem(qint64 id, const JsonValue &body, std::function<void()> onDone,
                                      std::function<void()> onFailed) {
    // A body that is not an object is replaced by an empty one. With id 7, {"unit":"kg"} is sent
    // as {"unit":"kg","id":"7"}; an id already in the body wins over the argument.
    JsonValue withId = body.isObject() ? body : JsonValue::makeObject();
    if (!withId.contains(QStringLiteral("id")))
        withId.insert(QStringLiteral("id"), QString::number(id));
    MasterListWrite::apply<GoodsItem>(
        QStringLiteral("modify_goods"), withId, livenessToken(), std::move(onDone),
        [this](const GoodsItem &row) { _upsertGoods(row); }, std::move(onFailed));
}

void GoodsStateNotifier::delGoodsItem(const GoodsItem &item, std::function<void()> onDone) {
    // Copied out because the callback runs later, when the caller's item may be gone.
    const qint64 id = item.id;
    MasterListWrite::apply<NoData>(QStringLiteral("modify_goods"), MasterListWrite::deleteBody(id), livenessToken(),
                                   std::move(onDone), [this, id](const std::optional<NoData> &) { _removeGoods(id); });
}

void GoodsStateNotifier::toggleGoodsOften(const GoodsItem &item) {
    // The stored row decides the direction, since the caller's may be out of date; the caller's
    // serves when the list does not hold the id.
    const GoodsItem current = getGoodsItemById(item.id).value_or(item);
    const bool wasFavourite = current.isFavourite();
    const qint64 id = current.id;
    // Counting starts at 1, so the 0 that value() gives for a missing id matches no switch. Two
    // quick switches get 1 and 2: the answer to 1 finds 2 stored and is ignored, the answer to 2
    // clears the entry and is applied.
    const quint64 n = ++m_toggleCount;
    m_latestToggle.insert(id, n);
    _upsertGoods(current.copyWith(wasFavourite ? QStringLiteral("0") : QStringLiteral("1")));

    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("id"), QString::number(id));
    body.insert(QStringLiteral("is_often"), wasFavourite ? 0 : 1);
    // Only the answer to the latest switch of a goods counts; earlier ones are overtaken.
    MasterListWrite::post<GoodsItem>(
        QStringLiteral("modify_goods"), body, false, livenessToken(),
        [this, id, n](const GoodsItem &row) {
            if (m_latestToggle.value(id) != n)
                return;
            m_latestToggle.remove(id);
            _upsertGoods(row);
        },
        [this, id, n, current](int, const QString &msg) {
            if (m_latestToggle.value(id) != n)
                return;
            m_latestToggle.remove(id);
            _upsertGoods(current);
            Toast::showFailure(msg, QStringLiteral("操作失败"));
        });
}

void GoodsStateNotifier::_setData(const QList<GoodsItem> &rows, std::optional<bool> isLoading,
                                  std::optional<bool> isLoaded) {
    // Both lists change in one setState(), so no state pairs new rows with an old sorted list.
    // Absent flags keep their values, so a row edit during a load does not end isLoading.
    setState(state().copyWith(rows, buildSortedList(rows), isLoading, isLoaded));
}

QList<GoodsItem> GoodsStateNotifier::buildSortedList(const QList<GoodsItem> &rows) {
    return AzIndex::buildSortedList(rows,
                                    [](const GoodsItem &row, const QString &tag) { return row.copyWith(std::nullopt, tag); });
}

void GoodsStateNotifier::_upsertGoods(const GoodsItem &row) {
    _setData(MasterListWrite::upserted(state().data, row));
}

void GoodsStateNotifier::_removeGoods(qint64 id) {
    _setData(MasterListWrite::removed(state().data, id));
}

QList<GoodsItem> GoodsProvider::filterByKeyword(const QList<GoodsItem> &rows, const QString &keyword) {
    return AzIndex::search(rows, keyword, [](const GoodsItem &row) {
        return QStringList{row.name.trimmed(), row.unit.trimmed(), row.initials.trimmed()};
    });
}


const NotifierHolder<GoodsStateNotifier> GoodsProvider::goodsState{perAccount(QStringLiteral("goodsState"))};
const ValueHolder<QString> GoodsProvider::searchKeyword{QString(),
                                                        perAccount(QStringLiteral("goodsSearchKeyword"))};
const DerivedHolder<QList<GoodsItem>> GoodsProvider::goodsList{
    [](DerivedReader &r) { return r.watch(GoodsProvider::goodsState).data; },
    perAccount(QStringLiteral("goodsList"))};
const DerivedHolder<QList<GoodsItem>> GoodsProvider::sortGoodsList{
    [](DerivedReader &r) { return r.watch(GoodsProvider::goodsState).sortData; },
    perAccount(QStringLiteral("sortGoodsList"))};
const DerivedHolder<QList<GoodsItem>> GoodsProvider::oftenGoodsList{
    [](DerivedReader &r) {
        QList<GoodsItem> out;
        for (const GoodsItem &row : r.watch(GoodsProvider::sortGoodsList))
            if (row.isFavourite())
                out.append(row);
        return out;
    },
    perAccount(QStringLiteral("oftenGoodsList"))};
const DerivedHolder<QList<GoodsItem>> GoodsProvider::filterGoodsList{
    [](DerivedReader &r) {
        return filterByKeyword(r.watch(GoodsProvider::sortGoodsList), r.watch(GoodsProvider::searchKeyword));
    },
    perAccount(QStringLiteral("filterGoodsList"))};
// select() runs during static initialisation and takes goodsState itself, so it must stay below
// that definition; the lambdas above name their holders only when they are evaluated.
const DerivedHolder<bool> GoodsProvider::isLoaded =
    select(GoodsProvider::goodsState, &GoodsStateNotifier::State::isLoaded,
           perAccount(QStringLiteral("goodsIsLoaded")));
const DerivedHolder<bool> GoodsProvider::isLoading =
    select(GoodsProvider::goodsState, &GoodsStateNotifier::State::isLoading,
           perAccount(QStringLiteral("goodsIsLoading")));
