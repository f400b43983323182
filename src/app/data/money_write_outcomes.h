#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/decimal.h"
#include "common/json_value.h"
#include "data/money_write.h"
#include "state/holders.h"

// The money writes that carry no retry key: a lost reply leaves their outcome unknown.
enum class MoneyWriteKind { repayment, prepayment, loan, draw, loanRepayment };

// A moment as the journal orders what happened: by its run of the program, then by the order
// within that run, never by the wall clock (which can be set back or forward at any moment);
// with the monotonic clock's milliseconds of that run, which alone measure a wait.
struct MoneyStamp {
    qint64 ms = 0;    // the wall clock, kept for what the user reads
    qint64 seq = 0;   // the order within its run
    qint64 mono = 0;  // the monotonic clock of its run
    qint64 runNumber = 0;  // a later run of the program has a greater one

    static MoneyStamp now();
    // This run of the program: a monotonic figure of another run says nothing.
    static const QString &run();
    // A new run begins (a restarted program; the money simulation's restart).
    static void beginRun();
    // This run is numbered after `number` (a run whose marks were found in the store).
    static void numberAfter(qint64 number);

    friend bool operator<(const MoneyStamp &a, const MoneyStamp &b) {
        return a.runNumber != b.runNumber ? a.runNumber < b.runNumber : a.seq < b.seq;
    }
    friend bool operator==(const MoneyStamp &, const MoneyStamp &) = default;
};

// One record of the list of a write's kind, as a lost write is looked for in it.
struct MoneyRecord {
    qint64 id = 0;
    qint64 buyerId = 0;  // 0: the list does not say
    QString buyerName;
    qint64 date = 0;
    Decimal amount;
    QString note;
    QString operatorName;
    // A repayment: the sales it settled (sorted), once its detail was read; none: not read.
    std::optional<QList<qint64>> sales;

    friend bool operator==(const MoneyRecord &, const MoneyRecord &) = default;
};

// One read of the list of a kind for one buyer and local day, and when it began and ended.
struct MoneyListRead {
    QDate day;
    QList<MoneyRecord> records;
    MoneyStamp began;
    MoneyStamp ended;

    QSet<qint64> ids() const;
    // Every page of the list of `kind` for `buyerId` on `day`, without the holders the screens
    // show; none when a page fails or cannot be trusted (a row twice, a page number not asked,
    // more pages than are read).
    static QCoro::Task<std::optional<MoneyListRead>> read(MoneyWriteKind kind, qint64 buyerId, QDate day);
    // The sales repayment `recordId` settled, sorted, from every page of its detail; none when a
    // page fails or cannot be trusted.
    static QCoro::Task<std::optional<QList<qint64>>> readSales(qint64 recordId);

    friend bool operator==(const MoneyListRead &, const MoneyListRead &) = default;
};

// Reads one buyer's day of one kind page by page: which page to ask next, and whether the pages
// given can be trusted to hold every record of the day.
class MoneyListPager {
public:
    static constexpr int kPageSize = 40;
    // A buyer's day with more records than this is not read whole: its writes stay unknown.
    static constexpr qint64 kMaxPages = 50;

    struct Page {
        QList<MoneyRecord> rows;
        qint64 curPage = 0;
        qint64 lastPage = 0;
    };

    explicit MoneyListPager(QDate day, int pageSize = kPageSize);

    QDate day() const { return m_read.day; }
    int pageSize() const { return m_pageSize; }
    // The page to ask next; 0 once the read has ended.
    qint64 nextPage() const { return m_done ? 0 : m_page; }
    // What the page asked answered; none: it failed. A list of several pages is read twice: a
    // record deleted between two pages shifts the rows so that one is skipped, and such a read
    // says nothing (every record of the first pass must show again in the second).
    void take(const std::optional<Page> &page);
    bool isDone() const { return m_done; }
    // Once ended: every record of the day, or none where a page failed or cannot be trusted.
    const std::optional<MoneyListRead> &result() const { return m_result; }

private:
    void fail();

    int m_pageSize;
    MoneyListRead m_read;
    QSet<qint64> m_seen;
    qint64 m_page = 1;
    // The second pass, once the first took more than one page: the ids it showed.
    std::optional<QSet<qint64>> m_again;
    bool m_done = false;
    std::optional<MoneyListRead> m_result;
};

// What a write sent, as its record would show it.
struct SentMoneyWrite {
    qint64 buyerId = 0;
    QString buyerName;
    Decimal amount;
    // A repayment's record may carry the sum it settled instead of the cash paid.
    std::optional<Decimal> orAmount;
    // A repayment using prepayment: the service adds what it uses of the balance as it stores,
    // up to the open debt it chose, which can grow while the write is out. Its record may be at
    // its cash or anything above.
    bool usesBalance = false;
    qint64 date = 0;       // seconds; the record's day is its local day
    QString note;          // trimmed
    QString operatorName;  // the signed-in operator
    // A repayment: the sales it chose, sorted. A record that settled a sale it did not choose is
    // not its own; only a record read to have settled exactly these can be. Empty: not known (a
    // mark of an older version), so no record can be told to be its own. None: a kind whose
    // records do not tell.
    std::optional<QList<qint64>> sales;

