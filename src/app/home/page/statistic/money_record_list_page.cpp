#include "home/page/statistic/money_record_list_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "common/sale_role_labels.h"
#include "data/repay_info.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "provider/paged_list_binding.h"
#include "widgets/app_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/tap_card_detail_guide_mixin.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/time_selector_panel.h"

using namespace money_report;

namespace {

constexpr int kCardGap = 8;

// The chips of the buyer summary, wrapped at their fixed widths (spacing 8 both ways).
class ChipWrap : public QWidget {
public:
    explicit ChipWrap(QWidget *parent = nullptr) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    void setChips(const QList<QWidget *> &chips) {
        m_chips = chips;
        for (QWidget *c : chips)
            c->setParent(this);
        place();
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutFor(width, false); }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place() { layoutFor(width(), true); }
    int layoutFor(int width, bool apply) const {
        int x = 0, y = 0, rowH = 0;
        for (QWidget *c : m_chips) {
            const QSize s(c->minimumWidth(), c->sizeHint().height());
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += rowH + 8;
                rowH = 0;
            }
            if (apply)
                c->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 8;
            rowH = std::max(rowH, s.height());
        }
        return y + rowH;
    }
    QList<QWidget *> m_chips;
};

}  // namespace

MoneyRecordListPage::CardContent MoneyRecordListPage::cardContent(const Config &config, const Row &row, int index) {
    CardContent c;
    c.card.index = index + 1;
    c.card.title = SaleRoleLabels::counterpartyNameNow(row.buyerName);
    c.card.subtitle = QStringLiteral("操作人：") + row.operatorName;
    c.card.trailing = StatisticRecordCardLine{dateText(row.date), std::nullopt, 13, 400};
    c.card.tappable = true;
    c.card.showArrow = true;
    c.tiles << Tile{config.cardAmountLabel, currency(row.amount), config.cardAmountColor, std::nullopt, 1};
    if (config.repayStyle) {
        if (row.payMethod.value_or(0) > 0)
            c.tiles << Tile{QStringLiteral("还款方式"), RepayItem::payMethodName(*row.payMethod), std::nullopt, std::nullopt, 1};
        if (!row.note.isEmpty())
            c.noteLine = QStringLiteral("备注：") + row.note;
    } else if (!row.note.isEmpty()) {
        c.tiles << Tile{QStringLiteral("备注"), row.note, std::nullopt, std::nullopt, 2};
    }
    return c;
}

QList<StatisticTableColumn> MoneyRecordListPage::tableColumns(const Config &config) {
    QList<StatisticTableColumn> columns{column(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
                                        column(QStringLiteral("买家"), 96),
                                        column(QStringLiteral("日期"), 132, false, StatisticColumnKind::date),
                                        column(config.tableAmountTitle, 84, true)};
    if (config.repayStyle) {
        // Every column of the repayment report is centred.
        columns[3].alignment = Qt::AlignCenter;
        columns << column(QStringLiteral("还款方式"), 100);
    }
    columns << column(QStringLiteral("操作人"), 88) << column(QStringLiteral("备注"), 100);
    return columns;
}

QList<StatisticTableCellData> MoneyRecordListPage::tableRow(const Config &config, const Row &row, int index) {
    QList<StatisticTableCellData> cells{cell(QString::number(index + 1)), cell(SaleRoleLabels::counterpartyNameNow(row.buyerName), std::nullopt, 700),
                                        cell(dateText(row.date)),
                                        cell(currency(row.amount), config.tableAmountColor, 700)};
    if (config.repayStyle)
        cells << cell(RepayItem::payMethodName(row.payMethod.value_or(0)));
    cells << cell(row.operatorName) << cell(orDash(row.note));
    return cells;
}

MoneyRecordListPage::MoneyRecordListPage(Config config, Source source, const QVariant &argument, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_source(std::move(source)), m_argument(argument) {
    setObjectName(m_config.objectName);
    m_guide = std::make_unique<TapCardDetailGuideMixin>(this);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new MyAppBar(m_config.title);
    page->addWidget(m_appBar);
    m_buyerText = new TextController(QString(), this);

    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("reportCards"));
    useThinScrollBar(m_list);
    m_list->setRowInsets(0, kCardGap);
    m_list->setItemExtentBuilder([this](int item) { return cardHeight(item); });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        paintCard(p, rect.adjusted(0, 0, 0, -kCardGap), item, st.hovered || st.pressed);
    });
    connect(m_list, &AppListView::itemClicked, this, [this](int item) { openRow(item); });
    m_table = new StatisticSpreadsheetView;
    m_table->setObjectName(QStringLiteral("reportTable"));
    // Before the bindings', so they read the rows of this change.
    m_subscriptions << m_source.list.subscribe(this, [this] { sync(); });
    m_cardBinding = makeBinding(false);
    m_tableBinding = makeBinding(true);
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(m_cardBinding);
    m_stack->addWidget(m_tableBinding);

    // The filter card: buyer field, time panel and (repayments) the buyer summary.
    m_cardBuyer = new BuyerFilterField(m_buyerText, [this] { _pickBuyer(); }, [this] { _clearBuyer(); });
    m_cardTime = new TimeSelectorPanel(timeParams(false));
    if (m_source.summary) {
        auto *wrap = new ChipWrap;
        wrap->setObjectName(QStringLiteral("buyerSummary"));
        m_summary = wrap;
    }
    m_filter = new StatisticFilterCard(m_cardBuyer, m_cardTime, m_summary);
    m_tabletHeader = buildTabletHeader();

    m_column = new QWidget;
    auto *col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(m_filter);
    col->addWidget(m_tabletHeader);
    col->addWidget(stackHost, 1);
    m_body = new StatisticAdaptiveBody(m_column, 1120);
    m_bodyHost = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->addWidget(m_body);
    page->addWidget(m_bodyHost, 1);

    sync();
    QPointer<MoneyRecordListPage> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (self)
            self->_initializeTimeFilter();
    });
}

