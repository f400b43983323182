/*
 * Shows the mall's products as a card grid under a hero card. The products flow from the
 * mallProducts holder through sync() into m_products, and the binding reads its count there, while
 * painting and opening a card index into the same list. The binding also gets the loaded flag, the
 * fetch call and the empty text. applyWidth() picks the column count, the card height and whether
 * the hero card is shown.
 */
#include "settings/mall_page.h"

#include <QPointer>

#include "routers/route_navigator.h"
#include "settings/mall_cards.h"
#include "settings/mall_provider.h"
#include "settings/settings_cards.h"
#include "state/state_container.h"
#include "util/device.h"
#include "widgets/card_grid_list.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_scroll_view.h"

namespace {

const QColor kBrown = QColor::fromRgba(0xFFB86B2D);

// The SMS-only wording belongs with sync(), which keeps just the SMS products on the same platform
// check.
QString heroText() {
    if (Device::isOhos())
        return QStringLiteral("短信服务可在这里购买。支付后可在订单列表查看状态。");
    return QStringLiteral("这里提供收银打印机、打印纸和短信套餐等服务，已支付订单的状态可在订单列表查看。");
}

}  // namespace

MallPage::MallPage(QWidget *parent)
    : MallListPage(QStringLiteral("岚舟商城"), QStringLiteral("订单列表"),
                   new SettingsHeroCard(QStringLiteral("岚舟商城"), heroText(), QStringLiteral("商城服务"),
                                        LineIcon::Kind::shop, kBrown),
                   parent) {
    setObjectName(QStringLiteral("MallPage"));
    StateContainer &c = StateContainer::required();
    QPointer<MallPage> self(this);

    m_grid = new CardGridList;
    m_grid->setObjectName(QStringLiteral("mallGrid"));
    m_grid->setAccessibleName(QStringLiteral("商品列表"));
    useThinScrollBar(m_grid);
    // The grid holds its own card count, set through the view's setItemCount, so an index is
    // checked against m_products before it is used.
    m_grid->setCardPainter([this](QPainter *p, const QRectF &rect, int card, bool pressed) {
        if (card >= 0 && card < m_products.size())
            MallCards::paintProduct(p, rect, m_products[card], m_compact, m_grid, pressed);
    });
    connect(m_grid, &AppListView::itemClicked, this, [this](int card) { openProduct(card); });

    PagedListView view = PagedListView::of(m_grid);
    view.setItemCount = [self](int count) {
        if (self)
            self->m_grid->setCardCount(count);
    };
    // The products follow the holder before the binding counts them.
    m_subscriptions << c.subscribe(MallProvider::mallProducts, this, [self] {
        if (self)
            self->sync();
    });
    // Fills m_products before setBinding() hands over a count function that reads it.
    sync();
    setBinding(
        view, [self] { return self ? int(self->m_products.size()) : 0; },
        [](const MallState &s) { return s.productsLoaded; }, [](MallStateNotifier &n) { return n.fetchProducts(); },
        QStringLiteral("商城当前没有可购买的商品"));
}

// A width of 1180 gives 3 columns, 1179 gives 2 and 759 gives 1.
int MallPage::columnsFor(int width) {
    if (width >= KitMetrics::kExtraWideWidth)
        return 3;
    if (width >= KitMetrics::kWideWidth)
        return 2;
    return 1;
}

// m_products is replaced first, then the binding rereads its count. The explicit repaint covers a
// list that changed content but kept its length.
void MallPage::sync() {
    StateContainer *c = StateContainer::instance();
    m_products = c ? mall_provider::visibleMallProducts(c->read(MallProvider::mallProducts), Device::isOhos())
                   : QList<MallProduct>();
    if (binding())
        binding()->reread();
    m_grid->viewport()->update();
}

void MallPage::applyWidth(int width) {
    const bool wide = width >= KitMetrics::kWideWidth;
    m_compact = !wide;
    heroCard()->setVisible(wide);
    const int columns = columnsFor(width);
    m_grid->setColumns(columns);
    m_grid->setCardGeometry(columns == 1 ? 168 : 188, 12, 12);
}

void MallPage::openProduct(int index) {
    if (index < 0 || index >= m_products.size())
        return;
    // The product itself travels in the route arguments, so the detail page does not depend on
    // this list or its index.
    NavigatorUtils::push(this, QStringLiteral("/mall_product_detail"),
                         {.arguments = QVariantMap{{QStringLiteral("product"), QVariant::fromValue(m_products[index])}}});
}

void MallPage::onAction() { NavigatorUtils::push(this, QStringLiteral("/mall_orders")); }
