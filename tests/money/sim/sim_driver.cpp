/*
 * Plays a money form against a simulated service, user and clock, and reports the first promise
 * found broken. `run` builds one `Sim` from a seed and applies steps, given or drawn by weight; a
 * step changes the world, answers something pending or drives the form's `MoneyWriteFlow`. The
 * flow talks back through `Host`, whose sends and reads stay pending until a later step ends them.
 * The judge hears of a press or delivery before the flow acts on it, and `afterCall` then clears
 * away what the step ended. `settle` brings everything to rest for a last judgement, and `report`
 * shortens a failing sequence by replaying it.
 */
#include "money/sim/sim_driver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

#include <coroutine>
#include <limits>
#include <memory>
#include <random>
#include <variant>

#include "common/clock.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "home/page/borrow/borrow_or_prepay_repay_page.h"
#include "home/page/prepay/add_prepay_or_borrow_page.h"
#include "home/page/sale_repay/buyer_sale_repay_page.h"
#include "pages/dialogs/money_write_dialog.h"
#include "pages/dialogs/money_write_flow.h"
#include "pages/dialogs/money_write_watch.h"
#include "state/holders.h"
#include "state/state_container.h"
#include "state/subscription_scope.h"
#include "util/toast.h"

namespace moneysim {

namespace {

// Few amounts, so that different writes and other devices' records often come out equal. A step's
// argument picks one by remainder: 5 gives 5 % 4 = 1, which is 26.6. Steps written down for a
// replay hold such indexes, so a change of the order changes what an old sequence does.
const QStringList kAmounts{QStringLiteral("20"), QStringLiteral("26.6"), QStringLiteral("12.5"), QStringLiteral("40")};
const QStringList kNotes{QString(), QStringLiteral("四月")};
// The last wait alone outlasts the 30 s within which the service may still store a lost write; the
// shorter ones leave the form inside that time.
const QList<int> kWaits{1000, 4000, 12000, 31000};
// Small pages, so that a day's list often comes in several and a record can slip between them.
constexpr int kPageSize = 3;

// Over the five kinds of `kindOf` this is the exact opposite of `picksBuyer`: the forms that open
// on a known buyer ask before each send. `attach` passes the answer to the flow's setup.
bool asksAlways(MoneyWriteKind kind) {
    return kind == MoneyWriteKind::draw || kind == MoneyWriteKind::loanRepayment || kind == MoneyWriteKind::repayment;
}

// The buyer is picked in the form (a new prepayment or loan); the others open on the buyer's account.
bool picksBuyer(MoneyWriteKind kind) { return kind == MoneyWriteKind::prepayment || kind == MoneyWriteKind::loan; }

// Brings the bodies of all kinds to one form the judge can compare. `send` uses it for what goes
// out and `bodyNow` for what the fields would send, so both sides are read alike. A repayment
// names its amount "cash", which goes before "amount"; an amount that does not parse becomes a
// default `Decimal`. Of the three date keys, the last one present wins.
Body bodyOf(const JsonValue &json) {
    Body b;
    const JsonValue amount = json.contains(QStringLiteral("cash")) ? json.value(QStringLiteral("cash")) : json.value(QStringLiteral("amount"));
    b.amount = Decimal::parse(amount.toString()).value_or(Decimal());
    b.note = json.value(QStringLiteral("note")).toString();
    b.usePrepay = json.value(QStringLiteral("is_use_prepay")).toInt() == 1;
    for (const char *key : {"date", "draw_date", "repay_date"}) {
        if (json.contains(QString::fromLatin1(key)))
            b.date = json.value(QString::fromLatin1(key)).toInt();
    }
    return b;
}

// The marks a new run of the program finds, as its store gave them back.
QList<MoneyWriteMark> &foundMarks() {
    // Outlives the state container of a run, which is what carries the marks across a restart. The
    // store set in the `Sim` constructor empties it as it hands the marks over, so one run's marks
    // are given out once.
    static QList<MoneyWriteMark> found;
    return found;
}

class Sim;

// What the program runs for one form's flow: its reads, its wakes, what it says. The watch's
// forms are the program's own; a Host with no flow stands for one read of theirs.
class Host : public MoneyWriteFlow::Host {
public:
    // Holds a reference to the `Sim`, and the flow in turn holds a reference to this object, so a
    // `Host` stays where it was made and is moved about only through its `unique_ptr`.
    Host(Sim &sim, int id) : s(sim), id(id) {}
    ~Host() override;
    Sim &s;
    int id;  // the form; 0: the watch
    // Null for a read of the watch's forms. The answering methods branch on it: with a flow the
    // result goes back under its ticket, without one it is left in a result field and the parked
    // coroutine is resumed.
    std::unique_ptr<MoneyWriteFlow> flow;
    // The form counts as open to the watch (from its target on).
    bool watched = false;
    // A read of one of the watch's forms: the form that asked, and the read waiting for its answer.
    QPointer<QObject> asking;
    std::coroutine_handle<> waiter;
    // Filled before the coroutine is resumed. If the asking form went first, `dropGone` resumes it
    // with this still empty, which reads as a failed read.
    std::optional<MoneyListRead> listResult;
    std::optional<QString> nameResult;
    // The flow's subscription to the journal, as a form's own (ended before the flow goes).
    SubscriptionScope subscriptions;
    // `ticket` is handed back to the flow with the result, `read` is the index into `world.reads`,
    // and `pager` gathers the pages until the read is done or has failed.
    struct Reading {
        quint64 ticket = 0;
        int read = 0;
        MoneyListPager pager;
    };
    std::optional<Reading> reading;
    // Its presence, not its value, tells that a read is under way: the watch's reads carry ticket
    // 0.
    std::optional<quint64> operatorTicket;
    // On the run's monotonic clock; -1 means no wake is set. There is room for one, so a later
    // `wakeIn` replaces an earlier one.
    qint64 wakeAtMono = -1;
    QString operatorKnown;
    // For each day, the last list read that came through whole. `send` takes from it the records a
    // write went out beside.
    QHash<QDate, int> lastDelivered;
    // Set by `leave`, which runs inside a call of the flow. The object must outlive that call, so
    // this flag marks it and `afterCall` destroys it.
    bool left = false;
    // A read of repayments' sales under way: for which records, asked after list read `salesFor`;
    // and the records whose sales the flow has had.
    std::optional<quint64> salesTicket;
    QList<qint64> salesAsked;
    // Index into `world.reads`; -1 until a list read has ended.
    int salesFor = -1;
    QSet<qint64> salesGot;
    QHash<qint64, QList<qint64>> salesResult;  // a read of the watch's forms

    void readList(quint64 ticket, QDate day) override;
    void readOperator(quint64 ticket) override;
    void readSales(quint64 ticket, const QList<qint64> &records) override;
    void wakeIn(qint64 ms) override;
    void say(const QString &text) override;
    void notice(const QString &title, const QString &text, std::function<void()> answered) override;
    void foundStored() override {}
    // Nothing to draw: `afterCall` takes the warning straight from the flow and shows it to the
    // judge.
    void redraw() override {}
    void ask(const QString &text) override;
    void closeQuestion() override;
    void holdQuestion(bool h) override { held = h; }
    void lostReply(const MoneyDraft &) override;
    void failed(int, const QString &) override {}
    void leave(const MoneyDraft &, bool answered) override;

    // The form's side.
    QString amount;
    QString note;
    bool usePrepay = false;
    bool picked = false;
    // The figures as the form shows them, copied from the world when it opens, when its account is
    // read again and when a reply is lost. In between the world may move on, so a draft can rest
    // on old figures, as with a real form.
    Decimal shownDebt;
    Decimal shownBalance;
    // In seconds, fixed when the form opens. A form left open across midnight keeps the day it
    // began with, for its draft and for the list it reads when the buyer is picked.
    qint64 date = 0;
    bool questionUp = false;
    // While set, neither 确定 nor Enter reaches the question; 取消 still does.
    bool held = false;
    QString questionText;
    int lastRequest = -1;

