// Seeded random sequences of keys, replies, reads and other devices, driven through the money
// flow of each of the five writes against a simulated service and clock; after every step the
// promises of a money form are checked. A failing seed is reduced to the shortest sequence that
// still breaks the same promise and printed as steps a user could follow.
//
//   MONEY_SIM_SEEDS=N (or A-B)  run seeds 1..N (or A..B) instead of the fixed set
//   MONEY_SIM_SEED=S            replay seed S, printing every step
//   MONEY_SIM_STEPS="enter read ..."  with MONEY_SIM_SEED, run these steps (as the named orders
//                               write them) instead of the seed's
//   MONEY_SIM_TRACE=1           print every step of a named order or a reduced sequence

#include <QtTest/QTest>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>
#include <random>
#include <variant>

#include "common/clock.h"
#include "data/money_write_outcomes.h"
#include "home/page/borrow/borrow_or_prepay_repay_page.h"
#include "home/page/prepay/add_prepay_or_borrow_page.h"
#include "home/page/sale_repay/buyer_sale_repay_page.h"
#include "pages/dialogs/money_write_flow.h"
#include "pages/dialogs/money_write_texts.h"

namespace {

constexpr qint64 kBuyer = 31;
constexpr qint64 kAccount = 501;
const QString kOtherOperator = QStringLiteral("李四");
const QStringList kAmounts{QStringLiteral("20"), QStringLiteral("26.6"), QStringLiteral("12.5"), QStringLiteral("40")};
const QStringList kNotes{QString(), QStringLiteral("四月")};
const QList<int> kWaits{1000, 4000, 12000, 31000};

// ---- a sequence ----

enum class What {
    // the user
    type, note, usePrepay, enter, confirm, takeBack, close, reopen, restart, signOutIn, checked, wait,
    // the service
    answerOk, storeLose, loseNotStored, holdLate, lateStore, refuse, notSent, readOk, readFail, operatorOk, operatorFail,
    // other devices
    otherAlike, otherRecord, balanceUp, balanceDown, renameBuyer, renameOperator, deleteRecord, reloadAccount,
    namesThen,
};

struct Step {
    What what = What::wait;
    int arg = 0;
};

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

// As a user (or whoever watches the service) could follow it.
QString stepText(const Step &s) {
    switch (s.what) {
    case What::type: return QStringLiteral("type %1 as the amount").arg(kAmounts[s.arg % kAmounts.size()]);
    case What::note: return QStringLiteral("set the note to \"%1\"").arg(kNotes[s.arg % kNotes.size()]);
    case What::usePrepay: return QStringLiteral("switch 使用预存抵扣");
    case What::enter: return QStringLiteral("press Enter");
    case What::confirm: return QStringLiteral("press 确定");
    case What::takeBack: return QStringLiteral("press 取消 (Esc)");
    case What::close: return QStringLiteral("close the form");
    case What::reopen: return QStringLiteral("open the form again");
    case What::restart: return QStringLiteral("quit the program and start it again");
    case What::signOutIn: return QStringLiteral("sign out and sign in again");
    case What::checked: return QStringLiteral("press 已核对");
    case What::wait: return QStringLiteral("wait %1 s").arg(kWaits[s.arg % kWaits.size()] / 1000.0);
    case What::answerOk: return QStringLiteral("the service stores the write and answers");
    case What::storeLose: return QStringLiteral("the service stores the write; its reply is lost (a 502 page)");
    case What::loseNotStored: return QStringLiteral("the write is lost before the service stores it");
    case What::holdLate: return QStringLiteral("the reply times out; the service holds the write");
    case What::lateStore: return QStringLiteral("the service stores the held write late");
    case What::refuse: return QStringLiteral("the service refuses the write");
    case What::notSent: return QStringLiteral("the connection fails before the write goes out");
    case What::readOk: return QStringLiteral("the list read answers");
    case What::readFail: return QStringLiteral("the list read fails");
    case What::operatorOk: return QStringLiteral("the operator's name is read");
    case What::operatorFail: return QStringLiteral("reading the operator's name fails");
    case What::otherAlike: return QStringLiteral("another device adds an alike record of %1").arg(kAmounts[s.arg % kAmounts.size()]);
    case What::otherRecord:
        return QStringLiteral("another operator adds a record of %1").arg(kAmounts[s.arg % kAmounts.size()]);
    case What::balanceUp: return QStringLiteral("another device adds a prepayment of 25");
    case What::balanceDown: return QStringLiteral("another device draws 10 of the prepayment");
    case What::renameBuyer: return QStringLiteral("the buyer is renamed");
    case What::renameOperator: return QStringLiteral("the operator is renamed");
    case What::deleteRecord: return QStringLiteral("another device deletes a record of the day");
    case What::reloadAccount: return QStringLiteral("the buyer's account reads again");
    case What::namesThen: return QStringLiteral("the lists switch between naming the operator as he was and as he is");
    }
    return {};
}

// ---- the world ----

struct Record {
    qint64 id = 0;
    qint64 date = 0;
    Decimal amount;
    QString note;
    QString operatorThen;  // the name as it was when stored
    bool ours = false;     // made by the signed-in operator (under any of his names)
    int write = -1;        // the write that made it, if any
    qint64 order = 0;      // when it was stored, in the order of events
};

// One request the program sent, and what the service and the user know of it.
struct Write {
    int id = 0;
    int form = 0;
    QString what;  // as the user knows it (kind, amount, day, note)
    SentMoneyWrite sent;
    Decimal cash;
    bool usePrepay = false;
    enum class At { flight, stored, lost, held, answered } at = At::flight;
    bool stored = false;
    qint64 heldSinceMs = 0;
    qint64 order = 0;  // when it was sent, in the order of events
    qint64 snapshotOrder = 0;  // when the read it was sent beside began; 0: none
    int namedStep = -1;        // when a question last said it was stored
    QString mark;              // its mark in the program's journal
    bool seenHeld = false;     // a read showed it held (or an alike record of another device)
    quint64 epoch = 0;
    MoneyWriteTracking tracking;
    std::function<void(const MoneyReply &)> reply;
    enum class Told { none, saved, notSaved, failed, checked } told = Told::none;
    int toldStep = -1;
};

struct Violation {
    QString rule;
    QString detail;
};

class World;

// The form: what it holds, and the flow's host.
class Form : public MoneyWriteFlow::Host {
public:
    Form(World &world, int id);
    ~Form() override;

    World &w;
    int id;
    std::unique_ptr<MoneyWriteFlow> flow;
    QString amount;
    QString note;
    bool usePrepay = false;
    Decimal shownDebt;
    Decimal shownBalance;
    qint64 date = 0;
    int typedStep = -1;
    bool questionUp = false;
    bool held = false;
    QString questionText;
    QString confirmedText;
    bool left = false;
    int lastWrite = -1;
    qint64 wakeAtMono = -1;
    qint64 lastReadOrder = 0;  // when the last read of the form's day that answered began
    struct Read {
        quint64 ticket = 0;
        QDate day;
        MoneyStamp began;
        qint64 order = 0;  // when it began, in the order of events
    };
    QList<Read> reads;
    std::optional<quint64> operatorTicket;

    std::variant<MoneyDraft, QString> draft();

