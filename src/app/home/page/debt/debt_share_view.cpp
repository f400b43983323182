/*
 * Turns the open sales selected in a buyer's account into a debt statement and shows it in a share
 * preview. `contentNow` gathers the figures from the state holders into one plain struct, and
 * `setContent` lays that struct out as heading, summary and table. The page runs this pair once
 * while it is built and again whenever one of the five providers it subscribes to changes,
 * replacing the whole statement each time. The buyer's name is the exception: it is fixed when the
 * page is made.
 */
#include "home/page/debt/debt_share_view.h"


#include "common/book_providers.h"
#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_detail_provider.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "pages/frames/share_preview.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "state/state_container.h"
#include "util/money_text.h"

namespace {
const QColor kDebtRed = QColor::fromRgba(0xFFC75146);
const QColor kPrepayGreen = QColor::fromRgba(0xFF2E8B57);
}  // namespace

// ---- the statement -------------------------------------------------------------------------------

DebtShareCapture::DebtShareCapture(QWidget *parent) : ShareDocument(parent) {
    setObjectName(QStringLiteral("debtShareCapture"));
}

// The titles come in as real, then should, but the should column stands first in the table. The
// order here has to match the cells of `cellsFor`, and the widths add up to 964, the table's
// natural width.
QList<StatisticTableColumn> DebtShareCapture::columnsFor(const QString &realTitle, const QString &shouldTitle) {
    return {StatisticTableColumn::of(QStringLiteral("序号"), 44),
            StatisticTableColumn::of(QStringLiteral("货品"), 88),
            StatisticTableColumn::of(QStringLiteral("记账明细"), 220),
            StatisticTableColumn::of(QStringLiteral("附加"), 128),
            StatisticTableColumn::of(QStringLiteral("日期"), 132),
            StatisticTableColumn::of(shouldTitle, 84, true),
            StatisticTableColumn::of(realTitle, 84, true),
            StatisticTableColumn::of(QStringLiteral("欠款"), 84, true),
            StatisticTableColumn::of(QStringLiteral("备注"), 100)};
}

QList<StatisticTableCellData> DebtShareCapture::cellsFor(const SaleItem &sale, int index) {
    QList<StatisticTableCellData> cells = StatisticSaleItemTableConfig::buildRow(sale, index);
    // The second cell of the report row names the counterparty, which would repeat the buyer in
    // the heading on each row. Removing it moves the later cells one place left, under the headers
    // of `columnsFor`.
    cells.removeAt(1);
    return cells;
}

void DebtShareCapture::setContent(const DebtShareContent &content) {
    m_content = content;
    using Role = ShareDocText::Role;
    setHeading({{QStringLiteral("欠账单：") + content.buyerName, 17, 700, {}, Role::strong},
                {QStringLiteral("分享日期：") + content.shareTime, 12, 400, {}, Role::muted}});
    QList<ShareDocPart> parts{{{}, {QStringLiteral("欠账：") + content.debtText, 13, 700, kDebtRed}},
                              {{}, {QStringLiteral("共 %1 笔").arg(content.count), 13, 700, {}, Role::strong}}};
    // The prepaid part is added just when there is a text for it, so a buyer without a balance
    // gets a summary of two parts.
    if (!content.prepayText.isEmpty())
        parts << ShareDocPart{{}, {QStringLiteral("预存：") + content.prepayText, 13, 700, kPrepayGreen}};
    setInfo({{QStringLiteral("摊位名称：") + (content.stallName.isEmpty() ? QStringLiteral("-") : content.stallName), 13, 500}},
            parts);
    Table table;
    table.columns = columnsFor(content.realTitle, content.shouldTitle);
    // The index passed on is the position within the selected sales, not the sale's place in the
    // debt list.
    for (int i = 0; i < content.sales.size(); ++i)
        table.rows << cellsFor(content.sales[i], i);
    table.emptyText = QStringLiteral("暂无分享账单");
    setTable(std::move(table));
}

// ---- the page ------------------------------------------------------------------------------------

DebtShareContent DebtShareView::contentNow(const QString &buyerName) {
    DebtShareContent content;
    content.buyerName = buyerName;
    content.shareTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    StateContainer *c = StateContainer::instance();
    // Without a container the statement still has its name and time; the count is 0, the texts are
    // empty and the table shows its empty message.
    if (!c)
        return content;
    if (const std::optional<BookInfo> book = c->read(BookProviders::bookInfo))
        content.stallName = book->twz_name;
    const BuyerDebtDetail detail = c->read(BuyerDetailProvider::buyerDebtDetail);
    content.sales = c->read(BuyerDetailProvider::selectDebtListData);
    // Counted from the same list that fills the table, so the number in the summary equals the
    // rows shown.
    content.count = int(content.sales.size());
    content.debtText = MoneyText::yuan(c->read(BuyerDetailProvider::selectAmount));
    const Decimal prepay = MoneyText::centsOf(detail.prepay_amount);
    // A zero or negative balance leaves the text empty, which `setContent` takes as the sign to
    // drop the prepaid part.
    if (prepay > Decimal())
        content.prepayText = MoneyText::yuan(prepay);
    // The two amount titles depend on the signed-in user's role, which is why the page also
    // listens to the user info.
    const SaleRoleLabels labels(c->read(UserProviders::userInfo));
    content.shouldTitle = labels.shouldAmountLabel();
    content.realTitle = labels.realAmountLabel();
    return content;
}

namespace {

// An argument that holds no buyer gives an empty name; the statement is built all the same.
QString buyerNameOf(const QVariant &argument) {
    const std::optional<DebtBuyerItem> buyer = BuyerDebtDetailPage::buyerOf(argument);
    return buyer ? buyer->name : QString();
}

}  // namespace

DebtShareView::DebtShareView(const QVariant &argument, QWidget *parent)
    : DebtShareView(buyerNameOf(argument), new DebtShareCapture, parent) {}

DebtShareView::DebtShareView(const QString &buyerName, DebtShareCapture *capture, QWidget *parent)
    // "分享预览" with the buyer's name as its small second line.
    : SharePreviewPage({.title = buyerName,
                        .document = capture,
                        .padding = SharePreview::tightWhenWide(
                            [](const QWidget *, int width) { return SettingsAdaptiveLayout::pagePadding(width); })},
                       parent),
      m_buyerName(buyerName), m_capture(capture) {
    // The public constructor creates the capture and hands it to this one, because the base class
    // needs it as its document before `m_capture` can be initialised.
    setObjectName(QStringLiteral("DebtShareView"));
    StateContainer &c = StateContainer::required();
    m_subscriptions << c.subscribe(BookProviders::bookInfo, this, [this] { sync(); })
                    << c.subscribe(BuyerDetailProvider::buyerDebtDetail, this, [this] { sync(); })
                    << c.subscribe(BuyerDetailProvider::selectDebtListData, this, [this] { sync(); })
                    << c.subscribe(BuyerDetailProvider::selectAmount, this, [this] { sync(); })
                    << c.subscribe(UserProviders::userInfo, this, [this] { sync(); });
    // Fills the statement for the first time; the subscriptions take care of later changes.
    sync();
}

DebtShareView::~DebtShareView() = default;

// The share time is read from the clock again on each run, so it tells when the figures were last
// refreshed, not when the page was opened.
void DebtShareView::sync() { m_capture->setContent(contentNow(m_buyerName)); }
