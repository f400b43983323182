/*
 * Runs the form that records a buyer's repayment of the selected sales, from cash, the prepaid
 * balance or both. The switches and pay method live in the sale-repay state, the debt and balance
 * in the buyer detail state; handlers write to the former and render() redraws from both.
 * startUp() resets the form after the first paint, and draft() yields nothing before that.
 * Submitting goes through m_write, which is given draft(): draftOf() checks the input and words
 * the question, then draft() adds the body, the success details and the send.
 */
#include "home/page/sale_repay/buyer_sale_repay_page.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_storage.h"
#include "data/buyer_detail_provider.h"
#include "data/data_refresh_utils.h"
#include "data/debt_buyer_provider.h"
#include "data/sale_repay_provider.h"
#include "pages/dialogs/money_write_notice.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_sent_line.h"
#include "pages/frames/repay_form_scaffold.h"
#include "home/page/sale_repay/repay_form_widgets.h"
#include "home/page/sale_repay/sale_repay_adaptive_body.h"
#include "home/provider/home_provider.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "util/mo_date_utils.h"
#include "util/money_text.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/form_keys.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

namespace {

const QString kPayMethodFirst =
    QStringLiteral("请选择还款方式，如遇多种还款方式组合时（预存款除外），仅选择一种，并在备注中说明。");
const QString kInvalidAmount = QStringLiteral("请输入有效的还款金额");
// Slack for comparing sums, so that a difference below it neither keeps the balance from covering
// the debt, nor rewrites the typed cash, nor breaks the round-off limit.
const Decimal kHalfCent = Decimal::fromUnits(5000);

QString money(Decimal d) { return MoneyText::yuan(d); }

// While no pay method is chosen the cash field takes no typing; a press says why.
class ReadOnlyHint : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false in every case, so the field still handles the press itself; the filter only
    // adds the message.
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && edit->isReadOnly() && event->type() == QEvent::MouseButtonRelease)
            Toast::show(kPayMethodFirst);
        return false;
    }
};


}  // namespace

// The cash that clears the selected debt. With 100 selected and a balance of 30 in use it is 70;
// with a balance of 150 it stops at 0 rather than going negative.
Decimal BuyerSaleRepayPage::fullRepayCashAmount(const Figures &f) {
    if (!f.usePrepay)
        return f.selected;
    return std::max(f.selected - f.prepay, Decimal());
}

// Looks at the balance alone, whether or not the switch is on; _onUsePrepayChanged() calls it once
// the switch has been turned on.
bool BuyerSaleRepayPage::prepayCoversDebt(const Figures &f) { return f.selected <= f.prepay + kHalfCent; }

// Names the sum that would be waived, if there is one. With 100 selected, 65 in cash and a balance
// of 30 in use, 95 is covered and the label adds 5; at 100 or more covered, or with the switch
// off, it stays plain.
QString BuyerSaleRepayPage::mljqLabel(const Figures &f, Decimal cash) {
    const QString plain = QStringLiteral("抹零结清");
    if (!f.roundOff)
        return plain;
    const Decimal covered = cash + (f.usePrepay ? f.prepay : Decimal());
    if (covered >= f.selected)
        return plain;
    return plain + QStringLiteral("（抹零 ") + money(f.selected - covered) + QStringLiteral("）");
}

// Falls back to 100 both while the book has not loaded and when its limit text is no number, so
// the check in draftOf() has a limit to work with in either case.
Decimal BuyerSaleRepayPage::roundOffLimit(const std::optional<BookInfo> &book) {
    const Decimal fallback = Decimal::fromInt(100);
    if (!book)
        return fallback;
    return Decimal::parse(book->effectiveMlAmount()).value_or(fallback);
}

// Keeps a blank field apart from a bad one: blank or only spaces is a valid 0, needed to repay
// from the balance alone, while text that cannot be parsed gives no value and draftOf() refuses
// it.
std::optional<Decimal> BuyerSaleRepayPage::readCash(const QString &text) {
    if (text.trimmed().isEmpty())
        return Decimal();
    return Decimal::parseMoney(text, true);
}

