/*
 * Shows the goods held by GoodsProvider::goodsState as a list of swipeable tiles under two totals.
 * Both the page's own subscription and the list binding end in sync(), which copies the state into
 * m_rows; painting, swipe actions and the star's hit test then look rows up there by index.
 * Changes run the other way: a star or a confirmed delete goes to the notifier, and m_rows is
 * replaced only by the next sync(). The two guides hang on the first row and its star, and the
 * star's guide waits for the swipe guide.
 */
#include "home/page/goods/goods_list_page.h"

#include <QMouseEvent>
#include <QPainter>

#include "common/mo_storage.h"
#include "data/goods_provider.h"
#include "pages/frames/master_list_guides.h"
#include "pages/frames/master_list_rows.h"
#include "home/page/goods/goods_adaptive_widgets.h"
#include "provider/page_calls.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "routers/route_navigator.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/overlay_host.h"
#include "util/string_extension.h"

using namespace MasterListRows;

namespace {
const QString kUnnamed = QStringLiteral("未命名货品");
constexpr qreal kStarBox = 28;
// What the list's binding follows: the goods' count and whether the list has answered.
const DerivedHolder<QPair<int, bool>> kShown{
    [](DerivedReader &r) {
        // The loaded flag tells an empty answer (0, true) from no answer yet (0, false). A change
        // that keeps the count, such as a new star, leaves the pair equal; the page's own
        // subscription to goodsState covers that case.
        return qMakePair(int(r.watch(GoodsProvider::goodsList).size()), r.watch(GoodsProvider::isLoaded));
    },
    {.name = QStringLiteral("goodsListShown")}};
}  // namespace

// One trailing chip serves two purposes: a favourite shows "常用" there in place of its unit. The
// star's painter captures a plain bool, so the look does not depend on `goods` living on.
EntityTileLook GoodsListPage::tileFor(const GoodsItem &goods) {
    EntityTileLook look = goodsTile(goods);
    if (goods.isFavourite())
        look.trailing = EntityChipLook{QStringLiteral("常用"), QColor::fromRgba(0xFF9A5A26), QColor::fromRgba(0xFFFFF1E4)};
    else
        look.trailing = EntityChipLook{goods.unit, QColor::fromRgba(0xFF315242), QColor::fromRgba(0xFFEAF2EC)};
    // The box is larger than the star: 28 less 3 on each side leaves a star of 22. starRect()
    // works from the same look, so the margin counts as part of the star for a click.
    look.secondTrailingSize = QSizeF(kStarBox, kStarBox);
    const bool favourite = goods.isFavourite();
    look.paintSecondTrailing = [favourite](QPainter *p, const QRectF &box) {
        paintStar(p, box.adjusted(3, 3, -3, -3), favourite, QColor(0x9E, 0x9E, 0x9E));
    };
    return look;
}