    std::variant<MoneyDraft, QString> draft();
    std::optional<Body> bodyNow();
};

class Sim {
public:
    // The seed alone fixes the setting, each part taken from its own quotient. Seed 75, for one:
    // 75 % 5 = 0, a repayment; 75 / 5 = 15 is odd, a balance of 40; 75 / 10 = 7 and 7 % 4 = 3, a
    // start at 23:59:20; 75 / 20 = 3 and 3 % 3 = 0, the form stays open at the end; 75 / 40 = 1,
    // an open debt of 50.05. `report` repeats some of these sums to describe the setting, so
    // change both together.
    Sim(quint64 seed, const Options &options)
        : rng(seed), options(options), world(kindOf(seed), startOf(seed)), judge(world) {
        world.balance = (seed / 5) % 2 ? Decimal::fromInt(40) : Decimal();
        // Some buyers owe less than a repayment with the balance could take: what it takes depends
        // on the open debt when it is stored.
        if ((seed / 40) % 2)
            world.openDebt = *Decimal::parse(u"50.05");
        userName = world.operatorNow;
        closeAtEnd = (seed / 20) % 3 == 1;
        MoneyStamp::beginRun();
        setClock(this);
        // The program's journal, kept in memory: a new run starts from the marks the last one left.
        MoneyWriteOutcomes::setStoreInMemory([] { return std::exchange(foundMarks(), {}); });
        // Its timers wait on the run's monotonic clock; its toasts, notices and reads of the
        // watch's forms reach the world and the user here.
        Clock::setSleeper([this](int ms) { return sleep(ms); });
        Toast::setPresenter(&toasts);
        // One `Sim` has a single account, buyer and kind, so these hooks drop those arguments and
        // keep the asking object, by which the reads of the watch's forms are told apart.
        MoneyWriteForm::Outside outside;
        outside.readList = [this](const QObject *asking, MoneyWriteKind, qint64, QDate day) { return readForWatch(asking, day); };
        outside.readOperator = [this](const QObject *asking, qint64) { return operatorForWatch(asking); };
        outside.readSales = [this](const QObject *asking, QList<qint64> records) { return salesForWatch(asking, records); };
        outside.notice = [this](const QString &, const QString &text, std::function<void()> answered) {
            trace(QStringLiteral("notice \"%1\"").arg(text));
            judge.noticed(text);
            // The user reads it and presses 知道了, once the call that showed it has returned.
            if (answered)
                answers << std::move(answered);
        };
        MoneyWriteForm::setOutside(std::move(outside));
        // Set up once for the process and shared by all runs; many `Sim` objects come and go in
        // one reduction.
        if (!MoStorage::isInitialized())
            MoStorage::init();
        // Comes after the clock, the store, the sleeper and the outside hooks are in place, since
        // the journal and the watch made here already use them.
        startProgram();
        signIn();
    }
    ~Sim() {
        // Must come first. With it set, a closing `Host` no longer hands its buyer and kind to the
        // watch, and `sleep` returns at once, so a coroutine resumed by `drain` cannot queue
        // another timer and keep that loop going.
        ending = true;
        form.reset();
        below.reset();
        endProgram();
        // The hooks capture this `Sim`, so they are taken down before it goes, but after
        // `endProgram`, whose resumed coroutines may still call them.
        MoneyWriteForm::setOutside({});
        Toast::setPresenter(nullptr);
        Clock::setSleeper({});
        MoneyWriteOutcomes::setStoreInMemory({});
        setClock(nullptr);
    }

    // Static, as the constructor needs it before any member exists. From 23:59:20 a wait of 31 s
    // and one of 12 s reach 00:00:03 of the next day.
    static qint64 startOf(quint64 seed) {
        // Some sequences start just before midnight: a form stays open across it.
        const QTime at = (seed / 10) % 4 == 3 ? QTime(23, 59, 20) : QTime(9, 7, 3);
        return QDateTime(QDate(2026, 12, 17), at).toMSecsSinceEpoch();
    }

    static void setClock(Sim *sim) {
        if (!sim) {
            Clock::setSource({});
            Clock::setMonotonicSource({});
            return;
        }
        Clock::setSource([sim] { return QDateTime::fromMSecsSinceEpoch(sim->world.wallMs()); });
        Clock::setMonotonicSource([sim] { return sim->world.monoMs(); });
    }

    std::mt19937_64 rng;
    Options options;
    World world;
    // Keeps a reference to `world`, so `world` must be declared before it and a `Sim` must not be
    // moved.
    Judge judge;
    bool closeAtEnd = false;

    // ---- the program
    // The program's state of this run; the journal in it, whose subscribers hear of a change as
    // the program's do: from within the change, a read's settling included.
    std::unique_ptr<StateContainer> container;
    // Looked up afresh each time, because a restart replaces the container and the journal with
    // it.
    MoneyWriteJournal &journal() { return container->notifier(MoneyWriteOutcomes::journal); }
    QString userName;  // the signed-in operator's name as the program keeps it
    // Its value stands for one life of the account's holders. Restart, sign-out and a reset raise
    // it; a request keeps the value it was sent under, and by comparing the two `send` tells which
    // writes still block it and `end` whether the form may hear the reply.
    std::shared_ptr<LivenessEpoch> holder = std::make_shared<LivenessEpoch>();
    bool busy = false;
    std::unique_ptr<Host> form;
    // A second form of the same buyer and kind opened over the first, which stays open below it
    // (its reads and wakes go on).
    std::unique_ptr<Host> below;
    // Counts up across restarts, so each form of a `Sim` has its own id. The first gets 1, which
    // leaves 0 for the watch.
    int forms = 0;
    bool ending = false;
    struct Out {
        int request = 0;
        MoneyWriteTracking tracking;
        std::function<void(const MoneyReply &)> reply;
    };
    QList<Out> out;  // requests the program waits on, oldest first
    QList<std::function<void()>> answers;  // notices to answer

    MoneyWriteJournal::Key key() const { return MoneyWriteJournal::Key{kAccount, kBuyer, world.kind}; }

    // ---- the program's own: its state, its watch of forms gone, its timers
    // A run starts: its state, the journal it finds and the watch the main window makes.
    void startProgram() {
        container = std::make_unique<StateContainer>();
        dropGone();
        // Called for its effect: the journal takes up the marks left by the last run before the
        // watch is made.
        journal();
        if (options.watcher)
            MoneyWriteWatch::of(*container);
    }

    // The program ends: its watch, its state, and whatever its forms still waited for.
    void endProgram() {
        // The watch is a child of the container and is deleted by name first, while the state it
        // works on still stands. `drain` comes last, so that coroutines still parked for a read or
        // a timer run to their end instead of being left behind.
        if (container)
            delete container->findChild<MoneyWriteWatch *>(QString(), Qt::FindDirectChildrenOnly);
        container.reset();
        drain();
    }

    void signIn() {
        UserInfo user;
        user.id = kAccount;
        // The name as the program last read it, which may lag behind `world.operatorNow` after a
        // rename.
        user.name = userName;
        container->notifier(UserProviders::userInfo).loginSuccess(user);
    }

    struct Wait {
        qint64 dueMono = 0;
        int run = 0;
        std::coroutine_handle<> waiter;
    };
    std::vector<Wait> waits;  // the program's timers, woken as the run's monotonic clock passes them
    struct Due {
        Sim *sim;
        qint64 due;
        // Suspends even for a wait of 0 ms, so the caller goes on only from `advance` or `drain`,
        // not from within its own call.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { sim->waits.push_back({due, sim->world.run, waiter}); }
        void await_resume() const noexcept {}
    };
    QCoro::Task<void> sleep(int ms) {
        if (ending)
            co_return;
        co_await Due{this, world.monoMs() + ms};
    }

    // The reads of the watch's forms under way.
    std::vector<std::unique_ptr<Host>> watchReads;
    QHash<const QObject *, QString> knownBy;  // the operator's name each of the watch's forms read
    struct Parked {
        Host *h;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { h->waiter = waiter; }
        void await_resume() const noexcept {}
    };
    // The returned reference stays good while `watchReads` grows, as the vector holds pointers.
    // Where the asking form has read no name of its own yet, the journal's name stands for what it
    // knows. The cast is needed because a `QPointer<QObject>` takes a non-const pointer.
    Host &watchRead(const QObject *asking) {
        auto h = std::make_unique<Host>(*this, 0);
        h->asking = const_cast<QObject *>(asking);
        h->operatorKnown = knownBy.value(asking, MoneyWriteJournal::operatorOf(*container));
        watchReads.push_back(std::move(h));
        return *watchReads.back();
    }
    QCoro::Task<std::optional<MoneyListRead>> readForWatch(const QObject *asking, QDate day) {
        Host &h = watchRead(asking);
        // Set before the coroutine parks, so that `reader` finds a read it can answer. After the
        // wait the result is taken from the same `Host`, which `answerWatch` keeps alive until the
        // resumed coroutine hands control back.
        h.reading = Host::Reading{0, world.beginRead(0, day, h.operatorKnown), MoneyListPager(day, kPageSize)};
        Host *read = &h;
        co_await Parked{read};
        co_return read->listResult;
    }
    // The list read of each of the watch's forms last delivered, and the records whose sales it had.
    QHash<const QObject *, int> lastReadBy;
    QHash<const QObject *, QSet<qint64>> salesGotBy;
    QCoro::Task<QHash<qint64, QList<qint64>>> salesForWatch(const QObject *asking, QList<qint64> records) {
        Host &h = watchRead(asking);
        h.salesTicket = 0;
        h.salesAsked = records;
        h.salesFor = lastReadBy.value(asking, -1);
        Host *read = &h;
        co_await Parked{read};
        co_return read->salesResult;
    }
    QCoro::Task<std::optional<QString>> operatorForWatch(const QObject *asking) {
        Host &h = watchRead(asking);
        h.operatorTicket = 0;
        Host *read = &h;
        co_await Parked{read};
        co_return read->nameResult;
    }
    // The read `h` of the watch's ends: its form hears (the Host goes once it has).
    void answerWatch(Host &h) {
        // Taken out of the list before the resume: the form may start its next read at once, and
        // that would push into `watchReads` while an iterator into it was in use. `done` holds the
        // `Host` until the coroutine has picked up its result.
        const auto at = std::find_if(watchReads.begin(), watchReads.end(), [&h](const auto &p) { return p.get() == &h; });
        std::unique_ptr<Host> done = std::move(*at);
        watchReads.erase(at);
        done->waiter.resume();
    }
    // Reads of the watch's forms gone end unheard; so does every wait, once the program ends.
    void dropGone() {
        // Objects handed to `deleteLater` are destroyed here by hand, after which the `asking`
        // pointers to them read null and the search below can find their reads.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Searches from the start after each answer, because the resumed coroutine may itself have
        // changed the list.
        for (;;) {
            const auto gone = std::find_if(watchReads.begin(), watchReads.end(), [](const auto &h) { return !h->asking; });
            if (gone == watchReads.end())
                break;
            answerWatch(**gone);
        }
    }
    void drain() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (!watchReads.empty())
            answerWatch(*watchReads.front());
        // Each timer leaves the list before its coroutine runs, as in `advance`, so one that waits
        // again appends to a list nobody is walking.
        while (!waits.empty()) {
            const std::coroutine_handle<> waiter = waits.front().waiter;
            waits.erase(waits.begin());
            waiter.resume();
        }
    }