    void ask(const QString &text) override;
    void closeQuestion() override {
        questionUp = false;
        held = false;
        confirmedText.clear();
    }
    void holdQuestion(bool h) override { held = h; }
    void say(const QString &text) override;
    void notice(const QString &title, const QString &text) override;
    void readList(quint64 ticket, QDate day) override;
    void readOperator(quint64 ticket) override;
    void wakeIn(qint64 ms) override;
    void lostReply(const MoneyDraft &) override;
    void failed(int code, const QString &msg) override;
    void foundStored() override {}
    void leave(const MoneyDraft &draft, bool answered) override;
    void redraw() override {}
};

class World {
public:
    explicit World(quint64 seed) : rng(seed) {
        kind = MoneyWriteKind(int(seed % 5));
    }

    std::mt19937_64 rng;
    MoneyWriteKind kind;
    qint64 nowMs = QDateTime(QDate(2026, 12, 17), QTime(9, 7, 3)).toMSecsSinceEpoch();
    qint64 monoMs = 1000000;
    // the service
    QList<Record> records;
    qint64 nextRecord = 100;
    Decimal balance;
    Decimal debt = *Decimal::parse(u"200.1");
    QString operatorNow = QStringLiteral("陈老板");
    QString buyerNow = QStringLiteral("王五");
    bool listShowsNameThen = false;
    // the program
    QString signedInName = operatorNow;
    std::unique_ptr<MoneyWriteJournal> journal = std::make_unique<MoneyWriteJournal>(QList<MoneyWriteMark>());
    std::unique_ptr<Form> form;
    int forms = 0;
    std::shared_ptr<LivenessEpoch> holder = std::make_shared<LivenessEpoch>();
    QList<Write> writes;
    int step = 0;
    std::optional<Violation> violation;
    bool tracing = false;
    QStringList trace;

    quint64 pick(quint64 n) { return n ? rng() % n : 0; }

    void note(const QString &what) const {
        if (tracing)
            qInfo().noquote() << QStringLiteral("     %1: %2").arg(nowMs % 100000000).arg(what);
    }

    void fail(const QString &rule, const QString &detail) {
        if (!violation)
            violation = Violation{rule, detail};
    }

    QDate today() const { return QDateTime::fromMSecsSinceEpoch(nowMs).date(); }

    Write *writeOf(int id) { return id >= 0 && id < writes.size() ? &writes[id] : nullptr; }

    // The service holds the write; or another device's record alike in everything a record shows,
    // made after the read the write was sent beside, which no one can tell from its own.
    bool heldOrAlike(const Write &x) const {
        // A record of another write that was itself taken as stored by an alike record is as
        // much no one's.
        const auto noOnes = [this](const Record &r) {
            return r.write < 0 || writes[r.write].told == Write::Told::saved;
        };
        return hasRecord(x) || (x.snapshotOrder > 0 && std::any_of(records.cbegin(), records.cend(), [&](const Record &r) {
                   return r.write != x.id && noOnes(r) && r.ours && r.order > x.snapshotOrder && r.note == x.sent.note &&
                          QDateTime::fromSecsSinceEpoch(r.date).date() == x.sent.day() &&
                          (r.amount == x.sent.amount || (x.sent.orAmount && r.amount == *x.sent.orAmount));
               }));
    }

    bool hasRecord(const Write &x) const {
        return x.stored &&
               std::any_of(records.cbegin(), records.cend(), [&x](const Record &r) { return r.write == x.id; });
    }

    // A write the service can no longer store; or whose record was deleted since.
    bool neverStored(const Write &x) const {
        if (x.stored)
            return !hasRecord(x);
        return x.at == Write::At::lost || x.at == Write::At::answered ||
               (x.at == Write::At::held && nowMs >= x.heldSinceMs + kNotSavedAfterMs);
    }

    void openForm() {
        form = std::make_unique<Form>(*this, ++forms);
        form->flow->setTarget(kAccount, kBuyer, buyerNow, QDateTime::fromSecsSinceEpoch(form->date).date(), signedInName);
    }

    void closeForm() { form.reset(); }

    // ---- the service
    void store(Write &x) {
        Record r;
        r.id = nextRecord++;
        r.date = x.sent.date;
        r.note = x.sent.note;
        r.operatorThen = operatorNow;
        r.ours = true;
        r.write = x.id;
        if (kind == MoneyWriteKind::repayment) {
            Decimal used;
            if (x.usePrepay) {
                used = std::min(balance, debt - x.cash);
                if (used < Decimal())
                    used = Decimal();
            }
            r.amount = x.cash + used;
            balance = balance - used;
            debt = debt - r.amount;
        } else {
            r.amount = x.sent.amount;
            if (kind == MoneyWriteKind::prepayment)
                balance = balance + r.amount;
            if (kind == MoneyWriteKind::draw)
                balance = balance - r.amount;
        }
        add(r);
        x.stored = true;
    }

    MoneyListRead listOf(const Form::Read &read, bool withNew) {
        MoneyListRead out;
        out.day = read.day;
        out.began = read.began;
        for (const Record &r : records) {
            if (QDateTime::fromSecsSinceEpoch(r.date).date() != read.day)
                continue;
            // A record stored while the read ran may or may not be in it.
            if (r.order > read.order && !withNew)
                continue;
            MoneyRecord m;
            m.id = r.id;
            m.buyerId = kBuyer;
            m.buyerName = buyerNow;
            m.date = r.date;
            m.amount = r.amount;
            m.note = r.note;
            m.operatorName = r.ours && !listShowsNameThen ? operatorNow : r.operatorThen;
            out.records << m;
        }
        out.ended = MoneyStamp::now();
        return out;
    }
    qint64 order = 0;

    void answerRead(Form &f, const Form::Read &read, bool withNew) {
        for (Write &x : writes)
            x.seenHeld = x.seenHeld || heldOrAlike(x);
        if (read.day == QDateTime::fromSecsSinceEpoch(f.date).date())
            f.lastReadOrder = read.order;
        const MoneyListRead list = listOf(read, withNew);
        f.flow->listRead(read.ticket, list);
        if (tracing) {
            QStringList shown;
            for (const MoneyRecord &r : list.records)
                shown << QStringLiteral("%1:%2:%3").arg(r.id).arg(r.amount.toString(), r.operatorName);
            note(QStringLiteral("read [%1]").arg(shown.join(QLatin1Char(' '))));
            for (const MoneyWriteMark &m : journal->state())
                note(QStringLiteral("  mark %1 %2 state %3 record %4 snapshot %5 op %6")
                         .arg(m.id.left(4), describeMoneyWrite(kind, m.sent))
                         .arg(int(m.state))
                         .arg(m.recordId)
                         .arg(m.snapshot ? QString::number(m.snapshot->size()) : QStringLiteral("none"), m.sent.operatorName));
        }
    }

    void add(Record r) {
        r.order = ++order;
        records << r;
    }

    void end(Write &x, MoneyWriteEnd::Result result, const MoneyReply &reply) {
        MoneyWriteEnd e;
        e.result = result;
        if (result == MoneyWriteEnd::Result::saved)
            e.recordId = records.last().id;
        if (x.tracking.onEnd)
            x.tracking.onEnd(e);
        if (result == MoneyWriteEnd::Result::saved || result == MoneyWriteEnd::Result::refused ||
            result == MoneyWriteEnd::Result::notSent)
            x.at = Write::At::answered;
        const bool alive = x.epoch == holder->value && form && form->id == x.form;
        if (alive && x.reply)
            x.reply(reply);
    }

