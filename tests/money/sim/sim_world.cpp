/*
 * Simulates the service, the other devices and the clocks in memory. A write enters as a pending
 * request and ends stored, which appends a record and moves the balance and the open debt, or
 * dropped; other devices add and delete records directly. List reads are answered page by page
 * from the records as they stand at that moment. Events are ordered by one counter, tick(), while
 * the time limits on failed requests use the true time, so setting the wall clock changes neither.
 */
#include "money/sim/sim_world.h"

#include <QDateTime>

#include <algorithm>

namespace moneysim {

QString kindWord(MoneyWriteKind kind) {
    switch (kind) {
    case MoneyWriteKind::prepayment: return QStringLiteral("新增预存款");
    case MoneyWriteKind::loan: return QStringLiteral("新增借款");
    case MoneyWriteKind::draw: return QStringLiteral("取预存");
    case MoneyWriteKind::loanRepayment: return QStringLiteral("还借款");
    case MoneyWriteKind::repayment: return QStringLiteral("还货款");
    }
    return {};
}

// The day is taken in the local time zone, as in today(), so a record and the program's idea of
// today fall on the same calendar.
QDate Record::day() const { return QDateTime::fromSecsSinceEpoch(date).date(); }

// The first run's monotonic clock starts at 1000000 ms, far above the 5000 ms at which newRun()
// starts a later one.
World::World(MoneyWriteKind k, qint64 startMs) : kind(k), trueMs(startMs), monoBase(startMs - 1000000) {}

QDate World::today() const { return QDateTime::fromMSecsSinceEpoch(wallMs()).date(); }

void World::newRun() {
    ++run;
    // A new run's monotonic clock says nothing of the last one's: here it starts far below it.
    monoBase = trueMs - 5000;
}

// The pointer leads into `records`, so it must not be kept across a store or an add: appending may
// move the elements.
const Record *World::record(qint64 id) const {
    for (const Record &r : records) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

QList<const Record *> World::liveOn(QDate day) const {
    QList<const Record *> out;
    for (const Record &r : records) {
        if (r.isLive() && r.day() == day)
            out << &r;
    }
    return out;
}

int World::receive(int form, const Body &body, const SentMoneyWrite &sent, const QString &what, quint64 epoch) {
    Request r;
    // The id is the index in `requests`, which request(id) relies on; removing or reordering
    // entries would break the lookup.
    r.id = int(requests.size());
    r.form = form;
    r.body = body;
    r.sent = sent;
    r.what = what;
    r.sentAt = tick();
    r.sentTrue = trueMs;
    r.epoch = epoch;
    r.run = run;
    requests << r;
    return r.id;
}

// Only a pending request is stored, so a repeated call makes no second record. The time limit in
// storeBy is not looked at here: expireHeld() must have dropped overdue requests, or the caller
// must have asked mayYetStore().
void World::store(Request &x) {
    if (x.service != Request::Service::pending)
        return;
    Record r;
    r.id = m_nextRecord++;
    r.date = x.body.date;
    r.note = x.body.note.trimmed();
    r.operatorThen = operatorNow;
    r.ours = true;
    r.request = x.id;
    if (kind == MoneyWriteKind::repayment) {
        r.sales = x.sent.sales.value_or(QList<qint64>());
        // The prepayment used is decided now, from the balance and the open debt as they are now.
        Decimal used;
        if (x.body.usePrepay)
            used = std::max(Decimal(), std::min(balance, openDebt - x.body.amount));
        r.amount = x.body.amount + used;
        balance = balance - used;
        r.paid = std::min(r.amount, std::max(openDebt, Decimal()));
        openDebt = openDebt - r.paid;
    } else {
        r.amount = x.body.amount;
        if (kind == MoneyWriteKind::prepayment)
            balance = balance + r.amount;
        if (kind == MoneyWriteKind::draw)
            balance = balance - r.amount;
    }
    r.storedAt = tick();
    records << r;
    // Keyed by the record's own day, not the day it was stored, so a backdated record marks the
    // list it appears in.
    dayChangedAt[r.day()] = r.storedAt;
    x.service = Request::Service::stored;
    x.record = r.id;
}

// Both times are set once, so reporting the same failure again does not extend the limit. A
// failure seen at true time 1000000 allows storing up to 1029999; at 1030000 mayYetStoreAt() says
// no and expireHeld() drops it.
void World::failedNow(Request &r) {
    if (!r.failedTrue)
        r.failedTrue = trueMs;
    if (r.service == Request::Service::pending && !r.storeBy)
        r.storeBy = trueMs + kHoldMs;
}

bool World::mayYetStore(const Request &r) const { return mayYetStoreAt(r, trueMs); }

bool World::mayYetStoreAt(const Request &r, qint64 atTrue) const {
    if (r.service != Request::Service::pending)
        return false;
    // Without a failure seen there is no limit, and a pending request may be stored at any later
    // time.
    return !r.storeBy || atTrue < *r.storeBy;
}

void World::expireHeld() {
    for (Request &r : requests) {
        if (r.service == Request::Service::pending && r.storeBy && trueMs >= *r.storeBy)
            drop(r);
    }
}

// `request` keeps its -1 even when `ours` is true, which is how a record from another device under
// the same operator differs from one the program sent.
void World::addRecord(const Decimal &amount, const QString &note, bool ours, qint64 date) {
    Record r;
    r.id = m_nextRecord++;
    r.date = date;
    r.amount = amount;
    r.note = note;
    r.ours = ours;
    r.operatorThen = ours ? operatorNow : QStringLiteral("李四");
    r.storedAt = tick();
    if (kind == MoneyWriteKind::repayment) {
        r.sales = kFormSales;
        r.paid = std::min(amount, std::max(openDebt, Decimal()));
        openDebt = openDebt - r.paid;
    }
    if (kind == MoneyWriteKind::prepayment)
        balance = balance + amount;
    if (kind == MoneyWriteKind::draw)
        balance = std::max(Decimal(), balance - amount);
    records << r;
    dayChangedAt[r.day()] = r.storedAt;
}

void World::addRepayment(const Decimal &amount, const QString &note, qint64 date, const QList<qint64> &sales) {
    addRecord(amount, note, true, date);
    // Relies on addRecord() having appended last. It took the payment off the form's debt, so for
    // other sales exactly that `paid` is given back and then cleared, which also keeps a later
    // delete from adding it to the debt again.
    Record &r = records.last();
    r.sales = SentMoneyWrite::salesOf(sales);
    if (!r.sales.contains(kFormSales.first())) {
        openDebt = openDebt + r.paid;
        r.paid = Decimal();
    }
}

std::optional<QList<qint64>> World::salesOf(qint64 id) const {
    const Record *r = record(id);
    if (!r || !r->isLive())
        return std::nullopt;
    return r->sales;
}

void World::deleteRecord(qint64 id) {
    for (Record &r : records) {
        // A record already deleted is skipped, so its payment returns to the debt only once.
        if (r.id != id || !r.isLive())
            continue;
        r.deletedAt = tick();
        dayChangedAt[r.day()] = r.deletedAt;
        // A deleted repayment puts what it paid back on the sales.
        if (kind == MoneyWriteKind::repayment)
            openDebt = openDebt + r.paid;
        return;
    }
}

int World::beginRead(int by, QDate day, const QString &operatorKnown) {
    ListRead r;
    r.id = int(reads.size());
    r.by = by;
    r.day = day;
    r.beganAt = tick();
    r.beganTrue = trueMs;
    r.operatorKnown = operatorKnown;
    reads << r;
    return r.id;
}

Shown World::shownOf(const Record &r) const {
    Shown s;
    s.id = r.id;
    s.date = r.date;
    s.amount = r.amount;
    s.note = r.note;
    // A list names the operator as he was, or as he is now.
    s.operatorName = r.ours && !listShowsNameThen ? operatorNow : r.operatorThen;
    return s;
}

std::pair<QList<Shown>, qint64> World::page(ListRead &read, qint64 page, int pageSize) {
    QList<const Record *> day = liveOn(read.day);
    // Ids break ties between equal dates, giving one fixed order; otherwise rows could change
    // pages with no add or delete to explain it.
    std::sort(day.begin(), day.end(), [](const Record *a, const Record *b) {
        return a->date != b->date ? a->date > b->date : a->id > b->id;
    });
    // A record added or deleted since the last page shifts the rows: one may show twice, or none.
    if (read.pages > 0 && dayChangedAt.value(read.day) > read.lastPageAt)
        read.shifted = true;
    ++read.pages;
    read.lastPageAt = tick();
    QList<Shown> rows;
    // Pages count from 1: with 20 rows each, page 2 covers indexes 20 to 39, and a page past the
    // end is empty. The last page is rounded up, so 21 rows give 2, and an empty day still gives
    // 1.
    for (qsizetype i = (page - 1) * pageSize; i < day.size() && i < page * pageSize; ++i)
        rows << shownOf(*day[i]);
    read.shown << rows;
    const qint64 last = std::max<qint64>(1, (day.size() + pageSize - 1) / pageSize);
    return {rows, last};
}

// No value means no upper limit, not an unknown amount; callers must treat it as open.
std::optional<Decimal> World::highest(const Request &r) const {
    if (kind == MoneyWriteKind::repayment && r.body.usePrepay)
        return std::nullopt;
    return r.body.amount;
}

bool World::couldStoreAt(const Request &r, const Decimal &amount) const {
    if (amount < lowest(r))
        return false;
    const std::optional<Decimal> high = highest(r);
    return !high || !(*high < amount);
}

// Tells whether one amount on one day could come from either request. Cash of 20 with the
// prepayment covers 20 and up, so it meets a plain 50 but not a plain 10. Notes are not compared.
bool World::rangesMeet(const Request &a, const Request &b) const {
    if (QDateTime::fromSecsSinceEpoch(a.body.date).date() != QDateTime::fromSecsSinceEpoch(b.body.date).date())
        return false;
    const std::optional<Decimal> ha = highest(a);
    const std::optional<Decimal> hb = highest(b);
    return (!ha || !(*ha < lowest(b))) && (!hb || !(*hb < lowest(a)));
}

QString World::describe(const Body &b) const {
    QString word;
    switch (kind) {
    case MoneyWriteKind::repayment: word = QStringLiteral("还款"); break;
    case MoneyWriteKind::prepayment: word = QStringLiteral("预存款"); break;
    case MoneyWriteKind::loan: word = QStringLiteral("借款"); break;
    case MoneyWriteKind::draw: word = QStringLiteral("取预存款"); break;
    case MoneyWriteKind::loanRepayment: word = QStringLiteral("还借款"); break;
    }
    const QDate day = QDateTime::fromSecsSinceEpoch(b.date).date();
    // The year is left out only when it matches the wall clock's, so the same body can read
    // differently after the clock is set.
    QString details = day.toString(day.year() == today().year() ? QStringLiteral("M月d日") : QStringLiteral("yyyy年M月d日"));
    if (b.usePrepay)
        details += QStringLiteral("，使用预存抵扣");
    if (!b.note.trimmed().isEmpty())
        details += QStringLiteral("，备注：") + b.note.trimmed();
    return word + QStringLiteral(" ¥") + b.amount.toString() + QStringLiteral("（") + details + QStringLiteral("）");
}

}  // namespace moneysim
