#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "common/json_value.h"
#include "data/money_write.h"
#include "data/money_write_outcomes.h"
#include "state/liveness_token.h"

// How a money write's request ended, as its form hears of it.
struct MoneyReply {
    bool ok = false;
    int code = 0;
    QString msg;
};

// What went out: 0 and the sending holder's token, or MoneyWrite::kBusyCode when nothing did.
struct MoneySend {
    int code = 0;
    LivenessToken alive;
};

// What a money form would send now, built by the form from what it shows.
struct MoneyDraft {
    // As its record would show it; the buyer and the operator are the flow's.
    SentMoneyWrite sent;
    // The request as it would go out: a draft that differs from the one a question named asks again.
    JsonValue body;
    // The plain question before it goes out: "确定还款 ¥20 吗？".
    QString question;
    // Sends it through its holder with `tracking`; `reply` runs once it ended, unless the holder
    // was reset first. The data part of a success runs there also when the form has gone.
    std::function<MoneySend(MoneyWriteTracking tracking, std::function<void(const MoneyReply &)> reply)> go;

    bool sameAs(const MoneyDraft &other) const {
        return sent == other.sent && body == other.body && question == other.question;
    }
};

// What differs between the money forms.
struct MoneyFormSetup {
    MoneyWriteKind kind = MoneyWriteKind::prepayment;
    // Every write asks first (a draw, a repayment); otherwise only where one may be recorded twice.
    bool alwaysAsks = false;
    // What would go out now, or why nothing can (said unless empty).
    std::function<std::variant<MoneyDraft, QString>()> draft;
};

// One money form's write, from the press until its verdict: the wait on a read of the buyer's
// records, the question and its text, the send, the outcome, the checks and what they say, leaving
// as after a success. It knows no widget: it takes what happens (typed, press, 确定, take back,
// reply, read, time) and tells its host what to do.
//
// A write goes out from one place only (proceed()), which decides at that moment from what is
// known then: the form is still open and its own write was not found stored; no read that may
// settle an earlier write runs; and where a write of the buyer and kind is open, or one was found
// stored that the user has not acknowledged (a toast is no acknowledgement: only his answer to a
// question or notice naming it), the 确定 given was on a question that names exactly those and
// exactly what would go out now. Anything else asks (again). Once the form's own write is found
// stored, by any read (its own, another form's, the watch's), the form is done: its question
// closes and nothing of it goes out; it leaves as after a success.
//
// A flow without a draft follows the buyer's open writes without a form: it reads and tells,
// and never asks or sends.
class MoneyWriteFlow {
public:
    static const QString kMaybeSavedText;
    static const QString kSavedText;
    static const QString kNotSavedText;
    static const QString kCheckingText;
    static const QString kCheckedLabel;
    // A read that failed while a write is due is tried again this long after.
    static constexpr qint64 kRetryMs = 5000;

    // What the flow asks of the form that shows it.
    class Host {
    public:
        virtual ~Host() = default;
        // Puts up the question with `text`, in place of one that is up.
        virtual void ask(const QString &text) = 0;
        virtual void closeQuestion() = 0;
        // 确定 waits (greyed) while a confirmed write waits to go out.
        virtual void holdQuestion(bool held) = 0;
        virtual void say(const QString &text) = 0;
        // A notice the user answers (知道了): `answered` runs then.
        virtual void notice(const QString &title, const QString &text, std::function<void()> answered) = 0;
        // Reads the list of the kind for the buyer on `day`: listRead(ticket, …) tells what it gave.
        virtual void readList(quint64 ticket, QDate day) = 0;
        // Reads the operator's name as the service gives it now: operatorRead(ticket, …).
        virtual void readOperator(quint64 ticket) = 0;
        // Reads which sales each of the repayments `records` settled: salesRead(ticket, …).
        virtual void readSales(quint64 ticket, const QList<qint64> &records) = 0;
        // wake() in `ms`, in place of an earlier wake.
        virtual void wakeIn(qint64 ms) = 0;
        // The reply of the form's write was lost: what the form shows of the buyer is read again.
        virtual void lostReply(const MoneyDraft &draft) = 0;
        // The write failed with an answer, or before it went out.
        virtual void failed(int code, const QString &msg) = 0;
        // A read found writes stored: as after a success, the figures they changed are asked again.
        virtual void foundStored() = 0;
        // The form's write is stored: by its answer (`answered`), or found in a read. The form is
        // done; nothing of it is asked or sent any more.
        virtual void leave(const MoneyDraft &draft, bool answered) = 0;
        // What the form shows changed.
        virtual void redraw() = 0;
    };

