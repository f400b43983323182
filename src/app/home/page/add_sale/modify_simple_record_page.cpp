/*
 * Edits a stored sale through five inputs: goods, counterparty, debt, date and note. The
 * constructor fills them from the stored sale, and once the page is on screen it borrows the
 * record tab's draft and puts the sale's goods and counterparty there. From then on
 * onDraftChanged() carries a new choice in the draft over to the inputs. _onSave() combines draft,
 * inputs and stored sale into one line through lineFor(), checks it and sends it. The destructor
 * gives the draft back, and the reply to a change refreshes the lists even when the page has
 * closed.
 */
#include "home/page/add_sale/modify_simple_record_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "home/page/add_sale/modify_record_exit.h"
#include "common/book_providers.h"
#include "common/json_value.h"
#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_operation_log.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/data_refresh_utils.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/quick_sale_form.h"
#include "pages/parts/entity_primary_button.h"
#include "home/provider/home_provider.h"
#include "provider/page_calls.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "util/mo_date_utils.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"

namespace {

// Picks this page's inputs, the draft's sale type, the save signal and the kind of the change
// sent; these have to agree.
constexpr int kKind = ModifySimpleRecordPage::kKind;
constexpr int kFormMaxWidth = 960;
constexpr int kButtonMaxWidth = 920;

// Both a missing id and a storage that throws end as 0, so building a line does not fail over the
// user id.
qint64 currentUserId() {
    try {
        return MoStorage::userId().value_or(0);
    } catch (...) {
        return 0;
    }
}


// The debt shown and the amounts sent go through this one format, so they are written alike.
QString moneyText(const Decimal &value) { return BookAmountRules::formatMoney(true, value); }

// Centres the form at the top inside the page padding, at most `maxWidth` wide.
class CappedColumn : public QWidget {
public:
    // setParent() makes this widget the owner of the child, which has no layout here and is placed
    // by place().
    CappedColumn(QWidget *child, int maxWidth) : m_child(child), m_max(maxWidth) {
        child->setParent(this);
        setFocusPolicy(Qt::NoFocus);
    }
    void setPadding(const QMargins &padding) {
        // applyLayout() passes the padding on every resize; an unchanged one needs no new placing.
        if (m_padding == padding)
            return;
        m_padding = padding;
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override {
        // The column grew or shrank: so does the scrolled area.
        if (e->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(e);
    }

private:
    // The child's height is its own minimum height, and that plus the padding becomes the minimum
    // here, which is what lets the scroll area scroll. An inner width of 1200 with a limit of 960
    // puts the child 120 from the inner left edge; with 800 it takes the full width.
    void place() {
        const QRect inner = rect().marginsRemoved(m_padding);
        // Padding wider than the widget makes the inner width negative; it then counts as 0.
        const int w = std::max(0, std::min(inner.width(), m_max));
        const int h = m_child->minimumHeight();
        m_child->setGeometry(inner.left() + (inner.width() - w) / 2, inner.top(), w, h);
        const int need = h + m_padding.top() + m_padding.bottom();
        // A new minimum height can bring another resize and with it another place(); the
        // comparison ends that round once the height fits.
        if (minimumHeight() != need)
            setMinimumHeight(need);
    }

    QWidget *m_child;
    int m_max;
    QMargins m_padding;
};

}  // namespace

// m_state may be null. The page then builds its widgets without filling or subscribing anything,
// and bindInputs(), onDraftChanged() and _onSave() return early.
ModifySimpleRecordPage::ModifySimpleRecordPage(SaleItem detailItem, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_detailItem(std::move(detailItem)) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("ModifySimpleRecordPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar = new MyAppBar(QStringLiteral("修改欠账记录"));
    col->addWidget(m_appBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view, while the minimum height set by CappedColumn
    // decides when it scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    TextScaleScope::makeTransparent(m_scroll);
    m_column = new QuickSaleColumn(kKind, QStringLiteral("欠款"),
                                   {.pickGoods = [this] { _pickGoods(); },
                                    .pickBuyer = [this] { _pickBuyer(); },
                                    .pickDate = [this] { _pickDate(); }});
    m_column->setBottomPadding(20);
    m_content = new CappedColumn(m_column, kFormMaxWidth);
    m_scroll->setWidget(m_content);
    col->addWidget(m_scroll, 1);

    m_bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(m_bar);
    barRow->setContentsMargins(12, 8, 12, 12);
    m_save = new EntityPrimaryButton(QStringLiteral("保存修改"), [this] { _onSave(); }, m_bar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    barRow->addWidget(m_save);
    col->addWidget(m_bar);
    AddSaleFormShortcuts::install(this, kKind);

    if (StateContainer *c = m_state) {
        // Subscribing keeps this kind's inputs alive with the page.
        m_subscriptions << c->subscribe(SaleInputProviders::saleInputManagerProvider(kKind), this,
                                        [this](const SaleInputManagerState &s) {
                                            // Only another generation binds the rows again; other
                                            // changes of this state leave them as they are.
                                            if (s.generation != m_generation)
                                                bindInputs();
                                        });
        bindInputs();
        if (SaleInputManager *in = inputs()) {
            // The indexes are fixed: 0 goods, 1 counterparty, 2 debt, 3 date, 4 note.
            // onDraftChanged() and _onSave() rely on the same numbers.
            in->field(0)->setText(m_detailItem.goods_name);
            in->field(1)->setText(m_detailItem.buyer_name);
            in->field(2)->setText(shownDebt(m_detailItem.debt));
            // Not a date the calendar shows: the field stays empty, the stored value is sent back.
            in->field(3)->setText(MoDateUtils::serverDateText(m_detailItem.sale_date, QStringLiteral("yyyy-MM-dd")));
            in->field(4)->setText(m_detailItem.note);
        }
        // The field shows only the day, so the full stored time is kept here and goes back
        // unchanged unless a new date is picked.
        m_saleTime = m_detailItem.sale_date;
        // Changes that arrive before onFirstFrame() are passed over through m_started, since the
        // draft still holds the record tab's own sale then.
        m_subscriptions << c->subscribe(AddSaleProvider::addSaleState, this, [this] { onDraftChanged(); });
        m_subscriptions << c->subscribe(SaleInputProviders::savableProvider(kKind), this, [this] {
            // A hidden page leaves the save signal alone.
            if (isVisible())
                _onSave();
        });
    }
    m_column->setFocusTail({m_save->button()});
    m_column->followFocus(m_scroll);
    // The layout also depends on the window's width, which can change without a resize of the page
    // itself.
    new WindowSizeFollower(this, [this] { applyLayout(); });
    applyLayout();

    // The draft is borrowed once the page is on screen (a page that never shows borrows nothing).
    QPointer<ModifySimpleRecordPage> self(this);
    // Shared by the two calls below: whichever runs first does the start, and the other finds the
    // flag set.
    auto once = std::make_shared<bool>(false);
    const auto start = [self, once] {
        if (*once || !self)
            return;
        *once = true;
        // The flag is already set here, so a page that is hidden at this moment does not borrow
        // the draft later on.
        if (self->isVisible())
            self->onFirstFrame();
    };
    PageCalls::afterPaint(this, start);
    // Backs up the wait for a paint, so the start does not hang on that alone.
    PageCalls::later(this, 50, start);
}

ModifySimpleRecordPage::~ModifySimpleRecordPage() {
    // Has to come first: giving the draft back changes it, and a live subscription would run
    // onDraftChanged() and write the record tab's goods into this page's inputs.
    m_subscriptions.clear();
    // The record tab gets its own buyer, goods and mode back.
    if (m_before)
        m_before->giveBack();
}

// Looked up on each call and not kept; null when there is no container.
SaleInputManager *ModifySimpleRecordPage::inputs() const {
    return m_state ? &m_state->notifier(SaleInputProviders::saleInputManagerProvider(kKind)) : nullptr;
}

AddSaleFormField *ModifySimpleRecordPage::field(int index) const { return m_column->row(index); }

StyledButton *ModifySimpleRecordPage::saveButton() const { return m_save->button(); }

// An empty stored debt stays empty and is not shown as a number.
QString ModifySimpleRecordPage::shownDebt(const QString &storedDebt) {
    if (storedDebt.isEmpty())
        return QString();
    return moneyText(BookAmountRules::readNumber(storedDebt));
}

void ModifySimpleRecordPage::bindInputs() {
    StateContainer *c = m_state;
    SaleInputManager *in = inputs();
    if (!c || !in)
        return;
    // Remembered so that the subscription can tell whether the rows are bound to the present
    // inputs.
    m_generation = in->state().generation;
    m_column->bind(*in, SaleRoleLabels(c->read(UserProviders::userInfo)));
}

// Borrows the draft and fills it with the stored sale. m_started keeps this to a single run and
// opens onDraftChanged().
void ModifySimpleRecordPage::onFirstFrame() {
    StateContainer *c = m_state;
    if (!c || m_started)
        return;
    m_started = true;
    AddSaleNotifier &draft = c->notifier(AddSaleProvider::addSaleState);
    // Taken before the first change below, so that the record tab's own sale is what giveBack()
    // has to return.
    m_before.emplace(draft);
    draft.setSaleTypeWithoutLog(kKind);
    BuyerItem buyer;
    buyer.id = m_detailItem.buyer_id;
    buyer.name = m_detailItem.buyer_name;
    buyer.mobile = QString();
    // This and the goods below may run onDraftChanged() at once; the names are those the inputs
    // were filled with.
    draft.setBuyerItem(buyer);
    std::optional<GoodsItem> goods;
    // The goods are looked up by name, and the first match is taken.
    for (const GoodsItem &g : c->read(GoodsProvider::goodsState).data)
        if (g.name == m_detailItem.goods_name) {
            goods = g;
            break;
        }
    // Goods that are not in the list are built from the sale itself, with id 0 and the sale's
    // unit, or 件 where it names none.
    if (!goods) {
        goods.emplace();
        goods->id = 0;
        goods->name = m_detailItem.goods_name;
        goods->unit = m_detailItem.unit_name.isEmpty() ? QStringLiteral("件") : m_detailItem.unit_name;
    }
    draft.setGoodsItem(goods);
}

void ModifySimpleRecordPage::onDraftChanged() {
    StateContainer *c = m_state;
    SaleInputManager *in = inputs();
    if (!c || !in || !m_started)
        return;
    // A draft without goods, or with unnamed goods, leaves the goods input as it is. Both inputs
    // are written only when the name differs, so other changes of the draft do not touch them.
    const AddSaleState &draft = c->read(AddSaleProvider::addSaleState);
    if (draft.selectGoodsItem && !draft.selectGoodsItem->name.isEmpty() &&
        draft.selectGoodsItem->name != in->field(0)->text())
        in->field(0)->setText(draft.selectGoodsItem->name);
    // The counterparty shown is the one saved: the draft's, else the stored one.
    const QString buyer = draft.selectBuyerItem && draft.selectBuyerItem->id != 0 ? draft.selectBuyerItem->name
                                                                                  : m_detailItem.buyer_name;
    if (buyer != in->field(1)->text())
        in->field(1)->setText(buyer);
}

void ModifySimpleRecordPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The scroll area was made transparent, so this colour is what shows behind the form.
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

void ModifySimpleRecordPage::resizeEvent(QResizeEvent *) { applyLayout(); }

void ModifySimpleRecordPage::applyLayout() {
    const int w = width();
    const int windowW = KitMetrics::windowSize(this).width();
    // The window's width picks the margins and the button's limit; the page's own width picks the
    // padding and the text scale. A window width of 0 means no size yet and counts as wide.
    const bool wide = windowW >= AddSaleAdaptiveLayout::kWide || windowW == 0;
    const QMargins pad = AddSaleAdaptiveLayout::pagePadding(w);
    // The cast holds because the constructor stores a CappedColumn in m_content.
    static_cast<CappedColumn *>(m_content)->setPadding(pad);
    m_bar->layout()->setContentsMargins(wide ? QMargins(12, 8, 12, 12) : QMargins(10, 6, 10, 10));
    m_save->setMaximumWidth(wide ? kButtonMaxWidth : QWIDGETSIZE_MAX);
    TextScaleScope::setScale(this, AddSaleAdaptiveLayout::pageTextScale(w));
}

// ---- pickers ----

void ModifySimpleRecordPage::_pickGoods() { pickQuickSaleGoods(m_state, this, kKind); }

void ModifySimpleRecordPage::_pickBuyer() { pickQuickSaleBuyer(m_state, this, kKind); }

QCoro::Task<> ModifySimpleRecordPage::_pickDate() {
    QPointer<ModifySimpleRecordPage> self(this);
    // The picked time is kept in m_saleTime, which is what _onSave() sends; the text of the date
    // input is not read there. The page can close while the picker is open, hence the check.
    auto picking = pickQuickSaleDate(m_state, this, kKind, m_saleTime, [self](qint64 seconds) {
        if (self)
            self->m_saleTime = seconds;
    });
    co_await std::move(picking);
}

// ---- save ----

AddSaleItem ModifySimpleRecordPage::lineFor(const SaleItem &stored, qint64 buyerId, const QString &goodsName,
                                            const QString &amount, qint64 saleTime, const QString &note,
                                            qint64 operId) {
    const Decimal debt = BookAmountRules::readNumber(amount);
    // A partly repaid sale keeps what was received: the amount due is the debt shown plus it.
    const auto received = stored.real_amount.isEmpty() ? std::nullopt : Decimal::parse(stored.real_amount.trimmed());
    // A received amount that is missing, cannot be read or is not above zero adds nothing to the
    // amount due.
    const bool keepsReceived = received && *received > Decimal();
    AddSaleItem line;
    // An id of 0, an empty goods name and a time of 0 mean that nothing was chosen, and the stored
    // value stays.
    line.buyer_id = buyerId != 0 ? buyerId : stored.buyer_id;
    line.oper_id = operId;
    line.goods_name = goodsName.isEmpty() ? stored.goods_name : goodsName;
    line.count = stored.count;
    line.weight = stored.weight;
    line.unit = stored.unit;
    line.unit_name = stored.unit_name;
    line.total_amount = stored.total_amount;
    // With 30 received and a debt of 70 entered, the amount due becomes 100 and the debt stays 70;
    // with nothing received both are 70.
    line.should_amount = moneyText(keepsReceived ? debt + *received : debt);
    // The received amount goes back as the stored text, since this page has no input for it.
    if (!stored.real_amount.isEmpty())
        line.real_amount = stored.real_amount;
    line.debt = moneyText(debt);
    line.is_mljq = stored.is_mljq;
    line.is_calculate_by_count = stored.is_calculate_by_count;
    line.state = 0;
    line.sale_date = saleTime != 0 ? saleTime : stored.sale_date;
    line.type = stored.type != 0 ? stored.type : 2;
    if (!note.isEmpty())
        line.note = note;
    line.modify_date = 0;
    line.operate_date = 0;
    if (!stored.img_url.isEmpty())
        line.img_url = stored.img_url;
    line.weight_unit = stored.weight_unit;
    line.gross_weight = stored.gross_weight;
    line.tare_weight = stored.tare_weight;
    return line;
}

void ModifySimpleRecordPage::_logValidationFailed(const QString &reason) {
    AddSaleOperationLog::validationFailed(reason, kKind);
}

void ModifySimpleRecordPage::_onSave() {
    StateContainer *c = m_state;
    SaleInputManager *in = inputs();
    if (!c || !in)
        return;
    const BuyerItem buyer = c->read(AddSaleProvider::buyerItem);
    const GoodsItem goods = c->read(AddSaleProvider::goodsItem);
    // The same fallback as in onDraftChanged(), so the counterparty sent is the one shown.
    const qint64 buyerId = buyer.id != 0 ? buyer.id : m_detailItem.buyer_id;
    const QString goodsName = !goods.name.isEmpty() ? goods.name : m_detailItem.goods_name;
    const SaleRoleLabels labels(c->read(UserProviders::userInfo));
    const QString amount = in->field(2)->text();
    const qint64 saleTime = m_saleTime != 0 ? m_saleTime : m_detailItem.sale_date;
    // Built before the checks because the amount due worked out in it is checked along with the
    // amount typed.
    const AddSaleItem line = lineFor(m_detailItem, buyerId, goodsName, amount, saleTime, in->field(4)->text(),
                                     currentUserId());
    const auto refusal =
        refuseQuickSale({.book = c->read(BookProviders::bookInfo),
                         .hasCounterpartyAndGoods = buyerId != 0 && !goodsName.isEmpty(),
                         .amount = amount,
                         .invalidAmount = {QStringLiteral("请输入有效欠款金额"), QStringLiteral("欠款金额无效")},
                         .alsoStored = {line.should_amount.value_or(QString())}},
                        labels);
    // The log gets the reason and the user the message; nothing has been sent or locked at this
    // point.
    if (refusal) {
        _logValidationFailed(refusal->reason);
        Toast::show(refusal->message);
        return;
    }
    JsonValue params{{QStringLiteral("id"), m_detailItem.id},
                     {QStringLiteral("content"), AddSaleItem::contentText({line})}};
    AddSaleNotifier &draft = c->notifier(AddSaleProvider::addSaleState);
    QPointer<ModifySimpleRecordPage> self(this);
    // The success part needs the container even without the page, so it is captured by itself and
    // not through a member.
    StateContainer *owner = draft.container();
    // The counterparty may have been changed here, so the refresh is given the one the sale had
    // before.
    const qint64 storedBuyer = m_detailItem.buyer_id;
    // One change at a time: the button waits for the outcome of this page's change. A press while
    // it runs still goes to the notifier, which refuses it with its message.
    const bool first = !m_writing;
    // Only the press that found no change running turns the button off.
    if (first) {
        m_writing = true;
        m_save->button()->setEnabled(false);
    }
    draft.modifySaleData(
        params,
        // The data part runs also when the page has closed meanwhile.
        [self, owner, storedBuyer](const JsonValue &) {
            owner->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
            if (self)
                self->settleWrite();
            // When another page is on top by now, nothing is popped and no toast is shown; the pop
            // would otherwise hit pages the user has moved on to.
            if (self && self->isShownRoute()) {
                ModifyRecordExit::closePageAndSource(self);
                Toast::show(QStringLiteral("修改成功"));
            }
            // Uses only captured values, as the page may have been closed just above.
            DataRefreshUtils::refreshAfterModify(*owner, storedBuyer);
        },
        [self, first](int code, const QString &msg) {
            if (!self)
                return;
            // A second press that is refused as busy must leave the button off, because the first
            // change is still running. Any other outcome ends the wait.
            if (first || code != AddSaleNotifier::kBusyCode)
                self->settleWrite();
            if (self->isShownRoute() && !AddSaleNotifier::isCancelledSave(MoException(code, msg)))
                Toast::showFailure(msg, QStringLiteral("修改失败"));
        },
        kKind);
}

// Takes back both things _onSave() set when it started the change.
void ModifySimpleRecordPage::settleWrite() {
    m_writing = false;
    m_save->button()->setEnabled(true);
}

bool ModifySimpleRecordPage::isShownRoute() const {
    // A popped page stays alive while it animates out; it is no longer the page on top.
    Navigator *nav = Navigator::of(this);
    // Without a navigator the page counts as shown, so it still reports its outcome.
    return !nav || nav->topPage() == this;
}