MoneyRecordListPage::~MoneyRecordListPage() {
    if (m_guide)
        m_guide->dispose();
}

PagedListBinding *MoneyRecordListPage::shownBinding() const {
    return m_form == Form::cards ? m_cardBinding : m_tableBinding;
}
BuyerFilterField *MoneyRecordListPage::buyerField() const {
    return m_form == Form::tabletTable ? m_headerBuyer : m_cardBuyer;
}
TimeSelectorPanel *MoneyRecordListPage::timePanel() const {
    return m_form == Form::tabletTable ? m_headerTime : m_cardTime;
}
QWidget *MoneyRecordListPage::filterCard() const { return m_filter; }

QStringList MoneyRecordListPage::headerMetricTexts() const { return {m_countValue->text(), m_pageValue->text()}; }

QStringList MoneyRecordListPage::summaryTexts() const {
    QStringList out;
    if (!m_summary || !m_summary->isVisibleTo(this))
        return out;
    for (QWidget *chip : m_summaryChips)
        out << chip->property("label").toString() + QLatin1Char(' ') + chip->property("value").toString();
    return out;
}

PagedListBinding *MoneyRecordListPage::makeBinding(bool table) {
    QPointer<MoneyRecordListPage> self(this);
    // Every load carries the page's own query. The binding is the page's child: the page outlives it.
    PagedListSource source = m_source.list.bind({.query = [this]() -> JsonValue & { return m_params; },
                                                 .count = [this] { return int(m_rows.size()); }});
    PagedListView view;
    if (table) {
        view = PagedListView::of(m_table, [self](StatisticTableArgs &args) {
            if (self)
                self->fillTable(args);
        });
    } else {
        view = PagedListView::of(m_list);
    }
    return new PagedListBinding(std::move(source), view,
                                {.pullToRefresh = true,
                                 .loadingView = [] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), false); },
                                 .emptyView = [] { return new EmptyView(EmptyType::data, QString(), false); }});
}

void MoneyRecordListPage::fillTable(StatisticTableArgs &args) {
    const Config config = m_config;
    QPointer<MoneyRecordListPage> self(this);
    args.columns = tableColumns(config);
    args.rowBuilder = [self, config](int i) -> QList<StatisticTableCellData> {
        if (!self || i < 0 || i >= self->m_rows.size())
            return {};
        return tableRow(config, self->m_rows.at(i), i);
    };
    args.rowTapBuilder = [self](int i) -> std::function<void()> {
        return [self, i] {
            if (self)
                self->openRow(i);
        };
    };
    args.frozenColumnCount = 2;
    if (m_form == Form::tabletTable) {
        args.firstRowKey = m_guide->tapCardGuideKey();
    } else {
        args.rowActions = [self](int i) -> QList<StatisticTableRowAction> {
            return {detailAction([self, i] {
                if (self)
                    self->openRow(i);
            })};
        };
    }
}