    using JournalRef = std::function<MoneyWriteJournal *()>;

    MoneyWriteFlow(JournalRef journal, Host &host, MoneyFormSetup setup);
    ~MoneyWriteFlow();
    MoneyWriteFlow(const MoneyWriteFlow &) = delete;
    MoneyWriteFlow &operator=(const MoneyWriteFlow &) = delete;

    // ---- what the form writes for
    // The account, buyer and day; `operatorName` the signed-in operator's name as the program
    // knows it. Reads the list and settles what it can of the buyer's open writes of the kind.
    void setTarget(qint64 account, qint64 buyerId, const QString &buyerName, QDate day, const QString &operatorName);
    MoneyWriteJournal::Key key() const { return m_key; }
    QDate day() const { return m_day; }

    // ---- what the user does
    void press();
    void confirm();
    // The question was taken back (取消, Esc).
    void takeBack();
    // 已核对: the user has looked at the day's records of the writes no read can tell; they end.
    void checked();
    // The holder the write went through notified: a reset while the write runs shows here.
    void holderChanged();

    // ---- what the host tells
    void listRead(quint64 ticket, const std::optional<MoneyListRead> &read);
    void operatorRead(quint64 ticket, const std::optional<QString> &name);
    // The sales of the repayments asked for that could be read (sorted); one missing was not.
    void salesRead(quint64 ticket, const QHash<qint64, QList<qint64>> &sales);
    void wake();
    // The journal changed (another form, an answer after its form had gone).
    void journalChanged();

    // ---- what the form shows
    bool isDone() const { return m_done; }
    bool isSending() const { return m_sending; }
    bool isReading() const { return m_reading; }
    // A press or a 确定 waits to go on: the button shows busy.
    bool isWaiting() const { return m_intent == Intent::pressed || m_intent == Intent::confirmed; }
    bool isQuestionUp() const { return m_asked.has_value(); }
    // A read runs, or one is due to tell what a write whose answer was lost became.
    bool isChecking() const { return m_reading || m_dueAt != 0; }
    // A write of this buyer and kind was sent and no answer came back.
    bool mayHaveSaved() const;
    // The writes of this buyer and kind whose answer was lost, oldest first.
    QList<MoneyWriteMark> unknownWrites() const;
    // The writes whose answer was lost that a read begun when they were due could not tell: the
    // user ends them (已核对) once he has looked at the day's records the warning lists.
    QList<MoneyWriteMark> undecidedWrites() const;
    bool offersChecked() const { return !m_sending && !undecidedWrites().isEmpty(); }
    // The warning above the button; empty when none.
    QString warning() const;

private:
    enum class Intent {
        none,
        pressed,    // a press waits to go on (a read first, or the send)
        asking,     // a question is up
        confirmed,  // 确定 was given and waits to go on
    };
    // What the question up named (none when none is up): the open writes, the stored ones not
    // acknowledged, and what would go out.
    struct Asked {
        QStringList open;
        QStringList stored;
        MoneyDraft draft;
    };
    // What a press waiting to go on was made with.
    std::optional<MoneyDraft> m_pressed;
    // Something to say once no question is up; `names`: the stored write it tells of; a question
    // naming it tells it instead where `byQuestion`.
    struct Saying {
        QString title;
        QString text;
        QString names;
        bool byQuestion = true;
        // A notice: the stored writes its answer acknowledges.
        QStringList acknowledges;
    };

