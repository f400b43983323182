/*
 * Shows one buyer's prepay or loan records, with their count, total and a button to the matching
 * repay form, as painted cards on narrow widths and as a table on wide ones. Both forms stand in
 * one stack, each with its own paged binding, and read the same page copy, query and loaded flag.
 * A load goes through the binding to the shared holder; the holder's change, or the end of the
 * tab's own first-page request, then runs sync(), which refreshes the copy, the texts and the
 * buttons. The holder is shared with other screens, so its figures count only once this tab's own
 * request has succeeded. A finished repay form starts the same load again.
 */
#include "home/page/debt/buyer_debt_detail_money_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

#include "data/borrow_provider.h"
#include "data/data_refresh_utils.h"
#include "data/prepay_provider.h"
#include "util/money_text.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/utils.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_scale_scope.h"

namespace {

// These colours are taken once and do not depend on a widget. The accent is different: accent()
// asks for it on each call.
const QColor kDrawn = KitInk::base(KitInk::Role::drawn, false);
const QColor kRemain = KitInk::base(KitInk::Role::remaining, false);
const QColor kRepaid = KitInk::base(KitInk::Role::paid, false);
const QColor kSettledLoan = KitInk::base(KitInk::Role::settled, false);
// kPad is the space between a card's edge and its content. kGap is the space between two cards and
// is part of the row: cardHeight() adds it and paintCard() leaves it free at the bottom, so the
// two must use the same constant.
constexpr qreal kPad = 10;
constexpr qreal kGap = 8;

QString money(const QString &text) { return MoneyText::yuan(text); }

QString dateText(qint64 seconds) { return MoDateUtils::serverDateText(seconds); }

// Turns a holder's list into the tab's own row type, so that the cards, the table and the bar need
// only one reading of the two record kinds. Totals stay text here and are parsed in sync(). Each
// call copies all loaded rows.
template <class Info>
BuyerDebtMoneyTabView::Page pageFrom(const Info &info, bool prepay) {
    BuyerDebtMoneyTabView::Page page;
    page.totalCount = info.total_count;
    page.totalAmount = info.total_amount;
    page.curPage = info.cur_page;
    page.lastPage = info.last_page;
    page.rows.reserve(info.data.size());
    for (const auto &item : info.data) {
        BuyerDebtMoneyTabView::Row row;
        row.date = item.date;
        row.amount = item.amount;
        row.note = item.note;
        row.operatorName = item.operator_name;
        // The record type itself picks the branch at compile time: one with a remain_amount member
        // gives its withdrawn and remaining amounts, any other gives what is repaid and
        // debt_amount as the rest. A new record type that has a remain_amount must also have
        // getWithDrawAmount(), or this does not compile.
        if constexpr (requires { item.remain_amount; }) {
            row.settled = item.getWithDrawAmount();
            row.remain = item.remain_amount;
        } else {
            row.settled = item.alreadyRepay();
            row.remain = item.debt_amount;
        }
        Q_UNUSED(prepay);
        page.rows << row;
    }
    return page;
}

// Starts from the shared raised style and replaces only the fill, text colour and padding. The
// accent goes through fillUnder() because white text stands on it.
ButtonStyle actionStyle(const QWidget *w, const QColor &accent, int height) {
    ButtonStyle s = EntityControlStyles::primaryElevated(w, height, 10);
    s.background = KitInk::fillUnder(accent);
    s.foreground = Qt::white;
    s.padding = QMargins(16, 0, 16, 0);
    return s;
}

// The bar under the records: the count and total, and the button while the total is above 0.
class MoneyBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The line's y of 0.5 centres the 1-wide pen on the top pixel row at scale 1; at 0 it would
    // lie half outside the widget.
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        QPainter p(this);
        p.fillRect(rect(), pal.surface);
        p.setPen(QPen(pal.outline, 1));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
};

}  // namespace