BuyerSaleRepayPage::BuyerSaleRepayPage(const QVariant &argument, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_repayDate(Clock::now()),
      m_write(this, m_state, {.kind = MoneyWriteKind::repayment, .alwaysAsks = true, .draft = [this] { return draft(); }},
              {.lostReply =
                   [this](const MoneyDraft &) {
                       // The buyer's sales and their selection are read again, to be shown.
                       if (StateContainer *c = m_state)
                           (void)c->notifier(BuyerDetailProvider::debtBuyerDetailState).reloadWholeKeepingSelection();
                   },
               .failed =
                   [](int code, const QString &msg) {
                       // These two codes raise no toast from here; any other failure does, with a
                       // general text passed along beside the message.
                       if (code != 1007 && code != MoneyWrite::kBusyCode)
                           Toast::showFailure(msg, QStringLiteral("还款失败"));
                   },
               .leave =
                   [this](const MoneyDraft &, bool answered) {
                       // Found stored: the account reads again, as after an answer.
                       if (!answered && m_state)
                           DataRefreshUtils::refreshBuyerDetail(*m_state, m_buyer.id);
                       // The window is fetched before the pop, because the success overlay goes on
                       // it after this page has left. The page pops itself only while it is on top
                       // or when no navigator is found, so another page opened above it is not
                       // closed by mistake.
                       render();
                       QWidget *root = window();
                       Navigator *nav = Navigator::of(this);
                       if (!nav || nav->topPage() == this)
                           NavigatorUtils::pop(this, QStringLiteral("refresh_debt"));
                       showSaleSaveSuccessOn(root, m_sentInfo);
                   }}) {
    setObjectName(QStringLiteral("BuyerSaleRepayPage"));
    // Any argument of another type leaves m_hasBuyer false: the title then carries no buyer name
    // and retarget() sets no target.
    if (argument.metaType() == QMetaType::fromType<DebtBuyerItem>()) {
        m_buyer = argument.value<DebtBuyerItem>();
        m_hasBuyer = true;
    }
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new RepayFormScaffold(
        RepayFormScaffold::titleFor(m_hasBuyer ? m_buyer.name : QString(), QStringLiteral("还货款")),
        [](QWidget *column) { return new SaleRepayAdaptiveBody(column); }, this);
    lay->addWidget(m_scaffold);
    m_scaffold->setBuyerName(m_buyer.name);

    auto date = m_scaffold->makeDateRow([this] { (void)_selectDate(); });
    m_dateText = date.text;
    QWidget *dateRow = m_scaffold->addRow(QStringLiteral("还款日期"), date.tap);

    m_debtText = m_scaffold->makeValueText(KitInk::Role::debtStrong);
    m_scaffold->addRow(QStringLiteral("货品欠账"), m_debtText);

    m_prepayTile = new RepaySwitchTile(QStringLiteral("使用预存抵扣"), true, [this](bool on) { _onUsePrepayChanged(on); });
    m_prepayRow = m_scaffold->addRow(QString(), m_prepayTile);

    auto amount = m_scaffold->makeAmountRow(QStringLiteral("还清"), KitInk::Role::brand, [this] { _fillRepayAmount(); });
    m_fill = amount.fill;
    m_cash = amount.edit;
    m_cash->setAccessibleName(QStringLiteral("还款金额"));
    // The filter is a child of the field it watches, so both go together.
    m_cash->installEventFilter(new ReadOnlyHint(m_cash));
    // Each edit redraws the form, as the button text and the round-off label both depend on the
    // typed cash. Text set by setCashText() comes through here as well.
    connect(m_cash, &QLineEdit::textChanged, this, [this] { render(); });
    m_scaffold->addRow(QStringLiteral("还款金额"), amount.box);

    // Only the state is written here; the subscription below then redraws the control, as render()
    // takes the current method from the state.
    m_payMethods = new PayMethodSegments([c = m_state](qint64 key) {
        if (c)
            c->notifier(SaleRepayProvider::saleRepayState).setPayType(key);
    });
    QWidget *methodRow = m_scaffold->addRow(QStringLiteral("还款方式"), m_payMethods, true);

    m_roundOffTile = new RepaySwitchTile(QStringLiteral("抹零结清"), true, [this](bool on) { _setIsMljq(on); });
    m_roundOffRow = m_scaffold->addRow(QString(), m_roundOffTile);

    auto note = m_scaffold->makeNoteRow();
    m_note = note.edit;
    m_note->setAccessibleName(QStringLiteral("备注"));
    QWidget *noteRow = m_scaffold->addRow(QStringLiteral("备注"), note.box);

    m_submit = new EntityPrimaryButton(QStringLiteral("确认还款"), [this] { _submitRepay(); });
    m_submit->button()->setAccessibleName(QStringLiteral("确认还款"));
    m_notice = new MoneyWriteNotice(&m_write);
    m_scaffold->pinWarning(m_notice);
    m_scaffold->pinUnder(m_submit);

    m_smsSwitch = new RepaySwitchTile(QStringLiteral("还款成功后发送短信"), false, [this](bool on) { _setIsSendSms(on); });
    m_smsCard = new EntitySurfaceCard(m_smsSwitch, QMargins(14, 6, 14, 6));
    m_scaffold->addBelowCard(m_smsCard, 12);
    // What a press sends besides the cash its button names, said beside it while out of view.
    const auto shown = [](QWidget *w) { return [w] { return w; }; };
    // Reads the tile when the line is refreshed, not when it is built; an empty text stands for a
    // switch that is off.
    const auto when = [](RepaySwitchTile *tile, QString said) {
        return [tile, said] { return tile->isOn() ? said : QString(); };
    };
    m_scaffold->sentLine()->setValues({
        {shown(dateRow), [this]() -> QString { return QStringLiteral("日期 ") + m_dateText->text(); }},
        {shown(m_prepayRow), when(m_prepayTile, QStringLiteral("使用预存抵扣"))},
        {shown(methodRow),
         [this] {
             const QString name = PayMethodSegments::nameOf(m_payMethods->current());
             return name.isEmpty() ? QString() : name;
         }},
        {shown(m_roundOffRow), when(m_roundOffTile, QStringLiteral("抹零结清"))},
        {shown(noteRow), [this] { return m_note->text().trimmed().isEmpty() ? QString() : QStringLiteral("含备注"); }},
        {shown(m_smsCard), when(m_smsSwitch, QStringLiteral("发送短信"))},
    });
    connect(m_note, &QPlainTextEdit::textChanged, m_scaffold->sentLine(), &FormSentLine::refresh);
    FormKeys::submitOnEnter(this, m_submit->button());
    FormKeys::saveOnCtrlS(this, m_submit->button());
    connect(&m_write, &MoneyWriteForm::changed, this, [this] { render(); });

    // Nothing shows before the start-up step has put the pending repayment in order.
    m_scaffold->scrollArea()->setVisible(false);
    StateContainer &c = StateContainer::required();
    // A change of the repay state is passed to the write form before the redraw, so that render()
    // sees the busy state after m_write has dealt with it. The other two holders only cause a
    // redraw.
    const auto changed = [this] {
        m_write.holderChanged();
        render();
    };
    m_subscriptions << c.subscribe(SaleRepayProvider::saleRepayState, this, changed)
                    << c.subscribe(BuyerDetailProvider::debtBuyerDetailState, this, [this] { render(); })
                    << c.subscribe(BookProviders::bookInfo, this, [this] { render(); });
    QPointer<BuyerSaleRepayPage> self(this);
    // The callback may come after the page has been destroyed, hence the guarded pointer instead
    // of a bare this.
    FrameCallback::afterPaint(this, [self] {
        if (self)
            self->startUp();
    });
}

BuyerSaleRepayPage::~BuyerSaleRepayPage() = default;

BaseDialog *BuyerSaleRepayPage::confirmDialog() const { return m_write.question(); }

StyledButton *BuyerSaleRepayPage::submitButton() const { return m_submit->button(); }

// Runs once: m_ready turns later calls away. The repay state lives outside the page and may still
// hold the choices of an earlier form, so method, balance and round-off are set anew, and the SMS
// choice is taken from storage. m_ready is set only after that, as draft() refuses to build until
// then.
void BuyerSaleRepayPage::startUp() {
    StateContainer *c = m_state;
    if (!c || m_ready)
        return;
    m_cash->clear();
    SaleRepayNotifier &n = c->notifier(SaleRepayProvider::saleRepayState);
    n.setPayType(3);
    n.setIsUsePrepay(0);
    n.setIsMljq(0);
    n.setIsSendSms(MoStorage::sp().value(QString::fromLatin1(kSmsKey), false).toBool() ? 1 : 0);
    m_ready = true;
    m_scaffold->scrollArea()->setVisible(true);
    render();
    m_cash->setFocus(Qt::OtherFocusReason);
    retarget();
}

// Tells the write form which buyer and day a send belongs to. It has to run again when the date
// changes, as _selectDate() does; without a buyer id above 0 nothing is set.
void BuyerSaleRepayPage::retarget() {
    if (m_hasBuyer && m_buyer.id > 0)
        m_write.setTarget(m_buyer.id, m_buyer.name, m_repayDate.date());
}

// The one source of the sums for both the screen and the request. Without a state container the
// default figures are returned.
BuyerSaleRepayPage::Figures BuyerSaleRepayPage::figures() const {
    Figures f;
    StateContainer *c = m_state;
    if (!c)
        return f;
    // From the holder itself: this runs while its change is delivered, before the holders
    // derived from it have followed.
    const DebtBuyerDetailState &d = c->holder(BuyerDetailProvider::debtBuyerDetailState).state();
    f.selected = BuyerDetailProvider::selectedAmountOf(d.buyerDebtDetail.data, d.selectedDebtList);
    // A balance text that is no number counts as none.
    f.prepay = Decimal::parse(d.buyerDebtDetail.prepay_amount).value_or(Decimal());
    const SaleRepayState &s = c->notifier(SaleRepayProvider::saleRepayState).state();
    // The switch counts only while it shows: a reload that leaves no balance hides it.
    f.usePrepay = s.isUsePrepay == 1 && f.prepay > Decimal();
    f.roundOff = s.isMljq == 1;
    return f;
}

// For display and for adjusting the field only: text such as "12a" counts as 0 here, whereas
// draftOf() uses readCash() directly in order to reject it.
Decimal BuyerSaleRepayPage::cashOrZero() const { return readCash(m_cash->text()).value_or(Decimal()); }

void BuyerSaleRepayPage::setCashText(const QString &text) {
    m_cash->setText(text);
    m_cash->setCursorPosition(int(text.size()));
}

// Draws the whole form from the state, the typed cash and the date. It never writes the cash
// field's text, so it can run from textChanged without setting itself off again.
void BuyerSaleRepayPage::render() {
    StateContainer *c = m_state;
    if (!c)
        return;
    m_scaffold->sentLine()->refresh();
    const Figures f = figures();
    const SaleRepayState &s = c->notifier(SaleRepayProvider::saleRepayState).state();
    const std::optional<BookInfo> book = c->read(BookProviders::bookInfo);
    m_dateText->setText(MoDateUtils::formatDate(m_repayDate));
    m_debtText->setText(MoneyText::spacedYuan(f.selected));
    m_scaffold->setRowShown(m_prepayRow, f.prepay > Decimal());
    m_prepayTile->setSuffix(QStringLiteral("可抵扣 ") + money(f.prepay), KitInk::Role::prepay);
    m_prepayTile->setOn(f.usePrepay);
    m_payMethods->setCurrent(s.payType);
    // Pay type 0 means none is chosen; the field is then read-only, the condition ReadOnlyHint
    // tests before it explains why.
    m_cash->setReadOnly(s.payType == 0);
    // The row needs a loaded book that has rounding off turned on; while the book is missing it
    // stays hidden.
    m_scaffold->setRowShown(m_roundOffRow, book && book->is_mljq == 1);
    const Decimal cash = cashOrZero();
    m_roundOffTile->setLabel(mljqLabel(f, cash));
    m_roundOffTile->setOn(f.roundOff);
    m_smsSwitch->setOn(s.isSendSms == 1);
    m_submit->button()->setText(cash > Decimal() ? QStringLiteral("确认还款 ") + money(cash) : QStringLiteral("确认还款"));
    // Only a running write disables the button. An incomplete form keeps it enabled, as draftOf()
    // has a reason to give for what is missing.
    m_submit->button()->setEnabled(!m_write.isBusy());
}

void BuyerSaleRepayPage::_fillRepayAmount() {
    setCashText(MoneyText::plain(fullRepayCashAmount(figures())));
}

// Turning the balance on lowers cash that is no longer needed but never raises it. With 100
// selected and a balance of 30, typed cash of 100 becomes 70 and 50 stays; a balance of 100 sets
// it to 0. Turning it off clears a 0, so the field is empty for typing, and leaves other amounts
// alone.
void BuyerSaleRepayPage::_onUsePrepayChanged(bool on) {
    StateContainer *c = m_state;
    if (!c)
        return;
    // The state is written before figures() is read, because the cash still needed depends on the
    // new setting.
    c->notifier(SaleRepayProvider::saleRepayState).setIsUsePrepay(on ? 1 : 0);
    const Figures f = figures();
    const Decimal cash = cashOrZero();
    if (on) {
        const Decimal rest = fullRepayCashAmount(f);
        if (prepayCoversDebt(f))
            setCashText(QStringLiteral("0"));
        else if (cash > rest + kHalfCent)
            setCashText(MoneyText::plain(rest));
    } else if (cash.isZero()) {
        setCashText(QString());
    }
    // Needed even though setCashText() can redraw: several paths leave the text as it was, and
    // then textChanged does not fire.
    render();
}

void BuyerSaleRepayPage::_setIsMljq(bool on) {
    if (StateContainer *c = m_state)
        c->notifier(SaleRepayProvider::saleRepayState).setIsMljq(on ? 1 : 0);
}

void BuyerSaleRepayPage::_setIsSendSms(bool on) {
    StateContainer *c = m_state;
    if (!c)
        return;
    c->notifier(SaleRepayProvider::saleRepayState).setIsSendSms(on ? 1 : 0);
    // The next form starts with the same choice, for any buyer.
    MoStorage::sp().setValue(QString::fromLatin1(kSmsKey), on);
}

// The page can be closed while the picker is open, so self is tested before any member is touched.
// A cancelled pick or the same date changes nothing; a new one updates the target before the
// redraw.
QCoro::Task<> BuyerSaleRepayPage::_selectDate() {
    QPointer<BuyerSaleRepayPage> self(this);
    try {
        auto picking = MoDateUtils::openDatePicker(this);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        if (!self || !picked || *picked == self->m_repayDate)
            co_return;
        self->m_repayDate = *picked;
        self->retarget();
        self->render();
    } catch (const std::exception &e) {
        qWarning("date pick failed: %s", e.what());
    }
}

void BuyerSaleRepayPage::_submitRepay() { m_write.press(); }

// Works from its input alone, without reading the page or the state. The checks run in order and
// the first that fails gives the message: sales chosen, cash readable, method chosen, sum above 0,
// round-off within the limit.
std::variant<MoneyDraft, QString> BuyerSaleRepayPage::draftOf(const RepayInput &in) {
    const Figures &f = in.figures;
    if (!in.hasSales)
        return QStringLiteral("请先选择需要还款的记录");
    // "12a" or "1e3" would count as 0 and, with the prepayment on, repay from the balance alone.
    const std::optional<Decimal> typed = readCash(in.cashText);
    if (!typed)
        return kInvalidAmount;
    const Decimal cash = *typed;
    const Decimal prepay = f.usePrepay ? f.prepay : Decimal();
    // A method is required only when cash is paid; a repayment from the balance alone passes
    // without one.
    if (cash > Decimal() && in.payType == 0)
        return kPayMethodFirst;
    // The second test allows a cash amount of 0 as long as the balance in use brings the sum above
    // 0.
    if (cash < Decimal() || cash + prepay <= Decimal())
        return f.usePrepay ? QStringLiteral("预存款不足，请输入有效的还款金额") : kInvalidAmount;
    // Applies only with round-off on. With 500 selected, 300 in cash, a balance of 80 and a limit
    // of 100, the gap of 120 is refused; with round-off off the same input is an ordinary part
    // payment.
    if (f.roundOff && f.selected - (cash + prepay) > in.roundOffLimit + kHalfCent)
        return QStringLiteral("抹零金额不能超过") + MoneyText::plain(in.roundOffLimit) + QStringLiteral("元");
    // Capped at the debt: 70 in cash and a balance of 50 against 100 settle 100, not 120.
    const Decimal settled = std::min(cash + prepay, f.selected);
    MoneyDraft d;
    // The balance wording is used only when no cash is paid, and names the settled sum, since the
    // cash would read as 0.
    d.question = cash > Decimal() || !f.usePrepay ? QStringLiteral("确定还款 ") + money(cash) + QStringLiteral(" 吗？")
                                                  : QStringLiteral("确定使用预存款抵扣 ") + money(settled) + QStringLiteral(" 吗？");
    // Named before the question: the selected debt may have shrunk in a reload since it was typed.
    if (cash > f.selected)
        d.question = QStringLiteral("还款金额 ") + money(cash) + QStringLiteral(" 大于所选欠款 ") + money(f.selected) +
                     QStringLiteral("\n") + d.question;
    d.sent.amount = cash;
    // Without the balance the service records the cash; with it, cash and what it takes of the
    // balance, which is the sum settled while the figures stand as shown.
    if (f.usePrepay && settled > cash)
        d.sent.orAmount = settled;
    // The service takes of the balance as it stands when it stores, up to the debt chosen, and
    // that debt can grow while the write is out (a sale edited, a repayment deleted): the record
    // may be anything from the cash up, whatever the form showed.
    if (f.usePrepay)
        d.sent.usesBalance = true;
    d.sent.date = in.date;
    d.sent.note = in.note.trimmed();
    // Its record tells them: another repayment alike of other sales is not this one.
    d.sent.sales = SentMoneyWrite::salesOf(in.saleIds);
    return d;
}

// Builds from the state as it stands at each call and keeps nothing between calls. An empty text
// means the form is not ready, so there is no reason to show.
std::variant<MoneyDraft, QString> BuyerSaleRepayPage::draft() {
    StateContainer *c = m_state;
    if (!c || !m_ready)
        return QString();
    SaleRepayNotifier &n = c->notifier(SaleRepayProvider::saleRepayState);
    const SaleRepayState &s = n.state();
    // The selection may change while a question is up (the account reloaded meanwhile).
    const QList<SaleItem> sales = c->read(BuyerDetailProvider::selectDebtListData);
    RepayInput in;
    in.figures = figures();
    in.cashText = m_cash->text();
    in.payType = s.payType;
    in.hasSales = !sales.isEmpty();
    for (const SaleItem &sale : sales)
        in.saleIds << sale.id;
    in.roundOffLimit = roundOffLimit(c->read(BookProviders::bookInfo));
    in.date = m_repayDate.toSecsSinceEpoch();
    in.note = m_note->text();
    std::variant<MoneyDraft, QString> built = draftOf(in);
    MoneyDraft *d = std::get_if<MoneyDraft>(&built);
    if (!d)
        return built;
    // Taken from the checked draft, so the request carries exactly the amount that the question
    // named.
    const Decimal cash = d->sent.amount;
    // What it settles of the chosen debt, as the success says it.
    const Decimal settled = std::min(cash + (in.figures.usePrepay ? in.figures.prepay : Decimal()), in.figures.selected);
    // The notifier fills the request from its own state, where the balance switch can still be on
    // after a reload left no balance. The flag is therefore set again from the figures, before the
    // body is made from the request.
    SaleRepayState request = n.request(m_buyer.id, sales, cash, m_repayDate.toSecsSinceEpoch(), m_note->text());
    // What goes out is what the form shows.
    request.isUsePrepay = in.figures.usePrepay ? 1 : 0;
    d->body = JsonValue{{QStringLiteral("content"), request.contentText()}};

    QStringList labels;
    if (cash > Decimal())
        labels << PayMethodSegments::nameOf(s.payType);
    if (in.figures.usePrepay)
        labels << QStringLiteral("预存款");
    // A method without a name would otherwise leave a stray separator in the joined text.
    labels.removeAll(QString());
    SaleSaveSuccessInfo info;
    info.title = QStringLiteral("还款成功");
    info.amount = settled;
    info.buyerName = m_buyer.name;
    info.goodsName = labels.join(QStringLiteral(" · "));
    info.count = int(sales.size());
    info.sealText = QStringLiteral("已收款");
    info.scene = SaleSuccessScene::repay;

    QPointer<BuyerSaleRepayPage> self(this);
    StateContainer *owner = c;
    const qint64 buyerId = m_buyer.id;
    // Everything the send needs is captured by value, because the page may close before the reply
    // comes; only self is tied to the page, and it is checked before each use. The request is the
    // same one the body was made from.
    d->go = [self, owner, request, info, buyerId](MoneyWriteTracking tracking,
                                        std::function<void(const MoneyReply &)> reply) -> MoneySend {
        // Stored before the send, as the leave handler shows m_sentInfo once the write has ended.
        if (self)
            self->m_sentInfo = info;
        SaleRepayNotifier &n = owner->notifier(SaleRepayProvider::saleRepayState);
        const int sent = n.postSaleRepay(
            request,
            [self, owner, reply, info, buyerId](const SaleRepayResult &) {
                // The data part of success runs also when the form has gone meanwhile, and the
                // title still says it. The buyer's account reads again whoever opened the form.
                owner->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
                owner->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
                DataRefreshUtils::refreshBuyerDetail(*owner, buyerId);
                // With the page gone its leave handler cannot show the success, so it is shown
                // from here without a host window. The reply is passed on in both cases.
                if (!self)
                    showSaleSaveSuccessOn(nullptr, info);
                reply({.ok = true});
            },
            [reply](int code, const QString &msg) { reply({.ok = false, .code = code, .msg = msg}); },
            std::move(tracking));
        return {sent, n.livenessToken()};
    };
    return built;
}
