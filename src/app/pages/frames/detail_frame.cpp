/*
 * Keeps a record's detail page in up to two bodies under one app bar: a compact one and, when the
 * description brings a tablet header, a second with that header in a card. setContent builds them
 * once; relayout, run on each resize, shows one and moves the single content widget into it.
 * setRows makes that content a stack of a card list and a table, each with its own binding over
 * the same list source, and starts the first load after a paint. Resizing only rereads the
 * bindings, it starts no load here.
 */
#include "pages/frames/detail_frame.h"

#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/metrics/settings_adaptive_layout.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/paged_list_binding.h"
#include "widgets/app_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_scale_scope.h"

namespace {
// The gap is part of a row's extent, not of the card: the extent builder adds it and the row
// painter takes it off again.
constexpr int kCardGap = 8;

// The box must have a QVBoxLayout, since setContent casts the layout of such a box to that type.
QWidget *slotWidget() {
    auto *w = new QWidget;
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    return w;
}
}  // namespace

double DetailFrame::rowsTextScale(int width) { return std::clamp(SettingsAdaptiveLayout::pageTextScale(width), 0.8, 1.32); }

// The host stays empty until setContent; resizes before that only reach the early return in
// relayout.
DetailFrame::DetailFrame(const Description &d, QWidget *parent)
    : QWidget(parent), m_textScale(d.textScale), m_landscape(d.landscape), m_tabletBody(d.tablet), m_column(d.column),
      m_compact(d.compactHeader), m_tablet(d.tabletHeader) {
    setObjectName(d.objectName);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new MyAppBar(d.title, d.centeredTitle, d.actions);
    page->addWidget(m_appBar);
    m_host = new QWidget;
    auto *host = new QVBoxLayout(m_host);
    host->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_host, 1);
}

DetailFrame::~DetailFrame() = default;

// The order matters: the rows are stored first because the callbacks and makeBinding read m_rows,
// both views exist before the bindings over them, and the stack is filled before setContent, whose
// relayout already picks a page from it.
void DetailFrame::setRows(Rows rows) {
    m_rows = std::move(rows);
    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("detailCards"));
    useThinScrollBar(m_list);
    if (m_rows.installCards) {
        m_rows.installCards(m_list);
    } else {
        m_list->setRowInsets(0, kCardGap);
        // A card 92 high gets a row of 100, and the painter below hands paintCard a box of 92
        // again, leaving the last 8 pixels bare.
        m_list->setItemExtentBuilder([this](int item) {
            return m_rows.cardHeight(item, m_list->viewport()->width(), StatisticRecordCard::isNarrow(this)) + kCardGap;
        });
        m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
            m_rows.paintCard(p, QRectF(rect.adjusted(0, 0, 0, -kCardGap)), item, StatisticRecordCard::isNarrow(this),
                          m_rows.openCard && (st.hovered || st.pressed));
        });
        if (m_rows.openCard)
            connect(m_list, &AppListView::itemClicked, this, [this](int item) { m_rows.openCard(item); });
    }
    m_table = new StatisticSpreadsheetView;
    m_table->setObjectName(QStringLiteral("detailTable"));
    m_subscriptions << m_rows.list.subscribe(this, [this] { rowsChanged(); });
    m_cardBinding = makeBinding(false);
    m_tableBinding = makeBinding(true);
    m_rowsStack = new QStackedWidget;
    m_rowsStack->addWidget(m_cardBinding);
    m_rowsStack->addWidget(m_tableBinding);
    setContent(m_rowsStack);

    QPointer<DetailFrame> self(this);
    // The binding is chosen when the callback runs, so the load goes to the form shown by then.
    // The pointer guards against a page closed before its first paint.
    FrameCallback::afterPaint(this, [self] {
        if (self)
            (void)self->shownBinding()->load();
    });
}

void DetailFrame::setContent(QWidget *content) {
    m_content = content;
    QWidget *compactContent = content;
    // With a tablet header the content is not placed here: both bodies get an empty slot, and
    // relayout puts the content into the one that shows.
    if (m_tablet) {
        m_barCard = new StatisticSurfaceCard(m_tablet, m_tabletBody.cardInsets);
        m_barCard->setObjectName(QStringLiteral("tabletSummary"));
        m_splitSlot = slotWidget();
        compactContent = m_splitSlot;
    }
    if (m_column) {
        m_columnHost = new QWidget;
        auto *column = new QVBoxLayout(m_columnHost);
        column->setSpacing(m_column->spacing);
        column->addWidget(m_compact);
        column->addWidget(compactContent, 1);
        m_compactBody = new StatisticAdaptiveBody(m_columnHost, m_column->cap);
    } else {
        // The split view beside or over the content as its width allows.
        m_scaffold = new StatisticDetailScaffold(new StatisticDetailSplitView(m_compact, compactContent));
        m_compactBody = m_scaffold;
    }
    if (m_tablet) {
        m_tabletHost = new QWidget;
        auto *outer = new QVBoxLayout(m_tabletHost);
        outer->setContentsMargins(m_tabletBody.insets);
        m_tabletColumn = m_tabletHost;
        // The scaled form puts the column one level deeper, inside an adaptive body; otherwise the
        // host is its own column. Either way m_tabletColumn has a QVBoxLayout, which the cast
        // below relies on.
        if (m_tabletBody.scaled) {
            m_tabletColumn = slotWidget();
            outer->addWidget(new StatisticAdaptiveBody(m_tabletColumn, std::nullopt));
        }
        auto *tablet = static_cast<QVBoxLayout *>(m_tabletColumn->layout());
        tablet->setSpacing(m_tabletBody.spacing);
        tablet->addWidget(m_barCard);
        m_tabletSlot = slotWidget();
        tablet->addWidget(m_tabletSlot, 1);
    }
    m_host->layout()->addWidget(m_compactBody);
    if (m_tabletHost)
        m_host->layout()->addWidget(m_tabletHost);
    // Makes the next relayout count as a form switch even when the form equals the initial value,
    // so followForm also runs for the first layout.
    m_laidOut = false;
    relayout();
}