// Builds both forms at once, whatever the width, so that relayout() only has to switch the stack.
// The order matters: each list or table must exist before its binding is made, and all texts and
// buttons before the first sync() writes to them. A StateContainer is required here.
BuyerDebtMoneyTabView::BuyerDebtMoneyTabView(Kind kind, std::optional<DebtBuyerItem> buyer, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_buyer(std::move(buyer)) {
    const bool prepay = kind == Kind::prepay;
    setObjectName(prepay ? QStringLiteral("BuyerDebtDetailPrepayView") : QStringLiteral("BuyerDebtDetailBorrowView"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    const auto mutedFn = [](const QWidget *w) { return entityPalette(w).mutedText; };

    // Phone: the cards and the bar.
    m_phonePanel = new QWidget(this);
    auto *phoneCol = new QVBoxLayout(m_phonePanel);
    phoneCol->setContentsMargins(0, 0, 0, 0);
    phoneCol->setSpacing(0);
    m_list = new AppListView(m_phonePanel);
    m_list->setObjectName(prepay ? QStringLiteral("prepayList") : QStringLiteral("borrowList"));
    m_list->setAccessibleName(prepay ? QStringLiteral("预存记录") : QStringLiteral("借款记录"));
    m_list->setRowInsets(1, int(kGap));
    // The row height and the card painting are two separate functions over the same layout; a
    // change of spacing or font size in one needs the same change in the other.
    m_list->setItemExtentBuilder([this](int item) { return cardHeight(item); });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        paintCard(p, rect, item, st.pressed);
    });
    // Without a buyer the query stays empty; the queued first load below and openForm() check for
    // the buyer as well.
    if (m_buyer) {
        if (prepay) {
            m_query.insert(QStringLiteral("is_remain"), JsonValue(1));
            m_query.insert(QStringLiteral("buyer_id"), JsonValue(m_buyer->id));
        } else {
            m_query.insert(QStringLiteral("buyer_id"), JsonValue(m_buyer->id));
            m_query.insert(QStringLiteral("is_remain"), JsonValue(1));
        }
    }
    m_phoneBinding = makeBinding(false);
    phoneCol->addWidget(m_phoneBinding, 1);
    auto *phoneBar = new MoneyBar(m_phonePanel);
    auto *phoneRow = new QHBoxLayout(phoneBar);
    phoneRow->setContentsMargins(12, 8, 12, 8);
    m_phoneBar = new KitText(QString(), 14, 800, [](const QWidget *w) { return entityPalette(w).strongText; }, phoneBar);
    m_phoneBar->setObjectName(QStringLiteral("moneySummary"));
    m_phoneBar->setScaleDown(true);
    phoneRow->addWidget(m_phoneBar, 1);
    const QString action = prepay ? QStringLiteral("取款") : QStringLiteral("还借款");
    // The style is passed as a function and not as a value, so the accent is worked out when the
    // button asks for its style. The tablet button further down differs only in its height, 44
    // against 38.
    m_button = new StyledButton(action, [this](const QWidget *w) { return actionStyle(w, accent(), 38); },
                                [this] { openForm(); }, phoneBar);
    m_button->setObjectName(QStringLiteral("moneyActionButton"));
    m_button->setClickOnEnter(true);
    phoneRow->addWidget(m_button);
    phoneCol->addWidget(phoneBar);
    m_stack->addWidget(m_phonePanel);

    // Tablet: a card with the summary row, the table and the bar.
    auto *inner = new QWidget;
    auto *tabletCol = new QVBoxLayout(inner);
    tabletCol->setContentsMargins(0, 0, 0, 0);
    tabletCol->setSpacing(0);
    auto *summaryRow = new QWidget(inner);
    summaryRow->setFixedHeight(40);
    auto *sr = new QHBoxLayout(summaryRow);
    sr->setContentsMargins(16, 4, 16, 4);
    sr->setSpacing(10);
    sr->addWidget(new KitText(prepay ? QStringLiteral("预存记录") : QStringLiteral("借款记录"), 15, 800,
                              [this](const QWidget *) { return accent(); }, summaryRow));
    m_summary = new KitText(QString(), 13, 400, mutedFn, summaryRow);
    m_summary->setObjectName(QStringLiteral("moneyTabletSummary"));
    sr->addWidget(m_summary, 1);
    tabletCol->addWidget(summaryRow);
    m_table = new StatisticSpreadsheetView(inner);
    m_table->setObjectName(prepay ? QStringLiteral("prepayTable") : QStringLiteral("borrowTable"));
    // The card goes on round the summary above and the bar below: its border is the table's.
    m_table->setCornerRadius(0);
    // Must come after m_table is set, since makeBinding(true) hands that pointer to the list view
    // it wraps.
    m_tabletBinding = makeBinding(true);
    tabletCol->addWidget(m_tabletBinding, 1);
    tabletCol->addSpacing(8);
    auto *tabletBar = new MoneyBar(inner);
    auto *tabletRow = new QHBoxLayout(tabletBar);
    tabletRow->setContentsMargins(16, 10, 16, 10);
    m_tabletBar = new KitText(QString(), 16, 800, [](const QWidget *w) { return entityPalette(w).strongText; }, tabletBar);
    m_tabletBar->setScaleDown(true);
    tabletRow->addWidget(m_tabletBar, 1);
    m_tabletButton = new StyledButton(action, [this](const QWidget *w) { return actionStyle(w, accent(), 44); },
                                      [this] { openForm(); }, tabletBar);
    m_tabletButton->setObjectName(QStringLiteral("moneyActionButton"));
    m_tabletButton->setClickOnEnter(true);
    tabletRow->addWidget(m_tabletButton);
    tabletCol->addWidget(tabletBar);
    m_tabletPanel = new DebtPanelCard(inner, QMargins(4, 2, 4, 6), this);
    m_stack->addWidget(m_tabletPanel);

    // Only the holder of this tab's kind is watched: a prepay tab does not react to loan changes,
    // nor a loan tab to prepay changes.
    StateContainer &c = StateContainer::required();
    if (prepay)
        m_subscriptions << c.subscribe(PrepayProvider::prepayListState, this, [this] { sync(); });
    else
        m_subscriptions << c.subscribe(BorrowProvider::borrowListState, this, [this] { sync(); });
    // Fills the texts straight away instead of waiting for a change of the holder. While no own
    // page has loaded they show dashes and both buttons are hidden, even if the holder already has
    // rows.
    sync();
    relayout();

    // The first load, after the first frame, only for a buyer.
    QPointer<BuyerDebtMoneyTabView> self(this);
    // The queued call runs from the event loop, after the constructor has returned. m_tablet is
    // therefore read at that time, and a resize in between still decides which binding loads. The
    // guard covers a tab deleted before the call's turn. Dropping the returned task does not stop
    // it, as a QCoro task goes on running without its handle.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_buyer)
                (void)(self->m_tablet ? self->m_tabletBinding : self->m_phoneBinding)->load();
        },
        Qt::QueuedConnection);
}