    QDate day() const;
    // The least and the most it could have been stored at; none: no bound is known.
    Decimal lowest() const;
    std::optional<Decimal> highest() const;
    // The same buyer, amounts, day and note: two such writes make records no one can tell apart.
    bool isAlike(const SentMoneyWrite &other) const;
    // Both could have been stored as one record: the same buyer and day, amounts that meet.
    bool couldMeet(const SentMoneyWrite &other) const;
    // `record` could be this write's: on its day, of no other buyer, at an amount it could have
    // been stored at, whatever its note, names or operator.
    bool couldBe(const MoneyRecord &record) const;
    // `record` is this write's as it was sent: the amount, day and note, of no other buyer, made by
    // the operator under his name as sent or as the service gives it now (`operatorNow`). A
    // record without an operator's name is no one's.
    bool matches(const MoneyRecord &record, const QString &operatorNow = {}) const;
    // Like matches(), but for a record whose operator is not named.
    bool matchesUnnamed(const MoneyRecord &record) const;
    // Like matches(), but for a record whose sales cannot be told from this write's (not read, or
    // only some of them): it may be its own, yet is not surely.
    bool matchesUntold(const MoneyRecord &record, const QString &operatorNow = {}) const;
    // `record` settled a sale this write did not choose: it is none of its own.
    bool salesDiffer(const MoneyRecord &record) const;
    // `record` is read to have settled exactly the sales this write chose (any record, for a kind
    // whose records do not tell).
    bool salesSame(const MoneyRecord &record) const;
    // The sales as a sorted list without repeats.
    static QList<qint64> salesOf(QList<qint64> ids);

    friend bool operator==(const SentMoneyWrite &, const SentMoneyWrite &) = default;
};

// One money write of an account, from its send until its own record settles it.
struct MoneyWriteMark {
    enum class State {
        sending,  // out, its answer still to come
        unknown,  // sent, no answer of the service came back
        saved,    // stored, kept only to tell the records of writes still unknown apart
    };
    QString id;
    qint64 account = 0;
    MoneyWriteKind kind = MoneyWriteKind::repayment;
    SentMoneyWrite sent;
    // The ids the list of its kind showed for that buyer and day before the send; none when it
    // could not be read.
    std::optional<QSet<qint64>> snapshot;
    MoneyStamp snapshotBegan;
    MoneyStamp snapshotEnded;
    MoneyStamp sentAt;
    State state = State::sending;
    qint64 failedMs = 0;  // unknown: since when
    qint64 failedMono = 0;  // the same on the monotonic clock of the run `failedRun`
    QString failedRun;
    MoneyStamp answered;  // saved: when it was known
    qint64 recordId = 0;  // saved: its record, when known
    // Saved: the user knows, by its form leaving on its answer or by his answer to a question or
    // notice that named it; an answer that reached no form, a read that found it stored and a
    // toast that said so are not enough.
    bool acknowledged = true;
    // Saved: ended by the user (已核对), no read having told it; a record it could be is no
    // other write's for sure.
    bool checked = false;
    // Records that could be its own, shown by a read after its send beside its snapshot: one of
    // them gone since may have been its own, so it is not said "not saved".
    QSet<qint64> seen;
    // A read begun once it could no longer store has added what it showed: records that come
    // later are none of its own.
    bool seenWhole = false;

    bool isOpen() const { return state != State::saved; }
    // It may still make a record: out, or failed less than kNotSavedAfterMs before `read` began
    // (a write settled as stored by a record it could not be told from, too).
    bool mayYetStore(const MoneyStamp &read) const;
    // Unknown, and `read` began long enough after the failure, on this run's monotonic clock, to
    // tell it was not stored.
    bool isDueBy(const MoneyStamp &read) const;
    // Milliseconds from `now` until a read could tell it was not stored; 0 when it could now.
    qint64 dueIn(const MoneyStamp &now) const;
    JsonValue toJson() const;
    static std::optional<MoneyWriteMark> fromJson(const JsonValue &json);

    friend bool operator==(const MoneyWriteMark &, const MoneyWriteMark &) = default;
};

// What one read settles among the writes of one account, buyer and kind. Writes alike in
// everything their records show form a group: which of them made which record cannot be told,
// only how many of them were stored.
struct MoneyReadVerdict {
    struct Group {
        SentMoneyWrite sent;
        int of = 0;            // the group's open writes the read judged
        QStringList saved;     // mark ids found stored
        QList<qint64> savedRecords;  // the record of each, in the same order
        QStringList notSaved;  // mark ids found not stored
        // The records beside the snapshot that the group's writes and their resends made.
        QList<MoneyRecord> records;
        // Writes alike these answered as stored meanwhile (a resend after a lost reply).
        int resentSaved = 0;
        // Records one of the writes judged with these could have made, shown once and gone since:
        // which of them made the records left cannot be told, so each left open may be one of them.
        QSet<qint64> gone;
        QStringList members;  // the group's open writes the read judged
    };
    QList<Group> groups;

