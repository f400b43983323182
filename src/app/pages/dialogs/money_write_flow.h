#pragma once

#include <QDate>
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
struct MoneyFormSpec {
    MoneyWriteKind kind = MoneyWriteKind::prepayment;
    // Every write asks first (a draw, a repayment); otherwise only where one may be recorded twice.
    bool alwaysAsks = false;
    // What would go out now, or why nothing can (said as it stands).
    std::function<std::variant<MoneyDraft, QString>()> draft;
};

// One money form's write, from the press until its verdict: the wait on a read of the buyer's
// records, the question and its text, the send, the outcome, the checks and what they say. It
// knows no widget: it takes what happens (typed, press, 确定, take back, reply, read, time) and
// tells its host what to do. A write goes out from one place only.
class MoneyWriteFlow {
public:
    static const QString kMaybeSavedText;
    static const QString kSavedText;
    static const QString kNotSavedText;
    static const QString kCheckingText;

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
        virtual void notice(const QString &title, const QString &text) = 0;
        // Reads the list of the kind for the buyer on `day`: listRead(ticket, …) tells what it gave.
        virtual void readList(quint64 ticket, QDate day) = 0;
        // Reads the operator's name as the service gives it now: operatorRead(ticket, …).
        virtual void readOperator(quint64 ticket) = 0;
        // wake() in `ms`, in place of an earlier wake.
        virtual void wakeIn(qint64 ms) = 0;
        // The reply of the form's write was lost: what the form shows of the buyer is read again.
        virtual void lostReply(const MoneyDraft &draft) = 0;
        // The write failed with an answer, or before it went out.
        virtual void failed(int code, const QString &msg) = 0;
        // A read found writes stored: as after a success, the figures they changed are asked again.
        virtual void foundStored() = 0;
        // The form's write is stored: by its answer (`answered`), or found in a read.
        virtual void leave(const MoneyDraft &draft, bool answered) = 0;
        // What the form shows changed.
        virtual void redraw() = 0;
    };

    using JournalRef = std::function<MoneyWriteJournal *()>;

    MoneyWriteFlow(JournalRef journal, Host &host, MoneyFormSpec spec);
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
    // What the form holds changed; `hasInput`: something is typed.
    void typed(bool hasInput);
    void press();
    void confirm();
    // The question was taken back (取消, Esc).
    void takeBack();
    // The holder the write went through notified: a reset while the write runs shows here.
    void holderChanged();

    // ---- what the host tells
    void listRead(quint64 ticket, const std::optional<MoneyListRead> &read);
    void operatorRead(quint64 ticket, const std::optional<QString> &name);
    void wake();
    // The journal changed (another form, an answer after its form had gone).
    void journalChanged();

    // ---- what the form shows
    bool isSending() const { return m_sending; }
    bool isReading() const { return m_reading; }
    // A press or a 确定 waits for a read: the button shows busy.
    bool isWaiting() const { return m_parked != Parked::none; }
    bool isQuestionUp() const { return m_questionUp; }
    // A read runs, or one is due to tell what a write whose answer was lost became.
    bool isChecking() const { return m_reading || m_dueAt != 0; }
    // A write of this buyer and kind was sent and no answer came back.
    bool mayHaveSaved() const;
    // The writes of this buyer and kind whose answer was lost, oldest first.
    QList<MoneyWriteMark> unknownWrites() const;
    // The warning above the button; empty when none.
    QString warning() const;

private:
    enum class Parked { none, press, confirm };

    MoneyWriteJournal *journal() const { return m_journal ? m_journal() : nullptr; }
    bool asks() const { return mayHaveSaved() || !m_storedToName.isEmpty(); }
    QString confirmText(const QString &question);
    // Parks `what` until the read of the form ends; false when it goes on now.
    bool waitForRead(Parked what);
    void send(const MoneyDraft &draft);
    void replied(const MoneyReply &reply);
    void check();
    void startRead();
    void readNextDay();
    void finishRead();
    void tell(const MoneyReadVerdict &verdict);
    void scheduleDue();
    QString operatorNow() const;
    void resume(Parked parked);

    JournalRef m_journal;
    Host &m_host;
    MoneyFormSpec m_spec;
    std::shared_ptr<MoneyWriteFlow *> m_self;

    MoneyWriteJournal::Key m_key;
    QString m_buyerName;
    QString m_operatorName;
    QDate m_day;
    quint64 m_targetSerial = 0;
    std::optional<MoneyListRead> m_snapshot;

    // The read: the operator's name first, then each day with open writes, the form's first.
    bool m_reading = false;
    bool m_again = false;
    bool m_readForSend = false;
    bool m_told = false;
    quint64 m_ticket = 0;
    QList<QDate> m_readDays;
    std::optional<QString> m_operatorRead;

    Parked m_parked = Parked::none;
    bool m_hasInput = false;
    bool m_questionUp = false;
    std::optional<MoneyDraft> m_asked;
    bool m_sending = false;
    LivenessToken m_sendAlive;
    std::optional<MoneyDraft> m_sent;
    // The write this form sent last, once it went out.
    std::shared_ptr<QString> m_sentId = std::make_shared<QString>();
    bool m_leaveIfFound = false;
    // Earlier writes found stored after the form's input was typed, as the question names them.
    QStringList m_storedToName;
    // The monotonic moment a check is set for, 0 when none.
    qint64 m_dueAt = 0;
};
