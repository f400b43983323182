/*
 * Shows the sales-by-goods report as cards or as a table, with totals and filters by goods, buyer
 * and time. Both forms read the same rows, query and provider state, so switching between them
 * keeps the data. A goods or time filter first changes the query or the state, then _fetchData()
 * loads through the binding on screen; the state's notification leads to sync(), which copies the
 * rows and refreshes heights, totals, time panels and status. In the constructor the subscription
 * comes before the bindings, and the first load waits for the first paint.
 */
#include "home/page/statistic/sale_goods_list_page.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "provider/list_source.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "home/page/statistic/sale_goods_item_widget.h"
#include "pages/frames/report_frame.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/page_calls.h"
#include "provider/paged_list_binding.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/money_text.h"
#include "util/string_extension.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/search_text_field.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/time_selector_panel.h"

namespace {

constexpr unsigned kDebtRed = 0xFFC75146;
constexpr unsigned kPaidGreen = 0xFF2E8B57;
constexpr unsigned kTablePaidGreen = 0xFF2E7D32;

SaleGoodsNotifier &holder() { return StateContainer::required().notifier(SaleGoodsProvider::saleGoodsState); }

QString pageTitle() { return ReportPages::roleTitle(ReportPages::signedInUser(), QStringLiteral("卖货统计"), QStringLiteral("买货统计")); }

QString money(const Decimal &d) { return MoneyText::yuan(d); }
QString figure(const Decimal &d) { return MoneyText::plain(d); }

}  // namespace

// The callback given to the base loads through one of the bindings, so it can run only after the
// constructor's body has made them.
SaleGoodsListPage::SaleGoodsListPage(QWidget *parent) : ReportFrame([this] { _fetchData(); }, parent) {
    m_appBar = new MyAppBar(pageTitle());
    m_column->addWidget(m_appBar);

    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("saleGoodsCards"));
    m_list->setAccessibleName(pageTitle());
    useThinScrollBar(m_list);
    m_list->setRowInsets(1, int(StatisticRecordCard::spaceBelow(true)));
    // Heights are measured once per list width and cached by row index. The first call after a
    // clear measures all rows, and later calls just look up. An item past the rows, such as the
    // list's footer, gets 56.
    m_list->setItemExtentBuilder([this](int item) {
        const int width = m_list->viewport()->width();
        // Chips wrap differently at another width, so the heights measured for the old one are
        // dropped.
        if (width != m_heightsWidth) {
            m_heights.clear();
            m_heightsWidth = width;
        }
        while (m_heights.size() < m_rows.size())
            m_heights << SaleGoodsItemWidget::height(m_rows.at(m_heights.size()), width, StatisticRecordCard::isNarrow(m_list));
        return item >= 0 && item < m_heights.size() ? m_heights[item] : 56;
    });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        if (item >= 0 && item < m_rows.size())
            SaleGoodsItemWidget::paint(p, QRectF(rect), m_rows.at(item), item, StatisticRecordCard::isNarrow(m_list), m_list,
                                       st.hovered || st.pressed);
    });
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        if (item >= 0 && item < m_rows.size())
            openDetail(this, m_rows.at(item));
    });
    // A window change can switch the narrow layout while the list's width stays the same. No
    // viewport is -1 wide, so the next height request clears the cache and measures again.
    new WindowSizeFollower(m_list, [this] {
        m_heightsWidth = -1;
        m_list->doItemsLayout();
    });
    m_table = new StatisticSpreadsheetView;
    m_table->setObjectName(QStringLiteral("saleGoodsTable"));

    StateContainer &c = StateContainer::required();
    // Before the bindings', so they count the rows of this change.
    m_subscriptions << c.subscribe(SaleGoodsProvider::saleGoodsState, this, [this] { sync(); });
    // Rows already held by the state are taken over before the bindings are made, so a reopened
    // page starts with them.
    m_rows = holder().state().data;
    m_cardBinding = makeBinding(false);
    m_tableBinding = makeBinding(true);
    m_cardStatus = new StatisticQueryStatusView(m_cardBinding, QStringLiteral("正在加载数据"), false);
    m_tableStatus = new StatisticQueryStatusView(m_tableBinding, QStringLiteral("正在加载数据"), false);
    auto *content = new QWidget;
    m_stack = new QStackedLayout(content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the cards and index 1 the table; followForm() selects by these numbers.
    m_stack->addWidget(m_cardStatus);
    m_stack->addWidget(m_tableStatus);

    QPointer<SaleGoodsListPage> self(this);
    const SaleGoodsState &st = holder().state();
    // The dates go into the provider's state, not into m_query, and they are set before the load
    // starts.
    const auto onTime = [self](TimeFilterType type, qint64 start, qint64 end) {
        if (!self)
            return;
        holder().changeTime(type, start, end);
        self->_fetchData();
    };
    // The filter card: the two fields (side by side on a landscape phone), then the time panel.
    m_filterGoods = makeGoodsField(false);
    m_filterBuyer = m_buyers->makeField();
    auto *fields = new QWidget;
    m_fieldsLayout = new QBoxLayout(QBoxLayout::TopToBottom, fields);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(6);
    m_fieldsLayout->addWidget(m_filterGoods);
    m_fieldsLayout->addWidget(m_filterBuyer);
    m_filterTime = new TimeSelectorPanel(
        {.onChanged = onTime, .initialType = st.timeFilterType, .startTime = st.startDate, .endTime = st.endDate});
    m_filterCard = new StatisticFilterCard(fields, m_filterTime);
    // Has to exist before buildTabletHeader(), which places it in the header's filter row.
    m_headerTime = new TimeSelectorPanel(
        {.onChanged = onTime, .initialType = st.timeFilterType, .startTime = st.startDate, .endTime = st.endDate});
    m_tabletHeader = buildTabletHeader();

    m_body = new ReportBody(m_tabletHeader, m_filterCard, content, 1120);
    m_column->addWidget(m_body, 1);

    // The title and the labels of the two amounts depend on the signed-in user, so both are redone
    // when the user changes.
    m_subscriptions << c.subscribe(UserProviders::userInfo, this, [this] {
        m_appBar->setTitles(pageTitle());
        sync();
    });
    sync();
    PageCalls::afterPaint(this, [self] {
        if (!self)
            return;
        // A start of 0 means that no range has been chosen, and the current year is set before the
        // first load. A range already in the state is kept.
        if (holder().state().startDate == 0) {
            const MoDateUtils::DateRange year = ReportPages::currentYear();
            holder().changeTime(TimeFilterType::year, year.start, year.end);
        }
        self->_fetchData();
    });
}

