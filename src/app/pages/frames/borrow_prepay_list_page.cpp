/*
 * Shows a paged list of loans or, when `prepay` is true, of prepayments, as swipeable cards on
 * narrow pages and as a table where the tablet layout applies, and deletes single records. The
 * source handed in at construction supplies the rows and totals; sync() copies them into m_rows
 * and m_totals, and cards, table and both sets of totals are drawn from these copies. The source's
 * holder is shared, so loadFirstPage() has to succeed once and set m_ownLoaded before its rows and
 * totals count as this page's. A delete goes from the dialog through m_write, which admits one at
 * a time, and ends in a reload of the list on show.
 */
#include "pages/frames/borrow_prepay_list_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "common/sale_role_labels.h"
#include "data/money_write.h"
#include "pages/metrics/borrow_adaptive_body.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "pages/parts/borrow_prepay_surface_card.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "pages/metrics/prepay_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "home/provider/home_provider.h"
#include "provider/paged_list_binding.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "util/mo_date_utils.h"
#include "util/money_text.h"
#include "util/string_extension.h"
#include "widgets/app_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

namespace {

// Written as ARGB with full opacity, since fromRgba() keeps the alpha byte.
const QColor kDeleteRed = QColor::fromRgba(0xFFC75146);

// The one formatter for amounts here, so card chips, table cells and totals write a sum in the
// same form.
QString money(Decimal d) { return MoneyText::yuan(d); }

// The labels and inks of the three amounts: A, D, R.
struct AmountLook {
    // Serves twice: as the heading of the amount's table column and as the small line above the
    // value on a card.
    QString label;
    KitInk::Role ink;
    // Read by the table only, where true gives weight 700; the cards draw the three values at 800
    // whatever it says.
    bool bold;
};
// The order is fixed: amount, settled, remain. The table columns, table cells and card chips take
// the entries by index 0 to 2 and pair them with the Row fields in that order, so a change of
// order here would put a label over the wrong sum.
QList<AmountLook> amountLooks(bool prepay) {
    if (prepay)
        return {{QStringLiteral("预存"), KitInk::Role::paid, true}, {QStringLiteral("已取"), KitInk::Role::drawn, false},
                {QStringLiteral("剩余"), KitInk::Role::remaining, true}};
    return {{QStringLiteral("借款"), KitInk::Role::loan, true}, {QStringLiteral("已还"), KitInk::Role::paid, false},
            {QStringLiteral("剩余"), KitInk::Role::remaining, true}};
}

// The total of the list: prepayments in their green, loans in the loans' blue.
KitInk::Role totalInk(bool prepay) { return prepay ? KitInk::Role::settled : KitInk::Role::loan; }

// One metric of the side panel: a bordered box, the label at the left, the value at the right.
class MetricChip : public QWidget {
public:
    // `ellipsis` picks how a value is set: true gives size 12 at weight 700 without scaling down,
    // false gives 13 at 800 with scaling down. The panel passes true for loans and false for
    // prepayments.
    MetricChip(std::function<QColor(const QWidget *)> background, std::function<QColor(const QWidget *)> valueColor,
               bool ellipsis)
        : m_background(std::move(background)), m_valueColor(std::move(valueColor)), m_ellipsis(ellipsis) {
        setFixedHeight(36);
        label = new KitText(QString(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
        // The colour function gets the chip and not the text widget, so it looks up the palette
        // for the same widget that the background is painted for. Capturing `this` holds because
        // the text is a child of the chip and goes with it.
        value = new KitText(QString(), ellipsis ? 12 : 13, ellipsis ? 700 : 800,
                            [this](const QWidget *) { return m_valueColor(this); }, this);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setScaleDown(!ellipsis);
    }
    KitText *label;
    KitText *value;

protected:
    // The label takes its natural width but at most half the chip, and the value gets the rest up
    // to 10 px from the right edge. With a width of 160 and a label of 40, the label spans 10 to
    // 50 and the value 54 to 150, so 4 px lie between them.
    void resizeEvent(QResizeEvent *) override {
        const int lw = std::min(width() / 2, label->sizeHint().width());
        label->setGeometry(10, 0, lw, height());
        value->setGeometry(14 + lw, 0, width() - 24 - lw, height());
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the centre of the 1 px pen inside the widget; on the bare
        // rect() the outer half of the outline would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, m_background(this));
        p.setPen(QPen(entityPalette(this).outline, 1));
        p.drawPath(path);
    }

private:
    std::function<QColor(const QWidget *)> m_background;
    std::function<QColor(const QWidget *)> m_valueColor;
    bool m_ellipsis;
};

// The delete action's icon: an outlined bin, lid, handle and body with two ribs.
void paintBin(QPainter *p, const QRectF &box, const QColor &color) {
    const QRectF b = box.adjusted(box.width() * 0.2, box.height() * 0.15, -box.width() * 0.2, -box.height() * 0.1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The stroke is a twelfth of the box width but not under 1.2, so a box 12 wide gets 1.2 and
    // not 1.0, while one 24 wide gets 2.
    p->setPen(QPen(color, std::max<qreal>(1.2, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    const qreal lid = b.top() + b.height() * 0.18;
    p->drawLine(QPointF(b.left(), lid), QPointF(b.right(), lid));
    p->drawLine(QPointF(b.center().x() - b.width() * 0.18, b.top()), QPointF(b.center().x() + b.width() * 0.18, b.top()));
    p->drawRoundedRect(QRectF(b.left() + b.width() * 0.1, lid, b.width() * 0.8, b.bottom() - lid), 2, 2);
    for (qreal f : {0.4, 0.6})
        p->drawLine(QPointF(b.left() + b.width() * f, lid + b.height() * 0.15), QPointF(b.left() + b.width() * f, b.bottom() - b.height() * 0.12));
    p->restore();
}

}  // namespace

// Turns the raw fields of a loan or a prepayment into the one Row shape that cards and table
// share. A blank name is replaced by the counterparty label, and an amount that does not parse
// becomes the default Decimal instead of stopping the row.
BorrowPrepayListPage::Row BorrowPrepayListPage::rowFrom(qint64 id, qint64 date, const QString &buyerName,
                                                        const QString &amount, const QString &remain,
                                                        const QString &settled, const QString &note,
                                                        const QString &operatorName) {
    Row r;
    r.id = id;
    r.name = buyerName.trimmed().isEmpty() ? SaleRoleLabels::counterpartyNameNow(buyerName) : buyerName.trimmed();
    r.dateText = MoDateUtils::serverDateText(date);
    r.amount = Decimal::parse(amount).value_or(Decimal());
    r.remain = Decimal::parse(remain).value_or(Decimal());
    r.settled = Decimal::parse(settled).value_or(Decimal());
    r.note = note;
    r.operatorName = StringExtension::orDash(operatorName);
    // Derived from the parsed remainder and not from a status sent along. A remainder below zero
    // counts as closed too, as does one whose text did not parse, since that was replaced by the
    // very value compared with here.
    r.closed = r.remain <= Decimal();
    return r;
}

QString BorrowPrepayListPage::statusText(bool prepay, bool closed) {
    if (prepay)
        return closed ? QStringLiteral("已用完") : QStringLiteral("可用");
    return closed ? QStringLiteral("已结清") : QStringLiteral("未结清");
}

// The roles cross over between the two kinds: the `settled` ink marks a loan that is paid off but
// a prepayment that still has money in it. A used-up prepayment takes the `drawn` ink and an open
// loan the amber one.
QColor BorrowPrepayListPage::statusColor(bool prepay, bool closed) {
    if (prepay)
        return KitInk::color(closed ? KitInk::Role::drawn : KitInk::Role::settled);
    return KitInk::color(closed ? KitInk::Role::settled : KitInk::Role::amber);
}

// The base class is initialised before the members, so it reads source.list before `source` is
// moved into m_source. From there on the parameter is moved from and the code uses m_source.
BorrowPrepayListPage::BorrowPrepayListPage(bool prepay, Source source, const QVariant &argument, QWidget *parent)
    : ListFrame(prepay ? QStringLiteral("预存款列表") : QStringLiteral("借款列表"), QString(), source.list, parent),
      m_prepay(prepay),
      m_source(std::move(source)) {
    // Both heads are built up front, whichever layout shows first; each registers its own pair of
    // value texts, and sync() fills both pairs.
    QWidget *sidePanel = buildSidePanel();
    QWidget *tabletHeader = buildCompactTabletHeader();
    PagedListBinding::Options states{
        .pullToRefresh = true,
        .refreshDisplacement = 40,
        .loadingView = [] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), false); },
        .emptyView = [prepay] { return new EmptyView(EmptyType::data, QStringLiteral("暂无数据"), prepay); }};
    // The table pulls through its own refresh.
    PagedListBinding::Options tableStates = states;
    // Changed on a copy, so the cards keep their pull gesture. With it left on for the table, two
    // refresh mechanisms would sit on the same view.
    tableStates.pullToRefresh = false;
    tableStates.emptyView = [] { return new EmptyView(EmptyType::data, QStringLiteral("暂无数据"), false); };
    // The holder is shared with a buyer's tabs: its rows are this page's once its own first page
    // answered.
    setList({.options = {.firstPage = [this] { return loadFirstPage(); },
                         .ownRows = [this] { return m_ownLoaded; },
                         .count = [this] { return int(m_rows.size()); },
                         .loaded = [this] { return m_ownLoaded; }},
             .cardsName = prepay ? QStringLiteral("prepayCards") : QStringLiteral("borrowCards"),
             .tableName = prepay ? QStringLiteral("prepayTable") : QStringLiteral("borrowTable"),
             .cardInset = 1,
             .cardHeight = [this](int item) { return cardHeight(item); },
             .paintCard = [this](QPainter *p, const QRect &rect, int item,
                                 const AppListView::RowState &st) { paintCard(p, rect, item, st.pressed); },
             .fillTable = [this](StatisticTableArgs &args) { fillTable(args); },
             // The prepayment list's empty view is compact on phones.
             .cardStates = states,
             .tableStates = tableStates,
             .compactHead = sidePanel,
             .wideHead = tabletHeader,
             .layout = [prepay](const QWidget *page, int w) {
                 // Worked out from the page and the width it is given, so table, wide head,
                 // padding and width cap switch together. Only the narrow layout is capped, at
                 // 1120; the table may use the whole width.
                 const bool tablet = BorrowAdaptiveLayout::useTabletListLayout(page, w);
                 // These margins last only for the tablet layout; a narrow page replaces them with
                 // the padding of its own kind.
                 QMargins pad(10, 6, 10, 8);
                 if (!tablet)
                     pad = prepay ? PrepayAdaptiveLayout::pagePadding(w) : SettingsAdaptiveLayout::pagePadding(w);
                 return Layout{.table = tablet,
                               .wideHead = tablet,
                               .padding = pad,
                               .spacing = 6,
                               .maxWidth = tablet ? std::nullopt : std::optional<int>(1120),
                               .textScale = prepay ? MainAdaptiveLayout::pageTextScale(w)
                                                   : SettingsAdaptiveLayout::pageTextScale(w)};
             },
             .body = [prepay](QWidget *column) -> CappedWidthBody * {
                 if (prepay)
                     return new PrepayAdaptiveBody(column, 1120);
                 return new BorrowAdaptiveBody(column, 1120);
             },
             // Without a range in the argument: this year; the loan list keeps the range an
             // earlier visit left in its holder.
             .start = [this, argument, prepay] { this->source().time().initialize(argument, prepay); }});
    cardList()->setSwipeActions([this](int item) -> QList<SwipeAction> {
        if (item < 0 || item >= m_rows.size())
            return {};
        // The row is copied into the action. A reload may replace m_rows while the swipe is open,
        // and an index kept instead could then point to another record.
        const Row row = m_rows.at(item);
        QPointer<BorrowPrepayListPage> self(this);
        return {SwipeAction{QStringLiteral("删除"), kDeleteRed,
                            [self, row](int) {
                                if (self) {
                                    self->cardList()->closeSwipe();
                                    self->_showDeleteDialog(row);
                                }
                            },
                            80, 18}};
    });
}

BorrowPrepayListPage::~BorrowPrepayListPage() = default;

BaseDialog *BorrowPrepayListPage::deleteDialog() const { return m_deleteDialog; }

// Returns the texts of the head that belongs to the current layout, count first and total second,
// just as sync() wrote them.
QStringList BorrowPrepayListPage::metricTexts() const {
    const QList<KitText *> &m = isTabletLayout() ? m_headerMetrics : m_sideMetrics;
    QStringList out;
    for (KitText *t : m)
        out << t->text();
    return out;
}

// Nine columns, matched by position with the nine cells of tableRow(); a column added, dropped or
// moved here needs the same change there.
QList<StatisticTableColumn> BorrowPrepayListPage::tableColumns(bool prepay) {
    const QList<AmountLook> looks = amountLooks(prepay);
    return {StatisticTableColumn::of(QStringLiteral("序号"), 44, false),
            StatisticTableColumn::of(QStringLiteral("买家"), 96, false),
            StatisticTableColumn::of(QStringLiteral("日期"), 132, false),
            StatisticTableColumn::of(QStringLiteral("状态"), 72, false),
            StatisticTableColumn::of(looks[0].label, 88, true),
            StatisticTableColumn::of(looks[1].label, 88, true),
            StatisticTableColumn::of(looks[2].label, 88, true),
            StatisticTableColumn::of(QStringLiteral("操作人"), 88, false),
            StatisticTableColumn::of(QStringLiteral("备注"), 100, false)};
}

// `index` counts from 0 and is shown from 1. Cells without a colour or weight leave that field
// empty, and an empty note becomes "-", so the cell is not blank.
QList<StatisticTableCellData> BorrowPrepayListPage::tableRow(bool prepay, const Row &r, int index) {
    const QList<AmountLook> looks = amountLooks(prepay);
    const auto cell = [](const QString &text, std::optional<QColor> color = {}, std::optional<int> weight = {}) {
        StatisticTableCellData d;
        d.text = text;
        d.color = color;
        d.fontWeight = weight;
        return d;
    };
    const auto weightOf = [](bool bold) { return bold ? std::optional<int>(700) : std::nullopt; };
    return {cell(QString::number(index + 1)),
            cell(r.name, {}, 700),
            cell(r.dateText),
            cell(statusText(prepay, r.closed), statusColor(prepay, r.closed), 600),
            cell(money(r.amount), KitInk::color(looks[0].ink), weightOf(looks[0].bold)),
            cell(money(r.settled), KitInk::color(looks[1].ink), weightOf(looks[1].bold)),
            cell(money(r.remain), KitInk::color(looks[2].ink), weightOf(looks[2].bold)),
            cell(r.operatorName),
            cell(r.note.isEmpty() ? QStringLiteral("-") : r.note)};
}

// The callbacks are kept by the table arguments and may run later, so each of them that needs the
// page holds a QPointer and checks it. They also check the index against m_rows at the time of the
// call, because the rows may have changed since the arguments were filled; outside the range they
// return an empty list.
void BorrowPrepayListPage::fillTable(StatisticTableArgs &args) {
    const bool prepay = m_prepay;
    QPointer<BorrowPrepayListPage> guard(this);
    args.columns = tableColumns(prepay);
    args.rowBuilder = [guard, prepay](int i) -> QList<StatisticTableCellData> {
        if (!guard || i < 0 || i >= guard->m_rows.size())
            return {};
        return tableRow(prepay, guard->m_rows.at(i), i);
    };
    // An empty function: table rows have no tap action, and deleting goes through the row actions.
    args.rowTapBuilder = [](int) { return std::function<void()>(); };
    args.rowActions = [guard](int i) -> QList<StatisticTableRowAction> {
        if (!guard || i < 0 || i >= guard->m_rows.size())
            return {};
        // Copied for the same reason as in the swipe action: the dialog must concern the record
        // that was tapped, even if the rows are reloaded in between.
        const Row row = guard->m_rows.at(i);
        StatisticTableRowAction del;
        del.label = QStringLiteral("删除");
        del.icon = paintBin;
        del.onTap = [guard, row] {
            if (guard)
                guard->_showDeleteDialog(row);
        };
        return {del};
    };
    // The position and the buyer's name stay in place while the other columns scroll sideways.
    args.frozenColumnCount = 2;
    // The capture lives in the lambda object and not in the coroutine's frame, so `guard` is read
    // before the co_await and no capture is touched after it. The task is held in a local, which
    // does live in the frame.
    args.onRefresh = [guard]() -> QCoro::Task<bool> {
        if (!guard)
            co_return false;
        QCoro::Task<bool> running = guard->loadFirstPage();
        co_return co_await std::move(running);
    };
}

QWidget *BorrowPrepayListPage::buildSidePanel() {
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(makeBuyerField(false));
    col->addWidget(makeTimePanel(false));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    const bool prepay = m_prepay;
    auto *count = new MetricChip([](const QWidget *w) { return entityPalette(w).softBackground; },
                                 [](const QWidget *w) { return entityPalette(w).strongText; }, !prepay);
    // One function gives both the chip's background and the colour that the ink is worked out
    // against. Were they set apart, a changed fill would leave the ink matched to the old one.
    const auto totalFill = [prepay](const QWidget *w) {
        const bool dark = entityIsDark(w);
        if (prepay)
            return QColor::fromRgba(dark ? 0xFF1F3327 : 0xFFEAF7EE);
        return QColor::fromRgba(dark ? 0xFF1F2A3A : 0xFFEEF3FB);
    };
    auto *total = new MetricChip(totalFill, [prepay, totalFill](const QWidget *w) {
        return KitInk::colorOn(totalInk(prepay), totalFill(w));
    }, !prepay);
    count->label->setText(prepay ? QStringLiteral("未取完") : QStringLiteral("未结清"));
    total->label->setText(prepay ? QStringLiteral("预存总额") : QStringLiteral("借款总额"));
    chips->addWidget(count, 1);
    chips->addWidget(total, 1);
    col->addLayout(chips);
    // Count first, total second: sync() and metricTexts() rely on this order, and the tablet
    // header registers its texts the same way.
    m_sideMetrics = {count->value, total->value};
    return new BorrowPrepaySurfaceCard(inner, QMargins(8, 8, 8, 8));
}

QWidget *BorrowPrepayListPage::buildCompactTabletHeader() {
    auto *totals = new QWidget;
    auto *t = new QHBoxLayout(totals);
    t->setContentsMargins(2, 0, 0, 0);
    t->setSpacing(6);
    auto *divider = new QWidget;
    divider->setFixedSize(1, 20);
    divider->setAutoFillBackground(true);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(withAlpha(entityPalette(this).outline, 0.75).name(QColor::HexArgb)));
    t->addStretch(1);
    t->addWidget(divider);
    t->addSpacing(12);
    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };
    const bool prepay = m_prepay;
    auto *countLabel = new KitText(prepay ? QStringLiteral("未取完") : QStringLiteral("未结清"), 13, 400, muted);
    auto *countValue = new KitText(QString(), 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    auto *totalLabel = new KitText(prepay ? QStringLiteral("预存总额") : QStringLiteral("借款总额"), 13, 400, muted);
    auto *totalValue = new KitText(QString(), 16, 700, [prepay](const QWidget *) { return KitInk::color(totalInk(prepay)); });
    // Both values may shrink, so a long sum stays within the room that the filter row leaves for
    // the totals.
    for (KitText *v : {countValue, totalValue})
        v->setScaleDown(true);
    t->addWidget(countLabel);
    t->addWidget(countValue);
    t->addSpacing(14);
    t->addWidget(totalLabel);
    t->addWidget(totalValue);
    m_headerMetrics = {countValue, totalValue};
    BuyerFilterField *buyer = makeBuyerField(true);
    return new BorrowPrepaySurfaceCard(filterRow(buyer, 200, makeTimePanel(true), totals), QMargins(12, 8, 12, 8));
}

// Refreshes the copies that painting, table and row actions index into, then writes the totals. It
// has to run after each change of the source, or the list would go on drawing old rows.
void BorrowPrepayListPage::sync() {
    m_rows = m_source.rows();
    m_totals = m_source.list.totals();
    // Until this page's own query answered, the shared holder's totals are another screen's;
    // after a failed first page there are none.
    const bool unknown = !m_ownLoaded || (m_rows.isEmpty() && m_source.list.failure());
    const QString count = unknown ? QStringLiteral("-") : m_totals.count + QStringLiteral(" 笔");
    const QString total = unknown ? QStringLiteral("-") : money(m_totals.amount);
    // The head that is not on show is written as well, so a change of layout needs no further
    // sync. The size check passes over a pair that has not been registered yet.
    for (const QList<KitText *> *m : {&m_sideMetrics, &m_headerMetrics}) {
        if (m->size() == 2) {
            m->at(0)->setText(count);
            m->at(1)->setText(total);
        }
    }
}

// The write is told first: if the holder was reset during a delete, this closes the dialog and
// ends the write, as no answer will come. The rows are copied afterwards.
void BorrowPrepayListPage::sourceChanged() {
    m_write.holderChanged();
    sync();
}

// Loads the first page for the current query and returns whether that worked, even if the page was
// destroyed meanwhile.
QCoro::Task<bool> BorrowPrepayListPage::loadFirstPage() {
    QPointer<BorrowPrepayListPage> self(this);
    QCoro::Task<bool> running = m_source.list.load(query());
    const bool ok = co_await std::move(running);
    // `self` is checked because the page may go away during the wait. The block runs for the first
    // success only; a failed load leaves m_ownLoaded false, so a later retry can still get here.
    if (ok && self && !self->m_ownLoaded) {
        self->m_ownLoaded = true;
        // A sync that ran during the load still saw m_ownLoaded as false and wrote "-", so the
        // totals are written again now that the flag is set.
        self->sync();
        // Both views count the rows now, the hidden one too.
        self->cardBinding()->reread();
        self->tableBinding()->reread();
    }
    co_return ok;
}

// Asks before deleting and leaves the dialog open until the outcome is known. While another delete
// is running, the request is dropped without a message.
void BorrowPrepayListPage::_showDeleteDialog(const Row &row) {
    if (m_write.isRunning())
        return;
    QPointer<BorrowPrepayListPage> self(this);
    // Only the id goes on into the callbacks, so the delete does not depend on where the row
    // stands in the list by then.
    const qint64 id = row.id;
    m_deleteDialog = KitDialogs::showConfirmUntilWritten(this, {.message = QStringLiteral("确定删除这条记录吗？")}, [self, id](BaseDialog *dialog) {
        // Checked again at the press, since the page may have gone or a delete may have begun
        // after the dialog was opened.
        if (!self || self->m_write.isRunning())
            return;
        QPointer<BaseDialog> shown(dialog);
        dialog->confirmButton()->setEnabled(false);
        // begin() has to come before remove(). If the outcome arrived within that call, its end()
        // would otherwise come first and the later begin() would mark a finished write as running,
        // which blocks further deletes. The second argument covers a reset of the holder, where
        // neither callback reports.
        self->m_write.begin(self->m_source.list.token(), [self, shown] {
            closeMoneyConfirm(shown);
            if (self)
                self->settleDelete();
        });
        const int sent = self->m_source.remove(
            JsonValue{{QStringLiteral("id"), id}},
            [self, shown] {
                // The holder has said "删除成功"; the dashboard reloads its totals, not the repay tab.
                if (StateContainer *c = StateContainer::instance())
                    c->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
                closeMoneyConfirm(shown);
                // What stands above this check happens even without the page: the record is gone,
                // so the dashboard must reload and the dialog must close. What follows touches the
                // page's own state and lists.
                if (!self)
                    return;
                self->settleDelete();
                self->cardList()->closeAllSwipes();
                (void)self->shownBinding()->load();
            },
            [self, shown](int, const QString &) {
                // The dialog stays, so "确定" can be pressed again.
                if (shown)
                    shown->confirmButton()->setEnabled(true);
                if (self)
                    self->settleDelete();
            });
        // The write was turned down as busy, so both steps taken before the call are undone here:
        // the running mark is cleared and the button enabled for another press.
        if (sent == MoneyWrite::kBusyCode) {
            self->m_write.end();
            dialog->confirmButton()->setEnabled(true);
        }
    });
}

// Used for success, failure and reset. Calling it twice does no harm, which matters on a reset,
// where m_write has already ended itself before it runs the callback.
void BorrowPrepayListPage::settleDelete() { m_write.end(); }

// Must cover what paintCard() draws. At scale 1 a card is 106 + 8 = 114 high, and with a note 106
// + 36 + 8 = 150. The 8 is added after scaling and does not grow with the text. An index out of
// range gets the height without a note.
int BorrowPrepayListPage::cardHeight(int item) const {
    const double s = TextScaleScope::of(cardList());
    int h = 9 + 20 + 2 + 16 + 6 + 44 + 9;  // title, operator, chips
    if (item >= 0 && item < m_rows.size() && !m_rows.at(item).note.isEmpty())
        h += 4 + 32;
    return int(h * s) + 8;
}

// Draws from top to bottom with `y` as the cursor. Prepayments run title, operator, note, chips;
// loans run title, note, chips, operator. Each step that adds to `y` is allowed for in
// cardHeight(), so the two must change together.
void BorrowPrepayListPage::paintCard(QPainter *p, const QRect &rect, int item, bool pressed) const {
    if (item < 0 || item >= m_rows.size())
        return;
    const Row &r = m_rows.at(item);
    const double s = TextScaleScope::of(cardList());
    const EntityThemePalette pal = entityPalette(cardList());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    card.addRoundedRect(box, 12, 12);
    p->fillPath(card, pressed ? pal.softBackground : pal.surface);
    p->setPen(QPen(pal.outline, 1));
    p->drawPath(card);
    // Only the vertical padding scales with the text, just as cardHeight() scales its two 9s; the
    // side padding stays at 9.
    const QRectF inner = box.adjusted(9, 9 * s, -9, -9 * s);
    // The 1-based position in a column of 24.
    p->setFont(KitMetrics::font(12 * s));
    p->setPen(pal.mutedText);
    p->drawText(QRectF(inner.left(), inner.top(), 24, 20 * s), Qt::AlignLeft | Qt::AlignVCenter, QString::number(item + 1));
    // 30 is the 24 wide number column plus a gap of 6; all further content starts here.
    const qreal x = inner.left() + 30;
    const qreal w = inner.right() - x;
    qreal y = inner.top();
    // Title row: the name, the status badge, the date.
    const QString status = statusText(m_prepay, r.closed);
    const QColor statusCol = statusColor(m_prepay, r.closed);
    const QFont badgeFont = KitMetrics::font(11 * s, 700);
    const qreal badgeW = QFontMetricsF(badgeFont).horizontalAdvance(status) + 12;
    const QFont dateFont = KitMetrics::font(12 * s);
    const qreal dateW = QFontMetricsF(dateFont).horizontalAdvance(r.dateText);
    const QFont nameFont = KitMetrics::font(14 * s, 800);
    // The 12 stands for two gaps of 6, before the badge and between badge and date. The name alone
    // gives way when room is short; with w 300, a badge of 50 and a date of 80 it gets 158.
    const qreal nameRoom = std::max<qreal>(0, w - badgeW - dateW - 12);
    const QString name = QFontMetricsF(nameFont).elidedText(r.name, Qt::ElideRight, nameRoom);
    p->setFont(nameFont);
    p->setPen(pal.strongText);
    p->drawText(QRectF(x, y, nameRoom, 20 * s), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured after eliding, so the badge sits 6 px behind the text as drawn and not at the end
    // of the reserved room.
    const qreal nameW = QFontMetricsF(nameFont).horizontalAdvance(name);
    const QRectF badge(x + nameW + 6, y + 10 * s - 8 * s, badgeW, 16 * s);
    QPainterPath bp;
    bp.addRoundedRect(badge, 8 * s, 8 * s);
    const QColor badgeFill = withAlpha(statusCol, 0.12);
    p->fillPath(bp, badgeFill);
    p->setFont(badgeFont);
    // The ink is worked out for the badge's tint over the card's present fill, so the pressed
    // state changes it too.
    p->setPen(KitInk::markInk(statusCol, badgeFill, pressed ? pal.softBackground : pal.surface));
    p->drawText(badge, Qt::AlignCenter, status);
    p->setFont(dateFont);
    p->setPen(pal.mutedText);
    p->drawText(QRectF(x, y, w, 20 * s), Qt::AlignRight | Qt::AlignVCenter, r.dateText);
    y += 20 * s;
    const QFont smallFont = KitMetrics::font(12 * s);
    const QString operatorLine = m_prepay ? QStringLiteral("操作人：") + r.operatorName
                                          : QStringLiteral("操作人 ") + r.operatorName;
    if (m_prepay) {
        y += 2 * s;
        p->setFont(smallFont);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(x, y, w, 16 * s), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(smallFont).elidedText(operatorLine, Qt::ElideRight, w));
        y += 16 * s;
    }
    if (!r.note.isEmpty()) {
        y += 4 * s;
        p->setFont(smallFont);
        p->setPen(pal.mutedText);
        // The note has two lines of 16. It is elided as one run of twice the width less 20, which
        // leaves some slack for the space word wrapping loses at the end of the first line; with w
        // 300 that is 580.
        p->drawText(QRectF(x, y, w, 32 * s), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    QFontMetricsF(smallFont).elidedText(QStringLiteral("备注：") + r.note, Qt::ElideRight, w * 2 - 20));
        y += 32 * s;
    }
    // Three chips of equal width: A, D, R.
    y += 6 * s;
    const QList<AmountLook> looks = amountLooks(m_prepay);
    // Same order as amountLooks(), since label, ink and value are joined by index in the loop.
    const QList<Decimal> values{r.amount, r.settled, r.remain};
    // Two gaps of 2 are taken off first. With w 304 each chip is 100 wide, and they start at 0,
    // 102 and 204.
    const qreal chipW = (w - 4) / 3;
    for (int i = 0; i < 3; ++i) {
        const QRectF chip(x + i * (chipW + 2), y, chipW, 40 * s);
        if (i > 0)
            p->fillRect(QRectF(chip.left(), chip.top() + 6 * s, 1, chip.height() - 12 * s), withAlpha(pal.outline, 0.55));
        // The second and third chips move their text 8 px in to clear the divider at their left
        // edge; the first has no divider and lines up with the text above.
        const QRectF text = chip.adjusted(i > 0 ? 8 : 0, 3 * s, 0, -3 * s);
        const QColor ink = KitInk::colorOn(looks[i].ink, pressed ? pal.softBackground : pal.surface);
        p->setFont(KitMetrics::font(12 * s, 600));
        p->setPen(ink);
        p->drawText(QRectF(text.left(), text.top(), text.width(), 14 * s), Qt::AlignLeft | Qt::AlignVCenter, looks[i].label);
        p->setPen(ink);
        // The label takes 14 of the 34 left inside the chip at scale 1, and the value gets the
        // other 20.
        KitMetrics::drawFitted(p, QRectF(text.left(), text.top() + 14 * s, text.width(), text.height() - 14 * s),
                               money(values[i]), 15 * s, 800, Qt::AlignLeft);
    }
    y += 40 * s;
    if (!m_prepay) {
        y += 4 * s;
        p->setFont(smallFont);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(x, y, w, 16 * s), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(smallFont).elidedText(operatorLine, Qt::ElideRight, w));
    }
    // Pairs with the save() above, so pen, font and render hint do not carry over to the next
    // card; the early return for a bad index comes before that save().
    p->restore();
}
