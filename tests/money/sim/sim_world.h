#pragma once

// The money simulation's world: the service, the other devices and the clocks, doing all that a
// money form may assume of them and nothing more. It knows which request made which record and
// at what amounts it could have stored each one; it knows nothing of the program's flow.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "common/decimal.h"
#include "data/money_write_outcomes.h"

namespace moneysim {

inline constexpr qint64 kBuyer = 31;
inline constexpr qint64 kAccount = 501;
inline constexpr qint64 kHoldMs = 30000;
// The sales the form's repayments choose, and the others of the buyer another device may repay.
inline const QList<qint64> kFormSales{8};
inline const QList<qint64> kOtherSales{2};

QString kindWord(MoneyWriteKind kind);

// One record of the kind the form writes, for the one buyer.
struct Record {
    qint64 id = 0;
    qint64 date = 0;  // seconds
    Decimal amount;
    QString note;
    QString operatorThen;  // the operator's name when it was stored
    bool ours = false;     // made under the signed-in operator, on any device
    int request = -1;      // the program's request that made it; -1: another device
    qint64 storedAt = 0;   // world order
    qint64 deletedAt = 0;  // world order; 0: still there
    Decimal paid;          // a repayment: what it took off the sales
    QList<qint64> sales;   // a repayment: the sales it settled (sorted)

    QDate day() const;
    bool isLive() const { return deletedAt == 0; }
};

// A row as one page of a list read showed it.
struct Shown {
    qint64 id = 0;
    qint64 date = 0;
    Decimal amount;
    QString note;
    QString operatorName;
};

// What a request's body said.
struct Body {
    Decimal amount;  // the cash of a repayment
    QString note;
    bool usePrepay = false;
    qint64 date = 0;

    friend bool operator==(const Body &, const Body &) = default;
};

// One write the program sent.
struct Request {
    int id = 0;
    int form = 0;
    Body body;
    QString what;  // as the user knows it: "预存款 ¥20（12月17日）"
    SentMoneyWrite sent;
    qint64 sentAt = 0;   // world order
    qint64 sentTrue = 0;
    quint64 epoch = 0;   // the sending holder's epoch
    int run = 0;

    // The service.
    enum class Service { pending, stored, dropped } service = Service::pending;
    qint64 record = 0;
    // Once the program saw it fail, the service stores it by then or never (true time).
    std::optional<qint64> storeBy;

    // What the program heard.
    enum class Heard { nothing, ok, refused, notSent, lost } heard = Heard::nothing;
    qint64 heardAt = 0;
    // When the program saw it fail: a read begun kHoldMs after this may tell it was not stored.
    std::optional<qint64> failedTrue;
    // When a later run of the program found it still lost (it waits its 30 s again from there).
    std::optional<qint64> foundAgainTrue;

    // What the program had read of its day at the send: the ids of that read; none without one.
    std::optional<QSet<qint64>> snapshot;
    // The operator's name the program knew at the send.
    QString operatorKnown;

    bool isStored() const { return service == Service::stored; }
    // The program knows how it ended.
    bool isAnswered() const { return heard == Heard::ok || heard == Heard::refused || heard == Heard::notSent; }
};

// A list read of one day, page by page.
struct ListRead {
    int id = 0;
    int by = 0;  // the form that read (0: the watch)
    QDate day;
    qint64 beganAt = 0;  // world order
    qint64 beganTrue = 0;
    qint64 endedAt = 0;
    QList<Shown> shown;  // every row its pages showed
    int pages = 0;
    qint64 lastPageAt = 0;
    // A record of its day was added or deleted between two of its pages.
    bool shifted = false;
    bool delivered = false;  // the program got it whole
    // The records whose sales the program had read (a repayment's detail) as it judged this read.
    QSet<qint64> salesKnown;
    QString operatorKnown;   // the operator's name the program knew as it began
};

class World {
public:
    World(MoneyWriteKind kind, qint64 startMs);

    MoneyWriteKind kind;

    // ---- time: the true time only goes on; the program sees a wall clock that can be set and a
    // monotonic clock of its run
    qint64 trueMs = 0;
    qint64 wallOffset = 0;
    qint64 monoBase = 0;
    int run = 1;
    qint64 order = 0;  // the order of events
    qint64 tick() { return ++order; }
    qint64 wallMs() const { return trueMs + wallOffset; }
    qint64 monoMs() const { return trueMs - monoBase; }
    QDate today() const;
    // The program starts again: a new run, whose monotonic clock starts low.
    void newRun();

    // ---- the service
    QList<Record> records;
    QList<Request> requests;
    QList<ListRead> reads;
    Decimal balance;
    // The open debt of the sales a repayment chooses (all of the buyer's).
    Decimal openDebt = *Decimal::parse(u"200.1");
    QString operatorNow = QStringLiteral("陈老板");
    QString buyerNow = QStringLiteral("王五");
    bool listShowsNameThen = false;
    QHash<QDate, qint64> dayChangedAt;  // the last add or delete of a record of that day

    Request *request(int id) { return id >= 0 && id < requests.size() ? &requests[id] : nullptr; }
    const Request *request(int id) const { return id >= 0 && id < requests.size() ? &requests[id] : nullptr; }
    const Record *record(qint64 id) const;
    QList<const Record *> liveOn(QDate day) const;

    // A request arrives (the program sent it).
    int receive(int form, const Body &body, const SentMoneyWrite &sent, const QString &what, quint64 epoch);
    // The service stores a pending request now.
    void store(Request &r);
    void drop(Request &r) { r.service = Request::Service::dropped; }
    // The program saw `r` fail now: the service stores it within kHoldMs or never.
    void failedNow(Request &r);
    // The service may still store it.
    bool mayYetStore(const Request &r) const;
    bool mayYetStoreAt(const Request &r, qint64 atTrue) const;
    // Held past its time: dropped.
    void expireHeld();

    // ---- other devices
    void addRecord(const Decimal &amount, const QString &note, bool ours, qint64 date);
    // A repayment of `sales` (other sales than the form's take nothing off the debt it chose).
    void addRepayment(const Decimal &amount, const QString &note, qint64 date, const QList<qint64> &sales);
    // The sales repayment `id` settled, as its detail reads; none for a record gone.
    std::optional<QList<qint64>> salesOf(qint64 id) const;
    void deleteRecord(qint64 id);
    void editSaleUp(const Decimal &by) { openDebt = openDebt + by; }

    // ---- list reads
    int beginRead(int by, QDate day, const QString &operatorKnown);
    // Page `page` of `pageSize` rows, newest first, as the list stands now: the rows and the last page.
    std::pair<QList<Shown>, qint64> page(ListRead &read, qint64 page, int pageSize);

    // At what amounts the service could store `r`: a repayment using the prepayment at anything
    // from its cash up, since the open debt it draws on can grow while it is out.
    Decimal lowest(const Request &r) const { return r.body.amount; }
    std::optional<Decimal> highest(const Request &r) const;
    bool couldStoreAt(const Request &r, const Decimal &amount) const;
    bool rangesMeet(const Request &a, const Request &b) const;

    // A write as the user knows it, in the judge's own words from what the request said: its
    // kind, amount, day, note and the balance switch ("预存款 ¥20（12月17日，备注：四月）").
    QString describe(const Body &b) const;

private:
    Shown shownOf(const Record &r) const;
    qint64 m_nextRecord = 100;
};

}  // namespace moneysim