    MoneyWriteJournal *journal() const { return m_journal ? m_journal() : nullptr; }
    // The one place a press or a 确定 goes on from.
    void proceed();
    // A read must end before what is pending goes on; begins one where none runs.
    bool waitsForRead();
    void ask(const MoneyDraft &draft, const QStringList &openIds, const QStringList &storedIds);
    QString questionText(const MoneyDraft &draft, const QList<MoneyWriteMark> &open,
                         const QList<MoneyWriteMark> &stored) const;
    void closeQuestion();
    void send(const MoneyDraft &draft);
    void replied(const MoneyReply &reply);
    void finish(bool answered);
    // The writes of this buyer and kind still out or lost, but for the form's own while it waits
    // for its answer.
    QList<MoneyWriteMark> openWrites() const;
    // The writes found stored that the user has yet to acknowledge.
    QList<MoneyWriteMark> storedWrites() const;
    void say(const QString &text, const QString &names = {});
    void sayLater(Saying saying);
    void flush();

    void check();
    void startRead();
    void readNextDay();
    void finishRead();
    // The day's list as read, with the sales of its records where they are known.
    void dayRead(MoneyListRead read);
    // The records of `read` whose sales could tell a repayment of the key from another, not yet read.
    QList<qint64> salesWanted(const MoneyListRead &read) const;
    void withSales(MoneyListRead &read) const;
    void tell(const MoneyReadVerdict &verdict);
    void schedule();
    bool isDueUndecided(const MoneyWriteMark &m) const;
    // The form's own write is stored, as the journal knows it: by its answer (true), also one that
    // could not reach the form (a reset of its holder), or found by any read (false). None while
    // it is not.
    std::optional<bool> ownStored() const;
    QString operatorNow() const;

    JournalRef m_journal;
    Host &m_host;
    MoneyFormSetup m_setup;
    std::shared_ptr<MoneyWriteFlow *> m_self;

    MoneyWriteJournal::Key m_key;
    QString m_buyerName;
    QString m_operatorName;
    QDate m_day;
    std::optional<MoneyListRead> m_snapshot;
    // The last read of each day that answered.
    QHash<QDate, MoneyListRead> m_lastRead;

    // The read: the operator's name first, then each day with open writes, the form's first.
    bool m_reading = false;
    bool m_again = false;
    bool m_told = false;
    bool m_readFailed = false;
    quint64 m_ticket = 0;
    QList<QDate> m_readDays;
    std::optional<QString> m_operatorRead;
    // The sales each repayment read settled (they never change), and the day's list waiting for
    // the sales of its records.
    QHash<qint64, QList<qint64>> m_salesOf;
    std::optional<MoneyListRead> m_salesFor;
    // A detail asked for could not be read in the last read: a later read tries again soon.
    bool m_salesFailed = false;
    // The pending press or 确定 had its read.
    bool m_readForIntent = false;
    // A read of this form settles the journal: what it finds of the form's own write, it tells
    // (the journal tells its change before the read's verdict is known).
    bool m_settling = false;
    // The lost writes a read that told nothing last named.
    QStringList m_warned;

    bool m_done = false;
    Intent m_intent = Intent::none;
    std::optional<Asked> m_asked;
    QList<Saying> m_later;
    bool m_sending = false;
    LivenessToken m_sendAlive;
    std::optional<MoneyDraft> m_sent;
    // The write this form sent last, once it went out.
    std::shared_ptr<QString> m_sentId = std::make_shared<QString>();
    // The open writes as the last look at the journal found them, and when one last ended: it may
    // have made another tellable, so a read begun before says nothing of what no read can tell.
    QStringList m_openSeen;
    MoneyStamp m_endedAt;
    // The monotonic moment a check is set for, 0 when none.
    qint64 m_dueAt = 0;
};