    // Toasts, the program's and the forms' alike: nothing shows while a question of a form is up.
    struct Toasts : ToastPresenter {
        explicit Toasts(Sim *sim) : sim(sim) {}
        Sim *sim;
        void show(const QString &text) override { sim->show(text); }
    };
    Toasts toasts{this};
    void show(const QString &text) {
        // A held text reaches the judge when it is shown, not when the program said it: until then
        // the user has not been told. `questionGone` sends the held ones through here again in
        // their order.
        if (anyQuestionUp()) {
            later << text;
            return;
        }
        trace(QStringLiteral("says \"%1\"").arg(text));
        judge.said(text);
    }

    // A plain remainder, not a library distribution, whose results differ between standard
    // libraries; the generator's own output is fixed by the standard. A seed thus draws the same
    // steps on each platform. For 0 it returns 0 and draws nothing.
    quint64 pick(quint64 n) { return n ? rng() % n : 0; }

    void trace(const QString &what) const {
        if (options.tracing)
            qInfo().noquote() << QStringLiteral("     %1: %2")
                                     .arg(QDateTime::fromMSecsSinceEpoch(world.wallMs()).toString(QStringLiteral("HH:mm:ss.zzz")), what);
    }

    // The flow of `h`, told of the journal's changes as a form's is.
    void attach(Host &h, bool withDraft) {
        MoneyFormSetup setup;
        setup.kind = world.kind;
        setup.alwaysAsks = asksAlways(world.kind);
        if (withDraft)
            setup.draft = [&h] { return h.draft(); };
        Sim *self = this;
        // The flow asks for the journal through a function instead of keeping a pointer to it. It
        // is made before the subscription below, whose callback calls into it.
        h.flow = std::make_unique<MoneyWriteFlow>([self]() -> MoneyWriteJournal * { return &self->journal(); }, h, setup);
        h.subscriptions << container->subscribe(MoneyWriteOutcomes::journal, nullptr, [&h] {
            // A form that left is gone once the call that left returns.
            if (!h.left)
                h.flow->journalChanged();
        });
    }

    // As a form does: from its target on, the watch leaves its buyer and kind to it.
    void target(Host &h, QDate day) {
        h.operatorKnown = userName;
        // The watch is told before the flow gets its target, so that the two do not both follow
        // the same writes. It is told once for each form; `~Host` gives the buyer and kind back
        // under the same flag.
        if (options.watcher && !h.watched) {
            h.watched = true;
            MoneyWriteWatch::of(*container).formOpened(key());
        }
        h.flow->setTarget(kAccount, kBuyer, world.buyerNow, day, userName);
    }

    void openForm() {
        form = std::make_unique<Host>(*this, ++forms);
        Host &f = *form;
        // The wall clock, so after a clock step a new form may open on an hour, or a day, that the
        // world's true time does not have.
        f.date = world.wallMs() / 1000;
        f.shownDebt = world.openDebt;
        f.shownBalance = world.balance;
        attach(f, true);
        if (!picksBuyer(world.kind))
            pickBuyer();
    }

    void pickBuyer() {
        if (!form || form->picked)
            return;
        // From here `draft` can build something; before it, Enter finds no body to send.
        form->picked = true;
        target(*form, QDateTime::fromSecsSinceEpoch(form->date).date());
    }

    // The form goes, its question with it; the one below, if any, is the form again.
    void dropForm() {
        // The judge must hear that the question went while the form's id is still at hand. The
        // form is destroyed before the one below takes its place, and `below` is left empty by the
        // move. With no form at all, this does no more than let held toasts out.
        if (form && form->questionUp)
            judge.questionGone(form->id);
        form.reset();
        form = std::move(below);
        questionGone();
    }

    void dropForms() {
        // Two calls are enough: `stack` is refused while a form is already below, so there are at
        // most two.
        dropForm();
        dropForm();
    }

    void closeForm() { dropForm(); }

    // Entries may be null; callers test each one.
    QList<Host *> hosts() { return {form.get(), below.get()}; }

    // Toasts held while a question was up.
    QStringList later;
    bool anyQuestionUp() {
        const QList<Host *> all = hosts();
        return std::any_of(all.cbegin(), all.cend(), [](Host *h) { return h && h->questionUp; });
    }
    void questionGone() {
        if (anyQuestionUp())
            return;
        for (const QString &text : std::exchange(later, {}))
            show(text);
    }

    // A form that left as after a success is gone once the call that left returns; so are the
    // watch's forms it let go, and their reads.
    void afterCall() {
        // The list is emptied before the answers run. A notice that an answer brings up lands in
        // the fresh list and waits for the next call.
        for (const std::function<void()> &answer : std::exchange(answers, {}))
            answer();
        // The lower form is looked at first. Closing the upper one moves the lower into `form`,
        // and one that had left as well would then stay there as if still open.
        if (below && below->left) {
            if (below->questionUp)
                judge.afterLeaving(QStringLiteral("its question stays up after the form left"));
            below.reset();
        }
        if (form && form->left) {
            if (form->questionUp)
                judge.afterLeaving(QStringLiteral("its question stays up after the form left"));
            closeForm();
        }
        // After the forms have gone, since their going or the answers above may have led the watch
        // to let forms of its own go.
        dropGone();
        if (form && !judge.violation)
            judge.warning(form->id, form->flow->warning());
    }

    MoneySend send(Host &f, const MoneyDraft &d, MoneyWriteTracking tracking, std::function<void(const MoneyReply &)> reply) {
        // One write at a time for each life of the holder. A request still out blocks only while
        // it carries the present epoch: after a reset raised the value, the old request stays in
        // `out` but the next send passes.
        if (busy || std::any_of(out.cbegin(), out.cend(), [this](const Out &o) { return world.requests[o.request].epoch == holder->value; }))
            return {MoneyWrite::kBusyCode, LivenessToken(holder)};
        if (f.left)
            judge.afterLeaving(QStringLiteral("a write went out after the form left"));
        const Body body = bodyOf(d.body);
        const int id = world.receive(f.id, body, d.sent, world.describe(body), holder->value);
        Request &r = world.requests[id];
        // The snapshot is what this form last read whole for the write's day. With no such read it
        // stays unset, which is not the same as an empty set: that one says a list was read and
        // held nothing.
        if (const int read = f.lastDelivered.value(r.sent.day(), -1); read >= 0) {
            QSet<qint64> ids;
            for (const Shown &s : world.reads[read].shown)
                ids.insert(s.id);
            r.snapshot = ids;
        }
        r.operatorKnown = f.operatorKnown;
        f.lastRequest = id;
        QStringList snap;
        if (r.snapshot) {
            for (qint64 id : *r.snapshot)
                snap << QString::number(id);
            std::sort(snap.begin(), snap.end());
        }
        trace(QStringLiteral("sends %1%2, beside [%3]")
                  .arg(r.what, body.usePrepay ? QStringLiteral(" using the balance") : QString(),
                       r.snapshot ? snap.join(QLatin1Char(',')) : QStringLiteral("no read")));
        // The request's own body was fixed when the draft was built; the judge is also given what
        // the fields would send at this moment, so it can see whether the two have drifted apart.
        judge.sent(f.id, id, f.bodyNow());
        out << Out{id, std::move(tracking), std::move(reply)};
        // Taken from the list, as `tracking` was moved into it. By now the world, the judge and
        // `out` all know the request, so whatever the program does on hearing of the send finds it
        // there.
        if (out.last().tracking.onSend)
            out.last().tracking.onSend();
        return {0, LivenessToken(holder)};
    }

