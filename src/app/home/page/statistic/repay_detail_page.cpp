/*
 * Shows one repayment as a header and its sales, in table or card form, from a detail state shared
 * with other visits. The constructor fills a blank header, subscribes to that state and hands
 * setRows the callbacks that load and build rows. Each state change runs sync(), which copies the
 * sales into m_rows and refills the header; table, cards and taps then read m_rows by index. Until
 * m_asked is set, the shared state may still hold another repayment, so it is ignored.
 */
#include "home/page/statistic/repay_detail_page.h"

#include <QFontMetricsF>
#include <QPointer>

#include <cmath>

#include "common/user_providers.h"
#include "data/repay_detail_provider.h"
#include "data/repay_info.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/statistic/repay_share_table_support.h"
#include "home/page/statistic/sale_item_widget.h"
#include "pages/reports/statistic_status_views.h"
#include "state/state_container.h"
#include "widgets/app_list_view.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/tap_card_detail_guide_mixin.h"

using namespace money_report;

namespace {
// What a field shows before the repayment's own record has come: its value is not known yet, so
// no amount, method or note is claimed.
const QString kNotKnown = QStringLiteral("-");
}  // namespace

// The flex values pair up as 4 and 6 in each of the three rows, which keeps the two columns
// aligned. A missing buyer reads "-" while the record is unknown, but "还款记录" once it is known to
// have no name.
QList<QList<Field>> RepayDetailPage::compactFields(const RepayDetailInfo &d, bool known) {
    const QString date = dateText(d.date);
    // Every field wraps to two lines but the date, which is scaled down to fit one.
    Field buyer{QStringLiteral("买家"), !known ? kNotKnown : d.buyer_name.isEmpty() ? QStringLiteral("还款记录") : d.buyer_name};
    buyer.flex = 4;
    buyer.maxLines = 2;
    Field day{QStringLiteral("日期"), orDash(date)};
    day.flex = 6;
    Field amount{QStringLiteral("还款"), known ? currency(d.amount) : kNotKnown, kSeaGreen, 800};
    amount.flex = 4;
    Field method{QStringLiteral("方式"), known ? RepayItem::payMethodName(d.pay_method) : kNotKnown};
    method.flex = 6;
    method.maxLines = 2;
    Field op{QStringLiteral("操作人"), known ? d.operator_name : kNotKnown};
    op.flex = 4;
    op.maxLines = 2;
    Field note{QStringLiteral("备注"), !known ? kNotKnown : d.note.isEmpty() ? QStringLiteral("无") : d.note};
    note.flex = 6;
    note.maxLines = 2;
    note.weight = 500;
    return {{buyer, day}, {amount, method}, {op, note}};
}

// Gives five fields, and a sixth only when the note has text after trimming; the compact form
// instead keeps its note field and writes "无".
QList<Field> RepayDetailPage::tabletFields(const RepayDetailInfo &d, bool known) {
    QList<Field> fields{Field{QStringLiteral("买家"), orDash(d.buyer_name)},
                        Field{QStringLiteral("还款日期"), orDash(dateText(d.date))},
                        Field{QStringLiteral("还款金额"), known ? currency(d.amount) : kNotKnown, kSeaGreen},
                        Field{QStringLiteral("还款方式"), known ? RepayItem::payMethodName(d.pay_method) : kNotKnown},
                        Field{QStringLiteral("操作人"), orDash(d.operator_name)}};
    const QString note = d.note.trimmed();
    if (!note.isEmpty()) {
        Field f{QStringLiteral("备注"), note};
        f.flex = 2;
        fields << f;
    }
    return fields;
}