BuyerDebtMoneyTabView::~BuyerDebtMoneyTabView() = default;

// Asked anew on each call, so a caller that needs the current colour must not keep the result; the
// table's rowBuilder keeps one only for as long as its arguments are in use.
QColor BuyerDebtMoneyTabView::accent() const {
    return KitInk::color(m_kind == Kind::prepay ? KitInk::Role::prepay : KitInk::Role::loan);
}

// The server's count arrives as text. " 12 " gives 12 after trimming; an empty or non-numeric text
// falls back to the number of rows loaded, so 3 loaded rows with no count read as 3.
int BuyerDebtMoneyTabView::countOf(const QString &totalCount, int loaded) {
    bool ok = false;
    const qint64 n = totalCount.trimmed().toLongLong(&ok);
    return ok ? int(n) : loaded;
}

// Reads the holder without asking whose rows they are; callers have to check m_ownLoaded before
// they present the result as this buyer's. Without a container the page is empty.
BuyerDebtMoneyTabView::Page BuyerDebtMoneyTabView::page() const {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return {};
    if (m_kind == Kind::prepay)
        return pageFrom(c->holder(PrepayProvider::prepayListState).state().prepayInfo, true);
    return pageFrom(c->holder(BorrowProvider::borrowListState).state().borrowInfo, false);
}