    // The program hears how request `o` ended.
    void end(Out o, MoneyWriteEnd::Result result, const MoneyReply &reply) {
        // What was heard is noted in the world before the program is told, so that a verdict
        // spoken from within `onEnd` is judged against it.
        Request &r = world.requests[o.request];
        MoneyWriteEnd e;
        e.result = result;
        e.recordId = result == MoneyWriteEnd::Result::saved ? r.record : 0;
        switch (result) {
        case MoneyWriteEnd::Result::saved: r.heard = Request::Heard::ok; break;
        case MoneyWriteEnd::Result::refused: r.heard = Request::Heard::refused; break;
        case MoneyWriteEnd::Result::notSent: r.heard = Request::Heard::notSent; break;
        case MoneyWriteEnd::Result::unknown:
            r.heard = Request::Heard::lost;
            world.failedNow(r);
            break;
        }
        r.heardAt = world.tick();
        if (o.tracking.onEnd)
            o.tracking.onEnd(e);
        // The journal hears each end through `onEnd`, but the form hears the reply only if it is
        // still there and the holder's epoch has not changed since the send. It is worked out
        // after `onEnd`, which may itself have changed either.
        const bool alive = r.epoch == holder->value &&
                           ((form && form->id == r.form) || (below && below->id == r.form));
        if (alive && o.reply)
            o.reply(reply);
    }

    // ---- time
    void advance(qint64 ms) {
        // Jumps from one due moment to the next instead of running through each millisecond. The
        // end is in true time while wakes and timers are on the monotonic clock; `due - monoMs() +
        // trueMs` turns one into the other. With mono at 5000 and true at 905000, a due of 6000
        // falls at 906000.
        const qint64 until = world.trueMs + ms;
        for (;;) {
            // The earliest of the forms' wakes and the program's timers due by then.
            Host *next = nullptr;
            qint64 due = std::numeric_limits<qint64>::max();
            for (Host *h : hosts()) {
                // Strictly earlier, here and for the timers below. On a tie the upper form goes
                // before the lower one, and a form's wake before a timer, so the order is the same
                // in each replay.
                if (h && h->wakeAtMono >= 0 && h->wakeAtMono < due) {
                    next = h;
                    due = h->wakeAtMono;
                }
            }
            auto timer = waits.end();
            for (auto w = waits.begin(); w != waits.end(); ++w) {
                if (w->dueMono < due) {
                    timer = w;
                    due = w->dueMono;
                }
            }
            if (due == std::numeric_limits<qint64>::max() || due - world.monoMs() + world.trueMs > until)
                break;
            // A wake may already be past due; `max` then runs it now, without turning time back.
            world.trueMs = std::max(world.trueMs, due - world.monoMs() + world.trueMs);
            world.expireHeld();
            // A timer is noted only when it is earlier than each form's wake, so once one is noted
            // it is the next thing due, and `next` is left for a later round of the loop.
            if (timer != waits.end()) {
                const std::coroutine_handle<> waiter = timer->waiter;
                waits.erase(timer);
                waiter.resume();
            } else {
                next->wakeAtMono = -1;
                next->flow->wake();
            }
            afterCall();
            // Returns at the moment of the failure, without moving on to the end of the wait.
            if (judge.violation)
                return;
        }
        world.trueMs = until;
        world.expireHeld();
    }

    // ---- reads
    // A flow with a read under way; where several have one, the `pick`th of them (reads of two
    // forms answer in either order).
    Host *reader(int pick = 0) {
        QList<Host *> reading;
        for (Host *h : hosts()) {
            if (h && (h->operatorTicket || h->reading || h->salesTicket))
                reading << h;
        }
        for (const auto &h : watchReads) {
            if (h->asking)
                reading << h.get();
        }
        // Upper form, lower form, then the watch's reads in the order they began. With three under
        // way a pick of 5 takes 5 % 3 = 2, the third; without an argument it is the first.
        return reading.isEmpty() ? nullptr : reading[pick % reading.size()];
    }

    void answerOperator(Host &h, bool ok) {
        // Cleared before the flow hears, because it may ask again from inside `operatorRead` and
        // that new ticket must not be wiped. On failure the names known so far stay as they are.
        const quint64 ticket = *std::exchange(h.operatorTicket, std::nullopt);
        if (ok) {
            h.operatorKnown = world.operatorNow;
            userName = world.operatorNow;
        }
        const std::optional<QString> name = ok ? std::optional<QString>(world.operatorNow) : std::nullopt;
        if (!h.flow) {
            if (ok)
                knownBy.insert(h.asking.data(), world.operatorNow);
            h.nameResult = name;
            answerWatch(h);
            return;
        }
        h.flow->operatorRead(ticket, name);
    }

    void answerPage(Host &h, bool ok) {
        Host::Reading &rd = *h.reading;
        ListRead &read = world.reads[rd.read];
        if (!ok) {
            rd.pager.take(std::nullopt);
        } else {
            const auto [rows, last] = world.page(read, rd.pager.nextPage(), kPageSize);
            MoneyListPager::Page page{{}, rd.pager.nextPage(), last};
            for (const Shown &s : rows) {
                MoneyRecord m;
                m.id = s.id;
                m.buyerId = kBuyer;
                m.buyerName = world.buyerNow;
                m.date = s.date;
                m.amount = s.amount;
                m.note = s.note;
                m.operatorName = s.operatorName;
                page.rows << m;
            }
            rd.pager.take(page);
        }
        // One call answers one page. A list of seven rows at three a page takes three calls, and
        // between them other steps may add or delete records.
        if (!rd.pager.isDone())
            return;
        // `rd` points into `h.reading`, so ticket and result are copied out before the reset. The
        // reset in turn precedes the flow's call below, from which a new read may begin.
        const quint64 ticket = rd.ticket;
        const std::optional<MoneyListRead> result = rd.pager.result();
        h.reading.reset();
        read.endedAt = world.tick();
        if (result) {
            // A read that did not come through whole is not marked delivered and does not replace
            // the last whole one, so a later write's snapshot still rests on what the form really
            // had.
            read.delivered = true;
            h.lastDelivered[read.day] = read.id;
            // Sales read after an earlier list still count: the program has them already, and the
            // judge must know it can use them to judge this list.
            const QSet<qint64> &got = h.flow ? h.salesGot : salesGotBy[h.asking.data()];
            for (const Shown &s : read.shown) {
                if (got.contains(s.id))
                    read.salesKnown.insert(s.id);
            }
            // Before the flow gets the list. The flow may speak its verdict from within
            // `listRead`, and the judge must by then know what the program had in hand.
            judge.delivered(read.id);
        }
        h.salesFor = read.id;
        if (!h.flow)
            lastReadBy.insert(h.asking.data(), read.id);
        if (options.tracing) {
            QStringList shown;
            for (const Shown &s : read.shown)
                shown << QStringLiteral("%1:%2:%3").arg(s.id).arg(s.amount.toString(), s.operatorName);
            trace(QStringLiteral("read %1 [%2]%3").arg(read.day.toString(QStringLiteral("MM-dd")), shown.join(QLatin1Char(' ')),
                                                       result ? QString() : QStringLiteral(" (not whole)")));
            for (const MoneyWriteMark &m : journal().state()) {
                // Sorted for the trace, as a `QSet` has no fixed order and two traces of one
                // sequence should read alike.
                QList<qint64> snap = m.snapshot ? QList<qint64>(m.snapshot->cbegin(), m.snapshot->cend()) : QList<qint64>();
                std::sort(snap.begin(), snap.end());
                QStringList ids;
                for (qint64 id : snap)
                    ids << QString::number(id);
                trace(QStringLiteral("  mark %1 %2 state %3 record %4 snapshot %5 op %6")
                          .arg(m.id.left(4), world.describe(Body{m.sent.amount, m.sent.note, m.sent.usesBalance, m.sent.date}))
                          .arg(int(m.state))
                          .arg(m.recordId)
                          .arg(m.snapshot ? ids.join(QLatin1Char(',')) : QStringLiteral("none"), m.sent.operatorName));
            }
        }
        if (!h.flow) {
            h.listResult = result;
            answerWatch(h);
            return;
        }
        h.flow->listRead(ticket, result);
    }

    // The service answers the read of repayments' sales under way (all of them, or none).
    void answerSales(Host &h, bool ok) {
        // The ticket and the list of records are both taken out before anyone is told, so a read
        // the flow asks for in reply stays whole. A record without an answer is left out of `got`
        // and does not count as known, to the program or to the judge.
        const quint64 ticket = *std::exchange(h.salesTicket, std::nullopt);
        ListRead *read = h.salesFor >= 0 ? &world.reads[h.salesFor] : nullptr;
        QHash<qint64, QList<qint64>> got;
        QStringList traced;
        for (qint64 id : std::exchange(h.salesAsked, {})) {
            const std::optional<QList<qint64>> sales = ok ? world.salesOf(id) : std::nullopt;
            if (!sales) {
                traced << QStringLiteral("%1:?").arg(id);
                continue;
            }
            got.insert(id, *sales);
            (h.flow ? h.salesGot : salesGotBy[h.asking.data()]).insert(id);
            if (read)
                read->salesKnown.insert(id);
            QStringList ids;
            for (qint64 sale : *sales)
                ids << QString::number(sale);
            traced << QStringLiteral("%1:%2").arg(id).arg(ids.join(QLatin1Char('+')));
        }
        trace(QStringLiteral("sales read [%1]").arg(traced.join(QLatin1Char(' '))));
        // What the program judges that read with now.
        if (read && read->delivered)
            judge.delivered(read->id);
        if (!h.flow) {
            h.salesResult = got;
            answerWatch(h);
            return;
        }
        h.flow->salesRead(ticket, got);
    }