SaleGoodsListPage::~SaleGoodsListPage() { dispose(); }

// Follows m_showsTable, which followForm() sets, so a load started from a filter goes through the
// form on screen.
PagedListBinding *SaleGoodsListPage::shownBinding() const { return m_showsTable ? m_tableBinding : m_cardBinding; }
StatisticQueryStatusView *SaleGoodsListPage::statusView() const { return m_showsTable ? m_tableStatus : m_cardStatus; }
// The tablet header and the filter card each have their own goods and buyer fields; the landscape
// phone uses the filter card's although it shows the table.
SearchTextField *SaleGoodsListPage::goodsField() const { return isTabletLayout() ? m_headerGoods : m_filterGoods; }
BuyerFilterField *SaleGoodsListPage::buyerField() const { return isTabletLayout() ? m_headerBuyer : m_filterBuyer; }

// The values come in the order in which buildTabletHeader() adds the figures: kinds of goods,
// debt, count, weight, then the two amounts.
QStringList SaleGoodsListPage::headerFigures() const {
    QStringList out;
    for (ReportMetric *m : m_figures)
        out << m->value();
    return out;
}

// Passes the goods name as stored in the row, not the display text from SaleRoleLabels, because
// the detail page puts it into its query as goods_name.
void SaleGoodsListPage::openDetail(QWidget *context, const SaleGoodsInfo &row) {
    NavigatorUtils::push(context, QStringLiteral("/sale_goods_detail_page"),
                         {.arguments = QVariantMap{{QStringLiteral("goodsName"), row.goods_name},
                                                   {QStringLiteral("saleCount"), row.sale_count}}});
}

