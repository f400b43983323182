/*
 * Shows the goods for choosing one and returns the picked item to the page below through the
 * navigator. The search field writes the keyword into shared state, and subscriptions to the
 * filtered list and the goods state lead back to sync, which copies rows and favourites into
 * members. The list's callbacks for painting, sizing and clicks read those copies by index.
 * Favourites form a leading block of wrapped buttons above the rows, whose geometry comes from
 * buttonRects alone, so measuring, painting and hit testing agree.
 */
#include "home/page/goods/goods_choice_list_page.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPixmap>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "data/goods_provider.h"
#include "pages/frames/master_list_rows.h"
#include "pages/frames/master_list_search_panel.h"
#include "home/page/goods/goods_adaptive_widgets.h"
#include "provider/page_calls.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "routers/route_navigator.h"
#include "widgets/az_index_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/search_text_field.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_metrics.h"

using namespace MasterListRows;
using KitMetrics::withAlpha;

namespace {

const QString kUnnamed = QStringLiteral("未命名货品");
// What the list's binding follows: the matches' count and whether the list has answered.
const DerivedHolder<QPair<int, bool>> kShown{
    [](DerivedReader &r) {
        // The count is that of the filtered goods, so a search without matches gives 0 together
        // with a loaded flag of true.
        return qMakePair(int(r.watch(GoodsProvider::filterGoodsList).size()), r.watch(GoodsProvider::isLoaded));
    },
    {.name = QStringLiteral("goodsChoiceShown")}};
// Used for measuring in buttonRects and for drawing in paintBlock; with two different sizes the
// names would no longer fit their buttons.
constexpr qreal kButtonFontPx = 14;
constexpr int kButtonPad = 14;

// The letter header of the goods chooser: amber-tinted, outlined, 42 high, 8 above the rows.
void paintGroupHeader(QPainter *p, const QRectF &box, const QString &label, const QWidget *context, double scale) {
    const EntityThemePalette pal = entityPalette(context);
    const QColor fill = entityTintedBackground(context, kGoodsAmber, 0.2, 0.14);
    const QColor border = withAlpha(pal.outline, 0.45);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Every header of a list has one size: its box is drawn once and copied after.
    static QHash<QString, QPixmap> boxes;
    const QSize size = box.size().toSize();
    // The key holds everything the box's look depends on, so a change of theme, width or screen
    // scale gets its own pixmap. The label is not in it and is drawn fresh on each call.
    const QString key = QStringLiteral("%1x%2@%3:%4:%5").arg(size.width()).arg(size.height()).arg(dpr).arg(fill.rgba()).arg(border.rgba());
    auto it = boxes.constFind(key);
    if (it == boxes.constEnd()) {
        // Cleared as a whole once it has grown past 32, so it holds at most 33 boxes, for instance
        // after the window was dragged through many widths.
        if (boxes.size() > 32) boxes.clear();
        // The pixmap has device pixels while the painter works in logical ones: 300 x 42 at a
        // ratio of 2 gives 600 x 84.
        QPixmap pm(size * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline inside the box; on the edge itself half
        // of it would be cut off.
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        q.fillPath(path, fill);
        q.setPen(QPen(border, 1));
        q.drawPath(path);
        // Ending the painter first completes the drawing and lets the cache share the pixmap's
        // data instead of copying it.
        q.end();
        it = boxes.insert(key, pm);
    }
    p->drawPixmap(box.topLeft(), *it);
    p->save();
    p->setFont(KitMetrics::font(14 * scale, 600));
    p->setPen(pal.strongText);
    p->drawText(box.adjusted(14, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    p->restore();
}

}  // namespace

// The chip on the right says that the item is a favourite, or else shows its unit, so a
// favourite's unit does not appear there.
EntityTileLook GoodsChoiceListPage::tileFor(const GoodsItem &goods, bool dark) {
    EntityTileLook look = goodsTile(goods);
    if (goods.isFavourite())
        look.trailing = EntityChipLook{QStringLiteral("常用"),
                                       dark ? QColor::fromRgba(0xFFF0D4B0) : QColor::fromRgba(0xFF9A5A26),
                                       withAlpha(kGoodsAmber, dark ? 0.28 : 0.22)};
    else
        look.trailing = EntityChipLook{goods.unit, std::nullopt, std::nullopt};
    // Only reserves the room for the arrow; the row painter supplies the drawing, since it knows
    // the list's palette.
    look.secondTrailingSize = QSizeF(14, 14);
    return look;
}

// Lays the buttons out left to right and wraps at the width, in coordinates relative to the block,
// so callers shift them by its top left corner. The result keeps the order of the favourites, one
// rectangle each. The height covers the header and the space below the last row, and is 0 without
// favourites.
QList<QRect> GoodsChoiceListPage::buttonRects(const QList<GoodsItem> &favourites, int width, double scale, int *height) {
    QList<QRect> out;
    if (favourites.isEmpty()) {
        if (height) *height = 0;
        return out;
    }
    const QFontMetricsF fm(KitMetrics::font(kButtonFontPx * scale, 600));
    const int top = kHeaderHeight + 8;
    int x = 0, y = top;
    for (const GoodsItem &g : favourites) {
        // Text width rounded up plus the padding on both sides: 52.3 becomes 53 + 28 = 81. A
        // longer name is capped at the full width.
        const int w = std::min(width, int(std::ceil(fm.horizontalAdvance(displayName(g.name, kUnnamed)))) + 2 * kButtonPad);
        // The test for x > 0 keeps the first button of a row from wrapping, so a button as wide as
        // the block leaves no empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kButtonHeight + kButtonGap;
        }
        out << QRect(x, y, w, kButtonHeight);
        x += w + kButtonGap;
    }
    if (height) *height = y + kButtonHeight + 8;
    return out;
}

GoodsChoiceListPage::GoodsChoiceListPage(QWidget *parent)
    : MasterListFrame(QStringLiteral("选择货品"), [this] { NavigatorUtils::push(this, QStringLiteral("/add_goods_page")); },
                      parent) {
    setObjectName(QStringLiteral("GoodsChoiceListPage"));
    StateContainer &c = StateContainer::required();
    StateContainer *cp = &c;
    // The keyword lives in shared state and would otherwise still hold the last visit's search. It
    // is reset before the list is bound, so the first sync reads the unfiltered goods.
    c.holder(GoodsProvider::searchKeyword).setState(QString());

    m_search = new MasterListSearchPanel(QStringLiteral("按货品名称、单位或首字母筛选，右侧列表会即时更新。"),
                                         QStringLiteral("搜索货品名称、单位或首字母"), true,
                                         [cp](const QString &text) { cp->holder(GoodsProvider::searchKeyword).setState(text); });

    m_list = new AzIndexListView;
    m_list->setObjectName(QStringLiteral("goodsChoiceList"));
    m_list->setAccessibleName(QStringLiteral("选择货品"));
    m_list->setBubbleStyle({60, withAlpha(kGoodsAmber, 0.92), 30, true});
    m_list->indexBar()->setItemHeight(25);
    // The extent includes the 8 below the header, and the header painter takes the same 8 off
    // again; both must change together.
    m_list->setHeaderExtent(kHeaderHeight + 8);
    m_list->setHeaderPainter([this](QPainter *p, const QRect &rect, const QString &label) {
        paintGroupHeader(p, QRectF(rect).adjusted(0, 0, 0, -8), label, m_list, textScale());
    });
    styleTileList(m_list, 1.0);
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        if (item < 0 || item >= m_rows.size()) return;
        // The row's height includes the gap to the next tile, so the tile is painted that much
        // shorter.
        const QRectF tile = QRectF(rect).adjusted(0, 0, 0, -kRowGap);
        EntityTileLook look = tileFor(m_rows.at(item), entityIsDark(m_list));
        const QColor muted = entityPalette(m_list).mutedText;
        look.paintSecondTrailing = [muted](QPainter *pp, const QRectF &box) { paintArrow(pp, box, muted); };
        EntityListTile::paintTile(p, tile, look, m_list, textScale(), st.pressed || st.hovered);
    });
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        if (item >= 0 && item < m_rows.size()) _choose(m_rows.at(item));
    });
    AzLeadingBlock block;
    block.tag = kFavouriteTag;
    // The block's height depends on the width, because a narrower list wraps the buttons into more
    // rows.
    block.extent = [this](int width) {
        int h = 0;
        buttonRects(m_favourites, width, textScale(), &h);
        return h;
    };
    block.paint = [this](QPainter *p, const QRect &rect, int focused) { paintBlock(p, rect, focused); };
    block.buttonCount = [this] { return int(m_favourites.size()); };
    // Moves the button into the list's coordinates; an index out of range gives an empty
    // rectangle.
    block.buttonRect = [this](const QRect &rect, int i) {
        const QList<QRect> rects = buttonRects(m_favourites, rect.width(), textScale());
        return i >= 0 && i < rects.size() ? rects[i].translated(rect.topLeft()) : QRect();
    };
    block.onButton = [this](int i) {
        if (i >= 0 && i < m_favourites.size()) _choose(m_favourites[i]);
    };
    m_list->setLeadingBlock(block);

    PagedListSource source = ListSource::counted(kShown, GoodsProvider::goodsState, c).bind();
    PagedListView view = PagedListView::of(m_list);
    QPointer<GoodsChoiceListPage> self(this);
    // The count passed in is ignored: sync reads the rows itself, so the rows and their letters
    // are replaced together.
    view.setItemCount = [self](int) {
        if (self) self->sync();
    };
    m_binding = new PagedListBinding(std::move(source), view,
                                     {.emptyText = QStringLiteral("暂无货品"), .pullToRefresh = false,
                                      .refreshDisplacement = 40});
    m_binding->setObjectName(QStringLiteral("goodsChoiceBinding"));
    auto *card = new ListCard(m_binding);
    setBody(m_search, card, {.compactGap = 8, .compactThinPadding = false},
            [](QWidget *body) { return new GoodsAdaptiveBody(body, 1120); });

    setKeyboardStart(m_search->field()->lineEdit(), m_search->field()->lineEdit(), m_list);
    m_subscriptions << c.subscribe(GoodsProvider::filterGoodsList, this, [this] { sync(); });
    // Also catches changes that leave the matches as they were, such as a new total in the search
    // panel.
    m_subscriptions << c.subscribe(GoodsProvider::goodsState, this, [this] { sync(); });
    sync();
    // The load is skipped if the page is hidden by then or the goods are already loaded, in which
    // case the rows from the sync above are enough.
    PageCalls::afterPaint(this, [self] {
        StateContainer *c = StateContainer::instance();
        if (!self->isVisible() || !c) return;
        // Also while a load runs: the holder drops the older request.
        if (!c->holder(GoodsProvider::goodsState).state().isLoaded) (void)self->m_binding->load();
    });
}

