/*
 * Shows one list of sale records as cards or as a spreadsheet table, stacked so that one of them
 * is visible. Both views read m_rows, a copy of the source's rows taken in the constructor and
 * again in sync() when the source changes. Loading goes through the binding of the visible view,
 * and the bindings report back to syncStatus(), which sets the status views around them.
 * setTable() switches views and makes the incoming binding read the source again, without a load.
 * The constructor subscribes sync() before it creates the bindings, so m_rows is already current
 * when they react to a change.
 */
#include "home/page/statistic/sale_records_content.h"

#include <QStackedLayout>

#include "common/user_providers.h"
#include "home/page/statistic/sale_item_widget.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "pages/reports/statistic_status_views.h"
#include "state/state_container.h"
#include "widgets/app_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/line_icon.h"
#include "widgets/my_scroll_view.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/tap_card_detail_guide_mixin.h"

namespace {

// An appended page: the old rows are the new list's start.
int keptRows(const QList<SaleItem> &before, const QList<SaleItem> &after) {
    // A list that did not grow keeps nothing, so a refresh of equal length counts as new rows. The
    // check also makes the index before.size() - 1 valid in the longer list.
    if (before.isEmpty() || after.size() <= before.size())
        return 0;
    // Compares just the ids at both ends of the old list. With 20 rows growing to 40, after[0] and
    // after[19] must match the old first and last, and the result is 20.
    return after.first().id == before.first().id && after[before.size() - 1].id == before.last().id
               ? int(before.size())
               : 0;
}

std::optional<UserInfo> signedInUser() {
    if (StateContainer *c = StateContainer::instance())
        return c->read(UserProviders::userInfo);
    return std::nullopt;
}

}  // namespace

SaleRecordsContent::SaleRecordsContent(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    QPointer<SaleRecordsContent> self(this);
    // The index comes from a view, so it is checked against the current rows; a tap on a row that
    // no longer exists does nothing.
    const auto open = [self](int item) {
        if (self && item >= 0 && item < self->m_rows.size() && self->m_options.onOpen)
            self->m_options.onOpen(self->m_rows.at(item));
    };
    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("saleCards"));
    m_list->setAccessibleName(QStringLiteral("记录列表"));
    useThinScrollBar(m_list);
    m_cards = new SaleItemCardRows(
        m_list, [self](int i) -> const SaleItem * {
            // The pointer leads into m_rows and holds only until sync() assigns the next list, so
            // it must not be kept.
            return self && i >= 0 && i < self->m_rows.size() ? &self->m_rows.at(i) : nullptr;
        },
        open);
    m_table = new StatisticSpreadsheetView;
    m_table->setObjectName(QStringLiteral("saleTable"));

    // Before the bindings', so they count the rows of this change.
    m_subscriptions << m_options.source.subscribe(this, [this] { sync(); });
    m_rows = m_options.rows();

    const bool rowAction = m_options.tableRowAction;
    PagedListView table = PagedListView::of(m_table, [self, rowAction](StatisticTableArgs &args) {
        if (!self)
            return;
        // Asked each time the arguments are filled, so the reread() after a change of account
        // brings the columns of the new user.
        args.columns = StatisticSaleItemTableConfig::columnsFor(signedInUser());
        // An index beyond the current rows yields an empty row, so a request based on an older,
        // longer list cannot read past the end.
        args.rowBuilder = [self](int i) -> QList<StatisticTableCellData> {
            if (!self || i < 0 || i >= self->m_rows.size())
                return {};
            return StatisticSaleItemTableConfig::buildRow(self->m_rows.at(i), i);
        };
        args.cellBuilder = [self](int i, int c) -> StatisticTableCellData {
            if (!self || i < 0 || i >= self->m_rows.size())
                return {};
            return StatisticSaleItemTableConfig::buildCell(self->m_rows.at(i), i, c);
        };
        // Widths from the texts' pieces: the width pass of a long list builds no text.
        args.rowMeter = [self](int from, int to, std::span<StatisticWidthMeter> meters) {
            // The end is exclusive: with 50 rows, a range from 40 to 50 is valid and measures rows
            // 40 to 49.
            if (self && from >= 0 && to <= self->m_rows.size())
                StatisticSaleItemTableConfig::measureRows(self->m_rows, from, to, meters);
        };
        if (rowAction) {
            // The table runs a row's only action on a tap of the row.
            args.rowActions = [self](int i) -> QList<StatisticTableRowAction> {
                if (!self || i < 0 || i >= self->m_rows.size())
                    return {};
                // Copied into the action, so it opens the record the row was built for even if
                // m_rows has been replaced meanwhile.
                const SaleItem sale = self->m_rows.at(i);
                return {StatisticTableRowAction{
                    [](QPainter *p, const QRectF &box, const QColor &color) {
                        LineIcon::paint(p, box, LineIcon::Kind::eye, color);
                    },
                    QStringLiteral("查看详情"), [self, sale] {
                        if (self && self->m_options.onOpen)
                            self->m_options.onOpen(sale);
                    }}};
            };
        } else {
            args.rowTapBuilder = [self](int i) -> std::function<void()> {
                if (!self || i < 0 || i >= self->m_rows.size())
                    return {};
                const SaleItem sale = self->m_rows.at(i);
                return [self, sale] {
                    if (self && self->m_options.onOpen)
                        self->m_options.onOpen(sale);
                };
            };
            // The key goes to the form shown: the latest holder of the key wins.
            if (self->m_options.guide && self->m_showsTable)
                args.firstRowKey = self->m_options.guide->tapCardGuideKey();
        }
        args.frozenColumnCount = 2;
    });

    const bool loadingView = m_options.loadingView;
    // Each binding gets its own copy of the source but reports to the same syncStatus(), so a
    // change in either one updates both status views.
    const auto make = [&](PagedListView view, bool pull) {
        PagedListBinding::Options o;
        o.pullToRefresh = pull;
        o.onShownChanged = [self] {
            if (self)
                self->syncStatus();
        };
        if (loadingView) {
            // The status view around the binding stands for the rows while there are none.
            o.loadingView = [] { return new QWidget; };
            o.emptyView = [] { return new QWidget; };
        } else {
            o.loadingView = [] { return new EmptyView(EmptyType::data); };
        }
        return new PagedListBinding(m_options.source, std::move(view), std::move(o));
    };
    m_cardBinding = make(PagedListView::of(m_list), m_options.cardPull);
    m_tableBinding = make(std::move(table), true);

    auto *host = this;
    // The order of adding below fixes the indexes that setTable() uses: 0 for the cards, 1 for the
    // table.
    m_stack = new QStackedLayout(host);
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (loadingView) {
        // Created only with a loading view; otherwise both status pointers stay null and the
        // bindings go into the stack themselves.
        m_cardStatus = new StatisticQueryStatusView(m_cardBinding, QStringLiteral("正在加载数据"), false);
        m_tableStatus = new StatisticQueryStatusView(m_tableBinding, QStringLiteral("正在加载数据"), false);
        m_stack->addWidget(m_cardStatus);
        m_stack->addWidget(m_tableStatus);
    } else {
        m_stack->addWidget(m_cardBinding);
        m_stack->addWidget(m_tableBinding);
    }
    if (StateContainer *c = StateContainer::instance()) {
        // The table's titles follow the account.
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] { m_tableBinding->reread(); });
    }
    syncStatus();
}