    // ---- time
    void advance(qint64 ms) {
        const qint64 target = monoMs + ms;
        while (form && form->wakeAtMono >= 0 && form->wakeAtMono <= target) {
            const qint64 d = form->wakeAtMono - monoMs;
            monoMs += d;
            nowMs += d;
            form->wakeAtMono = -1;
            form->flow->wake();
            afterCall();
            if (violation)
                return;
        }
        nowMs += target - monoMs;
        monoMs = target;
    }

    // A form that left as after a success is gone once the call that left returns.
    void afterCall() {
        if (!form || !form->left)
            return;
        if (form->questionUp)
            fail(QStringLiteral("nothing left of a gone form"), QStringLiteral("its question stays up after the form left"));
        if (form->flow->isWaiting())
            fail(QStringLiteral("nothing left of a gone form"), QStringLiteral("a press waits after the form left"));
        closeForm();
    }

    // ---- what the user was told
    // Marks `count` writes described `what` as told `told` (every such write, at least one, where
    // `count` is negative), each of which must hold `holds`.
    void told(const QString &what, int count, Write::Told how, const std::function<bool(const Write &)> &holds,
              const QString &said) {
        if (count == 0)
            return;
        // True of as many writes as it speaks of (told before or not): a verdict said again is no fault.
        const qsizetype holding = std::count_if(writes.cbegin(), writes.cend(),
                                                [&](const Write &x) { return x.what == what && holds(x); });
        if (holding < std::max(count, 1)) {
            fail(QStringLiteral("no false verdict"), QStringLiteral("\"%1\" where no such write is").arg(said));
            return;
        }
        // Alike writes: those it is plainly true of first (stored and still there; never stored).
        int marked = 0;
        const auto plainly = [&](const Write &x) { return how == Write::Told::saved ? hasRecord(x) : !x.stored; };
        for (int pass = 0; pass < 2; ++pass) {
            for (Write &x : writes) {
                if (count >= 0 && marked >= count)
                    break;
                // An answered write is no read's to tell.
                if (x.told != Write::Told::none || x.at == Write::At::answered || x.what != what || !holds(x) ||
                    (pass == 0 && !plainly(x)))
                    continue;
                x.told = how;
                x.toldStep = step;
                ++marked;
            }
        }
        // Alike writes cannot be told apart: what it speaks of, not yet marked, tells as many of
        // them all the same (the one it is true of may have been told already).
        for (Write &x : writes) {
            if (marked >= std::max(count, 1))
                break;
            if (x.told == Write::Told::none && x.at != Write::At::answered && x.what == what) {
                x.told = how;
                x.toldStep = step;
                ++marked;
            }
        }
    }

    void heard(const QString &text) {
        const QString saved = MoneyWriteFlow::kSavedText + QStringLiteral("：");
        const QString notSaved = MoneyWriteFlow::kNotSavedText + QStringLiteral("：");
        const QString resent = QStringLiteral("上次提交未保存，再次提交的记录已保存：");
        // Stored when it was found (the record may have been deleted since).
        const auto isStored = [this](const Write &x) { return x.stored || x.seenHeld || heldOrAlike(x); };
        const auto isNot = [this](const Write &x) { return neverStored(x); };
        if (text.startsWith(saved)) {
            QString rest = text.mid(saved.size());
            int savedCount = 1;
            int notSavedCount = 0;
            if (const qsizetype semi = rest.indexOf(QStringLiteral("；")); semi >= 0) {
                const QString tail = rest.mid(semi + 1);
                rest = rest.left(semi);
                const qsizetype of = tail.indexOf(QStringLiteral(" 次提交中 "));
                if (of >= 0)
                    savedCount = tail.mid(of + 6).section(QLatin1Char(' '), 0, 0).toInt();
                const qsizetype no = tail.indexOf(QStringLiteral("，另 "));
                if (no >= 0 && tail.mid(no).contains(QStringLiteral("次未保存")))
                    notSavedCount = tail.mid(no + 3).section(QLatin1Char(' '), 0, 0).toInt();
            }
            told(rest, savedCount, Write::Told::saved, isStored, text);
            told(rest, notSavedCount, Write::Told::notSaved, isNot, text);
        } else if (text.startsWith(notSaved)) {
            // Alike writes are told together: which is which cannot be told apart.
            told(text.mid(notSaved.size()), -1, Write::Told::notSaved, isNot, text);
        } else if (text.startsWith(resent)) {
            told(text.mid(resent.size()), -1, Write::Told::notSaved, isNot, text);
        }
    }

    // ---- one payment, one record
    void checkSend(const Form &f, const MoneyDraft &d) {
        const QString what = describeMoneyWrite(kind, d.sent);
        const QString &asked = f.confirmedText;
        if (f.left) {
            fail(QStringLiteral("nothing left of a gone form"), QStringLiteral("%1 sent after the form left").arg(what));
            return;
        }
        const bool alwaysAsks = kind == MoneyWriteKind::draw || kind == MoneyWriteKind::loanRepayment ||
                                kind == MoneyWriteKind::repayment;
        if (alwaysAsks && asked.isEmpty()) {
            fail(QStringLiteral("one payment, one record"), QStringLiteral("%1 sent without 确定").arg(what));
            return;
        }
        const QList<MoneyWriteMark> marks = journal->open(MoneyWriteJournal::Key{kAccount, kBuyer, kind});
        for (const Write &x : writes) {
            // Open as the program's journal keeps it: out, or lost and not yet told by a read.
            const bool open = std::any_of(marks.cbegin(), marks.cend(), [&x](const MoneyWriteMark &m) { return m.id == x.mark; });
            // Found stored after the input was typed, and no question has said so since it was typed.
            const bool storedSince = x.told == Write::Told::saved && x.toldStep > f.typedStep &&
                                     x.namedStep <= f.typedStep && x.at != Write::At::answered;
            if (!open && !storedSince)
                continue;
            if (asked.isEmpty()) {
                fail(QStringLiteral("one payment, one record"),
                     QStringLiteral("%1 sent unasked while %2 is %3").arg(what, x.what, open ? "open" : "stored and untold"));
                return;
            }
            if (storedSince) {
                const qsizetype at = asked.indexOf(QStringLiteral("上次提交的"));
                const qsizetype end = asked.indexOf(QStringLiteral("已保存。"), at);
                if (at < 0 || end < 0 || !asked.mid(at, end - at).contains(x.what)) {
                    fail(QStringLiteral("one payment, one record"),
                         QStringLiteral("%1 sent on a question that does not say %2 is stored: \"%3\"").arg(what, x.what, asked));
                    return;
                }
            } else if (!asked.contains(x.what) && !asked.contains(QStringLiteral(" 笔"))) {
                fail(QStringLiteral("one payment, one record"),
                     QStringLiteral("%1 sent on a question that does not name %2: \"%3\"").arg(what, x.what, asked));
                return;
            }
        }
    }

