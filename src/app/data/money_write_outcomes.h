#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/decimal.h"
#include "state/holders.h"

struct DebtBuyerDetailState;

// The money writes that carry no retry key: a lost reply leaves their outcome unknown.
enum class MoneyWriteKind { repayment, prepayment, loan, draw, loanRepayment };

// What a write would change, read at one moment. Each kind reads its own part:
//  - prepayment, loan: the buyer's open records and the server's totals of them;
//  - draw, loan repayment: the buyer's open total (`total`);
//  - repayment: the open debt of each sale it repays (`debts`); `complete` false when a sale
//    missing from the read may still be open on a page not read.
struct MoneyWriteFigures {
    struct Record {
        qint64 id = 0;
        qint64 date = 0;
        Decimal amount;
        QString note;
        friend bool operator==(const Record &, const Record &) = default;
    };
    QList<Record> records;
    qint64 count = 0;
    Decimal total;
    QMap<qint64, Decimal> debts;
    bool complete = true;

    friend bool operator==(const MoneyWriteFigures &, const MoneyWriteFigures &) = default;

    // Every open record of the buyer, page by page, without touching the list holders the screens
    // show; none when a page fails or a figure is no number.
    static QCoro::Task<std::optional<MoneyWriteFigures>> readOpenRecords(MoneyWriteKind kind, qint64 buyerId);
    // The open debt of `saleIds` as `detail` shows them; none when it shows another buyer, is
    // loading or failed. With `wholeList` a sale it lacks is no longer open (owes 0).
    static std::optional<MoneyWriteFigures> debtsOf(const DebtBuyerDetailState &detail, qint64 buyerId,
                                                    const QList<qint64> &saleIds, bool wholeList);
};

// What a write sent, as far as its effect on the figures goes.
struct SentMoneyWrite {
    Decimal amount;           // added, drawn or repaid; for a repayment what it settles
    qint64 date = 0;          // prepayment, loan
    QString note;             // prepayment, loan (trimmed)
    bool settlesAll = false;  // repayment with the rest written off: its sales end settled

    friend bool operator==(const SentMoneyWrite &, const SentMoneyWrite &) = default;
};

enum class MoneyWriteOutcome { saved, notSaved, unknown };

// Whether `after` shows the write for certain (one new record alike in amount, day and note,
// the totals moved by exactly it; the open total or the sales' debt lowered by exactly it), shows
// for certain that nothing changed, or cannot tell (anything else).
MoneyWriteOutcome outcomeOf(MoneyWriteKind kind, const SentMoneyWrite &sent, const MoneyWriteFigures &before,
                            const MoneyWriteFigures &after);

// The writes whose outcome is unknown, per account, buyer and kind, kept for the program's run.
// Not reset with the account: the key holds it, so no account sees another's, and signing out and
// in again keeps them.
struct UnknownMoneyWrite {
    struct Key {
        qint64 account = 0;
        qint64 buyer = 0;
        MoneyWriteKind kind = MoneyWriteKind::repayment;
        friend bool operator==(const Key &, const Key &) = default;
    };
    Key key;
    SentMoneyWrite sent;
    std::optional<MoneyWriteFigures> before;  // none: no fresh figures at the send
    quint64 serial = 0;

    friend bool operator==(const UnknownMoneyWrite &, const UnknownMoneyWrite &) = default;
};

class UnknownMoneyWrites : public Notifier<QList<UnknownMoneyWrite>> {
public:
    using Key = UnknownMoneyWrite::Key;

    // The key of `buyerId` and `kind` under the signed-in account.
    static Key keyOf(StateContainer &container, qint64 buyerId, MoneyWriteKind kind);

    const UnknownMoneyWrite *find(const Key &key) const;
    // Keeps the newest write of `key` (it replaces an older one); returns its serial.
    quint64 mark(const Key &key, const SentMoneyWrite &sent, const std::optional<MoneyWriteFigures> &before);
    // Drops the mark of `key`: its write got an answer.
    void clear(const Key &key);
    // The outcome of the mark `serial` of `key` (any serial when 0) by what was read after it;
    // saved and not saved drop the mark. None when there is no such mark.
    std::optional<MoneyWriteOutcome> settle(const Key &key, quint64 serial, const MoneyWriteFigures &after);

private:
    quint64 m_serial = 0;
};

class MoneyWriteOutcomes {
public:
    static const NotifierHolder<UnknownMoneyWrites> unknownWrites;
};
