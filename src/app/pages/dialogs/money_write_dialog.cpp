/*
 * Carries a money form's write flow out to the user and the service, and brings their answers back
 * to the flow. The flow decides and calls its host's methods here; reads run as coroutines that
 * hand their result back with the ticket they were given, and timers and dialog buttons call back
 * into the flow. Because all of these can outlive the form, they hold weak pointers and check both
 * the form and its flow before use. The question layers and the queue of things waiting for them
 * are shared by all forms, so one form's toast also waits for another's question.
 */
#include "pages/dialogs/money_write_dialog.h"

#include <QDebug>
#include <QWidget>

#include <exception>

#include "common/clock.h"
#include "common/user_providers.h"
#include "data/debt_buyer_provider.h"
#include "home/provider/home_provider.h"
#include "pages/dialogs/money_write_watch.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/overlay_host.h"

namespace {

// The layers of every money question up or on its way out, and what waits for them all to go:
// nothing a money form shows lies over a question, its own or another form's.
QList<QPointer<QObject>> &questionLayers() {
    static QList<QPointer<QObject>> layers;
    return layers;
}

QList<std::function<void()>> &waitingForQuestions() {
    static QList<std::function<void()>> waiting;
    return waiting;
}

bool anyQuestion() {
    // A layer destroyed leaves a null pointer in the list; pruned first, it cannot block the queue
    // for good.
    questionLayers().removeIf([](const QPointer<QObject> &layer) { return layer.isNull(); });
    return !questionLayers().isEmpty();
}

// Runs on closed and again on destroyed, whichever comes; the second call finds the layer already
// removed. The pointer is only compared, never followed, as the object may be in its destructor.
void questionLayerGone(QObject *layer) {
    questionLayers().removeIf([layer](const QPointer<QObject> &l) { return l.isNull() || l == layer; });
    if (anyQuestion())
        return;
    // The queue is emptied before the first callback runs, so one that queues something new adds
    // to a fresh list and not to the one being walked.
    for (const std::function<void()> &shown : std::exchange(waitingForQuestions(), {}))
        shown();
}

// A layer already in the list is skipped, otherwise its signals would be connected twice.
void followQuestionLayer(QObject *layer) {
    if (!layer || questionLayers().contains(layer))
        return;
    questionLayers() << layer;
    QObject::connect(layer, &QObject::destroyed, [layer] { questionLayerGone(layer); });
    if (auto *overlay = qobject_cast<OverlayLayer *>(layer))
        QObject::connect(overlay, &OverlayLayer::closed, [layer] { questionLayerGone(layer); });
}

MoneyWriteForm::Outside &outside() {
    static MoneyWriteForm::Outside o;
    return o;
}

}  // namespace

void MoneyWriteForm::setOutside(Outside o) { outside() = std::move(o); }

// Does nothing when the dialog is gone or its layer is already on its way out, so callers need not
// check.
void closeMoneyConfirm(const QPointer<BaseDialog> &dialog) {
    if (!dialog)
        return;
    OverlayLayer *layer = OverlayLayer::containing(dialog);
    if (layer && !layer->isClosing())
        layer->close();
}

MoneyWriteForm::MoneyWriteForm(QWidget *form, StateContainer *container, MoneyFormSetup setup, Hooks hooks)
    : m_form(form), m_container(container), m_hooks(std::move(hooks)), m_isForm(bool(setup.draft)) {
    // The flow reaches the journal through this weak pointer and gets null once the container has
    // gone.
    QPointer<StateContainer> owner(container);
    // Also asked once the form has gone: a write's end is recorded whoever waits for it.
    m_flow = std::make_unique<MoneyWriteFlow>(
        [owner]() -> MoneyWriteJournal * { return owner ? &owner->notifier(MoneyWriteOutcomes::journal) : nullptr; },
        static_cast<MoneyWriteFlow::Host &>(*this), std::move(setup));
    // Subscribed only after the flow exists, since the callback uses it unchecked.
    if (container) {
        m_subscriptions << container->subscribe(MoneyWriteOutcomes::journal, this,
                                                [this] { m_flow->journalChanged(); });
    }
}

MoneyWriteForm::~MoneyWriteForm() {
    // The flow goes first: nothing it says reaches a form half gone.
    m_flow.reset();
    // m_dialog is cleared before the layer closes: the closing handler set in ask() then sees a
    // dialog that is no longer current and leaves the flow, already destroyed here, alone.
    closeMoneyConfirm(std::exchange(m_dialog, nullptr));
    // The buyer's writes this form leaves open, the watch follows.
    if (m_isForm && m_watched.buyer > 0 && m_container)
        MoneyWriteWatch::of(*m_container).formClosed(m_watched, m_form ? m_form->window() : nullptr);
}

