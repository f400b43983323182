/*
 * Lets the user pick one buyer and returns it as the route's result. Typing writes the shared
 * search keyword; a change in the filtered list then runs sync(), which copies the matches into
 * m_rows, and painting and clicks both look rows up there by item number. Because the keyword is
 * shared with other readers, it is cleared when the page opens, when its route leaves the stack
 * and when the page is destroyed.
 */
#include "home/page/buyer/buyer_choice_list_page.h"

#include <QPainter>
#include <QVBoxLayout>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_provider.h"
#include "home/page/buyer/buyer_adaptive_body.h"
#include "pages/frames/master_list_rows.h"
#include "pages/frames/master_list_search_panel.h"
#include "provider/page_calls.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "widgets/az_index_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/search_text_field.h"
#include "widgets/kit_metrics.h"

using namespace MasterListRows;
using KitMetrics::withAlpha;

namespace {
// What the list's binding follows: the matches' count and whether the list has answered.
const DerivedHolder<QPair<int, bool>> kShown{
    [](DerivedReader &r) {
        // Both parts matter: when the first answer holds no buyers, the pair goes from (0, false)
        // to (0, true), a change that the count alone would not show.
        return qMakePair(int(r.watch(BuyerProvider::filterBuyerList).size()), r.watch(BuyerProvider::isLoaded));
    },
    {.name = QStringLiteral("buyerChoiceShown")}};
}  // namespace

BuyerChoiceListPage::BuyerChoiceListPage(QWidget *parent)
    : MasterListFrame(
          QStringLiteral("选择") +
              SaleRoleLabels(StateContainer::required().read(UserProviders::userInfo)).counterpartyLabel(),
          [this] { NavigatorUtils::push(this, QStringLiteral("/add_buyer_page")); }, parent) {
    setObjectName(QStringLiteral("BuyerChoiceListPage"));
    StateContainer &c = StateContainer::required();
    // Worked out again here because the base class needs the label for its title before m_word is
    // constructed.
    m_word = SaleRoleLabels(c.read(UserProviders::userInfo)).counterpartyLabel();
    // A search left from an earlier visit must not filter this one.
    c.holder(BuyerProvider::searchKeyword).setState(QString());

    StateContainer *cp = &c;
    m_search = new MasterListSearchPanel(
        QStringLiteral("输入姓名、手机号或首字母，右侧列表会即时更新。当前可选择") + m_word + QStringLiteral("。"),
        QStringLiteral("搜索姓名、手机号或首字母"), false,
        [cp](const QString &text) { cp->holder(BuyerProvider::searchKeyword).setState(text); });

    m_list = new AzIndexListView;
    m_list->setObjectName(QStringLiteral("buyerChoiceList"));
    m_list->setAccessibleName(QStringLiteral("选择") + m_word);
    m_list->setBubbleStyle({56, withAlpha(kBuyerGreen, 0.9), 26, false});
    styleTileList(m_list, 1.0);
    const QString unnamed = QStringLiteral("未命名") + m_word;
    m_list->setRowPainter([this, unnamed](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        // The item number comes from the list widget and m_rows is kept separately, so the number
        // is checked before use.
        if (item < 0 || item >= m_rows.size()) return;
        // The bottom kRowGap of each row stays outside the tile and forms the space between
        // neighbours.
        const QRectF tile = QRectF(rect).adjusted(0, 0, 0, -kRowGap);
        EntityListTile::paintTile(p, tile, buyerTile(m_rows.at(item), unnamed, true), m_list, textScale(),
                                  st.pressed || st.hovered);
    });
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        if (item >= 0 && item < m_rows.size()) _choose(m_rows.at(item));
    });

    PagedListSource source = ListSource::counted(kShown, BuyerProvider::buyerState, c).bind();
    PagedListView view = PagedListView::of(m_list);
    QPointer<BuyerChoiceListPage> self(this);
    // The count passed in is ignored: sync() reads the rows itself, so the item count and m_rows
    // are set together.
    view.setItemCount = [self](int) {
        if (self) self->sync();
    };
    m_binding = new PagedListBinding(std::move(source), view,
                                     {.emptyText = QStringLiteral("暂无") + m_word, .pullToRefresh = true,
                                      .refreshDisplacement = 40});
    m_binding->setObjectName(QStringLiteral("buyerChoiceBinding"));
    auto *card = new ListCard(m_binding);
    setBody(m_search, card, {.compactGap = 8, .compactThinPadding = false},
            [](QWidget *body) { return new BuyerAdaptiveBody(body, 1120); });

    setKeyboardStart(m_search->field()->lineEdit(), m_search->field()->lineEdit(), m_list);
    m_subscriptions << c.subscribe(BuyerProvider::filterBuyerList, this, [this] { sync(); });
    sync();
    // A list that has already been loaded is shown as it is; a request goes out only while the
    // state is not loaded.
    PageCalls::afterPaint(this, [self] {
        StateContainer *c = StateContainer::instance();
        if (!self->isVisible() || !c) return;
        if (!c->holder(BuyerProvider::buyerState).state().isLoaded) (void)self->m_binding->load();
    });
}