    // ---- steps
    bool apply(const Step &s);
    void endFlights();
    void settle();
    void settleFor(int seconds);
};

// Builds what the fields would send with the program's own `draftOf` of each page, so its checks
// run as in the real form. The result is a draft or, where a page declines, its text. Without a
// picked buyer there is no draft.
std::variant<MoneyDraft, QString> Host::draft() {
    std::variant<MoneyDraft, QString> built;
    const MoneyWriteKind kind = s.world.kind;
    if (!picked)
        return QString();
    switch (kind) {
    case MoneyWriteKind::prepayment:
    case MoneyWriteKind::loan:
        built = AddPrepayOrBorrowPage::draftOf(kind == MoneyWriteKind::prepayment, kBuyer, date, amount, note);
        break;
    case MoneyWriteKind::draw:
        built = BorrowOrPrepayRepayPage::draftOf(false, kBuyer, shownBalance, date, amount, note);
        break;
    case MoneyWriteKind::loanRepayment:
        // A fixed 500 stands where the draw passes the balance shown. The highest amount a step
        // can type is 40, well below it.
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
        in.saleIds = kFormSales;
        in.roundOffLimit = Decimal::fromInt(100);
        in.date = date;
        in.note = note;
        built = BuyerSaleRepayPage::draftOf(in);
        if (MoneyDraft *d = std::get_if<MoneyDraft>(&built)) {
            // Replaces the page's body by a small one with the keys `bodyOf` reads. The amount and
            // note come from the draft, so they are what the program made of the typed text, not
            // the text itself.
            d->body = JsonValue{{QStringLiteral("cash"), d->sent.amount.toString()},
                                {QStringLiteral("is_use_prepay"), usePrepay ? 1 : 0},
                                {QStringLiteral("note"), d->sent.note},
                                {QStringLiteral("date"), date},
                                {QStringLiteral("debt"), shownDebt.toString()}};
        }
        break;
    }
    }
    if (MoneyDraft *d = std::get_if<MoneyDraft>(&built)) {
        Host *self = this;
        // Copied before `go` is set, so the function holds the draft without holding itself. It
        // sends what was pressed, even if the fields have been typed over while the press waited.
        const MoneyDraft sent = *d;
        d->go = [self, sent](MoneyWriteTracking tracking, std::function<void(const MoneyReply &)> reply) {
            return self->s.send(*self, sent, std::move(tracking), std::move(reply));
        };
    }
    return built;
}

// None while the fields make no draft, be it for a missing buyer or an amount the page turns down.
std::optional<Body> Host::bodyNow() {
    const std::variant<MoneyDraft, QString> d = draft();
    if (const MoneyDraft *m = std::get_if<MoneyDraft>(&d))
        return bodyOf(m->body);
    return std::nullopt;
}

void Host::readList(quint64 ticket, QDate day) {
    // The read goes on even so. The judge records the breach, and the loops that run the steps
    // stop on it.
    if (left)
        s.judge.afterLeaving(QStringLiteral("a read after the form left"));
    const int read = s.world.beginRead(id, day, operatorKnown);
    reading = Reading{ticket, read, MoneyListPager(day, kPageSize)};
}

void Host::readOperator(quint64 ticket) { operatorTicket = ticket; }

void Host::readSales(quint64 ticket, const QList<qint64> &records) {
    if (left)
        s.judge.afterLeaving(QStringLiteral("a read after the form left"));
    salesTicket = ticket;
    salesAsked = records;
}

// Counted on the monotonic clock, so the steps that set the wall clock back or forward do not move
// it.
void Host::wakeIn(qint64 ms) { wakeAtMono = s.world.monoMs() + ms; }

// The subscription is ended first because its callback reaches into the flow. A restart closes its
// forms while the container still stands, so the watch there can take over before it ends with its
// run. A `Host` made for one read of the watch has `watched` unset and tells it nothing.
Host::~Host() {
    // As a form goes: its flow first, then the watch takes over its buyer and kind.
    subscriptions = SubscriptionScope();
    flow.reset();
    if (watched && !s.ending && s.container)
        MoneyWriteWatch::of(*s.container).formClosed(s.key(), nullptr);
}

// As the forms' adapter does: nothing shows while a question of another form is up.
void Host::say(const QString &text) { s.show(text); }

// Goes to the judge at once even while a question is up, unlike a toast, which waits for the
// question to go.
void Host::notice(const QString &, const QString &text, std::function<void()> answered) {
    s.trace(QStringLiteral("notice \"%1\"").arg(text));
    s.judge.noticed(text);
    // The user reads it and presses 知道了, once the call that showed it has returned.
    if (answered)
        s.answers << std::move(answered);
}

// The body is taken at the moment the question goes up, so the judge can hold a later send against
// what the user was asked about. A new question starts out not held, whatever the last one was.
void Host::ask(const QString &text) {
    s.trace(QStringLiteral("asks \"%1\"").arg(text));
    if (id == 0 || left)
        s.judge.afterLeaving(QStringLiteral("a question with no form: \"%1\"").arg(text));
    questionUp = true;
    held = false;
    questionText = text;
    s.judge.asked(id, text, bodyNow());
}

void Host::closeQuestion() {
    // Keeps the judge from hearing twice. The `takeBack` step clears the flag and tells the judge
    // itself before it calls the flow, so if the flow closes its question in answer, this returns
    // here.
    if (!questionUp)
        return;
    questionUp = false;
    held = false;
    s.judge.questionGone(id);
    s.questionGone();
}

void Host::lostReply(const MoneyDraft &) {
    // What the form shows of the buyer is read again.
    shownDebt = s.world.openDebt;
    shownBalance = s.world.balance;
}

void Host::leave(const MoneyDraft &, bool answered) {
    s.trace(answered ? QStringLiteral("leaves on the answer") : QStringLiteral("leaves, its write found stored"));
    s.judge.left(id, lastRequest, answered);
    left = true;
}

