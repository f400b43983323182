/*
 * Runs one form for two money actions, paying back a loan or drawing on a prepayment;
 * _isBorrowRepay picks the texts, the request and the list state. A press goes to m_write, which
 * gets its content from draft and reports back through the hooks set in the constructor. draft
 * relies on draftOf to refuse the input with a message or to build the request, and adds the
 * function that sends it. The open amount in m_args is both shown and used as the limit, and
 * reloadOpenAmount renews it when a reply was lost.
 */
#include "home/page/borrow/borrow_or_prepay_repay_page.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "common/clock.h"
#include "data/borrow_provider.h"
#include "data/data_refresh_utils.h"
#include "data/debt_buyer_provider.h"
#include "data/prepay_provider.h"
#include "pages/parts/form_sent_line.h"
#include "pages/dialogs/money_write_notice.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/metrics/prepay_adaptive_layout.h"
#include "pages/frames/repay_form_scaffold.h"
#include "widgets/tap_area.h"
#include "home/provider/home_provider.h"
#include "routers/navigator.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "util/mo_date_utils.h"
#include "util/toast.h"
#include "util/money_text.h"
#include "widgets/base_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/form_keys.h"
#include "widgets/kit_text.h"
#include "widgets/layer_stack.h"

namespace {
}  // namespace

BorrowOrPrepayRepayPage::Args BorrowOrPrepayRepayPage::Args::fromRoute(const QVariant &argument) {
    // The route table has checked the keys' types.
    const QVariantMap map = argument.toMap();
    Args args;
    args.type = map.value(QStringLiteral("type")).toLongLong();
    args.buyerName = map.value(QStringLiteral("buyerName")).toString();
    args.buyerId = RouteIds::repayingBuyerIdOf(RouteArgs{.arguments = argument});
    // Stays unset when the route gives no amount. The form then shows zero, but draftOf applies no
    // limit, unlike with a known amount of 0.
    if (const std::optional<Decimal> amount = RouteIds::repayAmountOf(RouteArgs{.arguments = argument}))
        args.amount = amount->rounded(2);
    return args;
}