GoodsChoiceListPage::~GoodsChoiceListPage() = default;

// The favourites' tag comes first even when there are no favourites, and is the only entry without
// a state container.
QStringList GoodsChoiceListPage::indexLetters() const {
    QStringList out{kFavouriteTag};
    StateContainer *c = StateContainer::instance();
    if (c) out << groupTags(c->read(GoodsProvider::sortGoodsList));
    return out;
}

// Replaces the copies first and tells the list afterwards, because relayoutLeadingBlock measures
// from m_favourites and the painters read m_rows.
void GoodsChoiceListPage::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    m_rows = c->read(GoodsProvider::filterGoodsList);
    m_favourites = c->read(GoodsProvider::oftenGoodsList);
    const GoodsState &s = c->holder(GoodsProvider::goodsState).state();
    // The panel gets the total of all loaded goods, not the number of matches.
    m_search->metrics()->setValues(int(s.data.size()), int(m_favourites.size()));
    // A keyword of blanks only does not count as a search, so grouping stays on and the empty text
    // stays the general one.
    const bool searching = !c->read(GoodsProvider::searchKeyword).trimmed().isEmpty();
    // sync is also reachable through the view given to the binding's constructor, hence the null
    // check.
    if (m_binding)
        m_binding->emptyView()->setText(searching ? QStringLiteral("没有找到匹配的货品") : QStringLiteral("暂无货品"));
    m_list->setGrouped(!searching);
    // The page list and its letters are rebuilt on every change.
    m_list->setItemLetters(rowTags(m_rows));
    m_list->relayoutLeadingBlock();
}

