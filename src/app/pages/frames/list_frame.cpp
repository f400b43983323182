/*
 * Shows one paged record list in two interchangeable forms, cards and a table, and keeps the
 * filters that both forms query with. setList builds the two views with a binding each, then puts
 * off the first load until after a paint. Each resize goes through relayout, which asks the page's
 * layout function for the form and does nothing until setList has supplied one. Buyer and time
 * changes first write the shared query or the source's time range, then call virtual hooks whose
 * defaults end in a reload of the shown binding alone.
 */
#include "pages/frames/list_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/reports/statistic_status_views.h"
#include "widgets/empty_view.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {
const QString kBuyerKey = QStringLiteral("buyer_id");
}

PagedListBinding::Options ListFrame::reportStates() {
    return {.pullToRefresh = true,
            .loadingView = [] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), false); },
            .emptyView = [] { return new EmptyView(EmptyType::data, QString(), false); }};
}

ListFrame::ListFrame(const QString &title, const QString &objectName, ListSource source, QWidget *parent)
    : QWidget(parent), m_source(std::move(source)) {
    setObjectName(objectName);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new MyAppBar(title);
    page->addWidget(m_appBar);
    m_buyerText = new TextController(QString(), this);
}

ListFrame::~ListFrame() = default;

void ListFrame::setList(Description description) {
    m_description = std::move(description);
    // The parameter has been moved from by now, so everything below reads the stored copy.
    Description &d = m_description;
    if (d.cards) {
        m_list = d.cards;
    } else {
        m_list = new AppListView;
        useThinScrollBar(m_list);
        // The handler looks up `open` at click time and ignores the click when none is set. A list
        // supplied by the page gets no such connection and handles its own taps.
        connect(m_list, &AppListView::itemClicked, this, [this](int item) {
            if (m_description.open)
                m_description.open(item);
        });
    }
    m_list->setObjectName(d.cardsName);
    m_list->setRowInsets(d.cardInset, d.cardGap);
    m_list->setItemExtentBuilder(d.cardHeight);
    // The row's rect includes the gap, so a row 100 high with a gap of 8 hands the page a card
    // rect 92 high. Heights from `cardHeight` therefore have to count the gap too.
    m_list->setRowPainter([paint = d.paintCard, gap = d.cardGap](QPainter *p, const QRect &rect, int item,
                                                                 const AppListView::RowState &st) {
        paint(p, rect.adjusted(0, 0, 0, -gap), item, st);
    });
    m_table = new StatisticSpreadsheetView;
    m_table->setObjectName(d.tableName);
    // Before the bindings', so they read the rows of this change.
    m_subscriptions << m_source.subscribe(this, [this] {
        sourceChanged();
        refreshTimePanels();
        // Cards are painted from the page's rows instead of being widgets, so changed data shows
        // only after the viewport repaints.
        m_list->viewport()->update();
    });
    m_cardBinding = makeBinding(false);
    m_tableBinding = makeBinding(true);
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(m_cardBinding);
    m_stack->addWidget(m_tableBinding);

    m_column = new QWidget;
    auto *col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    // Both heads sit in the column at once and relayout hides one of them. Either may be null.
    for (QWidget *head : {d.compactHead, d.wideHead})
        if (head)
            col->addWidget(head);
    col->addWidget(stackHost, 1);
    m_body = d.body ? d.body(m_column) : new StatisticAdaptiveBody(m_column, 1120);
    m_bodyHost = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->addWidget(m_body);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_bodyHost, 1);

    // This reaches the page's virtual sync() from within setList, so whatever sync() reads must
    // exist before setList is called.
    refresh();
    QPointer<ListFrame> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (self)
            self->begin();
    });
}

// Runs `start` before the load, so a time range set there already applies to page 1. A second call
// returns early and loads nothing.
void ListFrame::begin() {
    if (m_started)
        return;
    if (m_description.start)
        m_description.start();
    m_started = true;
    reload();
}

PagedListBinding *ListFrame::makeBinding(bool table) {
    // A copy, because it is moved into the source below and the description's options are needed
    // again for the other binding.
    ListSourceOptions options = m_description.options;
    // Both bindings get a reference to the same m_query, so a buyer picked in one form also
    // filters the other.
    if (!options.query)
        options.query = [this]() -> JsonValue & { return m_query; };
    // The binding is the frame's child: the frame outlives it.
    PagedListSource source = m_source.bind(std::move(options));
    PagedListView view;
    if (table) {
        QPointer<ListFrame> self(this);
        view = PagedListView::of(m_table, [self](StatisticTableArgs &args) {
            if (self && self->m_description.fillTable)
                self->m_description.fillTable(args);
        });
    } else {
        // A card view with a widget of its own replaces the standard one built on m_list.
        view = m_description.cardView.widget ? m_description.cardView : PagedListView::of(m_list);
    }
    auto *binding = new PagedListBinding(std::move(source), view, table ? m_description.tableStates : m_description.cardStates);
    binding->setObjectName(table ? QStringLiteral("tableBinding") : QStringLiteral("cardBinding"));
    return binding;
}