StatisticQueryStatusView *SaleRecordsContent::statusView() const { return m_showsTable ? m_tableStatus : m_cardStatus; }

void SaleRecordsContent::setTable(bool table) {
    // Set before the rest, because shownBinding(), the table's first-row key and showGuide() all
    // read it.
    m_showsTable = table;
    m_stack->setCurrentIndex(table ? 1 : 0);
    // The view coming in may not have heard of a failure that reached the other one.
    shownBinding()->reread();
    syncStatus();
    showGuide();
}

// The hidden view's binding takes no part in this load, so a failure is recorded with the shown
// one.
QCoro::Task<bool> SaleRecordsContent::load() { return shownBinding()->load(); }

void SaleRecordsContent::sync() {
    const QList<SaleItem> next = m_options.rows();
    // Has to be worked out while m_rows still holds the old list.
    const int kept = keptRows(m_rows, next);
    const bool sameCount = next.size() == m_rows.size();
    m_rows = next;
    // Comes after the assignment, since the cards fetch their records from m_rows.
    m_cards->rowsChanged(kept);
    // Other rows of the same number: the binding leaves the count, so the heights are asked again here.
    if (sameCount && !m_rows.isEmpty())
        m_list->doItemsLayout();
    syncStatus();
    showGuide();
}

void SaleRecordsContent::syncStatus() {
    const bool loading = m_options.isLoading && m_options.isLoading();
    const bool loaded = m_options.source.isLoaded && m_options.source.isLoaded();
    // The null test covers content without a loading view, and also a call that arrives from a
    // binding before the constructor has made the status views.
    for (StatisticQueryStatusView *status : {m_cardStatus, m_tableStatus}) {
        if (!status)
            continue;
        // The cast relies on the constructor having wrapped a PagedListBinding in each status
        // view. Loaded, loading and empty are common to both views, while a failure belongs to one
        // binding.
        auto *binding = static_cast<PagedListBinding *>(status->child());
        status->setStatus(loaded, loading, m_rows.isEmpty(), binding && binding->failure().has_value());
    }
}

// Does nothing without rows, as there would be no card or row to point at; sync() calls it again
// once some arrive.
void SaleRecordsContent::showGuide() {
    TapCardDetailGuideMixin *guide = m_options.guide;
    if (!guide || m_rows.isEmpty())
        return;
    if (m_showsTable) {
        // Only the table with a plain row tap carries the first-row key.
        if (!m_options.tableRowAction)
            guide->scheduleTapCardDetailGuide(true, true);
        return;
    }
    QPointer<SaleItemCardRows> cards(m_cards);
    // The guide gets a function instead of a fixed rectangle, so the area is worked out when it
    // asks, and there is none once the cards are gone.
    guide->attachTapCardGuideTarget(m_list->viewport(), [cards]() -> std::optional<QRect> {
        return cards ? cards->firstCardArea() : std::nullopt;
    });
    guide->scheduleTapCardDetailGuide(true, false);
}

// Needs m_content to be set. On the first call `before` is empty, so setTable() runs even when the
// flag already matches, which sets up the status and the guide. Later calls act only when cards
// and table change places.
void SaleRecordsReportPage::followForm(RecordsForm form, std::optional<RecordsForm> before) {
    // The other form shows the same rows: nothing is loaded.
    const bool table = form != RecordsForm::cards;
    if (!before || table != m_content->showsTable())
        m_content->setTable(table);
}