// The order here is a contract with makeBinding(): its switch picks the cell by column number and
// its row builder loops over 8 columns. A column added or moved has to change in all of these
// places, and the first two are the frozen ones.
QList<StatisticTableColumn> SaleGoodsListPage::tableColumns() {
    const SaleRoleLabels labels(ReportPages::signedInUser());
    QList<StatisticTableColumn> cols{
        StatisticTableColumn::of(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
        StatisticTableColumn::of(QStringLiteral("货品"), 96, false),
        StatisticTableColumn::of(QStringLiteral("笔数"), 68, true),
        StatisticTableColumn::of(QStringLiteral("数量"), 72, true),
        StatisticTableColumn::of(QStringLiteral("重量"), 72, true),
        StatisticTableColumn::of(QStringLiteral("欠款"), 84, true),
        StatisticTableColumn::of(labels.shouldAmountLabel(), 84, true),
        StatisticTableColumn::of(labels.realAmountLabel(), 84, true)};
    return cols;
}

// Called once for the cards and once for the table. Both bindings get the same query object and
// the same provider state, so a filter set in one form also holds in the other.
PagedListBinding *SaleGoodsListPage::makeBinding(bool table) {
    StateContainer &c = StateContainer::required();
    const std::shared_ptr<JsonValue> query = m_query;
    // The rows come whole: the footer shows its end mark and asks for nothing.
    PagedListSource source = ListSource::of(SaleGoodsProvider::saleGoodsState, {}, c)
                                 .bind({.query = [query]() -> JsonValue & { return *query; }, .whole = true});
    QPointer<SaleGoodsListPage> self(this);
    PagedListView view;
    if (table) {
        // Works out the table's arguments from the form at the time of the call, which is why
        // followForm() asks for a reread when the form changes.
        view = PagedListView::of(m_table, [self](StatisticTableArgs &args) {
            if (!self)
                return;
            args.columns = tableColumns();
            const auto cellOf = [self](int i, int column) -> StatisticTableCellData {
                // A row index that no longer fits m_rows gives a blank cell, for example when the
                // table still asks for row 30 after a filter has left 10 rows.
                if (!self || i < 0 || i >= self->m_rows.size())
                    return {};
                const SaleGoodsInfo &r = self->m_rows.at(i);
                StatisticTableCellData d;
                switch (column) {
                case 0: d.text = QString::number(i + 1); break;
                case 1: d.text = SaleRoleLabels::goodsName(r.goods_name); d.fontWeight = 700; break;
                case 2: d.text = r.sale_count; break;
                case 3: d.text = r.count; break;
                case 4: d.text = r.weight; break;
                case 5:
                    d.text = StringExtension::formatCurrency(r.debt);
                    d.color = QColor::fromRgba(kDebtRed);
                    d.fontWeight = 700;
                    break;
                case 6: d.text = StringExtension::formatCurrency(r.should_amount); break;
                case 7:
                    d.text = StringExtension::formatCurrency(r.real_amount);
                    d.color = QColor::fromRgba(kTablePaidGreen);
                    d.fontWeight = 700;
                    break;
                default: break;
                }
                return d;
            };
            args.cellBuilder = cellOf;
            // Whole rows are built from the same cell function, so both ways of reading the table
            // give the same text and colours.
            args.rowBuilder = [cellOf](int i) {
                QList<StatisticTableCellData> cells;
                for (int column = 0; column < 8; ++column)
                    cells << cellOf(i, column);
                return cells;
            };
            // Returns an empty function when there is no such row. Otherwise the row is copied
            // into the action, so it opens the goods it was made for even if m_rows is replaced in
            // the meantime.
            const auto openRow = [self](int i) -> std::function<void()> {
                if (!self || i < 0 || i >= self->m_rows.size())
                    return {};
                const SaleGoodsInfo row = self->m_rows.at(i);
                return [self, row] {
                    if (self)
                        openDetail(self, row);
                };
            };
            // On a tablet a tap on the row opens the detail, and the first row carries the key for
            // the tap hint. The landscape phone gets an eye action in the row instead.
            if (self->isTabletLayout()) {
                args.rowTapBuilder = openRow;
                args.firstRowKey = self->tapCardGuideKey();
            } else {
                args.rowActions = [openRow](int i) -> QList<StatisticTableRowAction> {
                    // An empty function becomes an empty action list, so no eye is offered that
                    // would open nothing.
                    std::function<void()> open = openRow(i);
                    if (!open)
                        return {};
                    return {StatisticTableRowAction{[](QPainter *p, const QRectF &box, const QColor &color) {
                                                        LineIcon::paint(p, box, LineIcon::Kind::eye, color);
                                                    },
                                                    QStringLiteral("查看详情"), open}};
                };
            }
            args.frozenColumnCount = 2;
        });
    } else {
        view = PagedListView::of(m_list);
    }
    PagedListBinding::Options o;
    // Loading and empty are left blank here because the status view around the binding is told of
    // both states by syncStatus().
    o.loadingView = [] { return new QWidget; };
    o.emptyView = [] { return new QWidget; };
    // The failure shown by the status view is read from the binding, so a change in what the
    // binding shows has to refresh the status as well.
    o.onShownChanged = [self] {
        if (self)
            self->syncStatus();
    };
    return new PagedListBinding(std::move(source), std::move(view), std::move(o));
}

// The text is not typed but set through setGoodsText() after a pick. The compact sizes are for the
// tablet header, where the field shares one row with the buyer field and the time panel.
SearchTextField *SaleGoodsListPage::makeGoodsField(bool compact) {
    SearchTextField::Options o;
    o.hintText = QStringLiteral("请选择货品");
    o.readOnly = true;
    o.onTap = [this] { _pickGoods(); };
    o.onClear = [this] { _clearGoods(); };
    if (compact) {
        o.height = 36;
        o.searchIconSize = 16;
        o.clearIconSize = 14;
        o.textSize = 13;
    }
    auto *field = new SearchTextField(o);
    // The read-only box opens its picker from the keyboard too.
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { _pickGoods(); });
    return field;
}

