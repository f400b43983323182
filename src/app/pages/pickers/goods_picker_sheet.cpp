/*
 * Describes the goods picker to the shared sheet: how to subscribe to the goods list, load it,
 * filter it and turn each entry into a chip. Any change of the list or the query runs the
 * arranging again, which filters first and then splits the matches into favourites and the rest.
 */
#include "pages/pickers/goods_picker_sheet.h"

#include <QSet>

#include "data/goods_provider.h"
#include "state/state_container.h"

namespace {

const QColor kAmber = QColor::fromRgba(0xFFB86B2D);

EntityPickerFrame::Style goodsStyle() {
    EntityPickerFrame::Style s;
    s.accent = kAmber;
    s.markedDarkAlpha = 0.22;
    s.favouriteBorder = true;
    s.searchHint = QStringLiteral("搜索货品或首字母");
    s.searchKey = QStringLiteral("goods-picker-search");
    s.noMatchText = QStringLiteral("没有找到匹配的货品");
    s.emptyText = QStringLiteral("暂无货品");
    s.emptyAddLabel = QStringLiteral("新增货品");
    s.emptyIcon = LineIcon::Kind::box;
    s.emptyAddIcon = LineIcon::Kind::plus;
    return s;
}

PickerDescription<GoodsItem> goodsDescription() {
    PickerDescription<GoodsItem> d;
    d.style = goodsStyle();
    d.objectName = QStringLiteral("GoodsPickerSheet");
    d.addRoute = QStringLiteral("/add_goods_page");
    d.subscribe = [](StateContainer &c, QObject *context, std::function<void()> changed) {
        return c.subscribe(GoodsProvider::goodsState, context, std::move(changed));
    };
    d.listing = [](StateContainer &c) {
        const GoodsState &state = c.holder(GoodsProvider::goodsState).state();
        return PickerListing<GoodsItem>{state.sortData, state.isLoading, state.isLoaded};
    };
    d.fetch = [](StateContainer &c) { c.notifier(GoodsProvider::goodsState).fetchGoodsList(); };
    // Passed directly, as the goods order needs nothing beyond the list and the query.
    d.arrange = &GoodsPickerSheet::arrange;
    d.chip = [](const GoodsItem &g) {
        const QString name = g.name.trimmed();
        // A name of only spaces counts as empty and gets the placeholder. The last value marks the
        // chip as a favourite.
        return PickerChip{g.id, name.isEmpty() ? QStringLiteral("未命名货品") : name, g.isFavourite()};
    };
    // The chosen callback stays empty; select tests for that, so picking goods records nothing.
    return d;
}

}  // namespace

GoodsPickerSheet::GoodsPickerSheet(std::optional<qint64> selectedId, bool isSheet, QWidget *parent)
    : EntityPickerSheet(goodsDescription(), selectedId, isSheet, parent) {}

// With 1,2,3,4 listed and 2 and 4 favourites, the result is 2,4,1,3. An empty query goes through
// the filter as well.
QList<GoodsItem> GoodsPickerSheet::arrange(const QList<GoodsItem> &sorted, const QString &query) {
    QList<GoodsItem> favourites, others;
    for (const GoodsItem &g : GoodsProvider::filterByKeyword(sorted, query)) {
        if (g.id <= 0) continue;
        (g.isFavourite() ? favourites : others) << g;
    }
    if (favourites.isEmpty()) return others;
    // An id found in both parts is shown once, as the favourite. Repeats within one part are kept.
    QSet<qint64> favouriteIds;
    for (const GoodsItem &g : favourites) favouriteIds.insert(g.id);
    for (const GoodsItem &g : others)
        if (!favouriteIds.contains(g.id)) favourites << g;
    return favourites;
}

GoodsPickerSheet *showGoodsPicker(QWidget *context, std::optional<qint64> selectedId, GoodsPicked onDone) {
    return GoodsPickerSheet::open<GoodsPickerSheet>(context, selectedId, std::move(onDone));
}
