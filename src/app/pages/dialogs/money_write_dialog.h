#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "data/money_write_outcomes.h"
#include "state/liveness_token.h"
#include "state/subscription_scope.h"

class BaseDialog;
class QWidget;
class StateContainer;

// Closes the layer of a money write's confirmation (KitDialogs::showConfirmUntilWritten) when it
// is still up.
void closeMoneyConfirm(const QPointer<BaseDialog> &dialog);
// The question is still up and was not taken back (its layer is not on its way out).
bool isMoneyConfirmUp(const QPointer<BaseDialog> &dialog);

// A write as the user knows it: "预存款 ¥44.40（12月17日，备注：四月）".
QString describeMoneyWrite(MoneyWriteKind kind, const SentMoneyWrite &sent);
// The first few of `marks` so, joined by `separator`, then how many there are in all.
QString describeMoneyWrites(MoneyWriteKind kind, const QList<MoneyWriteMark> &marks,
                            const QString &separator = QStringLiteral("；"));

// The money writes of one form, from the press until their own record settles them.
//
// The form writes for one buyer, kind and day. That list is read as the form gets them (the
// snapshot a send is recorded with; the submit waits for it), and every read of it settles what
// it can of the buyer's open writes of that kind (MoneyWriteJournal), from this form or from
// an earlier one, before a restart or a sign-out. A write whose answer was lost keeps the form as
// typed: a read at once may find it stored ("记录已保存", and the form goes on as after a
// success); "not stored" waits for a read begun kNotSavedAfterMs after the failure, and the form
// says it is checking meanwhile. While a write of that buyer and kind stays open, the warning
// shows and every submit asks first, naming the risk of recording it twice. Once a read finds an
// earlier write stored, a submit typed before the form said so asks first, naming that record.
// Every verdict names its write.
class PendingMoneyWrite : public QObject {
    Q_OBJECT
public:
    static const QString kMaybeSavedText;
    static const QString kSavedText;
    static const QString kNotSavedText;
    static const QString kCheckingText;

    // `form`: where what a read finds is said.
    explicit PendingMoneyWrite(QWidget *form = nullptr);
    ~PendingMoneyWrite() override;

    // ---- one submit, from the press until its outcome
    bool isRunning() const { return m_running; }
    // `holderAlive`: the sending holder's token; `onReset` runs once if it dies first.
    void begin(LivenessToken holderAlive, std::function<void()> onReset);
    // The outcome arrived (or nothing was sent).
    void end();
    // Call whenever the sending holder notifies: a reset shows here.
    void holderChanged();

    // ---- what the form writes for
    // Reads the list of `kind` for the buyer on `day` and settles what it can of the buyer's open
    // writes; again whenever one of them changes.
    void setTarget(StateContainer *container, qint64 buyerId, const QString &buyerName, MoneyWriteKind kind,
                   QDate day);
    MoneyWriteJournal::Key key() const;
    // A read of the form runs: a submit waits for it.
    bool isReading() const { return m_reading; }
    // A write of this buyer and kind was sent and no answer came back: it may have been stored
    // without the program knowing.
    bool mayHaveSaved() const;
    // The writes of this buyer and kind whose answer was lost, oldest first.
    QList<MoneyWriteMark> unknownWrites() const;
    // Whether what the form holds was typed: a submit of it typed before a read found an earlier
    // write stored asks first.
    void setTyped(std::function<bool()> typed) { m_typed = std::move(typed); }
    // A read found an earlier write stored after what the form holds was typed: the next
    // question names it.
    bool hasStoredToName() const { return !m_storedToName.isEmpty(); }
    // A submit of the form asks first.
    bool asks() const { return mayHaveSaved() || hasStoredToName(); }
    // Before a confirmed write goes out: where a read since the question found an earlier write
    // stored that the question did not name, the question closes and `askAgain` runs next (the
    // submit, to ask naming it). True when it does.
    bool askAgainIfStoredFound(BaseDialog *question, std::function<void()> askAgain);
    // A read runs, or one is due to tell what a write whose answer was lost became.
    bool isChecking() const { return m_reading || m_dueAt != 0; }
    // The question before a submit; while a write may have been stored it names the risk first,
    // and an earlier write found stored since the form's input was typed (told once: the question
    // that names it is what tells it).
    QString confirmText(const QString &question);

    // A submit goes on only once the form's read of the list has ended, and where none could be
    // read yet after one more try (a write without a snapshot can never be found stored): true
    // when `then` will run once that read ends, false when the submit goes on now.
    bool waitForRead(std::function<void()> then);
    // A submit waits for a read: the button shows busy.
    bool isWaitingToSubmit() const { return bool(m_afterRead); }

    // The write about to go out, as its record would show it (the buyer, the operator and the
    // snapshot are the form's): recorded as it goes out, and told how it ended.
    MoneyWriteTracking track(SentMoneyWrite sent);
    // The last write failed: true when its outcome is unknown. The form then keeps what was typed
    // and takes input again once the read begun here ends; `onSaved` runs if a read finds the
    // write stored while the form is up.
    bool lost(std::function<void()> onSaved);
    // Reads again (the snapshot and what it settles).
    void check();

Q_SIGNALS:
    // Reading, checking or the open writes changed: the form renders again.
    void changed();

private:
    QCoro::Task<> runCheck();
    void tell(const MoneyReadVerdict &verdict);
    void scheduleDue();
    QString operatorName() const;

    QPointer<QWidget> m_form;
    bool m_running = false;
    LivenessToken m_alive;
    std::function<void()> m_onReset;

    QPointer<StateContainer> m_container;
    qint64 m_buyerId = 0;
    QString m_buyerName;
    MoneyWriteKind m_kind = MoneyWriteKind::repayment;
    QDate m_day;
    quint64 m_targetSerial = 0;
    std::optional<MoneyListRead> m_snapshot;
    bool m_reading = false;
    bool m_again = false;
    bool m_readForSend = false;
    std::function<void()> m_afterRead;
    // The monotonic moment a check is set for, 0 when none.
    qint64 m_dueAt = 0;
    // The operator's name as the service gave it when the form opened; none until read.
    std::optional<QString> m_operatorNow;
    std::function<bool()> m_typed;
    // Earlier writes found stored after the form's input was typed, as the question names them.
    QStringList m_storedToName;
    // The write this form sent last, once it went out.
    std::shared_ptr<QString> m_sentId = std::make_shared<QString>();
    std::function<void()> m_onSaved;
    SubscriptionScope m_subscriptions;
};