// The watch hears only of a changed key, not of a changed day. Going from buyer 7 to buyer 9
// reports 9 opened, then 7 closed; going from 7 to 0 reports only 7 closed.
void MoneyWriteForm::setTarget(qint64 buyerId, const QString &buyerName, QDate day) {
    StateContainer *c = m_container;
    const qint64 account = c ? MoneyWriteJournal::keyOf(*c, buyerId, kind()).account : 0;
    const MoneyWriteJournal::Key key{account, buyerId, kind()};
    if (m_isForm && c && !(key == m_watched)) {
        MoneyWriteWatch &watch = MoneyWriteWatch::of(*c);
        if (buyerId > 0)
            watch.formOpened(key);
        if (m_watched.buyer > 0)
            watch.formClosed(m_watched, m_form ? m_form->window() : nullptr);
        m_watched = key;
    }
    m_flow->setTarget(account, buyerId, buyerName, day, c ? MoneyWriteJournal::operatorOf(*c) : QString());
}

// Runs at once when no question is up, otherwise queues in order of arrival. What is passed may
// run after this form is gone, so it must not hold a bare pointer to it.
void MoneyWriteForm::whenQuestionGone(std::function<void()> shown) {
    if (!anyQuestion()) {
        shown();
        return;
    }
    waitingForQuestions() << std::move(shown);
}

BaseDialog *MoneyWriteForm::question() const { return m_dialog; }

void MoneyWriteForm::ask(const QString &text) {
    closeMoneyConfirm(std::exchange(m_dialog, nullptr));
    if (!m_form)
        return;
    QPointer<MoneyWriteForm> self(this);
    BaseDialog *dialog = KitDialogs::showConfirmUntilWritten(m_form, {.message = text}, [self](BaseDialog *) {
        if (self && self->m_flow)
            self->m_flow->confirm();
    });
    m_dialog = dialog;
    if (OverlayLayer *layer = dialog ? OverlayLayer::containing(dialog) : nullptr) {
        followQuestionLayer(layer);
        QPointer<BaseDialog> asked(dialog);
        // A close by the flow clears m_dialog first, so the comparison fails and only the user's
        // own close takes the question back.
        connect(layer, &OverlayLayer::closing, this, [this, asked] {
            // Closed by the user (取消, Esc), not by the flow.
            if (asked && asked == m_dialog) {
                // Cleared before takeBack(), which may let out held-back messages and redraw the
                // form: by then question() must no longer return this dialog.
                m_dialog = nullptr;
                m_flow->takeBack();
            }
        });
    }
}

void MoneyWriteForm::closeQuestion() {
    // Until its layer is gone, nothing shows over it (the layers are followed since asked).
    closeMoneyConfirm(std::exchange(m_dialog, nullptr));
}

void MoneyWriteForm::holdQuestion(bool held) {
    if (m_dialog && m_dialog->confirmButton())
        m_dialog->confirmButton()->setEnabled(!held);
}

// Captures the text alone, so a message queued by a closing form is still shown.
void MoneyWriteForm::say(const QString &text) {
    whenQuestionGone([text] { Toast::show(text); });
}

void MoneyWriteForm::notice(const QString &title, const QString &text, std::function<void()> answered) {
    // On the window: the form may be on its way out.
    QPointer<QWidget> window = m_form ? m_form->window() : nullptr;
    // If the window vanished while this waited, a toast stands in and `answered` is not called:
    // the stored writes stay unacknowledged and a later question can still name them.
    whenQuestionGone([window, title, text, answered] {
        if (outside().notice)
            outside().notice(title, text, answered);
        else if (window)
            (void)runNotice(window, title, text, answered);
        else
            Toast::show(text);
    });
}

// Static, with its arguments by value, so the coroutine needs nothing of the form while the notice
// is up. When showing fails, `answered` is skipped.
QCoro::Task<> MoneyWriteForm::runNotice(QPointer<QWidget> window, QString title, QString text,
                                        std::function<void()> answered) {
    try {
        auto showing = KitDialogs::showNotice(window, title, text, QStringLiteral("知道了"));
        co_await std::move(showing);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("money notice: ") + QString::fromUtf8(e.what());
        co_return;
    }
    // Read and closed: the user knows of the writes it names.
    if (answered)
        answered();
}

void MoneyWriteForm::readList(quint64 ticket, QDate day) {
    (void)runListRead(ticket, kind(), m_flow->key().buyer, day);
}