// Returns false where a step makes no sense at the moment, and `run` then leaves it out of the
// sequence. That lets `reduce` cut steps out freely: those that lost their ground are passed over.
// Arguments are brought into range by remainder, so any number from 0 up will do.
bool Sim::apply(const Step &st) {
    // The upper form; the one below gets no input from the user. Cases that close it must not use
    // this pointer afterwards.
    Host *f = form.get();
    switch (st.what) {
    case What::type:
        if (!f || f->questionUp)
            return false;
        f->amount = kAmounts[st.arg % kAmounts.size()];
        return true;
    case What::note:
        if (!f || f->questionUp)
            return false;
        f->note = kNotes[st.arg % kNotes.size()];
        return true;
    case What::usePrepay:
        // The switch shows only while the form shows a balance.
        if (!f || f->questionUp || world.kind != MoneyWriteKind::repayment || f->shownBalance <= Decimal())
            return false;
        f->usePrepay = !f->usePrepay;
        return true;
    case What::pick:
        if (!f || f->picked)
            return false;
        pickBuyer();
        return true;
    case What::enter:
        if (!f || f->amount.isEmpty() || f->flow->isSending() || f->flow->isWaiting())
            return false;
        // Enter on an open question is the same as 确定. The judge is told before the flow in each
        // of these cases, since a send may go out from within `confirm` or `press` and is judged
        // against what the user had just done.
        if (f->questionUp) {
            if (f->held)
                return false;
            judge.confirmed(f->id);
            f->flow->confirm();
            return true;
        }
        judge.pressed(f->id, f->bodyNow());
        f->flow->press();
        return true;
    case What::confirm:
        if (!f || !f->questionUp || f->held)
            return false;
        judge.confirmed(f->id);
        f->flow->confirm();
        return true;
    case What::takeBack:
        if (!f || !f->questionUp)
            return false;
        // The flag is cleared before the flow is called, and held toasts are let out after it, so
        // that they come behind anything the flow does in reply.
        f->questionUp = false;
        f->held = false;
        judge.questionGone(f->id);
        f->flow->takeBack();
        questionGone();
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
    case What::stack:
        // Only from a form at rest: nothing asked, pressed or out.
        if (!f || below || f->questionUp || f->flow->isWaiting() || f->flow->isSending())
            return false;
        // The first form is moved, not closed, so its flow, reads and wakes go on, and the watch
        // is not told that it went.
        below = std::move(form);
        openForm();
        return true;
    case What::restart: {
        dropForms();
        // What was out is gone with the program: the service may still store it, within 30 s.
        for (const Out &o : std::exchange(out, {})) {
            Request &r = world.requests[o.request];
            r.heard = Request::Heard::lost;
            world.failedNow(r);
        }
        // Covers the lost writes of earlier runs too, so each restart sets their moment anew: the
        // program cannot tell how long it was closed, and its wait of 30 s begins again from here.
        for (Request &r : world.requests) {
            if (r.heard == Request::Heard::lost)
                r.foundAgainTrue = world.trueMs;
        }
        ++holder->value;
        busy = false;
        world.newRun();
        MoneyStamp::beginRun();
        // The journal as it was stored, read by the new run.
        QList<MoneyWriteMark> stored;
        // Through JSON text and back, so the new run has just what would survive in the store; a
        // mark that cannot be read back is dropped. It is done before `endProgram`, which takes
        // the journal with it.
        for (const MoneyWriteMark &m : journal().state()) {
            if (const std::optional<MoneyWriteMark> back = MoneyWriteMark::fromJson(JsonValue::parse(m.toJson().toJson())))
                stored << *back;
        }
        endProgram();
        // Between the end of one run and the start of the next: `startProgram` asks for the
        // journal, and that is when the marks are handed out.
        foundMarks() = stored;
        startProgram();
        return true;
    }
    case What::signOutIn:
        dropForms();
        // Requests still out are kept. Their end will reach the journal, but no form hears the
        // reply, as the epoch they carry has passed. The fresh sign-in also brings the operator's
        // present name.
        ++holder->value;
        busy = false;
        userName = world.operatorNow;
        signIn();
        return true;
    case What::checked: {
        if (!f || !f->flow->offersChecked())
            return false;
        // The judge needs the warning as the user saw it, and `checked` may change it.
        judge.checked(f->id, f->flow->warning());
        f->flow->checked();
        return true;
    }
    case What::wait:
        advance(kWaits[st.arg % kWaits.size()]);
        return true;
    case What::answerOk:
    case What::storeLose:
    case What::loseNotStored:
    case What::holdLate:
    case What::refuse:
    case What::notSent: {
        if (out.isEmpty())
            return false;
        const Out o = out.takeFirst();
        Request &r = world.requests[o.request];
        const MoneyReply lost{false, 502, QStringLiteral("服务器异常")};
        switch (st.what) {
        case What::answerOk:
            // Stored before `end`, which takes the record's id from the request for the program to
            // hear. The same order in the other cases lets the judge see the true fate of a write
            // before the program speaks of it.
            world.store(r);
            end(o, MoneyWriteEnd::Result::saved, {true, 0, {}});
            break;
        case What::storeLose:
            world.store(r);
            end(o, MoneyWriteEnd::Result::unknown, lost);
            break;
        case What::loseNotStored:
            world.drop(r);
            end(o, MoneyWriteEnd::Result::unknown, lost);
            break;
        // Neither stored nor dropped: the program hears a timeout while the write's fate stays
        // open. A later `lateStore` can still store it as long as the world allows.
        case What::holdLate:
            end(o, MoneyWriteEnd::Result::unknown, {false, 1006, QStringLiteral("请求超时")});
            break;
        case What::refuse:
            world.drop(r);
            end(o, MoneyWriteEnd::Result::refused, {false, 20001, QStringLiteral("余额异常")});
            break;
        default:
            world.drop(r);
            end(o, MoneyWriteEnd::Result::notSent, {false, 1000, QStringLiteral("网络异常，请检查你的网络")});
            break;
        }
        return true;
    }
    case What::lateStore:
        for (Request &r : world.requests) {
            // Passes over requests still out, whose fate belongs to the answering steps, and
            // stores the first held one.
            if (r.heard != Request::Heard::nothing && world.mayYetStore(r)) {
                world.store(r);
                return true;
            }
        }
        return false;
    case What::read:
    case What::readFail: {
        // Draws go up to 63, so dividing by 8 gives a pick of 0 to 7: an argument of 17 gives 2,
        // the third read under way if there are three.
        Host *h = reader(st.arg / 8);
        if (!h)
            return false;
        // The operator's name, where it is asked first, is read with it.
        if (h->operatorTicket) {
            Host *asked = h;
            answerOperator(*h, true);
            afterCall();
            // The answer may have ended `asked`, so its address is looked up among the open forms
            // before it is used. A read of the watch is not among them and ends the step here.
            const QList<Host *> still = hosts();
            if (!still.contains(asked) || !asked->reading)
                return true;
            h = asked;
        }
        if (h->salesTicket) {
            answerSales(*h, st.what == What::read);
            return true;
        }
        if (!h->reading)
            return true;
        answerPage(*h, st.what == What::read);
        return true;
    }
    case What::operatorOk:
    case What::operatorFail: {
        Host *h = reader();
        if (!h || !h->operatorTicket)
            return false;
        answerOperator(*h, st.what == What::operatorOk);
        return true;
    }
    case What::busy:
        if (busy)
            return false;
        busy = true;
        return true;
    case What::free:
        if (!busy)
            return false;
        busy = false;
        // The flow hears that the holder is free, as a press may have been waiting for that.
        if (f)
            f->flow->holderChanged();
        return true;
    case What::otherAlike:
    case What::otherRecord:
        // One argument holds two choices: 6 gives amount 6 % 4 = 2, which is 12.5, and note 6 / 4
        // = 1, which is 四月. `stepText` takes the argument apart in the same way and must follow
        // any change here.
        world.addRecord(*Decimal::parse(kAmounts[st.arg % kAmounts.size()]),
                        st.what == What::otherAlike ? kNotes[(st.arg / 4) % kNotes.size()] : QString(),
                        st.what == What::otherAlike, world.wallMs() / 1000);
        return true;
    case What::otherSales:
        // A repayment alike in all it shows, of other sales of the buyer than the form's.
        if (world.kind != MoneyWriteKind::repayment)
            return false;
        // A third choice sits above the other two: 14 gives 12.5, then 14 / 4 = 3 and 3 % 2 = 1
        // for the note 四月, then 14 / 8 = 1 for a record that settles the form's sales along with
        // the others.
        world.addRepayment(*Decimal::parse(kAmounts[st.arg % kAmounts.size()]), kNotes[(st.arg / 4) % kNotes.size()],
                           world.wallMs() / 1000, (st.arg / 8) % 2 ? kOtherSales + kFormSales : kOtherSales);
        return true;
    case What::balanceUp:
    case What::balanceDown: {
        // No more is drawn than there is: with 6 left it takes 6, and with nothing left the step
        // does not apply.
        const Decimal moved = st.what == What::balanceUp ? Decimal::fromInt(25) : std::min(world.balance, Decimal::fromInt(10));
        if (moved == Decimal())
            return false;
        // A prepayment added or drawn on another device is a record of the prepayment or draw lists.
        if ((world.kind == MoneyWriteKind::prepayment && st.what == What::balanceUp) ||
            (world.kind == MoneyWriteKind::draw && st.what == What::balanceDown)) {
            world.addRecord(moved, QString(), true, world.wallMs() / 1000);
        } else {
            world.balance = st.what == What::balanceUp ? world.balance + moved : world.balance - moved;
        }
        return true;
    }
    case What::renameBuyer:
        world.buyerNow = world.buyerNow == QStringLiteral("王五") ? QStringLiteral("王五丰") : QStringLiteral("王五");
        return true;
    case What::renameOperator:
        world.operatorNow =
            world.operatorNow == QStringLiteral("陈老板") ? QStringLiteral("陈大老板") : QStringLiteral("陈老板");
        return true;
    case What::deleteRecord: {
        QList<qint64> live;
        for (const Record &r : world.records) {
            if (r.isLive())
                live << r.id;
        }
        if (live.isEmpty())
            return false;
        world.deleteRecord(live[st.arg % live.size()]);
        return true;
    }
    case What::editSale:
        if (world.kind != MoneyWriteKind::repayment)
            return false;
        world.editSaleUp(Decimal::fromInt(40));
        return true;
    case What::namesThen:
        world.listShowsNameThen = !world.listShowsNameThen;
        return true;
    case What::reloadAccount:
        if (!f)
            return false;
        f->shownDebt = world.openDebt;
        f->shownBalance = world.balance;
        // The switch is hidden once no balance shows, and `usePrepay` is then refused as a step,
        // so a switch left on could not be turned off again.
        if (f->shownBalance <= Decimal())
            f->usePrepay = false;
        return true;
    case What::resetHolders:
        if (!f)
            return false;
        // Requests sent before this no longer block a new send and their replies no longer reach
        // the form, though it stays open; the journal still hears how they end.
        ++holder->value;
        f->flow->holderChanged();
        return true;
    case What::clockBack:
    case What::clockForward:
        // Moves the wall clock by an hour and leaves `trueMs` alone, so the world's own reckoning
        // of what happened when is not touched.
        world.wallOffset += st.what == What::clockBack ? -3600000 : 3600000;
        return true;
    }
    return false;
}