PagedListBinding *ListFrame::shownBinding() const { return m_layout.table ? m_tableBinding : m_cardBinding; }

// Matches on the head flag stored when the field was made, and returns null if none was made for
// the shown head.
BuyerFilterField *ListFrame::buyerField() const {
    for (const auto &[field, wide] : m_buyerFields)
        if (wide == m_layout.wideHead)
            return field;
    return nullptr;
}

TimeSelectorPanel *ListFrame::timePanel() const {
    for (const auto &[panel, wide] : m_timePanels)
        if (wide == m_layout.wideHead)
            return panel;
    return nullptr;
}

// Every field shares m_buyerText, so setting that text once updates the fields of both heads.
BuyerFilterField *ListFrame::makeBuyerField(bool wide) {
    auto *field = wide ? new BuyerFilterField(m_buyerText, [this] { _pickBuyer(); }, [this] { _clearBuyer(); }, QMargins(), 36)
                       : new BuyerFilterField(m_buyerText, [this] { _pickBuyer(); }, [this] { _clearBuyer(); });
    m_buyerFields.append({field, wide});
    return field;
}

TimeSelectorPanel *ListFrame::makeTimePanel(bool wide) {
    auto *panel = new TimeSelectorPanel(timeParams(wide));
    m_timePanels.append({panel, wide});
    return panel;
}

// The stretches share what is left after the 22 pixels of spacing as 2:5:3. A row 1022 wide would
// give 200, 500 and 300, before the buyer cap and the widgets' own size limits apply.
QWidget *ListFrame::filterRow(BuyerFilterField *buyer, int buyerWidth, TimeSelectorPanel *time, QWidget *metrics) {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buyer->setMaximumWidth(buyerWidth);
    row->addWidget(buyer, 2);
    row->addSpacing(10);
    row->addWidget(time, 5);
    row->addSpacing(12);
    row->addWidget(metrics, 3);
    return inner;
}

TimeSelectorPanel::Params ListFrame::timeParams(bool wide) {
    return m_source.time().panelParams(
        [this](TimeFilterType t, qint64 s, qint64 e) { _handleTimeFilterChanged(t, s, e); }, wide);
}

// Hidden panels are updated too, so a head that appears after a resize shows the current range.
void ListFrame::refreshTimePanels() {
    for (const auto &[panel, wide] : m_timePanels)
        panel->setParams(timeParams(wide));
}

void ListFrame::refresh() {
    sync();
    refreshTimePanels();
    m_list->viewport()->update();
}

void ListFrame::reload() { (void)shownBinding()->load(); }

void ListFrame::_pickBuyer() {
    std::optional<qint64> current;
    const JsonValue id = m_query.value(kBuyerKey);
    // Without an integer id in the query the picker opens with no current buyer.
    if (id.isInt())
        current = id.toInt();
    QPointer<ListFrame> self(this);
    showBuyerPicker(this, current, [self](const std::optional<BuyerItem> &buyer) {
        // A picker that returns no buyer leaves the filter as it was.
        if (self && buyer)
            self->_selectBuyer(buyer->id, buyer->name);
    });
}

void ListFrame::_selectBuyer(qint64 id, const QString &name) {
    m_buyerText->setText(name);
    // The query must hold the id before buyerChanged(), whose default reloads with it.
    m_query.insert(kBuyerKey, id);
    buyerChanged();
}

void ListFrame::_clearBuyer() {
    m_buyerText->clear();
    m_query.remove(kBuyerKey);
    buyerChanged();
}

void ListFrame::_handleTimeFilterChanged(TimeFilterType type, qint64 start, qint64 end) {
    m_source.time().change(type, start, end);
    timeChanged();
}

void ListFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void ListFrame::relayout() {
    if (!m_description.layout)
        return;
    const Layout layout = m_description.layout(this, width());
    // Only a change of list form or head counts as a switch; new paddings alone do not. The first
    // pass counts even when its result equals the defaults of m_layout.
    const bool switched = !m_laidOut || layout.table != m_layout.table || layout.wideHead != m_layout.wideHead;
    // Stored before refresh() and the hooks below, so that sync() and shownBinding() already see
    // the new form.
    m_layout = layout;
    m_laidOut = true;
    m_bodyHost->layout()->setContentsMargins(layout.padding);
    m_column->layout()->setContentsMargins(layout.inner);
    m_column->layout()->setSpacing(layout.spacing);
    m_body->setMaxWidth(layout.maxWidth);
    if (layout.textScale)
        TextScaleScope::setScale(m_column, *layout.textScale);
    if (m_description.compactHead)
        m_description.compactHead->setVisible(!layout.wideHead);
    if (m_description.wideHead)
        m_description.wideHead->setVisible(layout.wideHead);
    m_stack->setCurrentWidget(layout.table ? m_tableBinding : m_cardBinding);
    if (switched) {
        m_list->reloadRows();
        refresh();
        m_cardBinding->reread();
        m_tableBinding->reread();
    }
    layoutChanged(switched);
}

void ListFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