    MoneySend send(Form &f, const MoneyDraft &d, const Decimal &cash, bool usePrepay, MoneyWriteTracking tracking,
                   std::function<void(const MoneyReply &)> reply) {
        // One holder's writes go one at a time.
        for (const Write &x : writes) {
            if (x.at == Write::At::flight && x.epoch == holder->value)
                return {MoneyWrite::kBusyCode, LivenessToken(holder)};
        }
        note(QStringLiteral("sends %1").arg(describeMoneyWrite(kind, d.sent)));
        checkSend(f, d);
        Write x;
        x.id = int(writes.size());
        x.form = f.id;
        x.what = describeMoneyWrite(kind, d.sent);
        x.sent = d.sent;
        x.cash = cash;
        x.usePrepay = usePrepay;
        x.epoch = holder->value;
        x.order = ++order;
        x.snapshotOrder = f.lastReadOrder;
        x.tracking = std::move(tracking);
        x.reply = std::move(reply);
        writes << x;
        f.lastWrite = x.id;
        if (writes.last().tracking.onSend)
            writes.last().tracking.onSend();
        const QList<MoneyWriteMark> marks = journal->state();
        const auto newest = std::max_element(marks.cbegin(), marks.cend(),
                                             [](const MoneyWriteMark &a, const MoneyWriteMark &b) { return a.sentAt < b.sentAt; });
        if (newest != marks.cend())
            writes.last().mark = newest->id;
        return {0, LivenessToken(holder)};
    }