// m_page may hold rows another screen loaded, so they count as shown only after the tab's own
// load.
int BuyerDebtMoneyTabView::shownRowCount() const { return m_ownLoaded ? int(m_page.rows.size()) : 0; }

// The phone bar stands for both forms here, as sync() gives the tablet bar the same text.
QString BuyerDebtMoneyTabView::barText() const { return m_phoneBar->text(); }

QString BuyerDebtMoneyTabView::summaryText() const { return m_summary->text(); }

// Requests page 1 with the tab's query and raises m_ownLoaded when it succeeds. A failure leaves
// the flag as it was, so a failed reload does not turn figures already known back into dashes.
QCoro::Task<bool> BuyerDebtMoneyTabView::loadOwn() {
    // The tab can be gone by the time the reply comes (a reload that changes the tabs deletes it).
    const QPointer<BuyerDebtMoneyTabView> view(this);
    StateContainer &c = StateContainer::required();
    // Members are read only up to here, before the wait. After it `this` may be gone, so the code
    // below goes through `view`.
    QCoro::Task<bool> running = m_kind == Kind::prepay
                                    ? c.notifier(PrepayProvider::prepayListState).reqPrepayList(m_query, false)
                                    : c.notifier(BorrowProvider::borrowListState).fetchBorrowList(m_query, false);
    const bool ok = co_await std::move(running);
    if (ok && view) {
        // The flag has to be set before sync(), which reads it. The extra sync() is needed because
        // one triggered by the holder's change during the request still found the flag down and
        // wrote dashes.
        view->m_ownLoaded = true;
        view->sync();
    }
    co_return ok;
}

