/*
 * Shows one money record in a header and the loans or prepayments it touched as rows below, in a
 * table or as painted cards. Config supplies the wording and colours, and its loan flag switches
 * the remainder colours, the state texts and the notes, so one class serves both kinds of record.
 * The constructor fills the header, puts the record's id in the query and gives the shell
 * callbacks for loading, counting, measuring and painting. The source keeps the loaded rows; the
 * page works on its copy in m_rows, refreshed by the first load and by the source's notifications.
 */
#include "home/page/statistic/money_record_detail_page.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "common/sale_role_labels.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/statistic_spreadsheet_list.h"

using namespace money_report;

// The order here must match the cells in tableRow: eight columns, and a ninth for the note when
// the record concerns loans.
QList<StatisticTableColumn> MoneyRecordDetailPage::tableColumns(const Config &config) {
    QList<StatisticTableColumn> columns{
        StatisticTableColumn::of(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
        StatisticTableColumn::of(QStringLiteral("买家"), 96),
        StatisticTableColumn::of(QStringLiteral("日期"), 132, false, StatisticColumnKind::date),
        StatisticTableColumn::of(config.amountTitle, 84, true),
        StatisticTableColumn::of(config.appliedTitle, 84, true),
        StatisticTableColumn::of(config.beforeTitle, 84, true),
        StatisticTableColumn::of(config.remainTitle, 84, true),
        StatisticTableColumn::of(QStringLiteral("操作人"), 88)};
    if (config.loan)
        columns << StatisticTableColumn::of(QStringLiteral("备注"), 100);
    return columns;
}

// Cells are matched to tableColumns by position, so both change together. index counts from zero
// and is printed from one.
QList<StatisticTableCellData> MoneyRecordDetailPage::tableRow(const Config &config, const Row &row, int index) {
    const bool closed = isClosed(row);
    // A loan that still owes is red; a prepayment used up is brown.
    QColor remainColor = kGreen;
    if (config.loan && !closed)
        remainColor = kDebtRed;
    else if (!config.loan && closed)
        remainColor = kBrown;
    // A settled loan and a prepayment with something left both keep the green chosen as the
    // starting colour.
    QList<StatisticTableCellData> cells{cell(QString::number(index + 1)),
                                        cell(SaleRoleLabels::counterpartyNameNow(row.buyerName), std::nullopt, 700),
                                        cell(dateText(row.date)),
                                        cell(currency(row.amount)),
                                        cell(currency(row.applied), config.appliedColor, 700),
                                        cell(currency(row.before)),
                                        cell(currency(row.remain), remainColor, 700),
                                        cell(row.operatorName)};
    if (config.loan)
        cells << cell(orDash(row.note));
    return cells;
}

// Gives four tiles in either mode. The first shows the remaining balance while there is one and a
// state text once the row is closed, so a paid loan reads "已还清" instead of a zero amount. dark
// affects only the background colour of the loan's first tile.
QList<Tile> MoneyRecordDetailPage::cardTiles(const Config &config, const Row &row, bool dark) {
    const bool closed = isClosed(row);
    Tile first;
    if (config.loan) {
        first = closed ? Tile{QStringLiteral("状态"), QStringLiteral("已还清"), kSeaGreen,
                              QColor::fromRgba(dark ? 0xFF1F3327 : 0xFFEAF6EF), 1}
                       : Tile{config.remainTitle, currency(row.remain), kDebtRed,
                              QColor::fromRgba(dark ? 0xFF3A2426 : 0xFFFFF1EF), 1};
    } else {
        first = closed ? Tile{QStringLiteral("状态"), QStringLiteral("已用完"), kBrown, std::nullopt, 1}
                       : Tile{config.remainTitle, currency(row.remain), kSeaGreen, std::nullopt, 1};
    }
    return {first,
            Tile{config.amountTitle, currency(row.amount), std::nullopt, std::nullopt, 1},
            Tile{config.appliedTitle, currency(row.applied), config.appliedCardColor, std::nullopt, 1},
            Tile{config.beforeTitle, currency(row.before), std::nullopt, std::nullopt, 1}};
}

// Returns three rows of two fields. The note is paired with an empty field to keep that shape, and
// an empty buyer or note gets a substitute text.
QList<QList<Field>> MoneyRecordDetailPage::compactFields(const Config &config, const Header &h) {
    Field buyer{QStringLiteral("买家"), h.buyerName.isEmpty() ? config.emptyBuyer : h.buyerName};
    buyer.weight = 600;
    Field date{QStringLiteral("日期"), dateText(h.date)};
    date.px = 14;
    if (config.firstRowSplit) {
        buyer.flex = 4;
        date.flex = 6;
    }
    Field op{QStringLiteral("操作人"), h.operatorName};
    op.weight = 600;
    Field amount{config.compactAmount, currency(h.amount), config.accent, 800};
    Field note{QStringLiteral("备注"), h.note.isEmpty() ? QStringLiteral("无") : h.note};
    note.weight = 500;
    note.maxLines = 2;
    return {{buyer, date}, {op, amount}, {note, Field{}}};
}

// Unlike the compact header, this one leaves the note out when it is blank after trimming, giving
// four fields instead of five. A note that is present gets flex 2.
QList<Field> MoneyRecordDetailPage::tabletFields(const Config &config, const Header &h) {
    QList<Field> fields{Field{QStringLiteral("买家"), orDash(h.buyerName)},
                        Field{config.tabletDate, orDash(dateText(h.date))},
                        Field{config.tabletAmount, currency(h.amount), config.accent},
                        Field{QStringLiteral("操作人"), orDash(h.operatorName)}};
    const QString note = h.note.trimmed();
    if (!note.isEmpty()) {
        Field f{QStringLiteral("备注"), note};
        f.flex = 2;
        fields << f;
    }
    return fields;
}

// The base class is initialised before the members, so it reads the title and object name from
// config before config is moved into m_config.
MoneyRecordDetailPage::MoneyRecordDetailPage(Config config, Source source, Header header, QWidget *parent)
    : ReportDetailShell(config.title, config.objectName, parent), m_config(std::move(config)), m_source(std::move(source)),
      m_header(std::move(header)) {
    setHeader(compactFields(m_config, m_header), tabletFields(m_config, m_header));
    // Rows an earlier visit left in the holder are another record's: none until this page asked.
    m_subscriptions << m_source.list.subscribe(this, [this] {
        if (m_asked)
            m_rows = m_source.rows();
    });
    // The id must be in the query before a load starts, because firstPage passes query() on. The
    // key comes from Config since the two kinds of record name it differently.
    query().insert(m_config.queryKey, m_header.id);
    const Config c = m_config;
    Rows content;
    content.list = m_source.list;
    content.options = {.firstPage =
                           [this] {
                               // The flag is set before the load is called, so a notification sent
                               // during the call already updates m_rows. The rows are then copied
                               // as soon as load returns its task, which can be before the task
                               // has finished; later changes arrive through the subscription.
                               m_asked = true;
                               QCoro::Task<bool> running = m_source.list.load(query());
                               m_rows = m_source.rows();
                               return running;
                           },
                       .ownRows = [this] { return m_asked; },
                       .count = [this] { return int(m_rows.size()); }};
    content.fillTable = [this, c](StatisticTableArgs &args) {
        // The builder holds a guarded pointer and its own copy of the config, so a call after the
        // page is gone returns no cells. An index beyond the current rows does the same.
        QPointer<MoneyRecordDetailPage> self(this);
        args.columns = tableColumns(c);
        args.rowBuilder = [self, c](int i) -> QList<StatisticTableCellData> {
            if (!self || i < 0 || i >= self->m_rows.size())
                return {};
            return tableRow(c, self->m_rows.at(i), i);
        };
        // An empty function means that the row has no tap action.
        args.rowTapBuilder = [](int) { return std::function<void()>(); };
        // The two frozen columns are the row number and the buyer.
        args.frozenColumnCount = 2;
    };
    content.cardHeight = [this](int item, qreal width, bool narrow) { return cardHeight(item, width, narrow); };
    content.paintCard = [this](QPainter *p, const QRectF &box, int item, bool narrow, bool) { paintCard(p, box, item, narrow); };
    setRows(std::move(content));
}

MoneyRecordDetailPage::~MoneyRecordDetailPage() = default;

// Does not check the index; cardHeight and paintCard both do so before calling it.
StatisticRecordCardData MoneyRecordDetailPage::cardOf(int item) const {
    const Row &r = m_rows[item];
    return StatisticRecordCardData{item + 1, SaleRoleLabels::counterpartyNameNow(r.buyerName), QStringLiteral("操作人：") + r.operatorName,
                                   StatisticRecordCardLine{dateText(r.date), std::nullopt, 12, 400}};
}

// Must add up the same parts as paintCard: head, tiles, then an optional note. For a narrow card
// 360 wide, inner is 360 - 18 = 342 and a tile is 342 / 2 - 4 = 167, so two tiles and the gap of 8
// fill the row exactly.
int MoneyRecordDetailPage::cardHeight(int item, qreal w, bool narrow) const {
    if (item < 0 || item >= m_rows.size())
        return 0;
    const Row &r = m_rows[item];
    const double s = StatisticRecordCard::textScale();
    const qreal inner = w - 2 * (narrow ? 9 : 12);
    qreal h = StatisticRecordCard::height(cardOf(item), w, narrow) - StatisticRecordCard::spaceBelow(narrow);
    // Passing false for dark is enough here, since it changes a colour and not the tiles' texts or
    // spans.
    h += 8 + tilesHeight(cardTiles(m_config, r, false), inner, inner / 2 - 4, 6, s);
    if (m_config.loan && !r.note.isEmpty())
        h += 6 + 2 * QFontMetricsF(KitMetrics::font(12 * s)).height();
    // Rounded up so that a fractional height does not cut off the last line.
    return int(std::ceil(h));
}

void MoneyRecordDetailPage::paintCard(QPainter *p, const QRectF &box, int item, bool narrow) const {
    if (item < 0 || item >= m_rows.size())
        return;
    const Row &r = m_rows[item];
    const StatisticRecordCardData card = cardOf(item);
    const double s = StatisticRecordCard::textScale();
    const qreal pad = narrow ? 9 : 12;
    StatisticRecordCard::paint(p, box, card, cardList(), narrow);
    // The head ends above the card's bottom padding. With a plain card height of 70 and a pad of
    // 9, head is 61 and the tiles start at 69; the measured height of 78 plus the tiles leaves 9
    // below them.
    const qreal head = StatisticRecordCard::height(card, box.width(), narrow) - StatisticRecordCard::spaceBelow(narrow) - pad;
    const qreal inner = box.width() - 2 * pad;
    const QList<Tile> tiles = cardTiles(m_config, r, entityIsDark(cardList()));
    const qreal th = tilesHeight(tiles, inner, inner / 2 - 4, 6, s);
    const QRectF area(box.left() + pad, box.top() + head + 8, inner, th);
    paintTiles(p, area, tiles, inner / 2 - 4, 8, 6, s, cardList());
    if (m_config.loan && !r.note.isEmpty()) {
        const QFont f = KitMetrics::font(12 * s);
        p->setFont(f);
        p->setPen(entityPalette(cardList()).mutedText);
        // The note is shortened to about two lines before wrapping, matching the two lines
        // reserved in cardHeight. The 24 taken off leaves room for lines that break early at a
        // word: with inner 342 the limit is 660, not 684.
        const QString text = QFontMetricsF(f).elidedText(QStringLiteral("备注：") + r.note, Qt::ElideRight, inner * 2 - 24);
        p->drawText(QRectF(area.left(), area.bottom() + 6, inner, 2 * QFontMetricsF(f).height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}