    // ---- steps
    // Runs `s` where it applies; false where it does not (nothing happens).
    bool apply(const Step &s);
    // Lets everything end, then reads for two minutes with the list readable.
    void settle();
    void endFlights();
    void checkSettled();
    QString tellable(const MoneyWriteMark &m) const;
};

Form::Form(World &world, int formId) : w(world), id(formId) {
    date = w.nowMs / 1000;
    shownDebt = w.debt;
    shownBalance = w.balance;
    MoneyFormSetup setup;
    setup.kind = w.kind;
    setup.alwaysAsks = w.kind == MoneyWriteKind::draw || w.kind == MoneyWriteKind::loanRepayment ||
                      w.kind == MoneyWriteKind::repayment;
    setup.draft = [this] { return draft(); };
    World *wp = &w;
    flow = std::make_unique<MoneyWriteFlow>([wp]() -> MoneyWriteJournal * { return wp->journal.get(); }, *this, setup);
}

Form::~Form() {
    // The question goes with the form.
    questionUp = false;
    flow.reset();
}

std::variant<MoneyDraft, QString> Form::draft() {
    std::variant<MoneyDraft, QString> built;
    Decimal cash;
    switch (w.kind) {
    case MoneyWriteKind::prepayment:
    case MoneyWriteKind::loan:
        built = AddPrepayOrBorrowPage::draftOf(w.kind == MoneyWriteKind::prepayment, kBuyer, date, amount, note);
        break;
    case MoneyWriteKind::draw:
        built = BorrowOrPrepayRepayPage::draftOf(false, kBuyer, shownBalance, date, amount, note);
        break;
    case MoneyWriteKind::loanRepayment:
        built = BorrowOrPrepayRepayPage::draftOf(true, kBuyer, Decimal::fromInt(500), date, amount, note);
        break;
    case MoneyWriteKind::repayment: {
        BuyerSaleRepayPage::RepayInput in;
        in.figures.selected = shownDebt;
        in.figures.prepay = shownBalance;
        in.figures.usePrepay = usePrepay;
        in.cashText = amount;
        in.payType = 3;
        in.hasSales = true;
        in.roundOffLimit = Decimal::fromInt(100);
        in.date = date;
        in.note = note;
        built = BuyerSaleRepayPage::draftOf(in);
        if (MoneyDraft *d = std::get_if<MoneyDraft>(&built)) {
            d->body = JsonValue{{QStringLiteral("cash"), d->sent.amount.toString()},
                                {QStringLiteral("is_use_prepay"), usePrepay ? 1 : 0},
                                {QStringLiteral("debt"), shownDebt.toString()}};
        }
        break;
    }
    }
    if (MoneyDraft *d = std::get_if<MoneyDraft>(&built)) {
        cash = d->sent.amount;
        const bool prepay = usePrepay;
        const MoneyDraft sent = *d;
        d->go = [this, cash, prepay, sent](MoneyWriteTracking tracking, std::function<void(const MoneyReply &)> reply) {
            return w.send(*this, sent, cash, prepay, std::move(tracking), std::move(reply));
        };
    }
    return built;
}

void Form::ask(const QString &text) {
    w.note(QStringLiteral("asks \"%1\"").arg(text));
    // "上次提交的…已保存。": told, and true of a write the service holds.
    const qsizetype at = text.indexOf(QStringLiteral("上次提交的"));
    const qsizetype end = text.indexOf(QStringLiteral("已保存。"), at);
    if (at >= 0 && end > at) {
        const QStringList named = text.mid(at + 5, end - at - 5).split(QStringLiteral("、"));
        for (const QString &what : named) {
            // True when it was found: the record may have been deleted since.
            w.told(what, 1, Write::Told::saved,
                   [this](const Write &x) {
                       return x.told == Write::Told::saved || x.stored || x.seenHeld || w.heldOrAlike(x);
                   },
                   text);
            for (Write &x : w.writes) {
                if (x.what == what)
                    x.namedStep = w.step;
            }
        }
    }
    if (left)
        w.fail(QStringLiteral("nothing left of a gone form"), QStringLiteral("a question after the form left"));
    questionUp = true;
    held = false;
    questionText = text;
    confirmedText.clear();
}

void Form::say(const QString &text) {
    w.note(QStringLiteral("says \"%1\"").arg(text));
    if (questionUp)
        w.fail(QStringLiteral("no toast over a question"), QStringLiteral("\"%1\" over \"%2\"").arg(text, questionText));
    w.heard(text);
}

void Form::notice(const QString &, const QString &text) {
    w.note(QStringLiteral("notice \"%1\"").arg(text));
    // "网络异常时提交的<what>已保存，与再次提交的记录重复…"
    const QString head = QStringLiteral("网络异常时提交的");
    const qsizetype end = text.indexOf(QStringLiteral("已保存，与再次提交的记录重复"));
    if (text.startsWith(head) && end > 0) {
        const QString what = text.mid(head.size(), end - head.size());
        w.told(what, -1, Write::Told::saved, [this](const Write &x) { return x.stored || x.seenHeld || w.heldOrAlike(x); },
               text);
        // "另有 N 次提交未保存。"
        const qsizetype more = text.indexOf(QStringLiteral("另有 "));
        if (more > 0)
            w.told(what, text.mid(more + 3).section(QLatin1Char(' '), 0, 0).toInt(), Write::Told::notSaved,
                   [this](const Write &x) { return w.neverStored(x); }, text);
    }
}

void Form::readList(quint64 ticket, QDate day) {
    if (left)
        w.fail(QStringLiteral("nothing left of a gone form"), QStringLiteral("a read after the form left"));
    reads << Read{ticket, day, MoneyStamp::now(), ++w.order};
}

void Form::readOperator(quint64 ticket) { operatorTicket = ticket; }

void Form::wakeIn(qint64 ms) { wakeAtMono = w.monoMs + ms; }

void Form::lostReply(const MoneyDraft &) {
    // What the form shows of the buyer is read again.
    shownDebt = w.debt;
    shownBalance = w.balance;
}

void Form::failed(int, const QString &) {
    if (Write *x = w.writeOf(lastWrite); x && x->told == Write::Told::none) {
        x->told = Write::Told::failed;
        x->toldStep = w.step;
    }
}

void Form::leave(const MoneyDraft &, bool answered) {
    w.note(answered ? QStringLiteral("leaves on the answer") : QStringLiteral("leaves, its write found stored"));
    Write *x = w.writeOf(lastWrite);
    // Alike writes cannot be told apart: one of them stored is as good.
    const bool held = x && std::any_of(w.writes.cbegin(), w.writes.cend(),
                                       [&](const Write &o) { return o.what == x->what && w.heldOrAlike(o); });
    if (!x)
        w.fail(QStringLiteral("no false verdict"), QStringLiteral("the form left without a write"));
    else if (!held)
        w.fail(QStringLiteral("no false verdict"), QStringLiteral("the form left as saved; %1 is not stored").arg(x->what));
    else if (x->told == Write::Told::none) {
        x->told = Write::Told::saved;
        x->toldStep = w.step;
    }
    left = true;
}

bool World::apply(const Step &s) {
    Form *f = form.get();
    switch (s.what) {
    case What::type:
        if (!f)
            return false;
        f->amount = kAmounts[s.arg % kAmounts.size()];
        f->typedStep = step;
        f->flow->typed(true);
        return true;
    case What::note:
        if (!f)
            return false;
        f->note = kNotes[s.arg % kNotes.size()];
        f->typedStep = step;
        return true;
    case What::usePrepay:
        // The switch shows only while the form shows a balance.
        if (!f || kind != MoneyWriteKind::repayment || f->shownBalance <= Decimal())
            return false;
        f->usePrepay = !f->usePrepay;
        f->typedStep = step;
        return true;
    case What::enter:
        if (!f || f->amount.isEmpty() || f->flow->isSending() || f->flow->isWaiting())
            return false;
        if (f->questionUp) {
            if (f->held)
                return false;
            f->confirmedText = f->questionText;
            f->flow->confirm();
            return true;
        }
        f->flow->press();
        return true;
    case What::confirm:
        if (!f || !f->questionUp || f->held)
            return false;
        f->confirmedText = f->questionText;
        f->flow->confirm();
        return true;
    case What::takeBack:
        if (!f || !f->questionUp)
            return false;
        f->questionUp = false;
        f->held = false;
        f->confirmedText.clear();
        f->flow->takeBack();
        return true;
    case What::close:
        if (!f)
            return false;
        closeForm();
        return true;
    case What::reopen:
        if (f)
            return false;
        openForm();
        return true;
    case What::restart: {
        closeForm();
        // What was out is gone with the program: the service may still store it, within 30 s.
        for (Write &x : writes) {
            if (x.at == Write::At::flight) {
                x.at = Write::At::held;
                x.heldSinceMs = nowMs;
            }
        }
        ++holder->value;
        journal = std::make_unique<MoneyWriteJournal>(journal->state());
        return true;
    }
    case What::signOutIn:
        closeForm();
        ++holder->value;
        signedInName = operatorNow;
        return true;
    case What::checked: {
        if (!f || !f->flow->offersChecked())
            return false;
        // The warning lists the day's records: the user has looked, and ends what no read can tell.
        if (!f->flow->warning().contains(MoneyWriteFlow::kCheckedLabel))
            fail(QStringLiteral("it settles"), QStringLiteral("已核对 offered without the day's records"));
        for (const MoneyWriteMark &m : f->flow->undecidedWrites()) {
            // Its own write; or, where that was told already, one alike it (which is which
            // cannot be told apart).
            Write *x = nullptr;
            for (Write &c : writes) {
                if (c.mark == m.id)
                    x = &c;
            }
            if (x && x->told != Write::Told::none) {
                for (Write &c : writes) {
                    if (c.told == Write::Told::none && c.at != Write::At::answered && c.what == x->what) {
                        x = &c;
                        break;
                    }
                }
            }
            if (x && x->told == Write::Told::none) {
                x->told = Write::Told::checked;
                x->toldStep = step;
            }
        }
        f->flow->checked();
        return true;
    }
    case What::wait:
        advance(kWaits[s.arg % kWaits.size()]);
        return true;
    case What::answerOk:
    case What::storeLose:
    case What::loseNotStored:
    case What::holdLate:
    case What::refuse:
    case What::notSent: {
        Write *x = nullptr;
        for (Write &c : writes) {
            if (c.at == Write::At::flight) {
                x = &c;
                break;
            }
        }
        if (!x)
            return false;
        const MoneyReply lostReply{false, 502, QStringLiteral("服务器异常")};
        switch (s.what) {
        case What::answerOk:
            store(*x);
            end(*x, MoneyWriteEnd::Result::saved, {true, 0, {}});
            break;
        case What::storeLose:
            store(*x);
            x->at = Write::At::stored;
            end(*x, MoneyWriteEnd::Result::unknown, lostReply);
            break;
        case What::loseNotStored:
            x->at = Write::At::lost;
            end(*x, MoneyWriteEnd::Result::unknown, lostReply);
            break;
        case What::holdLate:
            x->at = Write::At::held;
            x->heldSinceMs = nowMs;
            end(*x, MoneyWriteEnd::Result::unknown, {false, 1006, QStringLiteral("请求超时")});
            break;
        case What::refuse:
            end(*x, MoneyWriteEnd::Result::refused, {false, 20001, QStringLiteral("余额异常")});
            break;
        default:
            end(*x, MoneyWriteEnd::Result::notSent, {false, 1000, QStringLiteral("网络异常，请检查你的网络")});
            break;
        }
        return true;
    }
    case What::lateStore:
        for (Write &x : writes) {
            if (x.at == Write::At::held && !x.stored && nowMs < x.heldSinceMs + kNotSavedAfterMs) {
                store(x);
                    x.at = Write::At::stored;
                return true;
            }
        }
        return false;
    case What::readOk:
    case What::readFail: {
        // The operator's name, where it is asked first, is read with it.
        if (f && f->operatorTicket && f->reads.isEmpty()) {
            const quint64 ticket = *std::exchange(f->operatorTicket, std::nullopt);
            f->flow->operatorRead(ticket, operatorNow);
            afterCall();
            f = form.get();
        }
        if (!f || f->reads.isEmpty())
            return false;
        const Form::Read read = f->reads.takeFirst();
        if (s.what == What::readFail)
            f->flow->listRead(read.ticket, std::nullopt);
        else
            answerRead(*f, read, s.arg % 2 == 1);
        return true;
    }
    case What::operatorOk:
    case What::operatorFail: {
        if (!f || !f->operatorTicket)
            return false;
        const quint64 ticket = *std::exchange(f->operatorTicket, std::nullopt);
        f->flow->operatorRead(ticket, s.what == What::operatorOk ? std::optional<QString>(operatorNow) : std::nullopt);
        return true;
    }
    case What::otherAlike:
    case What::otherRecord: {
        Record r;
        r.id = nextRecord++;
        r.date = nowMs / 1000;
        r.amount = *Decimal::parse(kAmounts[s.arg % kAmounts.size()]);
        r.ours = s.what == What::otherAlike;
        r.operatorThen = r.ours ? operatorNow : kOtherOperator;
        add(r);
        return true;
    }
    case What::balanceUp:
    case What::balanceDown: {
        const Decimal moved = s.what == What::balanceUp ? Decimal::fromInt(25) : std::min(balance, Decimal::fromInt(10));
        if (moved == Decimal())
            return false;
        balance = s.what == What::balanceUp ? balance + moved : balance - moved;
        if ((kind == MoneyWriteKind::prepayment && s.what == What::balanceUp) ||
            (kind == MoneyWriteKind::draw && s.what == What::balanceDown)) {
            Record r;
            r.id = nextRecord++;
            r.date = nowMs / 1000;
            r.amount = moved;
            r.ours = true;
            r.operatorThen = operatorNow;
            add(r);
        }
        return true;
    }
    case What::renameBuyer:
        buyerNow = buyerNow == QStringLiteral("王五") ? QStringLiteral("王五丰") : QStringLiteral("王五");
        return true;
    case What::renameOperator:
        operatorNow = operatorNow == QStringLiteral("陈老板") ? QStringLiteral("陈大老板") : QStringLiteral("陈老板");
        return true;
    case What::deleteRecord:
        if (records.isEmpty())
            return false;
        records.removeAt(qsizetype(s.arg) % records.size());
        return true;
    case What::namesThen:
        listShowsNameThen = !listShowsNameThen;
        return true;
    case What::reloadAccount:
        if (!f)
            return false;
        f->shownDebt = debt;
        f->shownBalance = balance;
        return true;
    }
    return false;
}

// Whatever is out ends: stored and its reply lost, the hardest case to tell.
void World::endFlights() {
    for (qsizetype i = 0; i < writes.size() && !violation; ++i) {
        Write &x = writes[i];
        if (x.at != Write::At::flight)
            continue;
        store(x);
        x.at = Write::At::stored;
        end(x, MoneyWriteEnd::Result::unknown, {false, 502, QStringLiteral("服务器异常")});
        afterCall();
        if (form && !violation) {
            form->flow->journalChanged();
            afterCall();
        }
    }
}

void World::settle() {
    if (form && form->questionUp) {
        form->questionUp = false;
        form->confirmedText.clear();
        form->flow->takeBack();
    }
    endFlights();
    if (violation)
        return;
    if (!form)
        openForm();
    // Two minutes with the list readable and nothing in flight; a question asked meanwhile (a
    // press that waited for a read) is taken back.
    for (int second = 0; second < 120 && !violation; ++second) {
        endFlights();
        if (violation)
            return;
        if (form && form->questionUp)
            apply(Step{What::takeBack, 0});
        for (int guard = 0; form && guard < 20; ++guard) {
            if (form->operatorTicket) {
                const quint64 ticket = *std::exchange(form->operatorTicket, std::nullopt);
                form->flow->operatorRead(ticket, operatorNow);
            } else if (!form->reads.isEmpty()) {
                const Form::Read read = form->reads.takeFirst();
                answerRead(*form, read, true);
            } else {
                break;
            }
            afterCall();
            if (violation)
                return;
        }
        if (!form)
            openForm();
        advance(1000);
    }
    checkSettled();
}

// Whether what became of the write of `m` can be told from the list as it stands: stored, and
// its record alone beside the snapshot could be it, made as it was sent; or never stored, and no
// record beside the snapshot (any record, without one) could be it.
QString World::tellable(const MoneyWriteMark &m) const {
    const Write *x = nullptr;
    for (const Write &c : writes) {
        if (c.sent.amount == m.sent.amount && c.sent.date == m.sent.date && c.sent.note == m.sent.note.trimmed() &&
            c.sent.orAmount == m.sent.orAmount && c.told == Write::Told::none) {
            x = &c;
            break;
        }
    }
    if (!x)
        return {};
    QSet<qint64> answered;
    for (const MoneyWriteMark &o : journal->state()) {
        if (!o.isOpen() && o.recordId)
            answered.insert(o.recordId);
    }
    const QDate day = m.sent.day();
    QList<const Record *> could;
    for (const Record &r : records) {
        if (QDateTime::fromSecsSinceEpoch(r.date).date() != day || answered.contains(r.id))
            continue;
        if (m.snapshot && m.snapshot->contains(r.id))
            continue;
        if (!(r.amount < m.sent.lowest()) && !(m.sent.highest() < r.amount))
            could << &r;
    }
    if (neverStored(*x))
        return could.isEmpty() ? QStringLiteral("never stored, and no record could be it") : QString();
    if (!x->stored || !m.snapshot || could.size() != 1 || could.first()->write != x->id)
        return {};
    const Record &r = *could.first();
    // Another open write that could have made it leaves it to the user.
    for (const MoneyWriteMark &o : journal->open(MoneyWriteJournal::Key{kAccount, kBuyer, kind})) {
        MoneyRecord shown;
        shown.date = r.date;
        shown.amount = r.amount;
        shown.buyerId = kBuyer;
        if (o.id != m.id && (!o.snapshot || !o.snapshot->contains(r.id)) && o.sent.couldBe(shown))
            return {};
    }
    // The list names the operator as he was or as he is; either must be a name the form knows.
    const QString shown = listShowsNameThen ? r.operatorThen : operatorNow;
    const bool asSent = (r.amount == m.sent.amount || (m.sent.orAmount && r.amount == *m.sent.orAmount)) &&
                        r.note == m.sent.note.trimmed() && (shown == m.sent.operatorName || shown == operatorNow);
    return asSent ? QStringLiteral("stored, and its record alone could be it") : QString();
}

void World::checkSettled() {
    if (violation || !journal)
        return;
    const MoneyWriteJournal::Key key{kAccount, kBuyer, kind};
    for (const MoneyWriteMark &m : journal->open(key)) {
        const QString what = describeMoneyWrite(kind, m.sent);
        if (const QString why = tellable(m); !why.isEmpty()) {
            fail(QStringLiteral("it settles"),
                 QStringLiteral("%1 stays open after two minutes with the list readable, though %2").arg(what, why));
            return;
        }
        // A mark no read can settle is offered to the user to end, beside the day's records.
        const QList<MoneyWriteMark> undecided = form ? form->flow->undecidedWrites() : QList<MoneyWriteMark>();
        const bool offered = std::any_of(undecided.cbegin(), undecided.cend(), [&m](const MoneyWriteMark &u) { return u.id == m.id; });
        if (!offered || !form->flow->offersChecked() || !form->flow->warning().contains(MoneyWriteFlow::kCheckedLabel)) {
            fail(QStringLiteral("it settles"), QStringLiteral("%1 cannot be told, and nothing offers to end it").arg(what));
            return;
        }
    }
    // Every write the program settled was said (alike writes cannot be told apart: as many said
    // as settled).
    QHash<QString, int> unsaid;
    for (const Write &x : writes) {
        if (x.mark.isEmpty() || x.at == Write::At::answered)
            continue;
        const bool open = std::any_of(journal->state().cbegin(), journal->state().cend(),
                                      [&x](const MoneyWriteMark &m) { return m.id == x.mark && m.isOpen(); });
        if (!open)
            ++unsaid[x.what];
        if (x.told != Write::Told::none)
            --unsaid[x.what];
    }
    for (auto it = unsaid.cbegin(); it != unsaid.cend(); ++it) {
        if (it.value() > 0) {
            fail(QStringLiteral("it settles"), QStringLiteral("%1 was settled and never said").arg(it.key()));
            return;
        }
    }
    if (!form)
        return;
    // 已核对 ends them all.
    apply(Step{What::checked, 0});
    if (!journal->open(key).isEmpty())
        fail(QStringLiteral("it settles"), QStringLiteral("marks stay open after 已核对"));
}

// ---- generating a sequence ----

struct Weighted {
    What what;
    int weight;
};

Step nextStep(World &w) {
    QList<Weighted> choices;
    const Form *f = w.form.get();
    const bool anyFlight = std::any_of(w.writes.cbegin(), w.writes.cend(), [](const Write &x) { return x.at == Write::At::flight; });
    const bool anyHeld = std::any_of(w.writes.cbegin(), w.writes.cend(), [](const Write &x) { return x.at == Write::At::held && !x.stored; });
    if (f) {
        choices << Weighted{What::type, 6} << Weighted{What::note, 1} << Weighted{What::enter, 10} << Weighted{What::close, 1};
        if (w.kind == MoneyWriteKind::repayment)
            choices << Weighted{What::usePrepay, 3} << Weighted{What::reloadAccount, 2};
        if (f->questionUp)
            choices << Weighted{What::confirm, 10} << Weighted{What::takeBack, 3};
        if (!f->reads.isEmpty())
            choices << Weighted{What::readOk, 8} << Weighted{What::readFail, 4};
        if (f->operatorTicket)
            choices << Weighted{What::operatorOk, 8} << Weighted{What::operatorFail, 1};
        if (f->flow->offersChecked())
            choices << Weighted{What::checked, 3};
    } else {
        choices << Weighted{What::reopen, 12};
    }
    choices << Weighted{What::restart, 1} << Weighted{What::signOutIn, 1} << Weighted{What::wait, 7};
    if (anyFlight) {
        choices << Weighted{What::answerOk, 3} << Weighted{What::storeLose, 5} << Weighted{What::loseNotStored, 3}
                << Weighted{What::holdLate, 2} << Weighted{What::refuse, 1} << Weighted{What::notSent, 1};
    }
    if (anyHeld)
        choices << Weighted{What::lateStore, 3};
    choices << Weighted{What::otherAlike, 1} << Weighted{What::otherRecord, 1} << Weighted{What::balanceUp, 1}
            << Weighted{What::balanceDown, 1} << Weighted{What::renameBuyer, 1} << Weighted{What::renameOperator, 1}
            << Weighted{What::deleteRecord, 1} << Weighted{What::namesThen, 1};
    int total = 0;
    for (const Weighted &c : choices)
        total += c.weight;
    int at = int(w.pick(quint64(total)));
    What what = choices.first().what;
    for (const Weighted &c : choices) {
        if (at < c.weight) {
            what = c.what;
            break;
        }
        at -= c.weight;
    }
    return Step{what, int(w.pick(64))};
}

// ---- running ----

struct Outcome {
    std::optional<Violation> violation;
    QList<Step> steps;  // the steps that applied
};

void setClock(World *w) {
    if (!w) {
        Clock::setSource({});
        Clock::setMonotonicSource({});
        return;
    }
    Clock::setSource([w] { return QDateTime::fromMSecsSinceEpoch(w->nowMs); });
    Clock::setMonotonicSource([w] { return w->monoMs; });
}

World *g_world = nullptr;

// Runs `steps` as given (none generated); or, with none, generates `length` steps from the seed.
Outcome run(quint64 seed, const QList<Step> *given, int length, bool tracing = false) {
    World w(seed);
    w.tracing = tracing;
    setClock(&w);
    Outcome out;
    w.openForm();
    w.balance = (seed / 5) % 2 ? Decimal::fromInt(40) : Decimal();
    w.form->shownBalance = w.balance;
    const int count = given ? int(given->size()) : length;
    for (int i = 0; i < count && !w.violation; ++i) {
        w.step = i;
        const Step s = given ? (*given)[i] : nextStep(w);
        const QList<MoneyWriteMark> before = w.journal->state();
        const bool applied = w.apply(s);
        if (!w.violation)
            w.afterCall();
        // What a journal subscription tells the form.
        if (!w.violation && w.form && !(w.journal->state() == before)) {
            w.form->flow->journalChanged();
            w.afterCall();
        }
        if (applied || w.violation)
            out.steps << s;
        if (tracing && applied)
            qInfo().noquote() << QStringLiteral("%1. %2").arg(out.steps.size()).arg(stepText(s));
    }
    if (!w.violation) {
        w.step = count;
        w.settle();
    }
    out.violation = w.violation;
    setClock(nullptr);
    return out;
}

// The promise broken and how, without the amounts and texts that differ between alike breaches.
QString signature(const Violation &v) {
    static const QRegularExpression figures(QStringLiteral("¥[0-9.]+|（[^）]*）|\"[^\"]*\""));
    return v.rule + QStringLiteral(": ") + QString(v.detail).replace(figures, QStringLiteral("…"));
}

bool failsAlike(quint64 seed, const QList<Step> &steps, const QString &rule) {
    const Outcome o = run(seed, &steps, 0);
    return o.violation && signature(*o.violation) == rule;
}

// The shortest sequence found that still breaks the same promise.
QList<Step> reduce(quint64 seed, QList<Step> steps, const QString &rule) {
    qsizetype chunk = steps.size() / 2;
    while (chunk >= 1) {
        bool removed = false;
        for (qsizetype at = 0; at + chunk <= steps.size();) {
            QList<Step> shorter = steps;
            shorter.remove(at, chunk);
            if (failsAlike(seed, shorter, rule)) {
                steps = shorter;
                removed = true;
            } else {
                at += chunk;
            }
        }
        if (!removed)
            chunk /= 2;
    }
    return steps;
}

QString report(quint64 seed, const Outcome &o) {
    const QString rule = o.violation->rule;
    const QList<Step> shortest = reduce(seed, o.steps, signature(*o.violation));
    const Outcome again = run(seed, &shortest, 0, !qEnvironmentVariableIsEmpty("MONEY_SIM_TRACE"));
    QStringList lines;
    lines << QStringLiteral("seed %1 (%2): %3: %4")
                 .arg(seed)
                 .arg(kindWord(MoneyWriteKind(int(seed % 5))))
                 .arg(rule, again.violation ? again.violation->detail : o.violation->detail);
    lines << QStringLiteral("  open the %1 form for 王五 (prepayment balance %2)")
                 .arg(kindWord(MoneyWriteKind(int(seed % 5))), (seed / 5) % 2 ? QStringLiteral("40") : QStringLiteral("0"));
    for (qsizetype i = 0; i < shortest.size(); ++i)
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(stepText(shortest[i]));
    return lines.join(QLatin1Char('\n'));
}

std::pair<quint64, quint64> seedRange() {
    const QByteArray seeds = qgetenv("MONEY_SIM_SEEDS");
    if (seeds.isEmpty())
        return {1, 1500};
    if (const qsizetype dash = seeds.indexOf('-'); dash > 0)
        return {seeds.left(dash).toULongLong(), seeds.mid(dash + 1).toULongLong()};
    return {1, seeds.toULongLong()};
}

constexpr int kLength = 60;

// A sequence written by hand: "word" or "word:arg" steps, blank-separated.
QList<Step> parseSteps(const QString &text) {
    static const QHash<QString, What> words{
        {QStringLiteral("type"), What::type},          {QStringLiteral("note"), What::note},
        {QStringLiteral("prepay"), What::usePrepay},   {QStringLiteral("enter"), What::enter},
        {QStringLiteral("confirm"), What::confirm},    {QStringLiteral("cancel"), What::takeBack},
        {QStringLiteral("close"), What::close},        {QStringLiteral("reopen"), What::reopen},
        {QStringLiteral("restart"), What::restart},    {QStringLiteral("relogin"), What::signOutIn},
        {QStringLiteral("checked"), What::checked},    {QStringLiteral("wait"), What::wait},
        {QStringLiteral("ok"), What::answerOk},        {QStringLiteral("storeLose"), What::storeLose},
        {QStringLiteral("lose"), What::loseNotStored}, {QStringLiteral("hold"), What::holdLate},
        {QStringLiteral("late"), What::lateStore},     {QStringLiteral("refuse"), What::refuse},
        {QStringLiteral("notSent"), What::notSent},    {QStringLiteral("read"), What::readOk},
        {QStringLiteral("readFail"), What::readFail},  {QStringLiteral("op"), What::operatorOk},
        {QStringLiteral("opFail"), What::operatorFail}, {QStringLiteral("alike"), What::otherAlike},
        {QStringLiteral("other"), What::otherRecord},  {QStringLiteral("up"), What::balanceUp},
        {QStringLiteral("down"), What::balanceDown},   {QStringLiteral("renameBuyer"), What::renameBuyer},
        {QStringLiteral("renameOp"), What::renameOperator}, {QStringLiteral("delete"), What::deleteRecord},
        {QStringLiteral("reload"), What::reloadAccount}, {QStringLiteral("namesThen"), What::namesThen},
    };
    QList<Step> steps;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString word = token.section(QLatin1Char(':'), 0, 0);
        Q_ASSERT_X(words.contains(word), "parseSteps", qPrintable(word));
        steps << Step{words.value(word), token.section(QLatin1Char(':'), 1, 1).toInt()};
    }
    return steps;
}

}  // namespace