// Repaints only; a changed count or extent needs rereadRows or a form switch.
void DetailFrame::rowsChanged() {
    if (m_list)
        m_list->viewport()->update();
}

// Needs setRows to have run, as both bindings are used unchecked. The hidden one is reread too,
// because a resize may show it without a load.
void DetailFrame::rereadRows() {
    m_cardBinding->reread();
    m_tableBinding->reread();
}

bool DetailFrame::showsTabletBody() const {
    return m_tabletHost &&
           (m_form == Form::tabletTable || (m_form == Form::landscapeTable && m_landscape == Landscape::tableUnderHeader));
}

PagedListBinding *DetailFrame::shownBinding() const {
    return m_form == Form::cards ? m_cardBinding : m_tableBinding;
}

QWidget *DetailFrame::tabletHeaderCard() const { return m_barCard; }

// Without a tablet header there is no tablet host, so this is the compact header in every form.
QWidget *DetailFrame::shownHeader() const { return showsTabletBody() ? m_barCard : m_compact; }

PagedListBinding *DetailFrame::makeBinding(bool table) {
    QPointer<DetailFrame> self(this);
    ListSourceOptions options = m_rows.options;
    // Returns a reference to m_params, so what a page changes through query() is seen by later
    // loads without a new binding.
    if (!options.query)
        options.query = [this]() -> JsonValue & { return m_params; };
    PagedListSource source = m_rows.list.bind(std::move(options));
    PagedListView view;
    if (table) {
        view = PagedListView::of(m_table, [self](StatisticTableArgs &args) {
            if (self)
                self->m_rows.fillTable(args);
        });
    } else if (m_rows.endRow) {
        QPointer<AppListView> list(m_list);
        view.widget = m_list;
        view.setItemCount = [list](int count) {
            // Ten records give eleven rows, the last being the end mark; an empty list stays at
            // zero so that no end mark stands alone.
            if (list)
                list->setItemCount(count > 0 ? count + 1 : 0);
        };
        // Swallows the paging state, so this list never learns of a further page to ask for.
        view.setPaging = [](bool, bool, std::function<void()>) {};
    } else {
        view = PagedListView::of(m_list);
    }
    // The table pulls to reload; the card list does not.
    PagedListBinding::Options states =
        m_rows.states ? m_rows.states(table)
                      : PagedListBinding::Options{
                            .pullToRefresh = table,
                            .compactEmpty = true,
                            .loadingView = [] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), true); },
                            .emptyView = [] { return new EmptyView(EmptyType::data, QString(), true); }};
    auto *binding = new PagedListBinding(std::move(source), view, std::move(states));
    binding->setObjectName(table ? QStringLiteral("tableBinding") : QStringLiteral("cardBinding"));
    return binding;
}

void DetailFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void DetailFrame::relayout() {
    if (!m_content)
        return;
    const int w = width();
    Form form = PageMetrics::recordsForm(this, w);
    // From here on a landscape phone that keeps its cards is treated as the cards form, in the
    // comparison with the old form and in followForm as well.
    if (form == Form::landscapeTable && m_landscape == Landscape::cards)
        form = Form::cards;
    const bool switched = !m_laidOut || form != m_form;
    m_form = form;
    m_laidOut = true;
    // The scale is set on the host, which leaves the app bar outside it.
    if (m_textScale)
        TextScaleScope::setScale(m_host, m_textScale(w));
    if (m_columnHost)
        m_columnHost->layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(w, this));
    if (m_tabletHost) {
        // A table under the tablet header on a landscape phone too (unless the page keeps its compact
        // header there), where the record's buyer, amount, date and note would otherwise be nowhere.
        const bool tablet = showsTabletBody();
        const bool landscape = form == Form::landscapeTable;
        m_tabletHost->layout()->setContentsMargins(landscape ? QMargins(6, 2, 6, 0) : m_tabletBody.insets);
        m_tabletColumn->layout()->setSpacing(landscape ? 4 : m_tabletBody.spacing);
        m_barCard->setInsets(landscape ? QMargins(12, 4, 12, 4) : m_tabletBody.cardInsets);
        QWidget *slot = tablet ? m_tabletSlot : m_splitSlot;
        // Adding to the new slot's layout takes the content out of the old one. Changing a
        // widget's parent hides it, hence the explicit show. On the first layout the content is in
        // neither slot, so this also places it initially.
        if (m_content->parentWidget() != slot) {
            slot->layout()->addWidget(m_content);
            m_content->show();
        }
        m_compactBody->setVisible(!tablet);
        m_tabletHost->setVisible(tablet);
    }
    // Null when a page gave its own widget to setContent instead of using setRows.
    if (m_rowsStack) {
        m_rowsStack->setCurrentWidget(form == Form::cards ? m_cardBinding : m_tableBinding);
        // The view coming up may have missed changes of width or count while hidden, so its
        // extents and both counts are read again; a resize within one form skips this.
        if (switched) {
            m_list->reloadRows();
            m_tableBinding->reread();
            m_cardBinding->reread();
        }
    }
    // Comes last, so an override finds the new form already laid out and visible.
    if (switched)
        followForm(form);
}

void DetailFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
