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
    if (const std::optional<Decimal> amount = RouteIds::repayAmountOf(RouteArgs{.arguments = argument}))
        args.amount = amount->rounded(2);
    return args;
}

BorrowOrPrepayRepayPage::BorrowOrPrepayRepayPage(Args args, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_args(std::move(args)), m_date(Clock::now()) {
    setObjectName(QStringLiteral("BorrowOrPrepayRepayPage"));
    const bool borrow = _isBorrowRepay();
    const KitInk::Role tone = borrow ? KitInk::Role::loan : KitInk::Role::brand;
    m_name = m_args.buyerName.trimmed().isEmpty() ? QStringLiteral("当前买家") : m_args.buyerName;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new RepayFormScaffold(RepayFormScaffold::titleFor(m_name, borrow ? QStringLiteral("还借款") : QStringLiteral("取预存")),
                                       [](QWidget *column) { return new PrepayAdaptiveBody(column); }, this);
    lay->addWidget(m_scaffold);
    m_scaffold->setBuyerName(m_name);

    auto date = m_scaffold->makeDateRow([this] { (void)_selectDate(); });
    m_dateText = date.text;
    m_scaffold->addRow(borrow ? QStringLiteral("还款日期") : QStringLiteral("取款日期"), date.tap);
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
    m_scaffold->addRow(QStringLiteral("备注"), note.box);
    m_submit = new EntityPrimaryButton(QStringLiteral("确认") + actionWord(), [this] { _submit(); });
    m_notice = new MoneyWriteNotice(&m_write);
    m_scaffold->pinUnder(m_notice);
    m_scaffold->pinUnder(m_submit);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { render(); });
    FormKeys::submitOnEnter(this, m_submit->button());
    FormKeys::saveOnCtrlS(this, m_submit->button());

    StateContainer &c = StateContainer::required();
    const auto changed = [this] { m_write.holderChanged(); };
    if (borrow)
        m_subscriptions << c.subscribe(BorrowProvider::borrowListState, this, changed);
    else
        m_subscriptions << c.subscribe(PrepayProvider::prepayListState, this, changed);
    connect(&m_write, &PendingMoneyWrite::changed, this, [this] { render(); });
    m_write.setTyped([this] { return !m_amount->text().trimmed().isEmpty(); });
    retarget();
    render();
}

BorrowOrPrepayRepayPage::~BorrowOrPrepayRepayPage() = default;

BaseDialog *BorrowOrPrepayRepayPage::confirmDialog() const { return m_dialog; }

StyledButton *BorrowOrPrepayRepayPage::submitButton() const { return m_submit->button(); }

QString BorrowOrPrepayRepayPage::limitText() const {
    return _isBorrowRepay() ? QStringLiteral("还款金额不能超过待还金额") : QStringLiteral("取款金额不能超过可取金额");
}

QString BorrowOrPrepayRepayPage::actionWord() const {
    return _isBorrowRepay() ? QStringLiteral("还款") : QStringLiteral("取款");
}

void BorrowOrPrepayRepayPage::retarget() {
    const qint64 buyerId = m_args.buyerId.value_or(0);
    if (buyerId > 0)
        m_write.setTarget(m_state, buyerId, m_name, writeKind(), m_date.date());
}

void BorrowOrPrepayRepayPage::render() {
    m_dateText->setText(MoDateUtils::formatDate(m_date));
    m_available->setText(MoneyText::spacedYuan(m_args.amount.value_or(Decimal())));
    const std::optional<Decimal> typed = Decimal::parseMoney(m_amount->text(), true);
    const bool positive = typed && *typed > Decimal();
    m_submit->button()->setText(QStringLiteral("确认") + actionWord() +
                                (positive ? QStringLiteral(" ") + MoneyText::yuan(*typed) : QString()));
    m_submit->button()->setEnabled(!m_amount->text().trimmed().isEmpty() && !m_write.isRunning() &&
                                   !m_write.isWaitingToSubmit());
}

void BorrowOrPrepayRepayPage::_fillAvailableAmount() {
    const QString text = MoneyText::plain(m_args.amount.value_or(Decimal()));
    m_amount->setText(text);
    m_amount->setCursorPosition(int(text.size()));
}

QCoro::Task<> BorrowOrPrepayRepayPage::_selectDate() {
    QPointer<BorrowOrPrepayRepayPage> self(this);
    try {
        auto picking = MoDateUtils::openDatePicker(this);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        if (!self || !picked || *picked == self->m_date)
            co_return;
        self->m_date = *picked;
        self->retarget();
        self->render();
    } catch (const std::exception &e) {
        qWarning("date pick failed: %s", e.what());
    }
}

void BorrowOrPrepayRepayPage::_submit() {
    if (m_write.isRunning() || m_amount->text().trimmed().isEmpty())
        return;
    if (!m_args.buyerId || *m_args.buyerId == 0) {
        Toast::show(QStringLiteral("当前买家信息无效"));
        return;
    }
    // Strict: "1e3" or "12a" is no amount; what is checked and sent is the value in cents.
    const std::optional<Decimal> amount = Decimal::parseMoney(m_amount->text(), true);
    if (!amount || *amount <= Decimal()) {
        Toast::show(QStringLiteral("请输入大于 0 的金额"));
        return;
    }
    // A known open total of 0 is a limit as well; an unknown one is none until a reload gives it.
    if (aboveLimit(*amount)) {
        Toast::show(limitText());
        return;
    }
    QPointer<BorrowOrPrepayRepayPage> self(this);
    if (m_write.waitForRead([self] {
            if (self)
                self->_submit();
        }))
        return;
    const QString message = QStringLiteral("确认") + actionWord() + QStringLiteral(" ") +
                            MoneyText::yuan(*amount) + QStringLiteral(" 吗？");
    const Decimal value = *amount;
    m_dialog = KitDialogs::showConfirmUntilWritten(this, {.message = m_write.confirmText(message)}, [self, value](BaseDialog *dialog) {
        if (!self) {
            closeMoneyConfirm(dialog);
            return;
        }
        self->confirm(dialog, value);
    });
}