GoodsListPage::GoodsListPage(QWidget *parent)
    : MasterListFrame(QStringLiteral("货品"), [this] { NavigatorUtils::push(this, QStringLiteral("/add_goods_page")); },
                      parent) {
    setObjectName(QStringLiteral("GoodsListPage"));
    StateContainer &c = StateContainer::required();

    m_overview = new OverviewPanel(QStringLiteral("目录概览"), {{QStringLiteral("货品总数"), kInfoBlue, 0},
                                                                {QStringLiteral("常用货品"), kGoodsAmber, 0}});
    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("goodsList"));
    m_list->setAccessibleName(QStringLiteral("货品列表"));
    styleTileList(m_list, 1.0);
    // sync() replaces m_rows before it tells the list the new count, so for a moment the list may
    // hold more items than m_rows. The range check covers a call in between.
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        if (item < 0 || item >= m_rows.size()) return;
        const QRectF tile = QRectF(rect).adjusted(0, 0, 0, -kRowGap);
        EntityListTile::paintTile(p, tile, tileFor(m_rows.at(item)), m_list, textScale(), st.pressed);
    });
    // Each action keeps its own copy of the goods item rather than the index, so it still acts on
    // the swiped goods if m_rows has been replaced or reordered by then.
    m_list->setSwipeActions([this](int item) -> QList<SwipeAction> {
        if (item < 0 || item >= m_rows.size()) return {};
        const GoodsItem goods = m_rows.at(item);
        QPointer<GoodsListPage> self(this);
        // "删除" sits at the row's edge, "编辑" before it.
        return {SwipeAction{QStringLiteral("编辑"), kActionOrange, [self, goods](int) { if (self) self->_edit(goods); }, 72, 18},
                SwipeAction{QStringLiteral("删除"), kActionRed,
                            [self, goods](int) { if (self) self->_showDeleteDialog(goods); }, 72, 18}};
    });
    // The keyboard's action on a row: its star.
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        if (item >= 0 && item < m_rows.size()) _toggle(m_rows.at(item));
    });
    // Mouse events of a scroll area arrive at its viewport, so the filter has to sit there to see
    // a press on the star before the list does.
    m_list->viewport()->installEventFilter(this);
    // For the row it is enough to be partly in view; the star's key below demands that the whole
    // star is visible.
    m_firstRowKey.attach(m_list->viewport(), [this]() -> std::optional<QRect> {
        if (m_rows.isEmpty()) return std::nullopt;
        const QRect r = m_list->visualRect(m_list->model()->index(0, 0));
        if (!r.isValid() || !m_list->viewport()->rect().intersects(r)) return std::nullopt;
        return r;
    });
    m_firstStarKey.attach(m_list->viewport(), [this]() -> std::optional<QRect> {
        const QRect r = starRect(0);
        if (r.isEmpty() || !m_list->viewport()->rect().contains(r)) return std::nullopt;
        return r;
    });

    PagedListSource source = ListSource::counted(kShown, GoodsProvider::goodsState, c).bind();
    PagedListView view = PagedListView::of(m_list);
    QPointer<GoodsListPage> self(this);
    // The count passed in is ignored: sync() reads rows and count from the same state, so the two
    // cannot come from different moments.
    view.setItemCount = [self](int) {
        if (self) self->sync();
    };
    m_binding = new PagedListBinding(std::move(source), view,
                                     {.emptyText = QStringLiteral("暂无货品"), .pullToRefresh = true,
                                      .refreshDisplacement = 40});
    m_binding->setObjectName(QStringLiteral("goodsListBinding"));
    setBody(m_overview, m_binding, {.compactGap = 4, .compactThinPadding = true},
            [](QWidget *body) { return new GoodsAdaptiveBody(body, 1120); });

    // Both guides point at the first row, so an empty list is not ready even when it has loaded.
    const auto listReady = [self] {
        StateContainer *c = StateContainer::instance();
        if (!self || !c) return false;
        const GoodsState &s = c->holder(GoodsProvider::goodsState).state();
        return s.isLoaded && !s.data.isEmpty();
    };
    m_swipeGuide = std::make_unique<ListSwipeGuide>(
        this, m_list, m_firstRowKey,
        ListGuidePlan{.title = QStringLiteral("左滑管理货品"),
                      .message = QStringLiteral("在货品卡片上向左滑动，可快速编辑或删除货品信息。"),
                      .accent = kGoodsAmber,
                      .insets = QMarginsF(-6, -4, -6, -4),
                      .holeRadius = 14,
                      .stored = [] { return MoStorage::hasShownGoodsListSwipeHint(); },
                      .store = [] { MoStorage::setHasShownGoodsListSwipeHint(); },
                      .listReady = listReady});
    // The first condition at the end is true while the page is gone, the swipe guide is on screen
    // or its hint is not yet stored as shown. The second is true once the first row's star is
    // completely in view.
    m_favouriteGuide = std::make_unique<ListFollowUpGuide>(
        this, m_firstStarKey,
        ListGuidePlan{.title = QStringLiteral("设置常用货品"),
                      .message = QStringLiteral("点击右侧星星，即可把货品设为常用。记账时能更快从「常用货品」里选择。"),
                      .accent = kGoodsAmber,
                      .insets = QMarginsF(-6, -6, -6, -6),
                      .holeRadius = 22,
                      .stored = [] { return MoStorage::hasShownGoodsListOftenHint(); },
                      .store = [] { MoStorage::setHasShownGoodsListOftenHint(); },
                      .listReady = listReady},
        [self] { return !self || self->m_swipeGuide->isVisible() || !MoStorage::hasShownGoodsListSwipeHint(); },
        [self] { return self && self->starShown(); });
    // Closing the swipe guide changes no goods, so no sync() would follow from it; the star's
    // guide has to be scheduled here.
    m_swipeGuide->onDismissed = [self] {
        if (self) self->m_favouriteGuide->schedule();
    };

    setKeyboardStart(m_list);
    m_subscriptions << c.subscribe(GoodsProvider::goodsState, this, [this] { sync(); });
    sync();
    // The load is started after a paint and only if the page is visible at that point. Until then
    // the sync() above has already shown whatever the state held.
    PageCalls::afterPaint(this, [self] {
        if (self->isVisible()) (void)self->m_binding->load();
    });
}