// The hooks given to m_write here use widgets that are made only in the body below, so none of
// them may run before those exist.
BorrowOrPrepayRepayPage::BorrowOrPrepayRepayPage(Args args, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_args(std::move(args)), m_date(Clock::now()),
      m_write(this, m_state,
              {.kind = writeKind(), .alwaysAsks = true, .draft = [this] { return draft(); }},
              {.lostReply =
                   [this](const MoneyDraft &) {
                       // What the form offers is read again; shown only, never taken as evidence.
                       const qint64 buyerId = m_args.buyerId.value_or(0);
                       DataRefreshUtils::refreshBuyerDetail(*m_state, buyerId);
                       (void)reloadOpenAmount(this, m_state, _isBorrowRepay(), buyerId);
                   },
               .failed =
                   [this](int code, const QString &msg) {
                       if (code != 1007 && code != MoneyWrite::kBusyCode)
                           Toast::showFailure(msg, _isBorrowRepay() ? QStringLiteral("还款失败") : QStringLiteral("取款失败"));
                   },
               .leave =
                   [this](const MoneyDraft &, bool answered) {
                       render();
                       Navigator *nav = Navigator::of(this);
                       // Pops only when this page is on top or no navigator is found; otherwise
                       // the pop could close a page opened above this one. The text passed along
                       // tells the page below which list to refresh.
                       if (!nav || nav->topPage() == this)
                           NavigatorUtils::pop(this, _isBorrowRepay() ? QStringLiteral("refresh_borrow")
                                                                      : QStringLiteral("refresh_prepay"));
                       // Said only when the write was answered, so leaving without an answer does
                       // not claim success.
                       if (answered)
                           Toast::show(_isBorrowRepay() ? QStringLiteral("还款成功") : QStringLiteral("取款成功"));
                   }}) {
    setObjectName(QStringLiteral("BorrowOrPrepayRepayPage"));
    const bool borrow = _isBorrowRepay();
    const KitInk::Role tone = borrow ? KitInk::Role::loan : KitInk::Role::brand;
    // A blank name would leave a gap in the title and in the write's target, so a general word
    // stands in for it.
    m_name = m_args.buyerName.trimmed().isEmpty() ? QStringLiteral("当前买家") : m_args.buyerName;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new RepayFormScaffold(RepayFormScaffold::titleFor(m_name, borrow ? QStringLiteral("还借款") : QStringLiteral("取预存")),
                                       [](QWidget *column) { return new PrepayAdaptiveBody(column); }, this);
    lay->addWidget(m_scaffold);
    m_scaffold->setBuyerName(m_name);

    auto date = m_scaffold->makeDateRow([this] { (void)_selectDate(); });
    m_dateText = date.text;
    QWidget *dateRow = m_scaffold->addRow(borrow ? QStringLiteral("还款日期") : QStringLiteral("取款日期"), date.tap);
    m_available = m_scaffold->makeValueText(tone);
    m_scaffold->addRow(borrow ? QStringLiteral("待还金额") : QStringLiteral("可取金额"), m_available);
    auto amount = m_scaffold->makeAmountRow(borrow ? QStringLiteral("还清") : QStringLiteral("取完"), tone,
                                            [this] { _fillAvailableAmount(); });
    m_fill = amount.fill;
    m_amount = amount.edit;
    const QString amountLabel = borrow ? QStringLiteral("还款金额") : QStringLiteral("取款金额");
    m_amount->setAccessibleName(amountLabel);
    LayerStack::markFirstInput(m_amount);
    m_scaffold->addRow(amountLabel, amount.box);
    auto note = m_scaffold->makeNoteRow();
    m_note = note.edit;
    m_note->setAccessibleName(QStringLiteral("备注"));
    QWidget *noteRow = m_scaffold->addRow(QStringLiteral("备注"), note.box);
    // The amount is on the button; the date and a note are said beside it while out of view.
    m_scaffold->sentLine()->setValues({
        {[dateRow] { return dateRow; }, [this]() -> QString { return QStringLiteral("日期 ") + m_dateText->text(); }},
        {[noteRow] { return noteRow; },
         [this] { return m_note->text().trimmed().isEmpty() ? QString() : QStringLiteral("含备注"); }},
    });
    // A typed note does not go through render, so it needs its own link to the line; the amount
    // field reaches the line by way of render.
    connect(m_note, &QPlainTextEdit::textChanged, m_scaffold->sentLine(), &FormSentLine::refresh);
    m_submit = new EntityPrimaryButton(QStringLiteral("确认") + actionWord(), [this] { _submit(); });
    m_notice = new MoneyWriteNotice(&m_write);
    m_scaffold->pinWarning(m_notice);
    m_scaffold->pinUnder(m_submit);
    // Connected after m_submit is made, because render writes the button's text and enabled state.
    connect(m_amount, &QLineEdit::textChanged, this, [this] { render(); });
    FormKeys::submitOnEnter(this, m_submit->button());
    FormKeys::saveOnCtrlS(this, m_submit->button());

    StateContainer &c = StateContainer::required();
    const auto changed = [this] { m_write.holderChanged(); };
    // Only the list state that this action writes to is followed; a change there is passed to
    // m_write.
    if (borrow)
        m_subscriptions << c.subscribe(BorrowProvider::borrowListState, this, changed);
    else
        m_subscriptions << c.subscribe(PrepayProvider::prepayListState, this, changed);
    // render reads isBusy, so the button is disabled and enabled as the write goes through its
    // stages.
    connect(&m_write, &MoneyWriteForm::changed, this, [this] { render(); });
    retarget();
    render();
}

BorrowOrPrepayRepayPage::~BorrowOrPrepayRepayPage() = default;

BaseDialog *BorrowOrPrepayRepayPage::confirmDialog() const { return m_write.question(); }

StyledButton *BorrowOrPrepayRepayPage::submitButton() const { return m_submit->button(); }

QString BorrowOrPrepayRepayPage::actionWord() const {
    return _isBorrowRepay() ? QStringLiteral("还款") : QStringLiteral("取款");
}

// Has to run again after each change of the date, as the target carries it. Only the day goes in
// here, while the request sends full seconds. Without a valid buyer no target is set.
void BorrowOrPrepayRepayPage::retarget() {
    const qint64 buyerId = m_args.buyerId.value_or(0);
    if (buyerId > 0)
        m_write.setTarget(buyerId, m_name, m_date.date());
}

void BorrowOrPrepayRepayPage::render() {
    m_scaffold->sentLine()->refresh();
    m_dateText->setText(MoDateUtils::formatDate(m_date));
    m_available->setText(MoneyText::spacedYuan(m_args.amount.value_or(Decimal())));
    // The typed text is read with the same strict parse as in draftOf, so the button names an
    // amount only if it can be read: 12.5 is added to the label, 12a leaves the plain word.
    const std::optional<Decimal> typed = Decimal::parseMoney(m_amount->text(), true);
    const bool positive = typed && *typed > Decimal();
    m_submit->button()->setText(QStringLiteral("确认") + actionWord() +
                                (positive ? QStringLiteral(" ") + MoneyText::yuan(*typed) : QString()));
    // Any text that is not blank enables the button, even one that is no amount, so that a press
    // can bring up the message saying what is wrong.
    m_submit->button()->setEnabled(!m_amount->text().trimmed().isEmpty() && !m_write.isBusy());
}

void BorrowOrPrepayRepayPage::_fillAvailableAmount() {
    const QString text = MoneyText::plain(m_args.amount.value_or(Decimal()));
    // Setting the text fires textChanged, which runs render, so the button takes on the amount as
    // well. An unset amount fills in as zero, which draftOf refuses.
    m_amount->setText(text);
    m_amount->setCursorPosition(int(text.size()));
}

QCoro::Task<> BorrowOrPrepayRepayPage::_selectDate() {
    QPointer<BorrowOrPrepayRepayPage> self(this);
    try {
        auto picking = MoDateUtils::openDatePicker(this);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // The page may have closed while the picker was open. Choosing nothing, or the same date
        // again, also ends here without touching the target.
        if (!self || !picked || *picked == self->m_date)
            co_return;
        self->m_date = *picked;
        self->retarget();
        self->render();
    } catch (const std::exception &e) {
        // The caller drops the returned task, so an error is logged here instead of being left in
        // it.
        qWarning("date pick failed: %s", e.what());
    }
}

void BorrowOrPrepayRepayPage::_submit() { m_write.press(); }

// Works only on its arguments and returns either a finished draft or the message of the first
// check that fails: buyer, then amount, then limit. With a limit of 100, an amount of 100 passes
// and 100.01 is refused.
std::variant<MoneyDraft, QString> BorrowOrPrepayRepayPage::draftOf(bool borrow, std::optional<qint64> buyerId,
                                                                   std::optional<Decimal> limit, qint64 date,
                                                                   const QString &amountText, const QString &note) {
    if (!buyerId || *buyerId == 0)
        return QStringLiteral("当前买家信息无效");
    // Strict: "1e3" or "12a" is no amount; what is checked and sent is the value in cents.
    const std::optional<Decimal> amount = Decimal::parseMoney(amountText, true);
    if (!amount || *amount <= Decimal())
        return QStringLiteral("请输入大于 0 的金额");
    // A known open total of 0 is a limit as well; an unknown one is none until a reload gives it.
    if (limit && *amount > *limit)
        return borrow ? QStringLiteral("还款金额不能超过待还金额") : QStringLiteral("取款金额不能超过可取金额");
    // The body is what goes out and d.sent repeats its amount, date and note, so both are filled
    // from the same checked values. The amount goes into the body as text, and the note is trimmed
    // in both.
    MoneyDraft d;
    d.body = JsonValue{{QStringLiteral("buyer_id"), *buyerId},
                       {QStringLiteral("amount"), amount->toString()},
                       {borrow ? QStringLiteral("repay_date") : QStringLiteral("draw_date"), date},
                       {QStringLiteral("note"), note.trimmed()}};
    d.sent.amount = *amount;
    d.sent.date = date;
    d.sent.note = note.trimmed();
    d.question = QStringLiteral("确认") + (borrow ? QStringLiteral("还款") : QStringLiteral("取款")) + QStringLiteral(" ") +
                 MoneyText::yuan(*amount) + QStringLiteral(" 吗？");
    return d;
}

std::variant<MoneyDraft, QString> BorrowOrPrepayRepayPage::draft() {
    StateContainer *c = m_state;
    // An empty text as the result refuses without a message: there is nothing to complain about
    // while no amount has been typed.
    if (!c || m_amount->text().trimmed().isEmpty())
        return QString();
    const bool borrow = _isBorrowRepay();
    // The limit is the m_args.amount of this moment, so a total that was reloaded since the form
    // opened already counts.
    std::variant<MoneyDraft, QString> built =
        draftOf(borrow, m_args.buyerId, m_args.amount, m_date.toSecsSinceEpoch(), m_amount->text(), m_note->text());
    MoneyDraft *d = std::get_if<MoneyDraft>(&built);
    // A refusal goes back unchanged, with no send function attached.
    if (!d)
        return built;
    StateContainer *owner = c;
    QPointer<BorrowOrPrepayRepayPage> self(this);
    // The body is copied into the function, so what is sent is what was checked, even if the
    // fields change before it runs. The form is held weakly, because the request can outlast it.
    d->go = [self, owner, borrow, body = d->body](MoneyWriteTracking tracking,
                                                  std::function<void(const MoneyReply &)> reply) -> MoneySend {
        const auto onSuccess = [self, owner, borrow, reply](const JsonValue &) {
            // The data part of success runs also when the form has gone meanwhile, and it is said.
            owner->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
            owner->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
            // With the form still there, the leave hook announces the success; this covers the
            // case where it has gone, so the message is shown once.
            if (!self)
                Toast::show(borrow ? QStringLiteral("还款成功") : QStringLiteral("取款成功"));
            // Comes last, after both refresh flags are set, since the reply can lead to the page
            // being closed.
            reply({.ok = true});
        };
        // Only passes the failure on; the message for the user comes from the failed hook.
        const auto onFailure = [reply](int code, const QString &msg) { reply({.ok = false, .code = code, .msg = msg}); };
        if (borrow) {
            BorrowListStateNotifier &n = owner->notifier(BorrowProvider::borrowListState);
            // The send result is paired with the liveness token of the same notifier that made the
            // request.
            return {n.borrowRepay(body, onSuccess, onFailure, std::move(tracking)), n.livenessToken()};
        }
        PrepayListStateNotifier &n = owner->notifier(PrepayProvider::prepayListState);
        return {n.prepayDraw(body, onSuccess, onFailure, std::move(tracking)), n.livenessToken()};
    };
    return built;
}

// Static and with weak pointers to both the form and the container, because either can go away
// while the list loads.
QCoro::Task<> BorrowOrPrepayRepayPage::reloadOpenAmount(QPointer<BorrowOrPrepayRepayPage> self,
                                                       QPointer<StateContainer> c, bool borrow, qint64 buyerId) {
    if (!c)
        co_return;
    // The buyer's open records, as the buyer's tab under the form asks for them.
    JsonValue params{{QStringLiteral("buyer_id"), buyerId}, {QStringLiteral("is_remain"), 1}};
    QCoro::Task<bool> loading = borrow ? c->notifier(BorrowProvider::borrowListState).fetchBorrowList(params, false)
                                       : c->notifier(PrepayProvider::prepayListState).reqPrepayList(params, false);
    const bool ok = co_await std::move(loading);
    // A failed load leaves the old amount standing, both as the figure shown and as the limit.
    if (!ok || !c || !self)
        co_return;
    // The total is read from the holder's state, where the load has put it, and only after the
    // container has been checked again.
    const QString total = borrow ? c->holder(BorrowProvider::borrowListState).state().borrowInfo.total_amount
                                 : c->holder(PrepayProvider::prepayListState).state().prepayInfo.total_amount;
    // A total that is no number changes nothing; read as cents, as the form shows and limits it.
    if (!Decimal::parse(total))
        co_return;
    // One assignment renews the shown amount and the limit together. If the lost write did go
    // through and the total is now 0, draftOf refuses every further amount.
    self->m_args.amount = MoneyText::centsOf(total);
    self->render();
}