void BorrowOrPrepayRepayPage::confirm(BaseDialog *dialog, Decimal amount) {
    StateContainer *c = m_state;
    if (!c || m_write.isRunning())
        return;
    // A read that began while the question was up is waited for: it may settle an earlier write.
    QPointer<BorrowOrPrepayRepayPage> waiting(this);
    QPointer<BaseDialog> asked(dialog);
    if (m_write.waitForRead([waiting, asked, amount] {
            // A question taken back meanwhile sends nothing.
            if (waiting && isMoneyConfirmUp(asked))
                waiting->confirm(asked, amount);
        })) {
        dialog->confirmButton()->setEnabled(false);
        return;
    }
    if (m_write.askAgainIfStoredFound(dialog, [waiting] {
            if (waiting)
                waiting->_submit();
        }))
        return;
    // The open total may have been read again while the question was up.
    if (aboveLimit(amount)) {
        closeMoneyConfirm(dialog);
        Toast::show(limitText());
        return;
    }
    const bool borrow = _isBorrowRepay();
    const JsonValue body{{QStringLiteral("buyer_id"), m_args.buyerId.value_or(0)},
                         {QStringLiteral("amount"), amount.toString()},
                         {borrow ? QStringLiteral("repay_date") : QStringLiteral("draw_date"), m_date.toSecsSinceEpoch()},
                         {QStringLiteral("note"), m_note->text().trimmed()}};
    QPointer<BorrowOrPrepayRepayPage> self(this);
    QPointer<BaseDialog> shown(dialog);
    StateContainer *owner = c;
    SentMoneyWrite written;
    written.amount = amount;
    written.date = m_date.toSecsSinceEpoch();
    written.note = m_note->text().trimmed();
    const MoneyWriteTracking tracking = m_write.track(written);
    const QString result = borrow ? QStringLiteral("refresh_borrow") : QStringLiteral("refresh_prepay");
    const QString done = borrow ? QStringLiteral("还款成功") : QStringLiteral("取款成功");
    const QString fallback = borrow ? QStringLiteral("还款失败") : QStringLiteral("取款失败");
    const auto leave = [self, result] {
        if (!self)
            return;
        self->settleWrite();
        Navigator *nav = Navigator::of(self);
        if (!nav || nav->topPage() == self)
            NavigatorUtils::pop(self, result);
    };
    const auto onSuccess = [shown, owner, done, leave](const JsonValue &) {
        // The data part of success runs also when the form has gone meanwhile.
        owner->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        owner->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
        closeMoneyConfirm(shown);
        leave();
        Toast::show(done);
    };
    const qint64 buyerId = m_args.buyerId.value_or(0);
    const auto onFailure = [self, shown, owner, fallback, borrow, buyerId, leave](int code, const QString &msg) {
        closeMoneyConfirm(shown);
        if (self && self->m_write.lost(leave)) {
            // What the form offers is read again; shown only, never taken as evidence.
            DataRefreshUtils::refreshBuyerDetail(*owner, buyerId);
            (void)reloadOpenAmount(self, owner, borrow, buyerId);
            self->settleWrite();
            return;
        }
        if (self)
            self->settleWrite();
        if (code != 1007 && code != MoneyWrite::kBusyCode)
            Toast::showFailure(msg, fallback);
    };
    dialog->confirmButton()->setEnabled(false);
    int sent = 0;
    const auto onReset = [self, shown] {
        closeMoneyConfirm(shown);
        if (self)
            self->settleWrite();
    };
    if (borrow) {
        BorrowListStateNotifier &n = c->notifier(BorrowProvider::borrowListState);
        m_write.begin(n.livenessToken(), onReset);
        sent = n.borrowRepay(body, onSuccess, onFailure, tracking);
    } else {
        PrepayListStateNotifier &n = c->notifier(PrepayProvider::prepayListState);
        m_write.begin(n.livenessToken(), onReset);
        sent = n.prepayDraw(body, onSuccess, onFailure, tracking);
    }
    if (sent == MoneyWrite::kBusyCode) {
        m_write.end();
        dialog->confirmButton()->setEnabled(true);
    }
    render();
}

QCoro::Task<> BorrowOrPrepayRepayPage::reloadOpenAmount(QPointer<BorrowOrPrepayRepayPage> self,
                                                       QPointer<StateContainer> c, bool borrow, qint64 buyerId) {
    if (!c)
        co_return;
    // The buyer's open records, as the buyer's tab under the form asks for them.
    JsonValue params{{QStringLiteral("buyer_id"), buyerId}, {QStringLiteral("is_remain"), 1}};
    QCoro::Task<bool> loading = borrow ? c->notifier(BorrowProvider::borrowListState).fetchBorrowList(params, false)
                                       : c->notifier(PrepayProvider::prepayListState).reqPrepayList(params, false);
    const bool ok = co_await std::move(loading);
    if (!ok || !c || !self)
        co_return;
    const QString total = borrow ? c->holder(BorrowProvider::borrowListState).state().borrowInfo.total_amount
                                 : c->holder(PrepayProvider::prepayListState).state().prepayInfo.total_amount;
    // A total that is no number changes nothing; read as cents, as the form shows and limits it.
    if (!Decimal::parse(total))
        co_return;
    self->m_args.amount = MoneyText::centsOf(total);
    self->render();
}

void BorrowOrPrepayRepayPage::settleWrite() {
    m_write.end();
    render();
}
