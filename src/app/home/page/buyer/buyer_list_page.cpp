/*
 * Shows the stored buyers with two totals and offers editing and deleting by swipe. The shared
 * buyer state is the source: a change to it runs sync(), which copies the buyers into m_rows,
 * updates the totals and may schedule the swipe guide. Painting and swipe actions look buyers up
 * in m_rows by item number. Editing opens the form page with the buyer's id, while deleting goes
 * through a confirmation to the notifier, whose state change leads back to sync().
 */
#include "home/page/buyer/buyer_list_page.h"

#include <QPainter>

#include "provider/list_source.h"
#include "common/mo_storage.h"
#include "data/buyer_provider.h"
#include "home/page/buyer/buyer_adaptive_body.h"
#include "pages/frames/master_list_guides.h"
#include "pages/frames/master_list_rows.h"
#include "provider/page_calls.h"
#include "provider/paged_list_binding.h"
#include "routers/route_navigator.h"
#include "widgets/az_index_list_view.h"
#include "widgets/kit_metrics.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"
#include "util/string_extension.h"

using namespace MasterListRows;
using KitMetrics::withAlpha;

namespace {
const QString kUnnamed = QStringLiteral("未命名买家");
}

BuyerListPage::BuyerListPage(QWidget *parent)
    : MasterListFrame(QStringLiteral("买家"), [this] { NavigatorUtils::push(this, QStringLiteral("/add_buyer_page")); },
                      parent) {
    setObjectName(QStringLiteral("BuyerListPage"));
    StateContainer &c = StateContainer::required();

    // Both figures start at 0 and are later set by position in sync(): the total first, then the
    // buyers with a mobile.
    m_overview = new OverviewPanel(QStringLiteral("档案概览"), {{QStringLiteral("买家总数"), kBuyerGreen, 0},
                                                                {QStringLiteral("已填手机号"), kInfoBlue, 0}});
    m_list = new AzIndexListView;
    m_list->setObjectName(QStringLiteral("buyerList"));
    m_list->setBubbleStyle({56, withAlpha(kBuyerGreen, 0.9), 26, false});
    m_list->setAccessibleName(QStringLiteral("买家列表"));
    styleTileList(m_list, 1.0);
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        if (item < 0 || item >= m_rows.size()) return;
        // The tile stops kRowGap short of the row's bottom edge, which leaves the space between
        // cards.
        const QRectF tile = QRectF(rect).adjusted(0, 0, 0, -kRowGap);
        EntityListTile::paintTile(p, tile, buyerTile(m_rows.at(item), kUnnamed, false), m_list, textScale(), st.pressed);
    });
    m_list->setSwipeActions([this](int item) -> QList<SwipeAction> {
        if (item < 0 || item >= m_rows.size()) return {};
        // Copied, so an action still concerns the buyer that was swiped even if a reload replaces
        // or reorders m_rows before the tap.
        const BuyerItem buyer = m_rows.at(item);
        QPointer<BuyerListPage> self(this);
        // "删除" sits at the row's edge, "编辑" before it.
        return {SwipeAction{QStringLiteral("编辑"), kActionOrange, [self, buyer](int) { if (self) self->_edit(buyer); }, 72, 18},
                SwipeAction{QStringLiteral("删除"), kActionRed,
                            [self, buyer](int) { if (self) self->_showDeleteDialog(buyer); }, 72, 18}};
    });
    // Tells the guide where the first buyer's tile is at the moment of asking. No rectangle is
    // returned when there is no such row, it has no valid position, or it is scrolled out of the
    // viewport.
    m_firstRowKey.attach(m_list->viewport(), [this]() -> std::optional<QRect> {
        // An item number and a model row are different things here, so the row is looked up; a
        // negative one means the item has none.
        const int row = m_list->rowForItem(0);
        if (row < 0) return std::nullopt;
        const QRect r = m_list->visualRect(m_list->model()->index(row, 0));
        if (!r.isValid() || !m_list->viewport()->rect().intersects(r)) return std::nullopt;
        // Trimmed by the same gap as in the row painter, so the rectangle matches the card and not
        // the whole row.
        return r.adjusted(0, 0, 0, -kRowGap);
    });

    PagedListSource source =
        ListSource::of(BuyerProvider::buyerState, [](const BuyerState &s) { return int(s.datas.size()); }, c).bind();
    PagedListView view = PagedListView::of(m_list);
    QPointer<BuyerListPage> self(this);
    // Leaves the count to sync(), which takes the rows and the totals from the same state.
    view.setItemCount = [self](int) {
        if (self) self->sync();
    };
    m_binding = new PagedListBinding(std::move(source), view,
                                     {.emptyText = QStringLiteral("暂无买家"), .pullToRefresh = true,
                                      .refreshDisplacement = 80});
    m_binding->setObjectName(QStringLiteral("buyerListBinding"));
    setBody(m_overview, m_binding, {.compactGap = 4, .compactThinPadding = true},
            [](QWidget *body) { return new BuyerAdaptiveBody(body, 1120); });

    // Created before the subscription and the first sync(), since sync() is what schedules it.
    m_guide = std::make_unique<ListSwipeGuide>(
        this, m_list, m_firstRowKey,
        ListGuidePlan{.title = QStringLiteral("左滑管理买家"),
                      .message = QStringLiteral("在买家卡片上向左滑动，可快速编辑或删除买家信息。"),
                      .accent = kBuyerGreen,
                      .insets = QMarginsF(-6, -4, -6, -4),
                      .holeRadius = 14,
                      .stored = [] { return MoStorage::hasShownBuyerListSwipeHint(); },
                      .store = [] { MoStorage::setHasShownBuyerListSwipeHint(); },
                      .listReady = [self] {
                          // Looks the state up afresh on each call. A loaded list with 0 buyers is
                          // not ready, as there is no card to point at.
                          StateContainer *c = StateContainer::instance();
                          if (!self || !c) return false;
                          const BuyerState &s = c->holder(BuyerProvider::buyerState).state();
                          return s.isLoaded && !s.datas.isEmpty();
                      }});

    setKeyboardStart(m_list);
    m_subscriptions << c.subscribe(BuyerProvider::buyerState, this, [this] { sync(); });
    // Shows buyers already in memory straight away, ahead of the load below.
    sync();
    // Every opening loads the list again, once the page has been shown.
    PageCalls::afterPaint(this, [self] {
        // A page already hidden again by then sends no request.
        if (self->isVisible()) (void)self->m_binding->load();
    });
}