QWidget *MoneyRecordListPage::buildTabletHeader() {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_headerBuyer = new BuyerFilterField(m_buyerText, [this] { _pickBuyer(); }, [this] { _clearBuyer(); }, QMargins(), 36);
    m_headerBuyer->setMaximumWidth(m_config.repayStyle ? 220 : 200);
    row->addWidget(m_headerBuyer, 2);
    row->addSpacing(10);
    m_headerTime = new TimeSelectorPanel(timeParams(true));
    row->addWidget(m_headerTime, 5);
    row->addSpacing(12);
    auto *metrics = new QWidget;
    auto *m = new QHBoxLayout(metrics);
    m->setContentsMargins(0, 0, 0, 0);
    m->setSpacing(6);
    auto *divider = new QWidget;
    divider->setFixedSize(1, 20);
    divider->setObjectName(QStringLiteral("headerDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(entityPalette(this).outline.name(QColor::HexArgb)));
    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };
    auto *countLabel = new KitText(QStringLiteral("记录数"), 12, 400, muted);
    m_countValue = new KitText(QStringLiteral("0"), 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    auto *pageLabel = new KitText(QStringLiteral("分页"), 12, 400, muted);
    const QColor pageColor = m_config.pageColor;
    m_pageValue = new KitText(QStringLiteral("1/1"), 16, 700,
                              [pageColor](const QWidget *w) { return KitInk::readable(pageColor, entityPalette(w).surface); });
    for (KitText *v : {m_countValue, m_pageValue})
        v->setScaleDown(true);
    m->addStretch(1);
    m->addWidget(divider);
    m->addSpacing(10);
    m->addWidget(countLabel);
    m->addWidget(m_countValue);
    m->addSpacing(12);
    m->addWidget(pageLabel);
    m->addWidget(m_pageValue);
    row->addWidget(metrics, 3);
    auto *card = new StatisticSurfaceCard(inner, QMargins(12, 8, 12, 8));
    card->setObjectName(QStringLiteral("tabletHeader"));
    return card;
}

void MoneyRecordListPage::sync() {
    m_rows = m_source.rows();
    m_countValue->setText(QString::number(m_rows.size()));
    const ListTotals totals = m_source.list.totals();
    m_pageValue->setText(QStringLiteral("%1/%2").arg(totals.curPage).arg(std::max<qint64>(totals.lastPage, 1)));
    m_cardTime->setParams(timeParams(false));
    m_headerTime->setParams(timeParams(true));
    if (m_summary) {
        // Shown only with a buyer chosen, and only in the card form.
        const bool shown = m_params.contains(QStringLiteral("buyer_id")) && m_form == Form::cards;
        qDeleteAll(m_summaryChips);
        m_summaryChips.clear();
        if (shown) {
            for (const SummaryChip &c : m_source.summary()) {
                auto *chip = new StatisticMetricChip(c.label, c.value, c.color, std::nullopt, true);
                chip->setProperty("label", c.label);
                chip->setProperty("value", c.value);
                chip->setMinimumWidth(c.width);
                chip->setMaximumWidth(c.width);
                m_summaryChips << chip;
            }
        }
        static_cast<ChipWrap *>(m_summary)->setChips(m_summaryChips);
        for (QWidget *chip : m_summaryChips)
            chip->show();
        m_summary->setVisible(shown);
    }
    if (m_form == Form::tabletTable && !m_rows.isEmpty())
        m_guide->scheduleTapCardDetailGuide(true, true);
    m_list->viewport()->update();
}

void MoneyRecordListPage::_initializeTimeFilter() {
    if (m_initialized)
        return;
    m_source.list.time().initialize(m_argument);
    m_initialized = true;
    reload();
}

void MoneyRecordListPage::reload() { (void)shownBinding()->load(); }

TimeSelectorPanel::Params MoneyRecordListPage::timeParams(bool compact) {
    return m_source.list.time().panelParams([this](TimeFilterType t, qint64 s, qint64 e) { _handleTimeFilterChanged(t, s, e); }, compact);
}

void MoneyRecordListPage::_handleTimeFilterChanged(TimeFilterType type, qint64 start, qint64 end) {
    m_source.list.time().change(type, start, end);
    reload();
}

void MoneyRecordListPage::_pickBuyer() {
    std::optional<qint64> current;
    const JsonValue id = m_params.value(QStringLiteral("buyer_id"));
    if (id.isInt())
        current = id.toInt();
    QPointer<MoneyRecordListPage> self(this);
    showBuyerPicker(this, current, [self](const std::optional<BuyerItem> &buyer) {
        if (self && buyer)
            self->_selectBuyer(buyer->id, buyer->name);
    });
}

void MoneyRecordListPage::_selectBuyer(qint64 id, const QString &name) {
    m_buyerText->setText(name);
    m_params.insert(QStringLiteral("buyer_id"), id);
    sync();
    reload();
}

void MoneyRecordListPage::_clearBuyer() {
    m_buyerText->clear();
    m_params.remove(QStringLiteral("buyer_id"));
    sync();
    reload();
}

void MoneyRecordListPage::openRow(int index) {
    if (index < 0 || index >= m_rows.size() || !m_config.open)
        return;
    m_config.open(this, m_rows.at(index));
}

int MoneyRecordListPage::cardHeight(int item) const {
    if (item < 0 || item >= m_rows.size())
        return 0;
    const bool narrow = StatisticRecordCard::isNarrow(this);
    const CardContent c = cardContent(m_config, m_rows[item], item);
    const qreal w = m_list->viewport()->width();
    const double s = StatisticRecordCard::textScale();
    const qreal pad = narrow ? 9 : 12;
    qreal h = StatisticRecordCard::height(c.card, w, narrow) - StatisticRecordCard::spaceBelow(narrow);
    h += 8 + tilesHeight(c.tiles, w - 2 * pad, (w - 2 * pad - 8) / 2, 8, s);
    if (!c.noteLine.isEmpty())
        h += 8 + QFontMetricsF(KitMetrics::font(12 * s)).height();
    return int(std::ceil(h)) + kCardGap;
}

void MoneyRecordListPage::paintCard(QPainter *p, const QRect &rect, int item, bool hovered) const {
    if (item < 0 || item >= m_rows.size())
        return;
    const bool narrow = StatisticRecordCard::isNarrow(this);
    const CardContent c = cardContent(m_config, m_rows[item], item);
    const double s = StatisticRecordCard::textScale();
    const qreal pad = narrow ? 9 : 12;
    const QRectF box(rect);
    StatisticRecordCard::paint(p, box, c.card, m_list, narrow, hovered);
    const qreal head = StatisticRecordCard::height(c.card, box.width(), narrow) - StatisticRecordCard::spaceBelow(narrow) - pad;
    const qreal inner = box.width() - 2 * pad;
    const qreal tilesH = tilesHeight(c.tiles, inner, (inner - 8) / 2, 8, s);
    const QRectF tiles(box.left() + pad, box.top() + head + 8, inner, tilesH);
    paintTiles(p, tiles, c.tiles, (inner - 8) / 2, 8, 8, s, m_list);
    if (!c.noteLine.isEmpty()) {
        const QFont f = KitMetrics::font(12 * s);
        p->setFont(f);
        p->setPen(entityPalette(m_list).mutedText);
        p->drawText(QRectF(tiles.left(), tiles.bottom() + 8, inner, QFontMetricsF(f).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(f).elidedText(c.noteLine, Qt::ElideRight, inner));
    }
}

void MoneyRecordListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void MoneyRecordListPage::relayout() {
    const int w = width();
    const Form form = money_report::reportForm(this, w);
    const bool switched = !m_laidOut || form != m_form;
    m_form = form;
    m_laidOut = true;
    const bool tablet = form == Form::tabletTable;
    m_bodyHost->layout()->setContentsMargins(tablet ? QMargins(10, 6, 10, 8) : StatisticAdaptiveLayout::pagePadding(w, this));
    m_body->setMaxWidth(tablet ? std::nullopt : std::optional<int>(1120));
    TextScaleScope::setScale(m_column, money_report::reportTextScale(w));
    m_filter->setVisible(!tablet);
    m_tabletHeader->setVisible(tablet);
    m_stack->setCurrentWidget(form == Form::cards ? m_cardBinding : m_tableBinding);
    if (switched) {
        m_list->reloadRows();
        sync();
        m_tableBinding->reread();
    }
}

void MoneyRecordListPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
