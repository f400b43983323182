#pragma once

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "data/money_write_outcomes.h"
#include "state/liveness_token.h"

class BaseDialog;
class QWidget;

// Closes the layer of a money write's confirmation (KitDialogs::showConfirmUntilWritten) when it
// is still up.
void closeMoneyConfirm(const QPointer<BaseDialog> &dialog);

class StateContainer;

// How the outcome of a lost money write is read and what the form does with it. The callbacks
// run also when the form has gone: they guard their own page.
struct MoneyWriteCheck {
    QPointer<StateContainer> container;
    UnknownMoneyWrites::Key key;
    // Reads again what the write would change; none when the read failed or cannot be trusted.
    std::function<QCoro::Task<std::optional<MoneyWriteFigures>>()> reread;
    // Saved: the form goes on as after a success.
    std::function<void()> onSaved;
    // Any other end of the write: the form takes input again.
    std::function<void()> onSettled;
};

// One money write of a page, from the press until its outcome. The pressed buttons stay
// disabled meanwhile; when the holder that sends it is reset before the outcome (another
// account), no outcome will come, so the write settles as cancelled.
//
// The money writes without a retry key may be stored although their reply was lost (the
// connection closed, a time-out): then the form keeps what was typed, marks the write in the
// store of unknown outcomes and reads again what it would change. Compared with the figures taken
// at the send, the read tells saved or not saved; otherwise the mark stays, the warning shows and
// every later submit of that buyer and kind, from any form, asks first, naming the risk of
// recording it twice, until a later read settles it.
class PendingMoneyWrite {
public:
    static const QString kMaybeSavedText;
    static const QString kSavedText;
    static const QString kNotSavedText;

    bool isRunning() const { return m_running; }
    // The buyer and kind the form writes for; the marks it reads are theirs.
    void setTarget(StateContainer *container, qint64 buyerId, MoneyWriteKind kind);
    UnknownMoneyWrites::Key key() const;
    // A write of this buyer and kind may have been stored without the program knowing.
    bool mayHaveSaved() const;
    // The question before a submit; while a write may have been stored it names the risk first.
    QString confirmText(const QString &question) const;
    // `holderAlive`: the sending holder's token; `onReset` runs once if it dies first.
    void begin(LivenessToken holderAlive, std::function<void()> onReset);
    // The outcome arrived (or nothing was sent).
    void end();
    // Call whenever the sending holder notifies: a reset shows here.
    void holderChanged();

    // The write got an answer (a success or a refusal from the server): its mark goes.
    static void answered(StateContainer *container, const UnknownMoneyWrites::Key &key);
    // A failure code the server gave (not the transport's; not one of a write never sent).
    static bool isServerAnswer(int code);
    // The failure `code` of a write. A refusal from the server ends the mark of its key. A lost
    // reply (true) marks the write with `sent` and the figures `before` it, asks the dashboard's
    // totals again, marks the repay tab for a reload, and settles it by `check`'s read; any other
    // failure settles at once.
    static bool failed(int code, const SentMoneyWrite &sent, const std::optional<MoneyWriteFigures> &before,
                       MoneyWriteCheck check);
    // What a form reads when it opens (or picks a buyer): the mark of `key` that stood before the
    // read, if any, is settled by it where it can, and what it found is said.
    static QCoro::Task<> settleMarkBy(QPointer<StateContainer> container, UnknownMoneyWrites::Key key,
                                      std::function<QCoro::Task<std::optional<MoneyWriteFigures>>()> read);

private:
    static quint64 markOf(StateContainer *container, const UnknownMoneyWrites::Key &key);
    static QCoro::Task<> runCheck(quint64 serial, MoneyWriteCheck check);
    static std::optional<MoneyWriteOutcome> settle(StateContainer *container, const UnknownMoneyWrites::Key &key,
                                                   quint64 serial, const std::optional<MoneyWriteFigures> &after);
    static QCoro::Task<std::optional<MoneyWriteFigures>> readSafely(
        std::function<QCoro::Task<std::optional<MoneyWriteFigures>>()> read);

    bool m_running = false;
    QPointer<StateContainer> m_container;
    qint64 m_buyerId = 0;
    MoneyWriteKind m_kind = MoneyWriteKind::repayment;
    LivenessToken m_alive;
    std::function<void()> m_onReset;
};