QCoro::Task<> MoneyWriteForm::runListRead(quint64 ticket, MoneyWriteKind kind, qint64 buyerId, QDate day) {
    QPointer<MoneyWriteForm> self(this);
    // Stays empty when the read throws; the flow then counts the day as failed and goes on to the
    // next.
    std::optional<MoneyListRead> read;
    try {
        if (outside().readList) {
            auto reading = outside().readList(this, kind, buyerId, day);
            read = co_await std::move(reading);
        } else {
            auto reading = MoneyListRead::read(kind, buyerId, day);
            read = co_await std::move(reading);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("money list read: ") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (self && self->m_flow)
        self->m_flow->listRead(ticket, read);
}

void MoneyWriteForm::readSales(quint64 ticket, const QList<qint64> &records) { (void)runSalesRead(ticket, records); }

QCoro::Task<> MoneyWriteForm::runSalesRead(quint64 ticket, QList<qint64> records) {
    QPointer<MoneyWriteForm> self(this);
    QHash<qint64, QList<qint64>> sales;
    if (outside().readSales) {
        auto reading = outside().readSales(this, records);
        sales = co_await std::move(reading);
        if (self && self->m_flow)
            self->m_flow->salesRead(ticket, sales);
        co_return;
    }
    for (qint64 id : records) {
        std::optional<QList<qint64>> settled;
        try {
            auto reading = MoneyListRead::readSales(id);
            settled = co_await std::move(reading);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("repayment sales read: ") + QString::fromUtf8(e.what());
        } catch (...) {
        }
        if (!self || !self->m_flow)
            co_return;
        // A failed read is left out, not entered as empty. With records 4 and 9 where 9 fails,
        // only 4 is returned; the flow still misses 9 and plans a retry.
        if (settled)
            sales.insert(id, *settled);
    }
    // Needs no check of its own: the loop checked after its last co_await, and nothing has
    // suspended since.
    self->m_flow->salesRead(ticket, sales);
}

void MoneyWriteForm::readOperator(quint64 ticket) { (void)runOperatorRead(ticket, m_flow->key().account); }

QCoro::Task<> MoneyWriteForm::runOperatorRead(quint64 ticket, qint64 account) {
    QPointer<MoneyWriteForm> self(this);
    std::optional<QString> name;
    if (outside().readOperator) {
        auto asking = outside().readOperator(this, account);
        name = co_await std::move(asking);
        if (self && self->m_flow)
            self->m_flow->operatorRead(ticket, name);
        co_return;
    }
    try {
        auto asking = UserInfoState::updateUserInfo();
        const UserInfo user = co_await std::move(asking);
        // The signed-in user may have changed during the read; another account's name must not be
        // taken for this one's operator.
        if (user.id == account)
            name = user.name.trimmed();
    } catch (const std::exception &) {
        // Not read: the name the account was signed in with.
    }
    if (self && self->m_flow)
        self->m_flow->operatorRead(ticket, name);
}

// Only the latest wake counts. After wakes 1 and 2 are set, timer 1 still fires but finds m_wake
// at 2 and does nothing.
void MoneyWriteForm::wakeIn(qint64 ms) {
    const quint64 serial = ++m_wake;
    QPointer<MoneyWriteForm> self(this);
    Clock::singleShot(int(ms), this, [self, serial] {
        if (self && self->m_wake == serial && self->m_flow)
            self->m_flow->wake();
    });
}

void MoneyWriteForm::lostReply(const MoneyDraft &draft) {
    if (StateContainer *c = m_container) {
        (void)c->notifier(HomeProvider::homeDataProvider).fetchData();
        c->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    }
    if (m_hooks.lostReply)
        m_hooks.lostReply(draft);
}

// The flow has closed its question by now, but the layer may still be closing. Unlike a toast,
// this needs the form's hook, so it is dropped if the form goes first.
void MoneyWriteForm::failed(int code, const QString &msg) {
    QPointer<MoneyWriteForm> self(this);
    whenQuestionGone([self, code, msg] {
        if (self && self->m_hooks.failed)
            self->m_hooks.failed(code, msg);
    });
}

void MoneyWriteForm::foundStored() {
    // As after a success: the figures the writes changed are asked again.
    if (StateContainer *c = m_container) {
        // Set before the flow finishes the form, so the refresh is already asked for when the
        // leave hook runs.
        c->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        c->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    }
}

// Reached at most once per form: the flow marks itself done before it calls this.
void MoneyWriteForm::leave(const MoneyDraft &draft, bool answered) {
    if (m_hooks.leave)
        m_hooks.leave(draft, answered);
}
