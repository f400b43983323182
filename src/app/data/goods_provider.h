#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>
#include <optional>

#include "common/json_value.h"
#include "data/goods_item.h"
#include "data/load_failure.h"
#include "net/request_guard.h"
#include "data/master_list_load.h"
#include "state/holders.h"

class QWidget;

struct GoodsState {
    QList<GoodsItem> data;      // as the server sent them
    QList<GoodsItem> sortData;  // tagged and sorted
    bool isLoading = false;
    bool isLoaded = false;

    GoodsState copyWith(std::optional<QList<GoodsItem>> data = std::nullopt,
                        std::optional<QList<GoodsItem>> sortData = std::nullopt,
                        std::optional<bool> isLoading = std::nullopt, std::optional<bool> isLoaded = std::nullopt) const;

    friend bool operator==(const GoodsState &, const GoodsState &) = default;
};

// The account's goods: loaded in one request, changed in place; the favourite switch shows at once
// and is corrected by the server's answer to the latest switch.
class GoodsStateNotifier : public Notifier<GoodsState> {
public:
    // The newest list load failed, with what and why; none while one runs.
    const std::optional<LoadFailure> &loadFailure() const { return m_failure; }
    // Fire and forget; the list pages await fetchData().
    void fetchGoodsList();
    // A load of the whole list: true once its reply was stored; false when it failed, a newer
    // load superseded it or the holder was reset.
    QCoro::Task<bool> fetchData();
    // A pull's reload: the same load.
    QCoro::Task<bool> refresh() { return fetchData(); }
    std::optional<GoodsItem> getGoodsItemById(qint64 id) const;
    // `onFailed` runs after a failure was shown.
    void addGoodsItem(const JsonValue &body, std::function<void()> onDone, std::function<void()> onFailed = {});
    // "id" is added to a copy of the body unless it has one.
    void modGoodsItem(qint64 id, const JsonValue &body, std::function<void()> onDone,
                      std::function<void()> onFailed = {});
    void delGoodsItem(const GoodsItem &item, std::function<void()> onDone);
    void toggleGoodsOften(const GoodsItem &item);

    static QList<GoodsItem> buildSortedList(const QList<GoodsItem> &rows);

protected:
    void onDispose() override;

private:
    std::shared_ptr<LoadOutcome> startLoad();

    RequestGuard m_guard;
    std::shared_ptr<LoadOutcome> m_load;  // the newest load's outcome
    std::optional<LoadFailure> m_failure;
    // goods id -> number of its latest favourite switch; numbers are never given twice, so the
    // answer to an earlier switch cannot match a later one
    QHash<qint64, quint64> m_latestToggle;
    quint64 m_toggleCount = 0;

    void _upsertGoods(const GoodsItem &row);
    void _removeGoods(qint64 id);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _setData(const QList<GoodsItem> &rows, std::optional<bool> isLoading = std::nullopt,
                  std::optional<bool> isLoaded = std::nullopt);
};

class GoodsProvider {
public:
    static const NotifierHolder<GoodsStateNotifier> goodsState;
    static const ValueHolder<QString> searchKeyword;
    static const DerivedHolder<QList<GoodsItem>> goodsList;
    static const DerivedHolder<QList<GoodsItem>> sortGoodsList;
    static const DerivedHolder<QList<GoodsItem>> oftenGoodsList;
    // Rows whose name, unit or initials contain the trimmed, lower-cased keyword, in sorted order.
    static const DerivedHolder<QList<GoodsItem>> filterGoodsList;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<bool> isLoading;

    static QList<GoodsItem> filterByKeyword(const QList<GoodsItem> &rows, const QString &keyword);
};
