#pragma once

// The promises of a money form, judged from the simulated world's own truth (which request made
// which record, at what amounts the service could store each, what the program had read at each
// send) and from what the user saw and answered: never from what the program keeps or says of
// itself.
//
//   1. One payment, one record: nothing goes out while a write of the buyer and kind is open, or
//      found stored and not acknowledged by the user's answer (a toast is none), unless the user
//      confirmed a question naming it as things stood at the send.
//   2. No false verdict.
//   3. Nothing of a gone form remains.
//   4. It settles: what a read can tell is said; what none can is offered to the user (已核对),
//      and only that.
//   5. What goes out is what was pressed, or what the confirmed question named, and what the form
//      holds as it goes.
//   6. A form whose own write is found stored (by any read, or answered as stored) sends nothing
//      more; a write is known to the user only once something he saw told him of it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "money/sim/sim_world.h"

namespace moneysim {

struct Violation {
    QString rule;
    QString detail;
};

// What a list read showed the program, as a verdict would be judged from it.
struct View {
    QList<Shown> rows;
    qint64 beganAt = 0;
    qint64 endedAt = 0;  // writes sent after it are no concern of its verdict
    qint64 beganTrue = 0;
    QString operatorKnown;
    // The records whose sales the program had read as it judged; none: all of them.
    std::optional<QSet<qint64>> salesKnown;
};

class Judge {
public:
    explicit Judge(const World &world) : w(world) {}

    std::optional<Violation> violation;

    // ---- what the user saw and did
    // A question went up on form `form`; `body`: what the form's fields would send as it went up.
    void asked(int form, const QString &text, const std::optional<Body> &body);
    void questionGone(int form);
    // 确定 on the question up.
    void confirmed(int form);
    // Enter on the form, with what its fields would send.
    void pressed(int form, const std::optional<Body> &body);
    void said(const QString &text);
    // A notice; the user answers it (知道了).
    void noticed(const QString &text);
    // The form left as after a success: its write `request` stored (answered, which tells the
    // user, or found).
    void left(int form, int request, bool answered);
    // What the form's warning shows now.
    void warning(int form, const QString &text);
    // 已核对 pressed under `text`.
    void checked(int form, const QString &text);
    // The form or a flow of it asked, read or sent after it had left.
    void afterLeaving(const QString &what);

    // ---- what the program did
    // Request `request` went out from form `form`, whose fields would send `held` at that moment.
    void sent(int form, int request, const std::optional<Body> &held);
    // The list read `read` reached the program whole.
    void delivered(int read);

    // ---- at the end, with the list readable for long and nothing in flight
    // `withForm`: a form of the buyer and kind is open, its warning `warningText`;
    // `operatorKnown`: the operator's name as the program knows it now.
    void settled(bool withForm, const QString &warningText, const QString &operatorKnown);

    // What a read showing `view` lets the program tell of `r`.
    enum class Tell { no, saved, notSaved };
    // `lenient`: as favourably to what the program said as the world allows (to excuse it, not
    // to demand of it).
    Tell tell(const Request &r, const View &view, bool lenient = false) const;
    View viewOf(const ListRead &read) const;
    View viewNow(const QString &operatorKnown) const;

private:
    struct UserSide {
        bool saidSaved = false;
        bool saidNotSaved = false;
        // Known to the user: a question or notice naming it answered, or its form left on its answer.
        bool acknowledged = false;
        bool dismissed = false;
        qint64 toldAt = 0;  // when it was last told or ended (world order)
    };
    struct Question {
        int form = 0;
        QString text;
        std::optional<Body> body;
        qint64 askedAt = 0;
    };
    struct Send {
        int request = 0;
        std::optional<Question> confirmed;
        QList<int> unresolved;  // the writes open, or stored and unacknowledged, as it went
    };

