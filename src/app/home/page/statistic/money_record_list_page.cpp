/*
 * Lists money records with buyer and time filters, as painted cards, as a landscape table or as a
 * tablet table under its own header. Config sets the wording, the colours and the repayment
 * layout, while Source delivers the rows, the totals and an optional buyer summary. The
 * constructor builds both filter areas and hands the frame callbacks that measure, paint, fill and
 * open rows. sync copies the source's rows into m_rows and updates the counters and summary chips
 * from the same state. Row callbacks work by index into m_rows, so they check the range before
 * reading it.
 */
#include "home/page/statistic/money_record_list_page.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

#include "common/sale_role_labels.h"
#include "data/repay_info.h"
#include "pages/frames/detail_frame.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/tap_card_detail_guide_mixin.h"
#include "widgets/time_selector_panel.h"

using namespace money_report;

namespace {

constexpr int kCardGap = 8;

// The chips of the buyer summary, wrapped at their fixed widths (spacing 8 both ways).
class ChipWrap : public QWidget {
public:
    explicit ChipWrap(QWidget *parent = nullptr) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    // Takes the chips as children and places them at once, then reports the changed size to the
    // surrounding layout. The list replaces the earlier one; deleting the earlier chips is left to
    // the caller.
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
    // Serves both measuring and placing, so the reported height agrees with the real rows. With
    // width 300 and chips 100, 120 and 140 wide, each 30 high, the second starts at 108 and the
    // third would start at 236 and end at 376, so it wraps to y = 38 and the total height is 68.
    int layoutFor(int width, bool apply) const {
        int x = 0, y = 0, rowH = 0;
        for (QWidget *c : m_chips) {
            const QSize s(c->minimumWidth(), c->sizeHint().height());
            // The test for x > 0 keeps a chip wider than the whole area on the current row, where
            // wrapping would only add an empty row above it.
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

// cardHeight and paintCard both take their content from here, which keeps the measured and the
// drawn card in step. In the repayment layout the note becomes a line under the tiles; otherwise
// it is a tile spanning two columns.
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
        // A payment method that is missing or zero gets no tile, whereas the table keeps its
        // column and prints the name for 0.
        if (row.payMethod.value_or(0) > 0)
            c.tiles << Tile{QStringLiteral("还款方式"), RepayItem::payMethodName(*row.payMethod), std::nullopt, std::nullopt, 1};
        if (!row.note.isEmpty())
            c.noteLine = QStringLiteral("备注：") + row.note;
    } else if (!row.note.isEmpty()) {
        c.tiles << Tile{QStringLiteral("备注"), row.note, std::nullopt, std::nullopt, 2};
    }
    return c;
}

// Gives seven columns in the repayment layout and six otherwise, in the order in which tableRow
// adds its cells.
QList<StatisticTableColumn> MoneyRecordListPage::tableColumns(const Config &config) {
    QList<StatisticTableColumn> columns{
        StatisticTableColumn::of(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
        StatisticTableColumn::of(QStringLiteral("买家"), 96),
        StatisticTableColumn::of(QStringLiteral("日期"), 132, false, StatisticColumnKind::date),
        StatisticTableColumn::of(config.tableAmountTitle, 84, true)};
    // Index 3 below is the amount column. A column inserted before it would need that index moved
    // as well.
    if (config.repayStyle) {
        // Every column of the repayment report is centred.
        columns[3].alignment = Qt::AlignCenter;
        columns << StatisticTableColumn::of(QStringLiteral("还款方式"), 100);
    }
    columns << StatisticTableColumn::of(QStringLiteral("操作人"), 88)
            << StatisticTableColumn::of(QStringLiteral("备注"), 100);
    return columns;
}

// The payment method cell is added under the same condition as its column; without that, the
// operator and note would slide under the wrong titles.
QList<StatisticTableCellData> MoneyRecordListPage::tableRow(const Config &config, const Row &row, int index) {
    QList<StatisticTableCellData> cells{cell(QString::number(index + 1)), cell(SaleRoleLabels::counterpartyNameNow(row.buyerName), std::nullopt, 700),
                                        cell(dateText(row.date)),
                                        cell(currency(row.amount), config.tableAmountColor, 700)};
    if (config.repayStyle)
        cells << cell(RepayItem::payMethodName(row.payMethod.value_or(0)));
    cells << cell(row.operatorName) << cell(orDash(row.note));
    return cells;
}

// The base class is initialised first, so it reads the title, object name and list before config
// and source are moved into the members.
MoneyRecordListPage::MoneyRecordListPage(Config config, Source source, const QVariant &argument, QWidget *parent)
    : ListFrame(config.title, config.objectName, source.list, parent), m_config(std::move(config)), m_source(std::move(source)) {
    m_guide = std::make_unique<TapCardDetailGuideMixin>(this);
    // The filter card: buyer field, time panel and (repayments) the buyer summary.
    BuyerFilterField *buyer = makeBuyerField(false);
    TimeSelectorPanel *time = makeTimePanel(false);
    // Only a source that offers a summary gets the chip area, so sync and summaryTexts test
    // m_summary before using it.
    if (m_source.summary) {
        auto *wrap = new ChipWrap;
        wrap->setObjectName(QStringLiteral("buyerSummary"));
        m_summary = wrap;
    }
    m_filter = new StatisticFilterCard(buyer, time, m_summary);
    // This also creates the count and page labels that sync writes to in every form, so it has to
    // happen before sync first runs.
    m_tabletHeader = buildTabletHeader();
    setList({.options = {.count = [this] { return int(m_rows.size()); }},
             .cardsName = QStringLiteral("reportCards"),
             .tableName = QStringLiteral("reportTable"),
             .cardHeight = [this](int item) { return cardHeight(item); },
             .paintCard = [this](QPainter *p, const QRect &rect, int item,
                                 const AppListView::RowState &st) { paintCard(p, rect, item, st.hovered || st.pressed); },
             .open = [this](int item) { openRow(item); },
             .fillTable = [this](StatisticTableArgs &args) { fillTable(args); },
             .compactHead = m_filter,
             .wideHead = m_tabletHeader,
             .layout = [](const QWidget *page, int w) {
                 // The form follows from the page and its width. Only the tablet table gets the
                 // wide header and the full width; cards and the landscape table are limited to
                 // 1120.
                 const Form form = PageMetrics::recordsForm(page, w);
                 const bool tablet = form == Form::tabletTable;
                 return Layout{.table = form != Form::cards,
                               .wideHead = tablet,
                               .padding = tablet ? QMargins(10, 6, 10, 8) : StatisticAdaptiveLayout::pagePadding(w, page),
                               .maxWidth = tablet ? std::nullopt : std::optional<int>(1120),
                               .textScale = DetailFrame::rowsTextScale(w)};
             },
             .start = [this, argument] { this->source().time().initialize(argument); }});
}

// The guide is disposed of in the destructor body, while the page's members still exist.
MoneyRecordListPage::~MoneyRecordListPage() {
    if (m_guide)
        m_guide->dispose();
}

// Reads the form back from what the frame currently shows, the reverse of the layout callback: no
// table means cards, and a table with the wide header means tablet.
MoneyRecordListPage::Form MoneyRecordListPage::form() const {
    if (!isTableShown())
        return Form::cards;
    return isWideHead() ? Form::tabletTable : Form::landscapeTable;
}

QWidget *MoneyRecordListPage::filterCard() const { return m_filter; }

QStringList MoneyRecordListPage::headerMetricTexts() const { return {m_countValue->text(), m_pageValue->text()}; }

QStringList MoneyRecordListPage::summaryTexts() const {
    QStringList out;
    // isVisibleTo asks whether the summary would show if the page did, so the answer does not
    // depend on the page being on screen.
    if (!m_summary || !m_summary->isVisibleTo(this))
        return out;
    for (QWidget *chip : m_summaryChips)
        out << chip->property("label").toString() + QLatin1Char(' ') + chip->property("value").toString();
    return out;
}

// The callbacks hold a guarded pointer and a copy of the config, so they can be called after the
// page is gone. The row builder returns no cells for an index outside the current rows.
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
        // The tap keeps only the index and looks the row up when it happens; openRow then checks
        // that the index still exists.
        return [self, i] {
            if (self)
                self->openRow(i);
        };
    };
    args.frozenColumnCount = 2;
    // On a tablet the first row carries the key for the tap guide. The landscape table offers a
    // detail action in each row instead.
    if (form() == Form::tabletTable) {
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

// Builds a second pair of filter controls beside those in the card, followed by the record count
// and page number. Both values are placeholders until sync fills them.
QWidget *MoneyRecordListPage::buildTabletHeader() {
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
    BuyerFilterField *buyer = makeBuyerField(true);
    QWidget *inner = filterRow(buyer, m_config.repayStyle ? 220 : 200, makeTimePanel(true), metrics);
    auto *card = new StatisticSurfaceCard(inner, QMargins(12, 8, 12, 8));
    card->setObjectName(QStringLiteral("tabletHeader"));
    return card;
}

// The rows are copied first because the count, the guide and the index checks all rely on m_rows.
void MoneyRecordListPage::sync() {
    m_rows = m_source.rows();
    // A first load that failed knows no count: "0" would claim an empty ledger.
    const bool unknown = m_rows.isEmpty() && m_source.list.failure();
    m_countValue->setText(unknown ? QStringLiteral("-") : QString::number(m_rows.size()));
    const ListTotals totals = m_source.list.totals();
    // The last page is raised to at least 1, so page 1 with a last page of 0 reads "1/1" and not
    // "1/0".
    m_pageValue->setText(unknown ? QStringLiteral("-")
                                 : QStringLiteral("%1/%2").arg(totals.curPage).arg(std::max<qint64>(totals.lastPage, 1)));
    if (m_summary) {
        // Shown only with a buyer chosen, and only in the card form.
        const bool shown = query().contains(QStringLiteral("buyer_id")) && form() == Form::cards;
        // Chips are rebuilt on each call. ChipWrap holds its own list of the same pointers, so
        // setChips must follow within this call even when no chips are to be shown, or it would
        // keep deleted ones.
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
        // Qt hides a widget when its parent changes, and setChips reparents each chip, so they
        // have to be shown again here.
        for (QWidget *chip : m_summaryChips)
            chip->show();
        m_summary->setVisible(shown);
    }
    // The guide points at the table's first row, so it is scheduled only in the tablet form and
    // with at least one row present.
    if (form() == Form::tabletTable && !m_rows.isEmpty())
        m_guide->scheduleTapCardDetailGuide(true, true);
}

// Does nothing for an index that no longer exists or when Config has no open handler.
void MoneyRecordListPage::openRow(int index) {
    if (index < 0 || index >= m_rows.size() || !m_config.open)
        return;
    m_config.open(this, m_rows.at(index));
}

// Adds up the parts that paintCard draws. For a narrow card 360 wide, the inner width is 342 and a
// tile is (342 - 8) / 2 = 167. The tiles get a gap of 8 above them, and a note adds another 8 plus
// one text line.
int MoneyRecordListPage::cardHeight(int item) const {
    if (item < 0 || item >= m_rows.size())
        return 0;
    const bool narrow = StatisticRecordCard::isNarrow(this);
    const CardContent c = cardContent(m_config, m_rows[item], item);
    const qreal w = cardList()->viewport()->width();
    const double s = StatisticRecordCard::textScale();
    const qreal pad = narrow ? 9 : 12;
    qreal h = StatisticRecordCard::height(c.card, w, narrow) - StatisticRecordCard::spaceBelow(narrow);
    h += 8 + tilesHeight(c.tiles, w - 2 * pad, (w - 2 * pad - 8) / 2, 8, s);
    if (!c.noteLine.isEmpty())
        h += 8 + QFontMetricsF(KitMetrics::font(12 * s)).height();
    // Rounding up comes before the gap is added, so the content is not cut and the gap stays a
    // whole 8 pixels.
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
    StatisticRecordCard::paint(p, box, c.card, cardList(), narrow, hovered);
    // Taking off the pad puts the tiles inside the card's bottom padding: a plain height of 70
    // with a pad of 9 gives head 61, and the tiles start at 69.
    const qreal head = StatisticRecordCard::height(c.card, box.width(), narrow) - StatisticRecordCard::spaceBelow(narrow) - pad;
    const qreal inner = box.width() - 2 * pad;
    const qreal tilesH = tilesHeight(c.tiles, inner, (inner - 8) / 2, 8, s);
    const QRectF tiles(box.left() + pad, box.top() + head + 8, inner, tilesH);
    paintTiles(p, tiles, c.tiles, (inner - 8) / 2, 8, 8, s, cardList());
    if (!c.noteLine.isEmpty()) {
        const QFont f = KitMetrics::font(12 * s);
        p->setFont(f);
        p->setPen(entityPalette(cardList()).mutedText);
        // The note stays on one line and is elided at the inner width, because cardHeight reserves
        // a single line for it.
        p->drawText(QRectF(tiles.left(), tiles.bottom() + 8, inner, QFontMetricsF(f).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(f).elidedText(c.noteLine, Qt::ElideRight, inner));
    }
}