BuyerChoiceListPage::~BuyerChoiceListPage() { clearKeyword(); }

void BuyerChoiceListPage::clearKeyword() {
    // Whoever reads the keyword next starts empty.
    if (StateContainer *c = StateContainer::instance()) c->holder(BuyerProvider::searchKeyword).setState(QString());
}

void BuyerChoiceListPage::showEvent(QShowEvent *e) {
    MasterListFrame::showEvent(e);
    // A page can be shown many times; the exchange lets only the first showing connect, so the
    // handler is not added twice.
    if (std::exchange(m_watchingRoutes, true)) return;
    // Popped (a choice, the back button, Esc) is when the route leaves the stack, before the
    // page itself goes.
    if (Navigator *nav = Navigator::of(this)) {
        QPointer<Navigator> guard(nav);
        connect(nav, &Navigator::routesChanged, this, [this, guard] {
            if (!guard) return;
            // Looks at the whole stack, not just the top. With the add page pushed above this one,
            // this page is still found and the search is kept.
            for (int i = 0; i < guard->depth(); ++i)
                if (guard->pageAt(i) == this) return;
            clearKeyword();
        });
    }
}

void BuyerChoiceListPage::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    // QList copies share their data, so an unchanged list keeps the same data address; the
    // comparison with m_tagsFrom below relies on this.
    m_rows = c->read(BuyerProvider::filterBuyerList);
    const bool searching = !c->read(BuyerProvider::searchKeyword).trimmed().isEmpty();
    // m_binding is null until its constructor returns, yet that constructor already receives the
    // hook that calls sync().
    if (m_binding)
        m_binding->emptyView()->setText(searching ? QStringLiteral("没有找到匹配的") + m_word : QStringLiteral("暂无") + m_word);
    // Grouping should be the opposite of searching, so equal values mean the mode must flip:
    // grouped while a search is on becomes ungrouped. Clearing m_tagsFrom makes the letters of a
    // non-empty list be set again for the new mode.
    if (m_list->isGrouped() == searching) {
        m_list->setGrouped(!searching);
        m_tagsFrom = nullptr;
    }
    // The count is compared too because an empty list may have a null data address, equal to a
    // cleared m_tagsFrom. If a search goes from 5 rows to none, 5 against 0 still forces the
    // update.
    if (m_rows.constData() != m_tagsFrom || m_list->itemCount() != m_rows.size()) {
        m_tagsFrom = m_rows.constData();
        m_tags = groupTags(m_rows);
        m_list->setItemLetters(rowTags(m_rows));
    } else {
        m_list->viewport()->update();
    }
}

void BuyerChoiceListPage::layoutChanged() { styleTileList(m_list, textScale()); }

void BuyerChoiceListPage::_choose(const BuyerItem &buyer) {
    // Never reset, so a double click or a repeated Enter cannot pop a second route.
    if (m_chosen) return;
    m_chosen = true;
    NavigatorUtils::unfocus();
    // The buyer is copied into the result before pop() runs, so the result does not depend on
    // m_rows, which may be replaced once the keyword is cleared.
    NavigatorUtils::pop(this, QVariant::fromValue(buyer));
}
