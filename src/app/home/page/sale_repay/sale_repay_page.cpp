/*
 * Joins the debt-buyer state to the summary card, the toolbar and the list. User input is written
 * to the state holders; subscriptions bring the change back through syncRows, which copies rows,
 * filter and sort choice into the widgets. The page's own reloads start in _refreshData, pass
 * through the binding to reload and end by lowering the refresh flag. A fetch or an opened account
 * can outlast the page, so both hold it through a QPointer. The list or grid form is chosen again
 * from the width on a resize.
 */
#include "home/page/sale_repay/sale_repay_page.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "data/debt_buyer_provider.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "pages/metrics/prepay_adaptive_layout.h"
#include "home/page/sale_repay/debt_buyer_card_list.h"
#include "home/page/sale_repay/debt_buyer_list_states.h"
#include "home/page/sale_repay/sale_repay_adaptive_body.h"
#include "home/page/sale_repay/sale_repay_summary_card.h"
#include "home/page/sale_repay/sale_repay_toolbar.h"
#include "home/provider/home_provider.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/search_text_field.h"

namespace {

// What the list's binding follows: the rows shown and whether a load has finished.
const DerivedHolder<QPair<int, bool>> kShown{
    [](DerivedReader &r) {
        // The flag tells 0 rows before a load from 0 rows after one. The pair stays equal when 5
        // rows give way to 5 others, so the page also subscribes to the list itself.
        return qMakePair(int(r.watch(DebtBuyerProvider::filterDebtBuyerList).size()), r.watch(DebtBuyerProvider::isLoaded));
    },
    {.name = QStringLiteral("debtBuyerListShown")}};

constexpr int kGap = 10;

}  // namespace

// Widgets and binding are built before the subscriptions, whose handlers use them without a null
// check.
SaleRepayPage::SaleRepayPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SaleRepayPage"));
    StateContainer &c = StateContainer::required();
    StateContainer *cp = &c;

    m_summary = new SaleRepaySummaryCard;
    // The card gets a row of its own so that relayout can centre it by alignment without moving
    // the toolbar or the list.
    m_summaryRow = new QWidget;
    auto *summaryRow = new QHBoxLayout(m_summaryRow);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->addWidget(m_summary);

    m_toolbar = new SaleRepayToolbar({.onSearch =
                                          [cp](const QString &text) {
                                              // Untrimmed, as typed; the filter trims.
                                              cp->holder(DebtBuyerProvider::searchBuyerName).setState(text);
                                          },
                                      .onToday =
                                          [cp] {
                                              auto &today = cp->holder(DebtBuyerProvider::isShowToday);
                                              today.setState(!today.state());
                                          },
                                      .onSort = [cp](int type) { cp->holder(DebtBuyerProvider::sortType).setState(type); }});
    // A search still held in the state is put back in the box; otherwise the rows would be
    // filtered by a text the user cannot see.
    m_toolbar->search()->lineEdit()->setText(c.read(DebtBuyerProvider::searchBuyerName));
    // Enter in the search box applies the text at once and opens the first buyer it finds.
    connect(m_toolbar->search()->lineEdit(), &QLineEdit::returnPressed, this, [this, cp] {
        // The text is stored before the rows are read; the other way round, Enter would open the
        // first buyer of the previous search.
        cp->holder(DebtBuyerProvider::searchBuyerName).setState(m_toolbar->search()->lineEdit()->text());
        if (!m_list->rows().isEmpty())
            _openBuyerDetail(m_list->rows().first());
    });

    m_list = new DebtBuyerCardList;
    QPointer<SaleRepayPage> self(this);
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        // With 3 rows, items 0 to 2 open a buyer; -1 or 3 is ignored.
        if (item >= 0 && item < m_list->rows().size())
            _openBuyerDetail(m_list->rows().at(item));
    });
    PagedListSource source = ListSource::counted(kShown, DebtBuyerProvider::debtBuyerListState, c)
                                 .bind({.firstPage = [self] { return reload(self); }});
    PagedListView view;
    view.widget = m_list;
    // The count passed in is not used: syncRows reads the rows themselves from the state.
    view.setItemCount = [self](int) {
        if (self)
            self->syncRows();
    };
    view.setPaging = [](bool, bool, std::function<void()>) {};  // the rows come whole; the footer stays
    m_binding = new PagedListBinding(std::move(source), view,
                                     {.pullToRefresh = true,
                                      .loadingView = [] { return new DebtBuyerLoadingView; },
                                      .emptyView = [this] { return m_empty = new DebtBuyerEmptyView(emptyLine()); },
                                      .statesInList = true});
    m_binding->setObjectName(QStringLiteral("debtBuyerBinding"));

    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(kGap);
    col->addWidget(m_summaryRow);
    col->addWidget(m_toolbar);
    col->addWidget(m_binding, 1);
    m_body = new SaleRepayAdaptiveBody(column);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_body);

    // Search, today and sort are followed besides the list because they can change while the rows
    // do not: clearing a search with 0 rows before and after still changes the empty line, and a
    // new sort type must move the highlight.
    m_subscriptions << c.subscribe(DebtBuyerProvider::filterDebtBuyerList, this, [this] { syncRows(); })
                    << c.subscribe(DebtBuyerProvider::debtBuyerInfo, this,
                                   [this](const DebtBuyerInfo &info) { m_summary->setInfo(info); })
                    << c.subscribe(DebtBuyerProvider::searchBuyerName, this, [this] { syncRows(); })
                    << c.subscribe(DebtBuyerProvider::isShowToday, this, [this] { syncRows(); })
                    << c.subscribe(DebtBuyerProvider::sortType, this, [this] { syncRows(); })
                    << c.subscribe(DebtBuyerProvider::shouldRefreshSaleRepayProvider, this,
                                   [this](bool raised) {
                                       // A raise while another tab is shown reloads in the background.
                                       if (raised)
                                           (void)_refreshData();
                                   })
                    << c.subscribe(HomeProvider::homeIndexProvider, this, [this](int index) {
                           // Back to this tab from another; choosing it again while shown does nothing.
                           const int before = m_lastTab;
                           // Stored before the test so that every change is remembered: 0 to 1
                           // reloads, 1 to 1 does not, and 1 to 2 only records the 2.
                           m_lastTab = index;
                           if (index == 1 && before != 1)
                               (void)_refreshData();
                       });
    // Taken from the state by hand: left at -1, a repeated report of index 1 would pass for a
    // return to this tab and reload.
    m_lastTab = c.read(HomeProvider::homeIndexProvider);
    m_summary->setInfo(c.read(DebtBuyerProvider::debtBuyerInfo));
    syncRows();
    FrameCallback::afterPaint(this, [self] {
        if (self)
            (void)self->_refreshData();
    });
}