// Whatever is out ends: stored and its reply lost, the hardest case to tell.
void Sim::endFlights() {
    // Taken out before its end is told, since the program may send again from within that call;
    // such a write joins the list and is ended by this loop as well.
    while (!out.isEmpty() && !judge.violation) {
        const Out o = out.takeFirst();
        world.store(world.requests[o.request]);
        end(o, MoneyWriteEnd::Result::unknown, {false, 502, QStringLiteral("服务器异常")});
        afterCall();
    }
}

// `seconds` with the list readable and nothing in flight; a question asked meanwhile (a press
// that waited for a read) is taken back.
void Sim::settleFor(int seconds) {
    for (int second = 0; second < seconds && !judge.violation; ++second) {
        endFlights();
        if (form && form->questionUp)
            apply(Step{What::takeBack, 0});
        // A bound, not an expected count: a flow that asks again on each answer would otherwise
        // hold this second for good. What is left over goes on in the next second.
        for (int guard = 0; guard < 40 && !judge.violation; ++guard) {
            Host *h = reader();
            if (!h)
                break;
            if (h->operatorTicket)
                answerOperator(*h, true);
            else if (h->salesTicket)
                answerSales(*h, true);
            else
                answerPage(*h, true);
            afterCall();
        }
        if (!judge.violation)
            advance(1000);
    }
}

void Sim::settle() {
    if (form && form->questionUp)
        apply(Step{What::takeBack, 0});
    // Each call drops the upper form and brings the lower one up, so the form that was opened
    // first is the one judged.
    while (below)
        dropForm();
    busy = false;
    // For a third of the seeds the form is closed here, so that the watch alone has to bring the
    // open writes to an end.
    if (closeAtEnd && form && options.watcher)
        closeForm();
    // Without a form: what the program follows of its own is told to whoever uses it.
    if (!form && options.watcher) {
        // 120 s is four times the 30 s in which a lost write may still be stored, which leaves
        // time for the reads that follow. This pass is judged without a form; then one is opened
        // and judged over another 120 s.
        settleFor(120);
        if (judge.violation)
            return;
        judge.settled(false, QString(), userName);
    }
    if (judge.violation)
        return;
    if (!form)
        openForm();
    pickBuyer();
    settleFor(120);
    // The form may have left by itself while settling, its write found stored; no warning is left
    // to judge then.
    if (judge.violation || !form)
        return;
    judge.settled(true, form->flow->warning(), userName);
    // A last press of 已核对 where it is offered, so that the judge also looks at what that press
    // would end.
    if (!judge.violation && form->flow->offersChecked())
        apply(Step{What::checked, 0});
}

struct Weighted {
    What what;
    int weight;
};

// Offers the steps that make sense now, with weights that favour typing, Enter, reads and lost
// replies. An offered step may still be refused by `apply`. Random draws are made here and nowhere
// else, so a replay of given steps does not depend on the generator.
Step nextStep(Sim &s) {
    QList<Weighted> choices;
    const Host *f = s.form.get();
    const bool anyOut = !s.out.isEmpty();
    const bool anyHeld = std::any_of(s.world.requests.cbegin(), s.world.requests.cend(), [&](const Request &r) {
        return r.heard != Request::Heard::nothing && s.world.mayYetStore(r);
    });
    if (f) {
        choices << Weighted{What::type, 6} << Weighted{What::note, 1} << Weighted{What::enter, 10} << Weighted{What::close, 1};
        if (!f->picked)
            choices << Weighted{What::pick, 8};
        if (s.world.kind == MoneyWriteKind::repayment)
            choices << Weighted{What::usePrepay, 3} << Weighted{What::reloadAccount, 2} << Weighted{What::editSale, 1}
                    << Weighted{What::otherSales, 2};
        if (f->questionUp)
            choices << Weighted{What::confirm, 10} << Weighted{What::takeBack, 3};
        if (f->flow->offersChecked())
            choices << Weighted{What::checked, 3};
        choices << Weighted{What::resetHolders, 1};
        if (!s.below && !f->questionUp)
            choices << Weighted{What::stack, 2};
    } else {
        choices << Weighted{What::reopen, 12};
    }
    if (s.reader())
        choices << Weighted{What::read, 10} << Weighted{What::readFail, 3} << Weighted{What::operatorFail, 1};
    choices << Weighted{What::restart, 1} << Weighted{What::signOutIn, 1} << Weighted{What::wait, 7};
    if (anyOut) {
        choices << Weighted{What::answerOk, 3} << Weighted{What::storeLose, 5} << Weighted{What::loseNotStored, 3}
                << Weighted{What::holdLate, 2} << Weighted{What::refuse, 1} << Weighted{What::notSent, 1};
    }
    if (anyHeld)
        choices << Weighted{What::lateStore, 3};
    // Freeing weighs four times as much as becoming busy, so a busy holder does not block the
    // sends for long stretches.
    choices << Weighted{s.busy ? What::free : What::busy, s.busy ? 4 : 1};
    choices << Weighted{What::otherAlike, 2} << Weighted{What::otherRecord, 1} << Weighted{What::balanceUp, 1}
            << Weighted{What::balanceDown, 1} << Weighted{What::renameBuyer, 1} << Weighted{What::renameOperator, 1}
            << Weighted{What::deleteRecord, 2} << Weighted{What::namesThen, 1} << Weighted{What::clockBack, 1}
            << Weighted{What::clockForward, 1};
    int total = 0;
    for (const Weighted &c : choices)
        total += c.weight;
    // Walks the weights until the number falls inside one. With a form open the list starts type
    // 6, note 1, enter 10: a draw of 8 leaves 2 after type and 1 after note, which is below 10, so
    // it is Enter.
    int at = int(s.pick(quint64(total)));
    What what = choices.first().what;
    for (const Weighted &c : choices) {
        if (at < c.weight) {
            what = c.what;
            break;
        }
        at -= c.weight;
    }
    return Step{what, int(s.pick(64))};
}

// Read in both directions: `parseSteps` goes from word to step and `wordOf` from step to word. A
// new step needs its entry here, or a report cannot write it down.
const QList<std::pair<QString, What>> &words() {
    static const QList<std::pair<QString, What>> list{
        {QStringLiteral("type"), What::type},           {QStringLiteral("note"), What::note},
        {QStringLiteral("prepay"), What::usePrepay},    {QStringLiteral("pick"), What::pick},
        {QStringLiteral("enter"), What::enter},         {QStringLiteral("confirm"), What::confirm},
        {QStringLiteral("cancel"), What::takeBack},     {QStringLiteral("close"), What::close},
        {QStringLiteral("reopen"), What::reopen},       {QStringLiteral("restart"), What::restart},
        {QStringLiteral("stack"), What::stack},
        {QStringLiteral("relogin"), What::signOutIn},   {QStringLiteral("checked"), What::checked},
        {QStringLiteral("wait"), What::wait},           {QStringLiteral("ok"), What::answerOk},
        {QStringLiteral("storeLose"), What::storeLose}, {QStringLiteral("lose"), What::loseNotStored},
        {QStringLiteral("hold"), What::holdLate},       {QStringLiteral("late"), What::lateStore},
        {QStringLiteral("refuse"), What::refuse},       {QStringLiteral("notSent"), What::notSent},
        {QStringLiteral("read"), What::read},           {QStringLiteral("readFail"), What::readFail},
        {QStringLiteral("op"), What::operatorOk},       {QStringLiteral("opFail"), What::operatorFail},
        {QStringLiteral("busy"), What::busy},           {QStringLiteral("free"), What::free},
        {QStringLiteral("alike"), What::otherAlike},    {QStringLiteral("other"), What::otherRecord},
        {QStringLiteral("alikeElse"), What::otherSales},
        {QStringLiteral("up"), What::balanceUp},        {QStringLiteral("down"), What::balanceDown},
        {QStringLiteral("renameBuyer"), What::renameBuyer}, {QStringLiteral("renameOp"), What::renameOperator},
        {QStringLiteral("delete"), What::deleteRecord}, {QStringLiteral("edit"), What::editSale},
        {QStringLiteral("namesThen"), What::namesThen}, {QStringLiteral("reload"), What::reloadAccount},
        {QStringLiteral("reset"), What::resetHolders},  {QStringLiteral("back"), What::clockBack},
        {QStringLiteral("forward"), What::clockForward},
    };
    return list;
}

}  // namespace

MoneyWriteKind kindOf(quint64 seed) {
    // Five seeds in a row cover the five kinds; seed 7 gives 7 % 5 = 2, a loan. A new order here
    // would give written-down seeds another kind.
    static const MoneyWriteKind kinds[] = {MoneyWriteKind::repayment, MoneyWriteKind::prepayment, MoneyWriteKind::loan,
                                           MoneyWriteKind::draw, MoneyWriteKind::loanRepayment};
    return kinds[seed % 5];
}