class TestMoneySimulation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Orders that once recorded a payment twice, said a wrong verdict or left a write open for
    // good. The seed gives the form (seed % 5: repayment, prepayment, loan, draw, loan repayment)
    // and the balance (40 where seed / 5 is odd). Amounts: 0 = 20, 1 = 26.6, 2 = 12.5, 3 = 40;
    // waits: 0 = 1 s, 1 = 4 s, 2 = 12 s, 3 = 31 s; a read's arg 1: with what was stored meanwhile.
    void knownOrders_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("steps");
        QTest::newRow("Enter again while the read after a lost reply runs, which finds it stored")
            << quint64(1) << "type:0 enter op read storeLose enter";
        QTest::newRow("确定 on the question while the due read runs, which finds the form's own write stored")
            << quint64(1) << "op read type:1 enter storeLose readFail wait:2 wait:2 enter wait:1 wait:1 confirm read";
        QTest::newRow("a repayment using the balance stored with more of it than the form showed")
            << quint64(630) << "up restart reopen op prepay read type:3 enter up confirm";
        QTest::newRow("the due read fails")
            << quint64(210) << "read type:0 enter confirm storeLose wait:3 readFail readFail";
        QTest::newRow("a record made under the operator's name then, the list naming him so, renamed since")
            << quint64(1) << "namesThen op read type:0 enter storeLose renameOp close reopen";
        QTest::newRow("a question taken back while its read runs finds an earlier write stored")
            << quint64(8) << "op read type:0 enter confirm storeLose close reopen op readFail type:2 enter readFail wait:3 confirm cancel read";
        QTest::newRow("a write sent with no snapshot, stored")
            << quint64(1) << "op readFail type:0 enter readFail storeLose";
        QTest::newRow("a read that settles nothing while a question is up")
            << quint64(111) << "type:3 enter read storeLose delete read enter wait:3 readFail";
        QTest::newRow("two repayments whose amounts meet, one stored between")
            << quint64(742935) << "op prepay prepay read prepay type:0 renameOp enter alike:3 confirm storeLose type:3 enter read enter restart";
        QTest::newRow("a question up when a read finds the form's own write stored")
            << quint64(588) << "op type:0 read alike:0 enter enter storeLose enter read enter wait:3 read";
        QTest::newRow("signed out and in while a write is out")
            << quint64(899) << "type:0 enter opFail read enter relogin reopen op read type:1 enter confirm";
        QTest::newRow("linked writes each judged against its own snapshot")
            << quint64(23455) << "prepay type:0 enter opFail read enter lose readFail alike:2 wait:3 alike:3 prepay read prepay type:2 enter confirm lose";
        QTest::newRow("a read begun before a write fell due ends after it")
            << quint64(238) << "op type:1 enter read enter lose wait:3";
    }
    void knownOrders() {
        QFETCH(quint64, seed);
        QFETCH(QString, steps);
        const QList<Step> given = parseSteps(steps);
        const Outcome o = run(seed, &given, 0, !qEnvironmentVariableIsEmpty("MONEY_SIM_TRACE"));
        if (o.violation)
            QFAIL(qPrintable(report(seed, o)));
    }

    void everyOrderKeepsItsPromises() {
        if (const QByteArray one = qgetenv("MONEY_SIM_SEED"); !one.isEmpty()) {
            const quint64 seed = one.toULongLong();
            // With MONEY_SIM_STEPS, those steps as written (as in the named orders) instead of the seed's.
            const QList<Step> given = parseSteps(qEnvironmentVariable("MONEY_SIM_STEPS"));
            const Outcome o = qEnvironmentVariableIsEmpty("MONEY_SIM_STEPS") ? run(seed, nullptr, kLength, true)
                                                                             : run(seed, &given, 0, true);
            if (o.violation)
                QFAIL(qPrintable(report(seed, o)));
            return;
        }
        const auto [first, last] = seedRange();
        QElapsedTimer clock;
        clock.start();
        QStringList failures;
        QMap<QString, int> byRule;
        for (quint64 seed = first; seed <= last; ++seed) {
            const Outcome o = run(seed, nullptr, kLength);
            if (!o.violation)
                continue;
            if (!qEnvironmentVariableIsEmpty("MONEY_SIM_LIST"))
                qInfo().noquote() << QStringLiteral("seed %1 %2: %3: %4").arg(seed).arg(kindWord(MoneyWriteKind(int(seed % 5))), o.violation->rule, o.violation->detail);
            // The first two seeds of each promise broken, reduced.
            if (++byRule[o.violation->rule] <= 2)
                failures << report(seed, o);
        }
        qInfo("%llu sequences in %.1f s", last - first + 1, clock.elapsed() / 1000.0);
        for (auto it = byRule.cbegin(); it != byRule.cend(); ++it)
            qInfo("%s: %d seeds", qPrintable(it.key()), it.value());
        if (!failures.isEmpty())
            QFAIL(qPrintable(failures.join(QStringLiteral("\n\n"))));
    }
};

QTEST_GUILESS_MAIN(TestMoneySimulation)
#include "tst_money_simulation.moc"