// Defaulted here and not in the header, because the unique_ptr members need the complete guide
// types, which the header only forward-declares.
GoodsListPage::~GoodsListPage() = default;

// Can run repeatedly and from several sources, so it rebuilds everything from the state and keeps
// no differences. Without a StateContainer it leaves the page as it was.
void GoodsListPage::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    const GoodsState &s = c->holder(GoodsProvider::goodsState).state();
    m_rows = s.data;
    int favourites = 0;
    for (const GoodsItem &g : m_rows) favourites += g.isFavourite() ? 1 : 0;
    m_overview->setValues({int(m_rows.size()), favourites});
    // An equal count only needs a repaint. With 3 goods and one newly starred, the totals become 3
    // and 1, the count stays 3 and the tiles are drawn again from m_rows.
    if (m_list->itemCount() != m_rows.size()) m_list->setItemCount(int(m_rows.size()));
    else m_list->viewport()->update();
    // The binding is created before the guides and its setItemCount already leads here, hence the
    // null test.
    if (!m_swipeGuide || !s.isLoaded || m_rows.isEmpty()) return;
    m_swipeGuide->schedule();
    m_favouriteGuide->schedule();
}

// Must use the same tile rectangle, look and text scale as the row painter; if one changes alone,
// clicks no longer match the star on screen.
QRect GoodsListPage::starRect(int item) const {
    if (item < 0 || item >= m_rows.size()) return {};
    const QRect r = m_list->visualRect(m_list->model()->index(item, 0));
    if (!r.isValid()) return {};
    const QRectF tile = QRectF(r).adjusted(0, 0, 0, -kRowGap);
    return EntityListTile::secondTrailingRect(tile, tileFor(m_rows.at(item)), textScale()).toAlignedRect();
}

bool GoodsListPage::starShown() const {
    const QRect r = starRect(0);
    return !r.isEmpty() && m_list->isVisible() && m_list->viewport()->rect().contains(r);
}

bool GoodsListPage::eventFilter(QObject *watched, QEvent *event) {
    // While a row is swiped open the star is not served and the events go on to the base class.
    if (watched == m_list->viewport() && m_list->openSwipeItem() < 0) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint pos = me->position().toPoint();
            const QModelIndex idx = m_list->indexAt(pos);
            const int item = idx.isValid() ? idx.row() : -1;
            const bool onStar = item >= 0 && me->button() == Qt::LeftButton && starRect(item).contains(pos);
            if (event->type() == QEvent::MouseButtonPress) {
                // A press anywhere else, or with another button, resets the remembered row.
                m_starPress = onStar ? item : -1;
                // Consuming the press keeps the list from also treating it as the start of a click
                // or swipe on the row.
                if (onStar) return true;
            } else if (m_starPress >= 0) {
                // A press on row 2's star stores 2; a release on that star toggles it, while a
                // release on row 3's star or beside it only clears the value. In both cases the
                // release is consumed, as the list never saw the press.
                const int pressed = std::exchange(m_starPress, -1);
                if (onStar && item == pressed) _toggle(m_rows.at(item));
                return true;
            }
        }
    }
    return MasterListFrame::eventFilter(watched, event);
}

// The constructor styles the list with a scale of 1.0; the actual text scale is applied here.
void GoodsListPage::layoutChanged() { styleTileList(m_list, textScale()); }

void GoodsListPage::_toggle(const GoodsItem &goods) {
    if (StateContainer *c = StateContainer::instance()) c->notifier(GoodsProvider::goodsState).toggleGoodsOften(goods);
}

void GoodsListPage::_edit(const GoodsItem &goods) {
    // The same route serves adding and editing: the frame's add action passes no arguments, this
    // one passes the id, explicitly as a qint64 so that the QVariant has a fixed type.
    NavigatorUtils::push(this, QStringLiteral("/add_goods_page"), {.arguments = QVariant::fromValue(qint64(goods.id))});
}

QString GoodsListPage::deleteQuestion(const GoodsItem &goods) {
    return QStringLiteral("确定删除货品“") + StringExtension::isolated(displayName(goods.name, kUnnamed)) + QStringLiteral("”吗？");
}

// The goods item is copied into the callback because the answer comes after this call has
// returned. `onDone` is handed on to the notifier, so the page itself does not report the deletion
// as finished.
void GoodsListPage::_showDeleteDialog(const GoodsItem &goods) {
    m_deleteDialog = confirmDelete(this, deleteQuestion(goods),
                                   [goods](std::function<void()> onDone) {
                                       if (StateContainer *c = StateContainer::instance())
                                           c->notifier(GoodsProvider::goodsState).delGoodsItem(goods, std::move(onDone));
                                   });
}