// Takes each argument apart as `apply` does, so a report says what really happened; the two must
// be changed together.
QString stepText(const Step &s) {
    switch (s.what) {
    case What::type: return QStringLiteral("type %1 as the amount").arg(kAmounts[s.arg % kAmounts.size()]);
    case What::note: return QStringLiteral("set the note to \"%1\"").arg(kNotes[s.arg % kNotes.size()]);
    case What::usePrepay: return QStringLiteral("switch 使用预存抵扣");
    case What::pick: return QStringLiteral("pick 王五 in the form");
    case What::enter: return QStringLiteral("press Enter");
    case What::confirm: return QStringLiteral("press 确定");
    case What::takeBack: return QStringLiteral("press 取消 (Esc)");
    case What::close: return QStringLiteral("close the form");
    case What::reopen: return QStringLiteral("open the form again");
    case What::stack: return QStringLiteral("open the same form again over it (the first stays open below)");
    case What::restart: return QStringLiteral("quit the program and start it again");
    case What::signOutIn: return QStringLiteral("sign out and sign in again");
    case What::checked: return QStringLiteral("press 已核对");
    case What::wait: return QStringLiteral("wait %1 s").arg(kWaits[s.arg % kWaits.size()] / 1000.0);
    case What::answerOk: return QStringLiteral("the service stores the write and answers");
    case What::storeLose: return QStringLiteral("the service stores the write; its reply is lost (a 502 page)");
    case What::loseNotStored: return QStringLiteral("the write is lost before the service stores it");
    case What::holdLate: return QStringLiteral("the reply times out; the service holds the write");
    case What::lateStore: return QStringLiteral("the service stores a held write late");
    case What::refuse: return QStringLiteral("the service refuses the write");
    case What::notSent: return QStringLiteral("the connection fails before the write goes out");
    case What::read: return QStringLiteral("the list read answers a page");
    case What::readFail: return QStringLiteral("the list read fails");
    case What::operatorOk: return QStringLiteral("the operator's name is read");
    case What::operatorFail: return QStringLiteral("reading the operator's name fails");
    case What::busy: return QStringLiteral("another write of the same holder starts");
    case What::free: return QStringLiteral("the other write of the holder ends");
    case What::otherAlike:
        return QStringLiteral("another device adds an alike record of %1 (note \"%2\")")
            .arg(kAmounts[s.arg % kAmounts.size()], kNotes[(s.arg / 4) % kNotes.size()]);
    case What::otherSales:
        return QStringLiteral("another device adds an alike repayment of %1 (note \"%2\") of %3")
            .arg(kAmounts[s.arg % kAmounts.size()], kNotes[(s.arg / 4) % kNotes.size()],
                 (s.arg / 8) % 2 ? QStringLiteral("another sale and the form's") : QStringLiteral("another sale"));
    case What::otherRecord: return QStringLiteral("another operator adds a record of %1").arg(kAmounts[s.arg % kAmounts.size()]);
    case What::balanceUp: return QStringLiteral("another device adds a prepayment of 25");
    case What::balanceDown: return QStringLiteral("another device draws 10 of the prepayment");
    case What::renameBuyer: return QStringLiteral("the buyer is renamed");
    case What::renameOperator: return QStringLiteral("the operator is renamed");
    case What::deleteRecord: return QStringLiteral("another device deletes a record (the %1th of those there)").arg(s.arg);
    case What::editSale: return QStringLiteral("another device edits a chosen sale up by 40");
    case What::namesThen: return QStringLiteral("the lists switch between naming the operator as he was and as he is");
    case What::reloadAccount: return QStringLiteral("the buyer's account reads again");
    case What::resetHolders: return QStringLiteral("the account's holders are reset, the form still open");
    case What::clockBack: return QStringLiteral("the wall clock is set back an hour");
    case What::clockForward: return QStringLiteral("the wall clock is set forward an hour");
    }
    return {};
}

// "type:1 enter wait:3" becomes typing 26.6, Enter and a wait of 31 s. A word without a number
// gets 0, as the missing part converts to that.
QList<Step> parseSteps(const QString &text) {
    QList<Step> steps;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString word = token.section(QLatin1Char(':'), 0, 0);
        const auto it = std::find_if(words().cbegin(), words().cend(), [&word](const auto &p) { return p.first == word; });
        Q_ASSERT_X(it != words().cend(), "parseSteps", qPrintable(word));
        steps << Step{it->second, token.section(QLatin1Char(':'), 1, 1).toInt()};
    }
    return steps;
}

Outcome run(quint64 seed, const QList<Step> *given, int length, const Options &options) {
    // A fresh `Sim` for each run, so nothing but the seed, the options and the steps decides the
    // outcome; `reduce` and `report` rely on that when they replay. With `given` steps, `length`
    // is not used.
    Sim s(seed, options);
    Outcome o;
    s.openForm();
    const int count = given ? int(given->size()) : length;
    for (int i = 0; i < count && !s.judge.violation; ++i) {
        const Step st = given ? (*given)[i] : nextStep(s);
        const bool applied = s.apply(st);
        if (!s.judge.violation)
            s.afterCall();
        // A step that broke a promise is kept even if it reported that it did not apply, so a
        // replay reaches the same point. Steps taken while settling are not listed, as each replay
        // settles again by itself.
        if (applied || s.judge.violation)
            o.steps << st;
        if (options.tracing && applied)
            qInfo().noquote() << QStringLiteral("%1. %2").arg(o.steps.size()).arg(stepText(st));
    }
    if (!s.judge.violation)
        s.settle();
    o.violation = s.judge.violation;
    return o;
}

QString signature(const Violation &v) {
    // Amounts, full-width brackets and quoted texts differ from run to run; with each replaced by
    // "…", two failures of one sort compare equal.
    static const QRegularExpression figures(QStringLiteral("¥[0-9.]+|（[^）]*）|\"[^\"]*\""));
    return v.rule + QStringLiteral(": ") + QString(v.detail).replace(figures, QStringLiteral("…"));
}

namespace {

// The same sort of failure is asked for, not just any: a shortened sequence that fails in another
// way would lead the reduction off to a different fault.
bool failsAlike(quint64 seed, const QList<Step> &steps, const QString &rule, const Options &options) {
    const Outcome o = run(seed, &steps, 0, options);
    return o.violation && signature(*o.violation) == rule;
}

// Cuts out runs of steps, first half the length, then ever shorter: 8 steps are tried in chunks of
// 4, 2 and 1. After a cut the position stays, since the next steps have moved up to it, and a size
// is tried again as long as it removed something. At the end no single step can go without losing
// the failure; a sequence of one step comes back as it is.
QList<Step> reduce(quint64 seed, QList<Step> steps, const QString &rule, const Options &options) {
    qsizetype chunk = steps.size() / 2;
    while (chunk >= 1) {
        bool removed = false;
        for (qsizetype at = 0; at + chunk <= steps.size();) {
            QList<Step> shorter = steps;
            shorter.remove(at, chunk);
            if (failsAlike(seed, shorter, rule, options)) {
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

QString wordOf(const Step &s) {
    for (const auto &[word, what] : words()) {
        if (what == s.what)
            return s.arg ? QStringLiteral("%1:%2").arg(word).arg(s.arg) : word;
    }
    return {};
}

}  // namespace

// Needs an outcome that holds a violation, as its rule and detail are read without a test.
QString report(quint64 seed, const Outcome &o, const Options &options) {
    // Reducing replays the sequence many times over, so tracing is off for that and on again, if
    // wanted, for the one last run.
    Options quiet = options;
    quiet.tracing = false;
    // MONEY_SIM_NO_REDUCE: the steps as run (a written order replayed).
    const QList<Step> shortest =
        qEnvironmentVariableIsSet("MONEY_SIM_NO_REDUCE") ? o.steps : reduce(seed, o.steps, signature(*o.violation), quiet);
    // The shortened sequence may fail with other amounts or texts than the first one did, so the
    // detail printed is the one that fits the steps listed below it.
    const Outcome again = run(seed, &shortest, 0, options);
    QStringList lines;
    lines << QStringLiteral("seed %1 (%2): %3: %4")
                 .arg(seed)
                 .arg(kindWord(kindOf(seed)))
                 .arg(o.violation->rule, again.violation ? again.violation->detail : o.violation->detail);
    lines << QStringLiteral("  open the %1 form for 王五 (prepayment balance %2, open debt %3%4)")
                 .arg(kindWord(kindOf(seed)), (seed / 5) % 2 ? QStringLiteral("40") : QStringLiteral("0"),
                      (seed / 40) % 2 ? QStringLiteral("50.05") : QStringLiteral("200.1"),
                      (seed / 10) % 4 == 3 ? QStringLiteral(", at 23:59:20") : QString());
    QStringList written;
    for (qsizetype i = 0; i < shortest.size(); ++i) {
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(stepText(shortest[i]));
        written << wordOf(shortest[i]);
    }
    // Seed and words together are all a replay needs: the seed sets up the world, the words give
    // the steps.
    lines << QStringLiteral("  as written: MONEY_SIM_SEED=%1 MONEY_SIM_STEPS=\"%2\"").arg(seed).arg(written.join(QLatin1Char(' ')));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace moneysim
