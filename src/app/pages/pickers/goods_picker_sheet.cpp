#include "pages/pickers/goods_picker_sheet.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include "data/goods_provider.h"
#include "provider/page_calls.h"
#include "routers/route_navigator.h"
#include "widgets/overlay_host.h"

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

}  // namespace

GoodsPickerSheet::GoodsPickerSheet(std::optional<qint64> selectedId, bool isSheet, QWidget *parent)
    : EntityPickerFrame(goodsStyle(), isSheet, parent), m_selectedId(selectedId) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("GoodsPickerSheet"));
    if (StateContainer *c = StateContainer::instance())
        m_subscriptions << c->subscribe(GoodsProvider::goodsState, this, [this] { rebuild(); });
    rebuild();
    PageCalls::later(this, 0, [this] {
        OverlayLayer *layer = OverlayLayer::containing(this);
        StateContainer *c = StateContainer::instance();
        if (!c || (layer && layer->isClosing())) return;
        const GoodsState &state = c->holder(GoodsProvider::goodsState).state();
        if (!state.isLoaded && !state.isLoading) c->notifier(GoodsProvider::goodsState).fetchGoodsList();
    });
}

QList<GoodsItem> GoodsPickerSheet::arrange(const QList<GoodsItem> &sorted, const QString &query) {
    QList<GoodsItem> favourites, others;
    for (const GoodsItem &g : GoodsProvider::filterByKeyword(sorted, query)) {
        if (g.id <= 0) continue;
        (g.isFavourite() ? favourites : others) << g;
    }
    if (favourites.isEmpty()) return others;
    QSet<qint64> favouriteIds;
    for (const GoodsItem &g : favourites) favouriteIds.insert(g.id);
    for (const GoodsItem &g : others)
        if (!favouriteIds.contains(g.id)) favourites << g;
    return favourites;
}

void GoodsPickerSheet::rebuild() {
    StateContainer *c = StateContainer::instance();
    if (!c) {
        showChips(false, true, {}, m_selectedId);
        return;
    }
    const GoodsState &state = c->holder(GoodsProvider::goodsState).state();
    m_shown = arrange(state.sortData, query());
    QList<PickerChip> chips;
    chips.reserve(m_shown.size());
    for (const GoodsItem &g : m_shown) {
        const QString name = g.name.trimmed();
        chips << PickerChip{g.id, name.isEmpty() ? QStringLiteral("未命名货品") : name, g.isFavourite()};
    }
    showChips(state.isLoading, state.isLoaded, std::move(chips), m_selectedId);
}

void GoodsPickerSheet::pickChip(int index) {
    if (index >= 0 && index < m_shown.size()) select(m_shown[index]);
}

void GoodsPickerSheet::select(const GoodsItem &goods) {
    if (m_result) return;
    m_result = goods;
    closeLayer(true);
}

void GoodsPickerSheet::addPressed() {
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    QSet<qint64> before;
    for (const GoodsItem &g : c->holder(GoodsProvider::goodsState).state().data) before.insert(g.id);
    QPointer<GoodsPickerSheet> self(this);
    NavigatorUtils::push(this, QStringLiteral("/add_goods_page"),
                         {.resultCallback = [self, before](const QVariant &) {
                              StateContainer *c = StateContainer::instance();
                              if (!self || !c) return;
                              if (OverlayLayer *layer = OverlayLayer::containing(self); !layer || layer->isClosing())
                                  return;
                              std::optional<GoodsItem> newest;
                              for (const GoodsItem &g : c->holder(GoodsProvider::goodsState).state().data)
                                  if (!before.contains(g.id) && (!newest || g.id > newest->id)) newest = g;
                              if (newest) self->select(*newest);
                          }});
}

GoodsPickerSheet *showGoodsPicker(QWidget *context, std::optional<qint64> selectedId, GoodsPicked onDone) {
    if (selectedId && *selectedId < 1) selectedId.reset();
    const EntityPickerFrame::Geometry g = EntityPickerFrame::geometryFor(context->window()->size());
    auto *sheet = new GoodsPickerSheet(selectedId, g.sheet);
    OverlayLayer *layer = EntityPickerFrame::present(context, sheet);
    QPointer<GoodsPickerSheet> guard(sheet);
    layer->onClosed([guard, onDone = std::move(onDone)](const QVariant &) {
        if (onDone) onDone(guard ? guard->result() : std::nullopt);
    });
    return sheet;
}