    bool isEmpty() const { return groups.isEmpty(); }
};

// "Not saved" is told only by a read begun this long after the failure: a slow server may store
// a write well after the program stopped waiting for its answer.
inline constexpr qint64 kNotSavedAfterMs = 30000;

// Who reads: what a verdict may take from the form that asked.
struct MoneyReadContext {
    // The form's own write: among alike writes of which only some were stored, it is settled first.
    QString preferred;
    // The signed-in operator's name as the service gives it now (records name who made them by
    // the current name); empty: the name each write was sent with.
    QString operatorName;
};

// What `read` tells of the open writes among `marks` (all of one account, buyer and kind). Records
// named by answered writes are set aside. A write is stored when the read shows beside its
// snapshot exactly as many records made as it was sent as there are such writes (one for one); it
// is not when, in a read begun kNotSavedAfterMs after its failure, no record beside the snapshot
// could be it. Writes whose records could meet are judged together, and only where all of them
// were sent before the read began; figures other writes move are never looked at.
MoneyReadVerdict judgeMoneyRead(const QList<MoneyWriteMark> &marks, const MoneyListRead &read,
                                const MoneyReadContext &context = {});

// Every money write of every account from its send until its own record settles it, kept in the
// local store so a restart or a sign-out loses none. Each account sees only its own.
class MoneyWriteJournal : public Notifier<QList<MoneyWriteMark>> {
public:
    struct Key {
        qint64 account = 0;
        qint64 buyer = 0;
        MoneyWriteKind kind = MoneyWriteKind::repayment;
        friend bool operator==(const Key &, const Key &) = default;
    };

    MoneyWriteJournal();
    // Kept in memory only, starting from `found` as a new run of the program finds its marks.
    explicit MoneyWriteJournal(QList<MoneyWriteMark> found);

    // The key of `buyerId` and `kind` under the signed-in account.
    static Key keyOf(StateContainer &container, qint64 buyerId, MoneyWriteKind kind);
    // The signed-in operator's name, as the records name who made them.
    static QString operatorOf(StateContainer &container);

    // The writes of `key` still open (sending or unknown), oldest first.
    QList<MoneyWriteMark> open(const Key &key) const;
    bool hasOpen(const Key &key) const { return !open(key).isEmpty(); }
    // A write of `key` was sent and no answer of the service came back.
    bool hasUnknown(const Key &key) const;
    const MoneyWriteMark *find(const QString &id) const;
    // The days of the open writes of `key`.
    QList<QDate> openDays(const Key &key) const;

    // Records a write as it goes out; gives its id.
    QString begin(const Key &key, const SentMoneyWrite &sent, const std::optional<MoneyListRead> &snapshot);
    // How the write ended: a success or a refusal settles it, a failure before sending drops it,
    // anything else leaves it unknown from now.
    void end(const QString &id, const MoneyWriteEnd &end);
    // The write is unknown: sent, and no answer came back.
    bool isUnknown(const QString &id) const;
    // Ends the unknown writes `ids` that no read could tell, once the user has checked the day's
    // records himself.
    void dismiss(const QStringList &ids);
    // The writes of `key` stored (found, or answered) that the user has not acknowledged, oldest first.
    QList<MoneyWriteMark> unacknowledged(const Key &key) const;
    // The user answered a question or notice that named these stored writes.
    void acknowledge(const QStringList &ids);
    // Applies what `read` shows to the writes of `key`.
    MoneyReadVerdict settle(const Key &key, const MoneyListRead &read, const MoneyReadContext &context = {});
    // Notes the records `read` shows that could be the writes of `key`, before it can be judged
    // (a record seen and gone since may have been one of theirs).
    void see(const Key &key, const MoneyListRead &read);

private:
    // Another copy of the program may keep marks in the same store: only the marks this journal
    // settled or dropped leave it.
    void store(QList<MoneyWriteMark> next);
    static QList<MoneyWriteMark> loaded();
    // Adds to the marks of `key` in `next` what `read` shows that could be theirs; whether any changed.
    bool noteSeen(QList<MoneyWriteMark> &next, const Key &key, const MoneyListRead &read) const;
    // A write found "sending" was out when the program ended: its outcome is unknown from now.
    // One found unknown from another run waits its 30 s again on this run's clock.
    static bool restarted(MoneyWriteMark &m);
    // The run is numbered after every run whose marks were found.
    static void numberRun(const QList<MoneyWriteMark> &found);

    bool m_stored = true;
};

class MoneyWriteOutcomes {
public:
    static const NotifierHolder<MoneyWriteJournal> journal;
    // For a test that starts the program again in memory: a new journal starts from the marks
    // `found` gives, as a run finds them in its store, and keeps them in memory only. Unset: the
    // local store.
    static void setStoreInMemory(std::function<QList<MoneyWriteMark>()> found);
};