SaleRepayPage::~SaleRepayPage() = default;

SearchTextField *SaleRepayPage::searchField() const { return m_toolbar->search(); }
StyledButton *SaleRepayPage::todayButton() const { return m_toolbar->today(); }
StyledButton *SaleRepayPage::sortButton(int sortType) const { return m_toolbar->sort(sortType); }

// The search outranks the today filter: with both set, the line speaks of no match. A search of
// spaces alone counts as none, and without a state container the general line is used.
QString SaleRepayPage::emptyLine() const {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return QStringLiteral("暂无欠款买家");
    if (!c->read(DebtBuyerProvider::searchBuyerName).trimmed().isEmpty())
        return QStringLiteral("没有找到匹配的买家");
    if (c->read(DebtBuyerProvider::isShowToday))
        return QStringLiteral("今天没有需要处理的买家");
    return QStringLiteral("暂无欠款买家");
}

QCoro::Task<bool> SaleRepayPage::_refreshData() { return m_binding->load(); }

// Static, with the pointer passed by value, so the coroutine keeps its own copy and can notice
// after the wait that the page is gone.
QCoro::Task<bool> SaleRepayPage::reload(QPointer<SaleRepayPage> self) {
    StateContainer *c = StateContainer::instance();
    if (!self || !c)
        co_return false;
    auto loading = c->notifier(DebtBuyerProvider::debtBuyerListState).fetchData();
    const bool ok = co_await std::move(loading);
    // Cleared after every reload that ended, failed or superseded ones too.
    if (self) {
        // The container is looked up again because it may have changed or gone during the wait.
        // Lowering the flag starts no second reload, as the subscriber acts only on true.
        if (StateContainer *now = StateContainer::instance())
            now->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(false);
    }
    co_return ok;
}

void SaleRepayPage::_openBuyerDetail(const DebtBuyerItem &row) {
    QPointer<SaleRepayPage> self(this);
    // The account gets a copy of the row, since `row` refers into a list that a reload can
    // replace. Only the two refresh results reload; leaving with an empty result does nothing.
    NavigatorUtils::push(this, QStringLiteral("/buyer_debt_detail_page"),
                         {.arguments = QVariant::fromValue(row.copyWith()), .resultCallback = [self](const QVariant &r) {
                              const QString result = r.toString();
                              if (self && (result == QStringLiteral("refresh") || result == QStringLiteral("refresh_debt")))
                                  (void)self->_refreshData();
                          }});
}

// Only reads the state, so running it from several subscriptions for one change repeats work but
// cannot loop.
void SaleRepayPage::syncRows() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    m_list->setRows(c->read(DebtBuyerProvider::filterDebtBuyerList));
    m_toolbar->sync(c->read(DebtBuyerProvider::isShowToday), c->read(DebtBuyerProvider::sortType));
    if (m_empty)
        m_empty->setText(emptyLine());
}

void SaleRepayPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void SaleRepayPage::relayout() {
    const int w = width();
    const bool grid = SettingsAdaptiveLayout::useTabletListLayout(this, w);
    const double scale = MainAdaptiveLayout::pageTextScale(w);
    m_grid = grid;
    m_laidOut = true;
    layout()->setContentsMargins(PrepayAdaptiveLayout::pagePadding(w));
    m_body->setMaxWidth(grid ? std::nullopt : MainAdaptiveLayout::contentMaxWidth(w));
    m_summary->setTablet(grid);
    m_summary->setTextScale(scale);
    // Both forms set every limit, because a resize can cross the boundary either way. On a 1200
    // wide grid page the body is uncapped and the card stays at 880, centred; in list form the cap
    // is lifted and the empty alignment lets the card fill its row.
    m_summary->setMaximumWidth(grid ? 880 : QWIDGETSIZE_MAX);
    m_summaryRow->layout()->setAlignment(m_summary, grid ? Qt::AlignHCenter : Qt::Alignment());
    m_toolbar->setGrid(grid);
    m_list->setTextScale(scale);
    m_empty->setTextScale(scale);
    m_list->setGrid(grid);
}

void SaleRepayPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