// Fills m_figures, m_headerGoods and m_headerBuyer as it builds. It needs m_buyers and
// m_headerTime to be there already.
QWidget *SaleGoodsListPage::buildTabletHeader() {
    auto *inner = new QWidget;
    TextScaleScope::setScale(inner, StatisticAdaptiveLayout::compactHeaderScale());
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *figures = new QWidget;
    figures->setFixedHeight(int(28 * StatisticAdaptiveLayout::compactHeaderScale()));
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // A colour of 0 stands for none and leaves the metric's colour function empty. The last two
    // labels depend on the user's role, so sync() sets them at positions 4 and 5.
    const QList<std::pair<QString, unsigned>> specs{{QStringLiteral("货品样数"), 0},   {QStringLiteral("欠款"), kDebtRed},
                                                    {QStringLiteral("数量"), 0},       {QStringLiteral("重量"), 0},
                                                    {QString(), 0},                      {QString(), kPaidGreen}};
    for (int i = 0; i < specs.size(); ++i) {
        if (i > 0)
            row->addWidget(new ReportDivider(18));
        ReportMetric::ColorFn color;
        if (specs[i].second)
            color = [rgba = specs[i].second](const QWidget *) { return QColor::fromRgba(rgba); };
        auto *m = new ReportMetric(specs[i].first, color, 13);
        row->addWidget(m, 1);
        m_figures << m;
    }
    col->addWidget(figures);
    // The divider is used lying down here: the width limit is lifted and the policy expands
    // sideways, so it spans the header at its height of 1.
    auto *line = new ReportDivider(1);
    line->setMaximumWidth(QWIDGETSIZE_MAX);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(line);
    auto *filters = new QWidget;
    filters->setFixedHeight(int(StatisticAdaptiveLayout::compactHeaderHeight()));
    auto *f = new QHBoxLayout(filters);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(8);
    m_headerGoods = makeGoodsField(true);
    m_headerGoods->setFixedWidth(180);
    m_headerBuyer = m_buyers->makeField(QMargins(), 36);
    m_headerBuyer->setFixedWidth(180);
    f->addWidget(m_headerGoods);
    f->addWidget(m_headerBuyer);
    // The two fields are fixed at 180 px each, and the time panel takes the rest of the row.
    f->addWidget(m_headerTime, 1);
    col->addWidget(filters);
    return new StatisticSurfaceCard(inner, QMargins(12, 8, 12, 8));
}