// Wires one form to the shared holder. The query is returned by reference, so the binding and
// loadOwn() work on the same map, and both bindings share one loaded flag through ownRows.
PagedListBinding *BuyerDebtMoneyTabView::makeBinding(bool tablet) {
    StateContainer *c = &StateContainer::required();
    QPointer<BuyerDebtMoneyTabView> self(this);
    const bool prepay = m_kind == Kind::prepay;
    const ListSource list = prepay ? ListSource::of(PrepayProvider::prepayListState, {}, *c)
                                   : ListSource::of(BorrowProvider::borrowListState, {}, *c);
    // Another screen's rows in the shared holder are never counted as this buyer's.
    PagedListSource source = list.bind({.query = [this]() -> JsonValue & { return m_query; },
                                        .firstPage = [this] { return loadOwn(); },
                                        // A pull asks for page 1 of this tab's own query again, whatever the
                                        // list pages saved.
                                        .pull = [self]() -> QCoro::Task<bool> {
                                            if (!self)
                                                co_return false;
                                            // Chosen at the time of the pull, so the form now
                                            // shown does the loading.
                                            PagedListBinding *b = self->m_tablet ? self->m_tabletBinding : self->m_phoneBinding;
                                            QCoro::Task<bool> running = b->load();
                                            // A coroutine lambda's captures live in the lambda
                                            // object and not in the coroutine, so nothing captured
                                            // may be used after this wait; only the local task is.
                                            co_return co_await std::move(running);
                                        },
                                        .ownRows = [this] { return m_ownLoaded; },
                                        .loaded = [] { return true; }});
    PagedListView view;
    if (tablet) {
        view = PagedListView::of(m_table, [self](StatisticTableArgs &args) {
            if (!self)
                return;
            const bool pre = self->m_kind == Kind::prepay;
            const QColor acc = self->accent();
            // An open loan looks as it does in the loan list.
            const QColor openLoan = KitInk::color(KitInk::Role::amber);
            const auto col = [](const QString &title, double width, bool numeric,
                                StatisticColumnKind kind = StatisticColumnKind::text) {
                StatisticTableColumn c;
                c.title = title;
                c.width = width;
                c.numeric = numeric;
                c.kind = kind;
                return c;
            };
            // The cells returned by rowBuilder below follow this order one for one, eight of each.
            // A column added, removed or moved here needs the same change there.
            args.columns = {col(QStringLiteral("序号"), 44, false),
                            col(QStringLiteral("日期"), 132, false),
                            col(QStringLiteral("状态"), 72, false),
                            col(pre ? QStringLiteral("预存") : QStringLiteral("借款"), 88, true),
                            col(pre ? QStringLiteral("已取") : QStringLiteral("已还"), 88, true),
                            col(QStringLiteral("剩余"), 88, true),
                            col(QStringLiteral("操作人"), 88, false, StatisticColumnKind::name),
                            col(QStringLiteral("备注"), 100, false, StatisticColumnKind::note)};
            QPointer<BuyerDebtMoneyTabView> guard = self;
            // Rows are read from m_page at the time of the call, not copied into the arguments, so
            // a repaint shows new amounts. The builder can be called after the tab is gone or for
            // an index past the loaded rows; both give an empty row. The colours, though, are
            // those from when the arguments were built.
            args.rowBuilder = [guard, pre, acc, openLoan](int i) -> QList<StatisticTableCellData> {
                if (!guard || i >= guard->m_page.rows.size())
                    return {};
                const Row &r = guard->m_page.rows[i];
                // Nothing left, or less than nothing, counts as finished; the status text and its
                // colour follow from this alone, not from a field of the record.
                const bool done = Utils::getDouble(r.remain) <= 0;
                StatisticTableCellData status;
                if (pre)
                    status = done ? StatisticTableCellData{QStringLiteral("已用完"), kDrawn, 600, {}}
                                  : StatisticTableCellData{QStringLiteral("可用"), acc, 600, {}};
                else
                    status = done ? StatisticTableCellData{QStringLiteral("已结清"), kSettledLoan, 600, {}}
                                  : StatisticTableCellData{QStringLiteral("未结清"), openLoan, 600, {}};
                // A loan with a blank operator shows "-", while a prepay record shows the name as
                // stored, even if blank.
                const QString op = pre ? r.operatorName
                                       : (r.operatorName.trimmed().isEmpty() ? QStringLiteral("-") : r.operatorName);
                return {{QString::number(i + 1), {}, {}, {}},
                        {dateText(r.date), {}, {}, {}},
                        status,
                        {money(r.amount), acc, 700, {}},
                        {money(r.settled), pre ? kDrawn : kRepaid, {}, {}},
                        {money(r.remain), kRemain, 700, {}},
                        {op, {}, {}, {}},
                        {r.note.isEmpty() ? QStringLiteral("-") : r.note, {}, {}, {}}};
            };
            // These are the number and date columns, the first two of the list above; moving
            // columns there changes which ones are frozen.
            args.frozenColumnCount = 2;
        });
    } else {
        view = PagedListView::of(m_list);
    }
    auto *binding = new PagedListBinding(std::move(source), view,
                                         {.emptyText = {}, .pullToRefresh = true, .refreshDisplacement = 40, .compactEmpty = true});
    binding->setObjectName(tablet ? QStringLiteral("tabletBinding") : QStringLiteral("phoneBinding"));
    return binding;
}

// Brings everything shown in line with the holder. It runs on each change of the holder, after an
// own load and once at construction, so it must cope with a holder that has no rows of this buyer.
void BuyerDebtMoneyTabView::sync() {
    // Taken before m_page is replaced, as the comparison below decides between laying the cards
    // out again and only repainting them.
    const qsizetype before = m_page.rows.size();
    m_page = page();
    // Until the tab's own first page answers (loading, or beside its error view) no figure is
    // known: "-", as the lists show it, never another screen's totals or a made-up 0.
    const QString dash = QStringLiteral("-");
    // The default of 0 before the first own load also keeps both buttons hidden, since they need a
    // total above 0.
    const Decimal t = m_ownLoaded ? MoneyText::centsOf(m_page.totalAmount) : Decimal();
    const QString count = m_ownLoaded ? QString::number(countOf(m_page.totalCount, int(m_page.rows.size()))) : dash;
    const QString amount = m_ownLoaded ? MoneyText::yuan(t) : dash;
    const QString text = QStringLiteral("共 %1 笔，%2").arg(count, amount);
    m_phoneBar->setText(text);
    m_tabletBar->setText(text);
    m_summary->setText(QStringLiteral("%1 %2 ｜ 共 %3 笔")
                           .arg(m_kind == Kind::prepay ? QStringLiteral("剩余预存") : QStringLiteral("剩余借款"), amount,
                                count));
    m_button->setVisible(t > Decimal());
    m_tabletButton->setVisible(t > Decimal());
    // The card heights follow the rows (a loan's note takes a line).
    if (m_page.rows.size() != before)
        m_list->reloadRows();
    else
        m_list->viewport()->update();
    // The table fetches its cells from m_page through rowBuilder, so a repaint is enough to show
    // changed values.
    if (m_table)
        m_table->viewport()->update();
}

