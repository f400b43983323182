/*
 * Shows the mall orders as painted cards in a virtual list whose row heights are computed in
 * advance. sync() copies the orders from the provider and measure() turns them into m_heights,
 * which the extent builder and the painter's rows rely on. Measuring depends on the viewport
 * width, so it runs again on resizes and new data but skips a width already measured.
 */
#include "settings/mall_order_list_page.h"

#include <QEvent>
#include <QPointer>

#include "settings/mall_cards.h"
#include "settings/mall_provider.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "settings/settings_cards.h"
#include "state/state_container.h"
#include "widgets/app_list_view.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kBlue = QColor::fromRgba(0xFF275D89);
// Used in the row insets, the row extent and the painted box; the three must use the same gap.
constexpr int kGap = 10;

}  // namespace

MallOrderListPage::MallOrderListPage(QWidget *parent)
    : MallListPage(QStringLiteral("订单列表"), QString(),
                   new SettingsHeroCard(QStringLiteral("商城订单"),
                                        QStringLiteral("支付成功的订单显示为已支付，需要发货的商品会从待发货变为已发货；未完成支付的显示为支付失败。"),
                                        QStringLiteral("订单状态"), LineIcon::Kind::inbox, kBlue),
                   parent) {
    setObjectName(QStringLiteral("MallOrderListPage"));
    StateContainer &c = StateContainer::required();
    QPointer<MallOrderListPage> self(this);

    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("mallOrderList"));
    m_list->setAccessibleName(QStringLiteral("商城订单"));
    useThinScrollBar(m_list);
    // Card heights follow the list's own width, known only once it is laid out.
    m_list->viewport()->installEventFilter(this);
    m_list->setRowInsets(1, kGap);
    // The row is the card plus the gap below it, so a card of 150 takes 160. The 120 stands in for
    // an item that has no measured height.
    m_list->setItemExtentBuilder([this](int item) { return m_heights.value(item, 120) + kGap; });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &) {
        if (item >= 0 && item < m_orders.size())
            MallCards::paintOrder(p, QRectF(rect).adjusted(1, 1, -1, -kGap), m_orders[item], m_list,
                                  TextScaleScope::of(m_list));
    });

    // Subscribed before the first sync(), so a change arriving after that read is picked up as
    // well.
    m_subscriptions << c.subscribe(MallProvider::mallOrders, this, [self] {
        if (self)
            self->sync();
    });
    // Shows orders the provider already holds; there is no binding yet, so sync() leaves out the
    // reread.
    sync();
    setBinding(
        PagedListView::of(m_list), [self] { return self ? int(self->m_orders.size()) : 0; },
        [](const MallState &s) { return s.ordersLoaded; }, [](MallStateNotifier &n) { return n.fetchOrders(); },
        QStringLiteral("你还没有商城订单"));
}

void MallOrderListPage::sync() {
    StateContainer *c = StateContainer::instance();
    m_orders = c ? c->read(MallProvider::mallOrders) : QList<MallOrder>();
    // Resetting the width forces a new measurement, since new orders at an unchanged width would
    // otherwise keep the old heights.
    m_measuredWidth = -1;
    measure();
    if (binding())
        binding()->reread();
}

// Called from the viewport's resize, applyWidth() and sync(); the width check keeps the
// overlapping calls from measuring the same rows twice.
void MallOrderListPage::measure() {
    const int width = m_list->viewport()->width();
    if (width == m_measuredWidth)
        return;
    m_measuredWidth = width;
    const double scale = TextScaleScope::of(m_list);
    m_heights.clear();
    // The 2 taken off are the 1 pixel the row painter trims on the left and right, so text wraps
    // here as it does when painted. Very narrow widths are measured as 200.
    for (const MallOrder &order : m_orders)
        m_heights << MallCards::orderHeight(order, qMax(200, width - 2), m_list, scale);
    m_list->reloadRows();
}

// Just listens: the event goes on to the base class, so the viewport still handles its own resize.
bool MallOrderListPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        measure();
    return MallListPage::eventFilter(watched, event);
}

// The hero appears in the tablet layout alone, and the base class adjusts the gap below it
// afterwards. Measuring comes after, as the list may have a new width.
void MallOrderListPage::applyWidth(int width) {
    heroCard()->setVisible(SettingsAdaptiveLayout::useTabletListLayout(this, width));
    measure();
}