RepayDetailPage::RepayDetailPage(qint64 repayId, QWidget *parent)
    : ReportDetailShell(QStringLiteral("还款详情"), QStringLiteral("RepayDetailPage"), parent), m_repayId(repayId) {
    // sync() may call the guide, so the guide is made before the first sync().
    m_guide = std::make_unique<TapCardDetailGuideMixin>(this);
    StateContainer *c = &StateContainer::required();
    const auto notifier = [c]() -> RepayDetailStateNotifier & { return c->notifier(RepayDetailProvider::repayDetailState); };
    const auto subscribe = [c](QObject *context, std::function<void()> changed) {
        return c->subscribe(RepayDetailProvider::repayDetailState, context, std::move(changed));
    };
    sync();
    m_subscriptions << subscribe(this, [this] { sync(); });
    // The id must be in the query before setRows(), since the firstPage callback sends query() as
    // it stands.
    query().insert(QStringLiteral("repay_id"), repayId);
    QPointer<RepayDetailPage> self(this);
    Rows content;
    content.list = ListSource::of(RepayDetailProvider::repayDetailState, {}, *c);
    content.options = {.firstPage =
                           [this, notifier] {
                               // From here on the holder holds this repayment's rows or none (it drops another's).
                               m_asked = true;
                               // m_asked is already true here, so a state change reported during
                               // the fetch is taken as this page's own.
                               return notifier().fetchDetail(query());
                           },
                       .ownRows = [this] { return m_asked; },
                       .count = [this] { return int(m_rows.size()); }};
    // These callbacks hold a QPointer and check it, as the table may call them after the page is
    // gone.
    content.fillTable = [self, c](StatisticTableArgs &args) {
        args.columns = RepayShareTableSupport::detailColumns(c->read(UserProviders::userInfo));
        args.rowBuilder = [self](int i) -> QList<StatisticTableCellData> {
            if (!self || i < 0 || i >= self->m_rows.size())
                return {};
            return RepayShareTableSupport::buildRow(self->m_rows.at(i), i);
        };
        // The tap keeps the index, not the sale, so openSale() looks it up in m_rows at tap time
        // and checks the range again.
        args.rowTapBuilder = [self](int i) -> std::function<void()> {
            return [self, i] {
                if (self)
                    self->openSale(i);
            };
        };
        // The first two columns are "序号" and "货品", 44 + 96 = 140 wide together.
        args.frozenColumnCount = 2;
    };
    content.installCards = [this](AppListView *list) {
        // The first callback hands out a pointer into m_rows, valid only until sync() next
        // replaces the list; an index out of range gives null.
        m_cards = new SaleItemCardRows(
            list,
            [this](int item) -> const SaleItem * { return item >= 0 && item < m_rows.size() ? &m_rows.at(item) : nullptr; },
            [this](int item) { openSale(item); });
        // The first card is the tap guide's target.
        QPointer<SaleItemCardRows> cards(m_cards);
        GlobalElementKey key = m_guide->tapCardGuideKey();  // a handle on the guide's own key
        key.attach(list->viewport(), [cards]() -> std::optional<QRect> {
            return cards ? cards->firstCardArea() : std::nullopt;
        });
    };
    setRows(std::move(content));
}

// The guide is disposed while the page's members still exist. The destructor is defined here
// because the header only forward-declares the guide's type, which unique_ptr must see complete to
// delete it.
RepayDetailPage::~RepayDetailPage() {
    if (m_guide)
        m_guide->dispose();
}

// isLoaded alone is not enough, as it may tell of an earlier repayment; m_asked ties it to this
// one.
bool RepayDetailPage::recordArrived() const {
    StateContainer *c = StateContainer::instance();
    return c && m_asked && c->notifier(RepayDetailProvider::repayDetailState).state().isLoaded;
}

RepayDetailInfo RepayDetailPage::shownDetail() const {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return RepayDetailInfo::defaultInfo();
    // Another repayment's rows, left from an earlier visit, are never shown here.
    if (!m_asked)
        return RepayDetailInfo::defaultInfo();
    return c->notifier(RepayDetailProvider::repayDetailState).state().info;
}

void RepayDetailPage::sync() {
    const RepayDetailInfo d = shownDetail();
    // A further page keeps the measured heights of the cards before it.
    const bool appended = !m_rows.isEmpty() && d.sales.size() >= m_rows.size() && d.sales.first().id == m_rows.first().id;
    // With 40 rows shown and 80 arriving under the same first sale id, kept is 40 and only the
    // later cards count as new. Another first id or a shorter list gives 0, so the cards start
    // afresh.
    const int kept = appended ? int(m_rows.size()) : 0;
    m_rows = d.sales;
    // m_rows is replaced first because the card rows read it through their callback. m_cards stays
    // null until installCards has run.
    if (m_cards)
        m_cards->rowsChanged(kept);
    const bool known = recordArrived();
    setHeader(compactFields(d, known), tabletFields(d, known));
    // The guide points at the first card, so it needs the card form and at least one row.
    if (form() == Form::cards && !m_rows.isEmpty())
        m_guide->scheduleTapCardDetailGuide(true, false);
}

void RepayDetailPage::openSale(int index) {
    if (index < 0 || index >= m_rows.size())
        return;
    // Read only: no delete, no modify.
    SaleDetailBottomSheet::show(this, m_rows.at(index), [] {}, false, false, 8);
}