BuyerListPage::~BuyerListPage() = default;

void BuyerListPage::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    const BuyerState &s = c->holder(BuyerProvider::buyerState).state();
    m_rows = s.datas;
    int withMobile = 0;
    // With three buyers, two of them with a mobile, the overview gets 3 and 2.
    for (const BuyerItem &b : m_rows) withMobile += hasMobile(b) ? 1 : 0;
    m_overview->setValues({int(m_rows.size()), withMobile});
    // The index is worked out again only for another list object.
    if (m_rows.constData() != m_tagsFrom || m_list->itemCount() != m_rows.size()) {
        m_tagsFrom = m_rows.constData();
        m_tags = groupTags(m_rows);
        m_list->setItemLetters(rowTags(m_rows));
    } else {
        m_list->viewport()->update();
    }
    // m_guide is still null if the binding calls sync() while the constructor is running. An empty
    // or unloaded list schedules nothing.
    if (m_guide && s.isLoaded && !m_rows.isEmpty()) m_guide->schedule();
}

// The constructor styles the rows at scale 1.0; this applies the page's current text scale.
void BuyerListPage::layoutChanged() { styleTileList(m_list, textScale()); }

void BuyerListPage::_edit(const BuyerItem &buyer) {
    // The id in the arguments is what turns the add page into an edit page; the page's add action
    // pushes the same route without one. It is wrapped as qint64, the type of the form's own id.
    NavigatorUtils::push(this, QStringLiteral("/add_buyer_page"), {.arguments = QVariant::fromValue(qint64(buyer.id))});
}

QString BuyerListPage::deleteQuestion(const BuyerItem &buyer) {
    // Uses the same fallback name as the row painter, so a buyer without a usable name is called
    // the same in the question as in the list.
    return QStringLiteral("确定删除买家“") + StringExtension::isolated(displayName(buyer.name, kUnnamed)) + QStringLiteral("”吗？");
}

void BuyerListPage::_showDeleteDialog(const BuyerItem &buyer) {
    // The callback keeps its own copy of the buyer because it runs after this function has
    // returned. onDone is passed on to the notifier, so the dialog learns of the end of the
    // deletion from there. m_deleteDialog is a QPointer and becomes null once the layer is
    // destroyed.
    m_deleteDialog = confirmDelete(this, deleteQuestion(buyer),
                                   [buyer](std::function<void()> onDone) {
                                       if (StateContainer *c = StateContainer::instance())
                                           c->notifier(BuyerProvider::buyerState).delBuyerItem(buyer, std::move(onDone));
                                   });
}
