#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "pages/dialogs/money_write_flow.h"
#include "pages/dialogs/money_write_texts.h"
#include "state/subscription_scope.h"

class BaseDialog;
class QWidget;
class StateContainer;

// Closes the layer of a money write's confirmation (KitDialogs::showConfirmUntilWritten) when it
// is still up.
void closeMoneyConfirm(const QPointer<BaseDialog> &dialog);

// A money form's side of its write's flow (MoneyWriteFlow): the question as a dialog of the
// form's window, what the flow says as toasts, its reads of the buyer's records and of the
// operator, its wakes as timers. The form gives what differs: the draft of what it would send and
// what it does once the write is stored, failed or lost. Without a draft it follows the buyer's
// lost writes for the watch (MoneyWriteWatch), `form` being the window its notices show on.
//
// Nothing it shows lies over a question, its own or another form's, up or closing: a toast or
// notice waits until the question's layer is gone.
class MoneyWriteForm : public QObject, private MoneyWriteFlow::Host {
    Q_OBJECT
public:
    struct Hooks {
        // The reply was lost: what the form shows of the buyer is read again (the dashboard and
        // the repay tab are asked for by every form).
        std::function<void(const MoneyDraft &)> lostReply;
        // A failure with the service's answer, or before the request went out.
        std::function<void(int code, const QString &msg)> failed;
        // The write is stored: by its answer, or found in a read after its reply was lost.
        std::function<void(const MoneyDraft &, bool answered)> leave;
    };

    MoneyWriteForm(QWidget *form, StateContainer *container, MoneyFormSetup setup, Hooks hooks);
    ~MoneyWriteForm() override;

    // What lies outside the program, for a test that stands in for the service and the user: the
    // reads (of the form asking) and the notices, answered by calling `answered`. Unset: the
    // service and the window's dialogs.
    struct Outside {
        std::function<QCoro::Task<std::optional<MoneyListRead>>(const QObject *asking, MoneyWriteKind kind,
                                                                qint64 buyerId, QDate day)>
            readList;
        std::function<QCoro::Task<std::optional<QString>>(const QObject *asking, qint64 account)> readOperator;
        // The sales of the repayments `records` that could be read.
        std::function<QCoro::Task<QHash<qint64, QList<qint64>>>(const QObject *asking, QList<qint64> records)> readSales;
        std::function<void(const QString &title, const QString &text, std::function<void()> answered)> notice;
    };
    static void setOutside(Outside outside);

    // The buyer and the day the form writes for.
    void setTarget(qint64 buyerId, const QString &buyerName, QDate day);
    void press() { m_flow->press(); }
    // Call whenever the sending holder notifies: a reset shows here.
    void holderChanged() { m_flow->holderChanged(); }
    // 已核对: the writes no read can tell end, once the user has checked the day's records.
    void checked() { m_flow->checked(); }
    bool offersChecked() const { return m_flow->offersChecked(); }

    MoneyWriteKind kind() const { return m_flow->key().kind; }
    // The question up, if any.
    BaseDialog *question() const;
    bool isSending() const { return m_flow->isSending(); }
    bool isReading() const { return m_flow->isReading(); }
    // A press or a 确定 waits for a read, or the write is out: the button shows busy.
    bool isBusy() const { return m_flow->isSending() || m_flow->isWaiting(); }
    QString warning() const { return m_flow->warning(); }

Q_SIGNALS:
    void changed();

private:
    void ask(const QString &text) override;
    void closeQuestion() override;
    void holdQuestion(bool held) override;
    void say(const QString &text) override;
    void notice(const QString &title, const QString &text, std::function<void()> answered) override;
    void readList(quint64 ticket, QDate day) override;
    void readOperator(quint64 ticket) override;
    void readSales(quint64 ticket, const QList<qint64> &records) override;
    void wakeIn(qint64 ms) override;
    void lostReply(const MoneyDraft &draft) override;
    void failed(int code, const QString &msg) override;
    void foundStored() override;
    void leave(const MoneyDraft &draft, bool answered) override;
    void redraw() override { Q_EMIT changed(); }

    QCoro::Task<> runListRead(quint64 ticket, MoneyWriteKind kind, qint64 buyerId, QDate day);
    QCoro::Task<> runOperatorRead(quint64 ticket, qint64 account);
    QCoro::Task<> runSalesRead(quint64 ticket, QList<qint64> records);
    static QCoro::Task<> runNotice(QPointer<QWidget> window, QString title, QString text, std::function<void()> answered);
    // Runs `shown` once no money question (of any form) is up or closing.
    void whenQuestionGone(std::function<void()> shown);

    QPointer<QWidget> m_form;
    QPointer<StateContainer> m_container;
    Hooks m_hooks;
    std::unique_ptr<MoneyWriteFlow> m_flow;
    QPointer<BaseDialog> m_dialog;
    bool m_isForm = false;
    MoneyWriteJournal::Key m_watched;
    quint64 m_wake = 0;
    SubscriptionScope m_subscriptions;
};
