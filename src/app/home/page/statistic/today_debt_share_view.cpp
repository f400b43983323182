/*
 * Lays out a day's sales as a bill for preview. The view unpacks the route argument once, then
 * sync gathers the user, the book's stall name, the time and the totals into one content object
 * and passes it to the document. The document turns that into heading lines and a table. sync runs
 * again when the user or book changes, while the sales themselves stay those of the argument.
 */
#include "home/page/statistic/today_debt_share_view.h"


#include "common/book_providers.h"
#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/frames/share_preview.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/money_text.h"
#include "util/string_extension.h"

namespace {
const QColor kDebtRed = QColor::fromRgba(0xFFC75146);
}  // namespace

// ---- the bill ------------------------------------------------------------------------------------

TodayDebtShareDocument::TodayDebtShareDocument(QWidget *parent) : ShareDocument(parent) {
    setObjectName(QStringLiteral("todayDebtShareDocument"));
}

// The order here must match cellsFor, which fills the same seven positions, and the blank row made
// in rowsFor.
QList<StatisticTableColumn> TodayDebtShareDocument::columnsFor(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    return {StatisticTableColumn::of(QStringLiteral("序号"), 44),
            StatisticTableColumn::of(labels.counterpartyLabel(), 96, false, StatisticColumnKind::name),
            StatisticTableColumn::of(QStringLiteral("货品"), 88, false, StatisticColumnKind::name),
            StatisticTableColumn::of(QStringLiteral("记账明细"), 220),
            StatisticTableColumn::of(labels.saleDateLabel(), 132),
            StatisticTableColumn::of(labels.shouldAmountLabel(), 84, true),
            StatisticTableColumn::of(QStringLiteral("欠款"), 84, true)};
}

// No user is needed because the role changes only the titles; the column widths are constants, 44
// + 96 + 88 + 220 + 132 + 84 + 84 = 748.
int TodayDebtShareDocument::tableWidth() { return int(SharePreview::tableWidth(columnsFor(std::nullopt))); }

// index counts from zero and is shown plus one. The last cell takes its colour from hasOpenDebt,
// the same test openDebtOf uses, so the red rows are the ones counted in the heading.
QList<StatisticTableCellData> TodayDebtShareDocument::cellsFor(const SaleItem &sale, int index) {
    // The buyer reads the same settlement here as in every list of the sale.
    return {{QString::number(index + 1)},
            {SaleRoleLabels::counterpartyNameNow(sale.buyer_name), {}, 700},
            {SaleRoleLabels::goodsName(sale.goods_name)},
            {sale.displayDetailStr()},
            {sale.getSaleDateFromTimestamp()},
            {StringExtension::formatCurrency(sale.should_amount)},
            StatisticSaleItemTableConfig::buildCell(sale, index, StatisticSaleItemTableConfig::kDebtColumn)};
}

QList<QList<StatisticTableCellData>> TodayDebtShareDocument::rowsFor(const QList<SaleItem> &items) {
    QList<QList<StatisticTableCellData>> rows;
    for (int i = 0; i < items.size(); ++i)
        rows << cellsFor(items[i], i);
    if (rows.isEmpty()) {
        // Seven blank cells, one for each column; index 3 is the "记账明细" column.
        QList<StatisticTableCellData> empty(7);
        empty[3].text = QStringLiteral("暂无欠账");
        rows << empty;
    }
    return rows;
}

QString TodayDebtShareDocument::debtLine(const QString &totalText, const QString &countText) {
    return QStringLiteral("欠账 ") + totalText + QStringLiteral("    ") + countText + QStringLiteral("笔");
}

// Sales without an open debt are passed over before their debt field is read. Of three sales with
// one settled, the count is "2" and the total sums the other two. An empty list gives a count of
// "0".
TodayDebtShareDocument::OpenDebt TodayDebtShareDocument::openDebtOf(const QList<SaleItem> &items) {
    Decimal total;
    int count = 0;
    for (const SaleItem &sale : items) {
        if (!sale.hasOpenDebt())
            continue;
        total += MoneyText::centsOf(sale.debt);
        ++count;
    }
    return {MoneyText::yuan(total), QString::number(count)};
}