// Returns early for no favourites, matching the height of 0 from buttonRects; otherwise the header
// would be painted over the rows.
void GoodsChoiceListPage::paintBlock(QPainter *p, const QRect &rect, int focused) {
    if (m_favourites.isEmpty()) return;
    const bool dark = entityIsDark(m_list);
    const double scale = textScale();
    paintGroupHeader(p, QRectF(rect.left(), rect.top(), rect.width(), kHeaderHeight), QStringLiteral("常用"), m_list, scale);
    const QList<QRect> rects = buttonRects(m_favourites, rect.width(), scale);
    const QColor border = dark ? withAlpha(kGoodsAmber, 0.52) : QColor::fromRgba(0xFFE7C8AA);
    const QColor text = dark ? QColor::fromRgba(0xFFF0D4B0) : QColor::fromRgba(0xFF6F4A25);
    const QColor fill = entityTintedBackground(m_list, kGoodsAmber, 0.22, 0.14);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setFont(KitMetrics::font(kButtonFontPx * scale, 600));
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r = QRectF(rects[i].translated(rect.topLeft())).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 10, 10);
        p->fillPath(path, fill);
        p->setPen(QPen(border, 1));
        p->drawPath(path);
        p->setPen(text);
        // The text area is 17 narrower than the button, while the padding added 28, so a name is
        // shortened only when its button was capped at the full width.
        p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                    QFontMetricsF(p->font()).elidedText(displayName(m_favourites[i].name, kUnnamed), Qt::ElideRight,
                                                        r.width() - 16));
        // The ring lies 2 outside the button, so its radius is 10 + 2 = 12 to stay parallel to the
        // corners. The brush is cleared to keep the ring from filling the button.
        if (i == focused && FocusRing::shown(m_list)) {
            p->setPen(QPen(withAlpha(entityPalette(m_list).strongText, 0.8), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(r.adjusted(-2, -2, 2, 2), 12, 12);
        }
    }
    p->restore();
}

// The text scale changes the width of the names, so the buttons may wrap differently and the
// block's height must be measured again.
void GoodsChoiceListPage::layoutChanged() {
    styleTileList(m_list, textScale());
    m_list->relayoutLeadingBlock();
}

// Acts once: a second click before the page has left would pop another page. The flag stays set
// afterwards.
void GoodsChoiceListPage::_choose(const GoodsItem &goods) {
    if (m_chosen) return;
    m_chosen = true;
    NavigatorUtils::unfocus();
    NavigatorUtils::pop(this, QVariant::fromValue(goods));
}