void BuyerDebtMoneyTabView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Picks the form from the current width, at construction and on each resize. m_tablet also decides
// which binding later loads use, so it has to change together with the stack. The page copy and
// the loaded flag belong to the tab, so the figures survive a switch of form.
void BuyerDebtMoneyTabView::relayout() {
    m_tablet = DebtAdaptiveLayout::useTableForm(this, width());
    m_stack->setCurrentWidget(m_tablet ? m_tabletPanel : m_phonePanel);
    m_list->reloadRows();
}

// Repeats the test that shows the button, and also needs a buyer, because the form is given that
// buyer's name and id along with the total.
void BuyerDebtMoneyTabView::openForm() {
    const Decimal total = m_ownLoaded ? MoneyText::centsOf(m_page.totalAmount) : Decimal();
    if (!(total > Decimal()) || !m_buyer)
        return;
    const bool prepay = m_kind == Kind::prepay;
    QPointer<BuyerDebtMoneyTabView> self(this);
    // Copied out so that the callback can refresh the buyer by id without reading the tab's buyer
    // again.
    const qint64 buyerId = m_buyer->id;
    NavigatorUtils::push(this, QStringLiteral("/borrow_or_prepay_repay_page"),
                         {.arguments = RouteIds::moneyRepay(prepay ? 2 : 1, m_buyer->name, buyerId, total),
                          .resultCallback = [self, prepay, buyerId](const QVariant &result) {
                              if (!self)
                                  return;
                              // Each kind accepts only its own marker: "refresh_borrow" on a
                              // prepay tab is ignored, and so is a form closed without a result,
                              // whose text is empty.
                              if (result.toString() != (prepay ? QStringLiteral("refresh_prepay") : QStringLiteral("refresh_borrow")))
                                  return;
                              (void)(self->m_tablet ? self->m_tabletBinding : self->m_phoneBinding)->load();
                              // The reload above covers only this list; the buyer's details are
                              // refreshed separately. It is not waited for, so the two run
                              // independently, and without a container this step is skipped.
                              if (StateContainer *c = StateContainer::instance())
                                  DataRefreshUtils::refreshBuyerDetail(*c, buyerId);
                          }});
}

// ---- cards ---------------------------------------------------------------------------------------

int BuyerDebtMoneyTabView::cardHeight(int item) const {
    const double s = TextScaleScope::of(m_list);
    const bool note = item >= 0 && item < m_page.rows.size() && !m_page.rows[item].note.isEmpty();
    qreal h = kPad * 2 + std::ceil(13 * s * 1.45) + 6 + 42 * s;
    if (m_kind == Kind::borrow && note)
        h += std::ceil(12 * s * 1.45) + 4;
    return int(std::ceil(h + kGap));
}