// Brings the page in line with the provider's state. It runs on state and user changes, on a
// change of form and once from the constructor, so it must give the same result when repeated.
void SaleGoodsListPage::sync() {
    const SaleGoodsState &st = holder().state();
    // Compared before m_rows is replaced. When 20 rows give way to 20 others the item count does
    // not change, yet their cards may have other heights, so the list is laid out again
    // explicitly.
    const bool sameCount = st.data.size() == m_rows.size();
    m_rows = st.data;
    // Cached heights belong to the old rows: another value or one chip more can add a line to a
    // card.
    m_heights.clear();
    if (sameCount && !m_rows.isEmpty())
        m_list->doItemsLayout();
    m_list->viewport()->update();
    QPointer<SaleGoodsListPage> self(this);
    TimeSelectorPanel::Params params{.onChanged = [self](TimeFilterType type, qint64 start, qint64 end) {
                                         if (!self)
                                             return;
                                         holder().changeTime(type, start, end);
                                         self->_fetchData();
                                     },
                                     .initialType = st.timeFilterType,
                                     .startTime = st.startDate,
                                     .endTime = st.endDate};
    // Both panels get the state's range, so a time chosen in one form is also shown after
    // switching to the other.
    m_filterTime->setParams(params);
    m_headerTime->setParams(params);
    // The totals are the exact sums of the rows shown.
    const SaleGoodsSummary sum = SaleGoodsSummary::fromList(m_rows);
    const SaleRoleLabels labels(ReportPages::signedInUser());
    // The positions used below follow the order of the specs in buildTabletHeader().
    if (m_figures.size() == 6) {
        m_figures[0]->setValue(QString::number(sum.rowCount));
        m_figures[1]->setValue(money(sum.debtTotal));
        m_figures[2]->setValue(figure(sum.countTotal));
        m_figures[3]->setValue(figure(sum.weightTotal));
        m_figures[4]->setLabel(labels.shouldAmountLabel());
        m_figures[4]->setValue(money(sum.shouldAmountTotal));
        m_figures[5]->setLabel(labels.realAmountLabel());
        m_figures[5]->setValue(money(sum.realAmountTotal));
    }
    syncStatus();
    // Only the tablet table shows the hint; the cards and the landscape phone's table do not.
    if (isTabletLayout() && m_showsTable && !m_rows.isEmpty())
        scheduleTapCardDetailGuide(true, true);
}

// Updates the hidden view too, so it is right when the form switches. Loading and loaded come from
// the shared state, while the failure is taken from each view's own binding.
void SaleGoodsListPage::syncStatus() {
    const SaleGoodsState &st = holder().state();
    for (StatisticQueryStatusView *status : {m_cardStatus, m_tableStatus}) {
        if (!status)
            continue;
        // The cast holds because the constructor builds each status view around a
        // PagedListBinding.
        auto *binding = static_cast<PagedListBinding *>(status->child());
        status->setStatus(st.isLoaded, st.isLoading, m_rows.isEmpty(), binding->failure().has_value());
    }
}

// Loads through the binding on screen only. The rows arrive in the shared state, and sync() passes
// them on to both forms.
void SaleGoodsListPage::_fetchData() { (void)shownBinding()->load(); }

// Writes to the goods fields of both the filter card and the tablet header, so they agree
// whichever one is showing.
void SaleGoodsListPage::setGoodsText(const QString &text) {
    for (SearchTextField *f : {m_filterGoods, m_headerGoods})
        if (f)
            f->lineEdit()->setText(text);
}

void SaleGoodsListPage::_pickGoods() {
    QPointer<SaleGoodsListPage> self(this);
    showGoodsPicker(this, std::nullopt, [self](const std::optional<GoodsItem> &goods) {
        // Without a chosen goods the text, the query and the rows stay as they are.
        if (!self || !goods)
            return;
        self->setGoodsText(goods->name);
        // The bindings read this same object, so the name has to be in it before the load starts.
        self->m_query->insert(QStringLiteral("goods_name"), JsonValue(goods->name));
        self->_fetchData();
    });
}

void SaleGoodsListPage::_clearGoods() {
    setGoodsText(QString());
    // The key is removed rather than set to an empty text, so the query carries no goods filter.
    m_query->remove(QStringLiteral("goods_name"));
    _fetchData();
}

void SaleGoodsListPage::followForm(RecordsForm form, std::optional<RecordsForm> before) {
    const bool table = form != RecordsForm::cards;
    const bool tablet = form == RecordsForm::tabletTable;
    // True on the first call, when there is no earlier form. Going from the landscape table to the
    // tablet table also counts: the table stays, but the way a row is opened differs.
    const bool changed = !before || tablet != (*before == RecordsForm::tabletTable) || table != m_showsTable;
    // Set before sync() below, which checks it together with the tablet form to decide on the tap
    // hint.
    m_showsTable = table;
    // Set on each call, even when the form is unchanged, since the direction depends on the
    // phone's orientation and not on the table flag.
    m_fieldsLayout->setDirection(StatisticAdaptiveLayout::isLandscapePhone(this) ? QBoxLayout::LeftToRight
                                                                                  : QBoxLayout::TopToBottom);
    if (changed) {
        m_stack->setCurrentIndex(table ? 1 : 0);
        // The table's row tap (tablet) or its row action (landscape phone) follows the form.
        m_tableBinding->reread();
        sync();
    }
}