    void fail(const QString &rule, const QString &detail);
    UserSide &side(int request) { return m_side[request]; }
    UserSide sideOf(int request) const { return (m_sideView ? *m_sideView : m_side).value(request); }
    // What a read tells of `r` where alike writes are taken the way most favourable to the
    // program: which of them made which record no one can tell.
    Tell tellAnyWay(const Request &r, const View &view) const;
    // Open, or stored (found, or answered) and not yet known to the user: what a send must name.
    bool isUnresolved(const Request &r) const;
    // Open in the program: not answered, not told, not ended by the user.
    bool isOpen(const Request &r) const;
    // ... of `day`, as they stood at `at` (world order).
    QList<const Request *> openOn(QDate day, qint64 at) const;
    // Stored, or an alike record of another device stands beside its snapshot, which no one
    // could tell from its own.
    bool isStoredAsFar(const Request &r) const;
    // Never stored (or its record was deleted before any read showed it), and never will be.
    bool isNeverStored(const Request &r) const;
    bool wasShown(qint64 record) const;
    // When a read the program had first showed `record` began (true time); never: the most.
    qint64 firstShown(qint64 record) const;
    // When a read could first tell that `r` will not be stored, as the program can know it: 30 s
    // after it saw it fail, or after it found it again in a later run (it cannot know how long
    // the program was closed).
    qint64 windowEnd(const Request &r) const;
    // When the first read of its day the program had, begun at `trueMs` or later, began.
    qint64 firstReadAfter(const Request &r, qint64 trueMs) const;
    QSet<qint64> setAside(bool lenient = false) const;
    bool alike(const Request &r, const Shown &row, const View &view) const;
    // Alike in all a list shows: the amount, the note and the operator's name.
    static bool alikeShown(const Request &r, const Shown &row, const QString &operatorNow);
    // A repayment's record tells its sales once read: whether `row` is read to have settled a
    // sale `r` did not choose (none of its own), or exactly its sales. Other kinds: never, always.
    bool salesDiffer(const Request &r, const Shown &row, const View &view) const;
    bool salesSame(const Request &r, const Shown &row, const View &view) const;
    // Alike in all the list shows, but its sales, not read or only some of `r`'s, cannot tell.
    bool untold(const Request &r, const Shown &row, const View &view) const;
    // Another device's record `x` stands for `r`: nothing tells them apart (a repayment: the same sales).
    bool standsFor(const Record &x, const Request &r) const;
    // Two writes whose records would show alike: which made which cannot be told.
    static bool alikeWrites(const Request &a, const Request &b);
    // What `text` says of stored and unstored writes; false where it is not true.
    void verdicts(const QString &text);
    // How many of the writes a verdict counts may have been told before: none (a verdict of a
    // read, which may also be one said late), those not acknowledged (a question naming what it
    // knows), or any; `counted`: as many as it says, each new (a notice naming the records).
    enum class Restated { no, unacknowledged, all, counted };
    void claim(const QString &what, int stored, int notStored, const QString &text, Restated restated = Restated::no);
    // Whether `q` names `r`; `asStored`: in its part that tells stored writes.
    static bool names(const QString &q, const Request &r, bool asStored);
    // Why 已核对 should not be offered for `r` now; empty: it may be.
    QString offerFault(const Request &r) const;
    // The writes a 已核对 under `text` ends.
    QList<const Request *> offered(const QString &text) const;
    // The last read delivered before `before` whose view tells `r` so.
    std::optional<int> foundBy(const Request &r, qint64 before, Tell as, bool lenient = false) const;

    const World &w;
    QHash<int, UserSide> m_side;
    mutable const QHash<int, UserSide> *m_sideView = nullptr;
    QHash<int, Question> m_question;   // the question up on each form
    QHash<int, Question> m_confirmed;  // ... once 确定 was pressed on it
    QHash<int, std::optional<Body>> m_press;
    QList<Send> m_sends;
    // The writes a read the program had could tell stored, and the first such read.
    QHash<int, int> m_found;
};

}  // namespace moneysim