void BuyerDebtMoneyTabView::paintCard(QPainter *p, const QRect &rect, int item, bool pressed) const {
    if (item < 0 || item >= m_page.rows.size())
        return;
    const Row &r = m_page.rows[item];
    const EntityThemePalette pal = entityPalette(m_list);
    const double s = TextScaleScope::of(m_list);
    const bool prepay = m_kind == Kind::prepay;
    // The 0.7 inset keeps the outline, which reaches 0.5 to each side of its path, inside the row
    // so that it is not cut off. The gap comes off the bottom only.
    const QRectF card = QRectF(rect).adjusted(0.7, 0.7, -0.7, -kGap - 0.7);
    // Font, pen and antialiasing are changed below; the matching restore() hands the painter back
    // as it came, so an early return must not be added between the two.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    p->fillPath(shape, pressed ? pal.softBackground : pal.surface);
    p->setPen(QPen(pal.outline, 1));
    p->drawPath(shape);
    QRectF inner = card.adjusted(kPad, kPad, -kPad, -kPad);
    const qreal lh = std::ceil(13 * s * 1.45);
    QFont f = KitMetrics::font(13 * s, 500);
    p->setFont(f);
    p->setPen(pal.mutedText);
    const QString number = QString::number(item + 1);
    const QString date = dateText(r.date);
    // Prepay puts number, date and note on one line. x moves on by each measured text plus its
    // space, and the note is shortened to whatever width is left.
    if (prepay) {
        const QFontMetricsF fm(f);
        qreal x = inner.left();
        p->drawText(QRectF(x, inner.top(), inner.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, number);
        x += fm.horizontalAdvance(number) + 10;
        p->drawText(QRectF(x, inner.top(), inner.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, date);
        x += fm.horizontalAdvance(date) + 12;
        if (!r.note.isEmpty())
            p->drawText(QRectF(x, inner.top(), inner.right() - x, lh), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(QStringLiteral("备注：") + r.note, Qt::ElideRight, inner.right() - x));
    } else {
        const qreal numW = 24 * s;
        p->drawText(QRectF(inner.left(), inner.top(), numW, lh), Qt::AlignLeft | Qt::AlignVCenter, number);
        // Moving the left edge past the number column makes the operator, the note and the amounts
        // all line up to the right of the number.
        inner.setLeft(inner.left() + numW);
        const QFontMetricsF fm(f);
        // The date is measured first, with 8 for the space, and the operator is shortened to the
        // rest, so a long name cannot run into the date.
        const qreal dateW = fm.horizontalAdvance(date) + 8;
        const QString op = r.operatorName.trimmed().isEmpty() ? QStringLiteral("-") : r.operatorName.trimmed();
        p->drawText(QRectF(inner.left(), inner.top(), inner.width() - dateW, lh), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(QStringLiteral("操作人：") + op, Qt::ElideRight, inner.width() - dateW));
        p->drawText(QRectF(inner.right() - dateW, inner.top(), dateW, lh), Qt::AlignRight | Qt::AlignVCenter, date);
        if (!r.note.isEmpty()) {
            const qreal nh = std::ceil(12 * s * 1.45);
            QFont nf = KitMetrics::font(12 * s);
            p->setFont(nf);
            p->drawText(QRectF(inner.left(), inner.top() + lh + 4, inner.width(), nh), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(nf).elidedText(QStringLiteral("备注：") + r.note, Qt::ElideRight, inner.width()));
            // Pushes the amounts down by the note's line, the same height cardHeight() adds for
            // it: at scale 1 they start 47 below the content's top instead of 25.
            inner.setTop(inner.top() + nh + 4);
        }
    }
    const QRectF metrics(inner.left(), inner.top() + lh + 6, inner.width(), 42 * s);
    DebtMetricsRow::paint(p, metrics, cardCells(item), m_list, s);
    p->restore();
}

// The three amounts of a card, in the same order and colours as in the table. paintCard() draws
// exactly these cells, so the wording of a card's amounts is changed here; an index outside the
// rows gives none.
QList<DebtAmountMetricCell> BuyerDebtMoneyTabView::cardCells(int item) const {
    if (item < 0 || item >= m_page.rows.size())
        return {};
    const Row &r = m_page.rows[item];
    const bool prepay = m_kind == Kind::prepay;
    return {{prepay ? QStringLiteral("预存") : QStringLiteral("借款"), money(r.amount), accent()},
            {prepay ? QStringLiteral("已取") : QStringLiteral("已还"), money(r.settled), prepay ? kDrawn : kRepaid},
            {QStringLiteral("剩余"), money(r.remain), kRemain}};
}