// Replaces heading and table as a whole, so it can be called again for each change. A missing
// stall name is shown as "-".
void TodayDebtShareDocument::setContent(const TodayDebtShareContent &content) {
    m_content = content;
    using Role = ShareDocText::Role;
    setHeading({{content.billTitle, 16, 700, {}, Role::strong},
                {QStringLiteral("分享日期：") + content.shareTime, 12, 400, {}, Role::muted},
                {QStringLiteral("摊位主：") + (content.stallName.isEmpty() ? QStringLiteral("-") : content.stallName), 13, 600},
                {debtLine(content.totalText, content.countText), 14, 800, kDebtRed}});
    Table table;
    table.columns = columnsFor(content.user);
    table.rows = rowsFor(content.items);
    setTable(std::move(table));
}

// ---- the page ------------------------------------------------------------------------------------

TodayDebtShareArgs TodayDebtShareView::argsOf(const QVariant &argument) {
    // canConvert alone would also accept a value of another type that has a registered conversion;
    // comparing the meta type admits only the exact struct.
    if (argument.canConvert<TodayDebtShareArgs>() && argument.metaType() == QMetaType::fromType<TodayDebtShareArgs>())
        return argument.value<TodayDebtShareArgs>();
    return TodayDebtShareArgs{Clock::now(), QStringLiteral("¥0"), QStringLiteral("0"), {}};
}

QString TodayDebtShareView::_billTitle(const std::optional<UserInfo> &user, const QDateTime &date) {
    const QString kind = SaleRoleLabels(user).isBuyerAccount() ? QStringLiteral("买货单") : QStringLiteral("卖货单");
    return kind + QStringLiteral("：") + MoDateUtils::formatDate(date);
}

// The document is created in the delegating call because the base page needs it in its options,
// before m_document can be initialised. Both then hold the same pointer.
TodayDebtShareView::TodayDebtShareView(const QVariant &argument, QWidget *parent)
    : TodayDebtShareView(argument, new TodayDebtShareDocument, parent) {}

TodayDebtShareView::TodayDebtShareView(const QVariant &argument, TodayDebtShareDocument *document, QWidget *parent)
    : SharePreviewPage({.title = {},
                        .document = document,
                        .padding = SharePreview::tightWhenWide(&SharePreview::reportPadding)},
                       parent),
      m_args(argsOf(argument)), m_document(document), m_state(StateContainer::required()) {
    setObjectName(QStringLiteral("TodayDebtShareView"));
    // Both subscriptions capture this and are kept in m_subscriptions, a member of the view. The
    // sync that follows fills the bill and the title, which the base was given empty.
    m_subscriptions << m_state.subscribe(UserProviders::userInfo, this, [this] { sync(); })
                    << m_state.subscribe(BookProviders::bookInfo, this, [this] { sync(); });
    sync();
}

TodayDebtShareView::~TodayDebtShareView() = default;

// Starts from a fresh content object each time, so no text from an earlier user or book remains.
// The share time is read anew too and moves on with each run.
void TodayDebtShareView::sync() {
    TodayDebtShareContent content;
    content.user = m_state.read(UserProviders::userInfo);
    content.billTitle = _billTitle(content.user, m_args.date);
    content.shareTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Without a book the name stays empty and the document writes "-".
    if (const std::optional<BookInfo> book = m_state.read(BookProviders::bookInfo))
        content.stallName = book->twz_name;
    // Listed sales make the heading, so it never counts what their rows show as settled.
    if (m_args.items.isEmpty()) {
        // With no sales to add up, the totals given in the argument are shown unchanged.
        content.totalText = m_args.totalText;
        content.countText = m_args.countText;
    } else {
        const TodayDebtShareDocument::OpenDebt open = TodayDebtShareDocument::openDebtOf(m_args.items);
        content.totalText = open.totalText;
        content.countText = open.countText;
    }
    content.items = m_args.items;
    m_document->setContent(content);
    setTitle(content.billTitle);
}
