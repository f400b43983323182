#include "money/sim/sim_checks.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include "pages/dialogs/money_write_flow.h"

namespace moneysim {

namespace {

const QString kStoredHead = QStringLiteral("上次提交的");
const QString kStoredTail = QStringLiteral("已保存。");

bool alwaysAsks(MoneyWriteKind kind) {
    return kind == MoneyWriteKind::draw || kind == MoneyWriteKind::loanRepayment || kind == MoneyWriteKind::repayment;
}

QString bodyText(const std::optional<Body> &b) {
    if (!b)
        return QStringLiteral("nothing");
    return QStringLiteral("¥%1 \"%2\"%3").arg(b->amount.toString(), b->note, b->usePrepay ? QStringLiteral(" 使用预存") : QString());
}

}  // namespace

void Judge::fail(const QString &rule, const QString &detail) {
    if (violation)
        return;
    violation = Violation{rule, detail};
    // MONEY_SIM_EXPLAIN: each write as the world and the user know it.
    if (!qEnvironmentVariableIsSet("MONEY_SIM_EXPLAIN"))
        return;
    static const char *heard[] = {"out", "answered", "refused", "not sent", "lost"};
    for (const Request &r : w.requests) {
        const UserSide u = sideOf(r.id);
        const Record *x = r.isStored() ? w.record(r.record) : nullptr;
        qInfo().noquote() << QStringLiteral("  write %1 %2: %3, %4%5%6%7%8")
                                 .arg(r.id)
                                 .arg(r.what, QString::fromLatin1(heard[int(r.heard)]),
                                      x ? QStringLiteral("record %1%2").arg(x->id).arg(x->isLive() ? "" : " (deleted)")
                                        : QStringLiteral("no record"),
                                      u.saidSaved ? QStringLiteral(", told stored") : QString(),
                                      u.saidNotSaved ? QStringLiteral(", told not stored") : QString(),
                                      u.acknowledged ? QStringLiteral(", acknowledged") : QString(),
                                      u.dismissed ? QStringLiteral(", checked") : QString());
    }
}

// ---- what is true

bool Judge::isUnresolved(const Request &r) const {
    const UserSide s = sideOf(r.id);
    // An answer that reached the program tells the user nothing by itself.
    if (r.isAnswered())
        return r.heard == Request::Heard::ok && !s.acknowledged;
    return !s.saidNotSaved && !s.acknowledged && !s.dismissed;
}

bool Judge::isOpen(const Request &r) const {
    const UserSide s = sideOf(r.id);
    return !r.isAnswered() && !s.saidSaved && !s.saidNotSaved && !s.dismissed;
}

QList<const Request *> Judge::openOn(QDate day, qint64 at) const {
    QList<const Request *> out;
    for (const Request &r : w.requests) {
        // One answered after `at` was still out then.
        const bool outThen = r.isAnswered() && r.heardAt > at && r.sentAt <= at;
        // Told after `at`: still open then.
        const bool untoldThen = !r.isAnswered() && sideOf(r.id).toldAt > at;
        if ((isOpen(r) || outThen || untoldThen) && r.sent.day() == day)
            out << &r;
    }
    return out;
}

qint64 Judge::firstShown(qint64 record) const {
    for (const ListRead &read : w.reads) {
        if (!read.delivered)
            continue;
        for (const Shown &s : read.shown) {
            if (s.id == record)
                return read.beganTrue;
        }
    }
    return std::numeric_limits<qint64>::max();
}

qint64 Judge::windowEnd(const Request &r) const {
    const qint64 from = std::max(r.failedTrue.value_or(0), r.foundAgainTrue.value_or(0));
    return from + kHoldMs;
}

qint64 Judge::firstReadAfter(const Request &r, qint64 trueMs) const {
    for (const ListRead &read : w.reads) {
        if (read.delivered && read.day == r.sent.day() && read.beganTrue >= trueMs)
            return read.beganTrue;
    }
    return std::numeric_limits<qint64>::max();
}

bool Judge::wasShown(qint64 record) const {
    for (const ListRead &read : w.reads) {
        if (!read.delivered)
            continue;
        for (const Shown &s : read.shown) {
            if (s.id == record)
                return true;
        }
    }
    return false;
}

bool Judge::standsFor(const Record &x, const Request &r) const {
    return x.request < 0 && x.ours && x.day() == r.sent.day() && x.note == r.sent.note &&
           (x.amount == r.sent.amount || (r.sent.orAmount && x.amount == *r.sent.orAmount)) &&
           (!r.snapshot || !r.snapshot->contains(x.id)) &&
           (w.kind != MoneyWriteKind::repayment || x.sales == r.sent.sales.value_or(QList<qint64>()));
}

bool Judge::isStoredAsFar(const Request &r) const {
    if (r.isStored())
        return true;
    return std::any_of(w.records.cbegin(), w.records.cend(), [&](const Record &x) { return standsFor(x, r); });
}

bool Judge::isNeverStored(const Request &r) const {
    if (w.mayYetStore(r))
        return false;
    if (!r.isStored())
        return true;
    const Record *x = w.record(r.record);
    return x && !x->isLive() && !wasShown(x->id);
}

// The records the program knows whose they are: those answered writes named. (One a read found
// stored took a record alike it, which one is not known: none is set aside for it.)
// `lenient`: as the program may have had it, those said stored taking their own.
QSet<qint64> Judge::setAside(bool lenient) const {
    QSet<qint64> out;
    for (const Request &r : w.requests) {
        if (r.isStored() && (r.heard == Request::Heard::ok || (lenient && sideOf(r.id).saidSaved && !r.isAnswered())))
            out.insert(r.record);
    }
    return out;
}

bool Judge::alikeWrites(const Request &a, const Request &b) {
    return a.what == b.what && a.body.usePrepay == b.body.usePrepay && a.sent.orAmount == b.sent.orAmount &&
           a.sent.sales == b.sent.sales;
}

bool Judge::alikeShown(const Request &r, const Shown &row, const QString &operatorNow) {
    if (row.amount != r.sent.amount && (!r.sent.orAmount || row.amount != *r.sent.orAmount))
        return false;
    if (row.note != r.sent.note.trimmed())
        return false;
    return !row.operatorName.isEmpty() && (row.operatorName == r.operatorKnown || row.operatorName == operatorNow);
}

bool Judge::alike(const Request &r, const Shown &row, const View &view) const {
    return alikeShown(r, row, view.operatorKnown) && salesSame(r, row, view);
}

bool Judge::salesDiffer(const Request &r, const Shown &row, const View &view) const {
    const Record *x = w.record(row.id);
    if (w.kind != MoneyWriteKind::repayment || !x || (view.salesKnown && !view.salesKnown->contains(row.id)))
        return false;
    const QList<qint64> chosen = r.sent.sales.value_or(QList<qint64>());
    return std::any_of(x->sales.cbegin(), x->sales.cend(), [&chosen](qint64 id) { return !chosen.contains(id); });
}

bool Judge::salesSame(const Request &r, const Shown &row, const View &view) const {
    if (w.kind != MoneyWriteKind::repayment)
        return true;
    const Record *x = w.record(row.id);
    return x && (!view.salesKnown || view.salesKnown->contains(row.id)) && x->sales == r.sent.sales.value_or(QList<qint64>());
}

bool Judge::untold(const Request &r, const Shown &row, const View &view) const {
    return w.kind == MoneyWriteKind::repayment && alikeShown(r, row, view.operatorKnown) && !salesSame(r, row, view) &&
           !salesDiffer(r, row, view);
}

View Judge::viewOf(const ListRead &read) const {
    // Each record as its first showing gave it (a read of several pages shows each twice).
    QList<Shown> rows;
    QSet<qint64> ids;
    for (const Shown &s : read.shown) {
        if (!ids.contains(s.id)) {
            ids.insert(s.id);
            rows << s;
        }
    }
    return View{rows, read.beganAt, read.endedAt, read.beganTrue, read.operatorKnown, read.salesKnown};
}

View Judge::viewNow(const QString &operatorKnown) const {
    View v;
    for (const Record &x : w.records) {
        if (!x.isLive())
            continue;
        Shown s;
        s.id = x.id;
        s.date = x.date;
        s.amount = x.amount;
        s.note = x.note;
        s.operatorName = x.ours && !w.listShowsNameThen ? w.operatorNow : x.operatorThen;
        v.rows << s;
    }
    v.beganAt = w.order + 1;
    v.endedAt = w.order + 1;
    v.beganTrue = w.trueMs;
    v.operatorKnown = operatorKnown;
    return v;
}

Judge::Tell Judge::tell(const Request &r, const View &v, bool lenient) const {
    if (r.heard != Request::Heard::lost || !isOpen(r) || r.sentAt > v.beganAt)
        return Tell::no;
    const QDate day = r.sent.day();
    QList<const Request *> open = openOn(day, v.endedAt);
    open.removeIf([&v](const Request *o) { return o->sentAt > v.endedAt; });
    // A write whose record could meet this one's, sent after the read began, may or may not show.
    for (const Request *o : open) {
        if (o->sentAt > v.beganAt && w.rangesMeet(*o, r))
            return Tell::no;
    }
    const QSet<qint64> aside = setAside(lenient);
    const auto fresh = [&aside](const Request &o, const Shown &s) {
        return !aside.contains(s.id) && (!o.snapshot || !o.snapshot->contains(s.id));
    };
    QList<Shown> rows;
    for (const Shown &s : v.rows) {
        if (QDateTime::fromSecsSinceEpoch(s.date).date() == day)
            rows << s;
    }
    QList<Shown> could;
    for (const Shown &s : rows) {
        if (fresh(r, s) && w.couldStoreAt(r, s.amount) && !salesDiffer(r, s, v))
            could << s;
    }
    if (lenient) {
        // Alike writes said stored took as many alike records, whichever they were.
        qsizetype taken = std::count_if(w.requests.cbegin(), w.requests.cend(), [&](const Request &o) {
            const UserSide os = sideOf(o.id);
            return o.id != r.id && alikeWrites(o, r) && os.saidSaved && !o.isAnswered() && !os.dismissed;
        });
        for (qsizetype i = could.size() - 1; i >= 0 && taken > 0; --i) {
            if (alike(r, could[i], v)) {
                could.removeAt(i);
                --taken;
            }
        }
    }

    const auto shows = [&rows](qint64 id) {
        return std::any_of(rows.cbegin(), rows.cend(), [id](const Shown &s) { return s.id == id; });
    };
    if (r.isStored() && shows(r.record)) {
        if (!r.snapshot)
            return Tell::no;
        // An alike write said stored without a record of its own still there took one it could
        // be: maybe this.
        // One ended by 已核对 stands for a record it could be, whichever.
        for (const Request &o : w.requests) {
            const Record *own = o.isStored() ? w.record(o.record) : nullptr;
            const UserSide os = sideOf(o.id);
            // (Its own record, where it was there when the list was read.)
            const bool standsFor = os.dismissed || (os.saidSaved && !(own && own->isLive() && own->storedAt < v.endedAt));
            if (o.id == r.id || o.isAnswered() || !standsFor || o.sent.day() != day)
                continue;
            for (const Shown &s : rows) {
                const bool couldTake =
                    os.dismissed ? w.couldStoreAt(o, s.amount) && !salesDiffer(o, s, v) : alike(o, s, v);
                if (s.id == r.record && fresh(o, s) && couldTake)
                    return Tell::no;
            }
        }
        QList<const Request *> group;
        for (const Request *o : open) {
            if (alikeWrites(*o, r))
                group << o;
        }
        // Alike records new beside the snapshot of any of the group: which made which is not known.
        QList<Shown> alikeRows;
        for (const Shown &s : rows) {
            const bool freshForOne = std::any_of(group.cbegin(), group.cend(), [&](const Request *g) { return fresh(*g, s); });
            const bool alikeOne = std::any_of(group.cbegin(), group.cend(), [&](const Request *g) { return alike(*g, s, v); });
            if (freshForOne && w.couldStoreAt(r, s.amount) && alikeOne)
                alikeRows << s;
            // Alike but for sales not read: whose it is cannot be told.
            if (freshForOne && std::any_of(group.cbegin(), group.cend(), [&](const Request *g) { return untold(*g, s, v); }))
                return Tell::no;
        }
        if (alikeRows.size() != group.size())
            return Tell::no;
        for (const Request *g : group) {
            if (!g->isStored() || !g->snapshot ||
                std::none_of(alikeRows.cbegin(), alikeRows.cend(), [g](const Shown &s) { return s.id == g->record; }))
                return Tell::no;
            for (const Shown &s : alikeRows) {
                if (!fresh(*g, s))
                    return Tell::no;
            }
        }
        // A record another open write could be settles neither. (One said stored while an alike
        // write is still open may be the one the program holds open.)
        QList<const Request *> others = open;
        if (!lenient) {
            for (const Request &o : w.requests) {
                const UserSide os = sideOf(o.id);
                if (!os.saidSaved || o.isAnswered() || os.dismissed || os.saidNotSaved || o.sent.day() != day)
                    continue;
                // ... or, found stored by a record not its own, it may have made one of these: one
                // the program first saw while it could still store.
                const bool mayYet = o.heard == Request::Heard::lost && o.failedTrue &&
                                    std::any_of(alikeRows.cbegin(), alikeRows.cend(), [&](const Shown &x) {
                                        return v.beganTrue < windowEnd(o) || firstShown(x.id) <= firstReadAfter(o, windowEnd(o));
                                    });
                if (mayYet || std::any_of(open.cbegin(), open.cend(), [&](const Request *m) { return alikeWrites(*m, o); }))
                    others << &o;
            }
        }
        for (const Request *o : others) {
            if (group.contains(o))
                continue;
            for (const Shown &s : alikeRows) {
                if (fresh(*o, s) && w.couldStoreAt(*o, s.amount) && !salesDiffer(*o, s, v))
                    return Tell::no;
            }
        }
        return Tell::saved;
    }
    if (r.isStored() && wasShown(r.record))
        return Tell::no;
    // Not stored as far as a read then can tell: failed long enough before it began.
    const auto mayYetStore = [this, &v](const Request &o) {
        return o.heard == Request::Heard::nothing || !o.failedTrue || v.beganTrue < windowEnd(o);
    };
    if (mayYetStore(r))
        return Tell::no;
    if (!could.isEmpty())
        return Tell::no;
    // A record that could be it was shown and is gone since: it may have been its own. (Shown by
    // a read the program had before this one, even one that began after it.)
    for (const ListRead &read : w.reads) {
        if (!read.delivered || read.endedAt < r.sentAt || read.endedAt >= v.endedAt || read.day != day)
            continue;
        for (const Shown &s : read.shown) {
            if (!shows(s.id) && fresh(r, s) && w.couldStoreAt(r, s.amount) && !salesDiffer(r, s, viewOf(read)))
                return Tell::no;
        }
    }
    // Another write that may yet make a record this one's could be taken for: one out or lost, or
    // one said stored by a record it could not be told from (its own may yet come).
    for (const Request &o : w.requests) {
        const UserSide os = sideOf(o.id);
        if (o.id == r.id || o.isAnswered() || os.saidNotSaved || os.dismissed || o.sentAt > v.endedAt)
            continue;
        if (w.rangesMeet(o, r) && mayYetStore(o))
            return Tell::no;
    }
    return Tell::notSaved;
}

Judge::Tell Judge::tellAnyWay(const Request &r, const View &v) const {
    Tell best = tell(r, v);
    if (best == Tell::no)
        return best;
    // Another alike write told in its place: the two change roles.
    for (const Request &o : w.requests) {
        if (o.id == r.id || !alikeWrites(o, r) || o.isAnswered())
            continue;
        const UserSide a = sideOf(r.id);
        const UserSide b = sideOf(o.id);
        if (a.dismissed || b.dismissed || (a.saidSaved == b.saidSaved && a.saidNotSaved == b.saidNotSaved))
            continue;
        QHash<int, UserSide> swapped = m_side;
        swapped[r.id] = b;
        swapped[o.id] = a;
        m_sideView = &swapped;
        const Tell u = tell(o, v);
        m_sideView = nullptr;
        if (u == Tell::no)
            return Tell::no;
    }
    return best;
}

std::optional<int> Judge::foundBy(const Request &r, qint64 before, Tell as, bool lenient) const {
    std::optional<int> found;
    for (const ListRead &read : w.reads) {
        if (read.delivered && read.endedAt < before && read.day == r.sent.day() && tell(r, viewOf(read), lenient) == as)
            found = read.id;
    }
    return found;
}

// ---- what was said

bool Judge::names(const QString &q, const Request &r, bool asStored) {
    if (asStored) {
        const qsizetype at = q.indexOf(kStoredHead);
        const qsizetype end = q.indexOf(kStoredTail, at);
        return at >= 0 && end > at && q.mid(at, end - at).contains(r.what);
    }
    return q.contains(r.what) || (q.contains(QStringLiteral("等 ")) && q.contains(QStringLiteral(" 笔")));
}

void Judge::claim(const QString &what, int stored, int notStored, const QString &text, Restated restated) {
    // What the program still keeps open of: not ended by the user, nor told not stored.
    QList<Request *> cands;
    for (const Request &r : w.requests) {
        const UserSide rs = sideOf(r.id);
        if (r.what == what && !r.isAnswered() && !rs.dismissed && !rs.saidNotSaved)
            cands << const_cast<Request *>(&r);
    }
    // Stored as it was answered is stored all the same.
    const qsizetype answeredStored = std::count_if(w.requests.cbegin(), w.requests.cend(), [&what](const Request &r) {
        return r.what == what && r.heard == Request::Heard::ok;
    });
    if (stored > 0) {
        // Stored, or an alike record of another device beside the snapshot of one of them that
        // no one could tell from its own (it stands for one of them, whichever).
        qsizetype holding = std::count_if(cands.cbegin(), cands.cend(), [](const Request *r) { return r->isStored(); });
        for (const Record &x : w.records) {
            if (x.request >= 0 || !x.ours)
                continue;
            const bool explains = std::any_of(cands.cbegin(), cands.cend(), [this, &x](const Request *r) { return standsFor(x, *r); });
            if (explains)
                ++holding;
        }
        holding = std::min(holding, cands.size());
        if (holding + answeredStored < stored)
            return fail(QStringLiteral("no false verdict"), QStringLiteral("\"%1\": fewer such writes are stored").arg(text));
        // A question names again what was found before, and writes answered as stored that no one
        // told the user of: no other write is told by it.
        int marked = 0;
        if (restated == Restated::unacknowledged || restated == Restated::all) {
            marked = int(std::count_if(cands.cbegin(), cands.cend(), [this, restated](const Request *r) {
                return sideOf(r->id).saidSaved && (restated == Restated::all || !sideOf(r->id).acknowledged);
            }));
            marked += int(std::count_if(w.requests.cbegin(), w.requests.cend(), [this, &what](const Request &r) {
                return r.what == what && r.heard == Request::Heard::ok && !sideOf(r.id).acknowledged;
            }));
        }
        // Those plainly stored first: a record of their own still there.
        const auto plainly = [this](const Request &r) {
            const Record *x = r.isStored() ? w.record(r.record) : nullptr;
            return x && x->isLive();
        };
        // Then the others not told otherwise; then any, unless one told before can be what it
        // says again (a verdict said late, after the question that named it).
        const bool saysAgain = restated != Restated::counted && std::any_of(cands.cbegin(), cands.cend(), [this](const Request *r) {
            return sideOf(r->id).saidSaved && isStoredAsFar(*r);
        });
        // A write the program could have found: its record, or an alike one of another device, was
        // shown to it.
        const auto knowable = [this](const Request &r) {
            if (r.isStored() && wasShown(r.record))
                return true;
            return std::any_of(w.records.cbegin(), w.records.cend(), [&](const Record &x) { return standsFor(x, r) && wasShown(x.id); });
        };
        for (int pass = 0; pass < (saysAgain ? 2 : 3) && marked < stored; ++pass) {
            for (Request *r : cands) {
                if (marked >= stored)
                    break;
                UserSide &s = side(r->id);
                if (s.saidSaved || (pass < 2 && !knowable(*r)) || (pass == 0 && !plainly(*r)) || (pass == 1 && !isStoredAsFar(*r)))
                    continue;
                s.saidSaved = true;
                s.toldAt = w.order;
                ++marked;
            }
        }
    }
    if (notStored != 0) {
        const qsizetype holding = std::count_if(cands.cbegin(), cands.cend(), [this](const Request *r) { return isNeverStored(*r); });
        if (holding < std::max(notStored, 1))
            return fail(QStringLiteral("no false verdict"),
                        QStringLiteral("\"%1\": fewer such writes were never stored").arg(text));
        int marked = 0;
        // Those not said stored by the same words and that the last read tells first.
        const auto toldByLast = [this](const Request &r) {
            const ListRead *last = nullptr;
            for (const ListRead &read : w.reads) {
                if (read.delivered && read.day == r.sent.day())
                    last = &read;
            }
            return last && tell(r, viewOf(*last)) == Tell::notSaved;
        };
        for (int pass = 0; pass < 3; ++pass) {
            for (Request *r : cands) {
                if (notStored > 0 && marked >= notStored)
                    break;
                UserSide &s = side(r->id);
                if (s.saidNotSaved || !isNeverStored(*r) || (pass < 2 && s.saidSaved) || (pass == 0 && !toldByLast(*r)))
                    continue;
                // Said stored before: an alike write stored and still open takes that part.
                if (s.saidSaved) {
                    for (Request *o : cands) {
                        UserSide &os = side(o->id);
                        if (o != r && alikeWrites(*o, *r) && !os.saidSaved && !os.saidNotSaved && isStoredAsFar(*o)) {
                            os.saidSaved = true;
                            os.toldAt = w.order;
                            os.acknowledged = os.acknowledged || s.acknowledged;
                            s.saidSaved = false;
                            break;
                        }
                    }
                }
                s.saidNotSaved = true;
                s.toldAt = w.order;
                ++marked;
            }
        }
    }
}

void Judge::verdicts(const QString &text) {
    const QString saved = MoneyWriteFlow::kSavedText + QStringLiteral("：");
    const QString notSaved = MoneyWriteFlow::kNotSavedText + QStringLiteral("：");
    const QString resent = QStringLiteral("上次提交未保存，再次提交的记录已保存：");
    const QString duplicate = QStringLiteral("网络异常时提交的");
    if (text.startsWith(saved)) {
        QString what = text.mid(saved.size());
        int stored = 1;
        int notStored = 0;
        if (const qsizetype semi = what.indexOf(QStringLiteral("；")); semi >= 0) {
            const QString tail = what.mid(semi + 1);
            what = what.left(semi);
            if (const qsizetype of = tail.indexOf(QStringLiteral(" 次提交中 ")); of >= 0)
                stored = tail.mid(of + 6).section(QLatin1Char(' '), 0, 0).toInt();
            if (const qsizetype no = tail.indexOf(QStringLiteral("，另 ")); no >= 0 && tail.mid(no).contains(QStringLiteral("次未保存")))
                notStored = tail.mid(no + 3).section(QLatin1Char(' '), 0, 0).toInt();
        }
        claim(what, stored, notStored, text);
    } else if (text.startsWith(notSaved) || text.startsWith(resent)) {
        QString what = text.mid(text.startsWith(notSaved) ? notSaved.size() : resent.size());
        int times = 1;
        if (const qsizetype semi = what.indexOf(QStringLiteral("；")); semi >= 0) {
            times = what.mid(semi + 1).section(QLatin1Char(' '), 0, 0).toInt();
            what = what.left(semi);
        }
        claim(what, 0, times, text);
    } else if (text.startsWith(duplicate)) {
        const qsizetype end = text.indexOf(QStringLiteral("已保存，与再次提交的记录重复"));
        if (end > 0) {
            const QString what = text.mid(duplicate.size(), end - duplicate.size());
            int notStored = 0;
            if (const qsizetype more = text.indexOf(QStringLiteral("另有 ")); more > 0)
                notStored = text.mid(more + 3).section(QLatin1Char(' '), 0, 0).toInt();
            // Each record it lists that no answered write made is one of the lost writes stored:
            // the write that made it, where that is one of them; else any (another device's alike
            // record no one can tell from theirs).
            static const QRegularExpression listed(QStringLiteral("记录 ID (\\d+)"));
            int others = 0;
            for (auto it = listed.globalMatch(text); it.hasNext();) {
                const Record *x = w.record(it.next().captured(1).toLongLong());
                const Request *by = x ? w.request(x->request) : nullptr;
                if (by && by->isAnswered())
                    continue;
                if (by && by->what == what && !sideOf(by->id).dismissed && !sideOf(by->id).saidNotSaved)
                {
                    side(by->id).saidSaved = true;
                    side(by->id).toldAt = w.order;
                }
                else
                    ++others;
            }
            if (others > 0 || notStored > 0)
                claim(what, others, notStored, text, Restated::counted);
        }
    }
}

// ---- the user

void Judge::asked(int form, const QString &text, const std::optional<Body> &body) {
    // 6. A form whose own write a read the program had found stored is done: it asks nothing of it
    // (the form that says so of its own write should have left with it).
    const Request *own = nullptr;
    for (const Request &o : w.requests) {
        if (o.form == form)
            own = &o;
    }
    if (own && m_found.contains(own->id) && names(text, *own, true))
        return fail(QStringLiteral("a form done sends nothing"),
                    QStringLiteral("the form whose own %1 a read had found stored asks \"%2\"").arg(own->what, text));
    const qsizetype at = text.indexOf(kStoredHead);
    const qsizetype end = text.indexOf(kStoredTail, at);
    if (at >= 0 && end > at) {
        for (const QString &named : text.mid(at + kStoredHead.size(), end - at - kStoredHead.size()).split(QStringLiteral("、"))) {
            // "X 共 2 笔": alike writes, as many.
            const QString what = named.section(QStringLiteral(" 共 "), 0, 0);
            const int count = named.contains(QStringLiteral(" 共 ")) ? named.section(QStringLiteral(" 共 "), 1).section(QLatin1Char(' '), 0, 0).toInt() : 1;
            claim(what, count, 0, text, Restated::unacknowledged);
        }
    }
    m_question[form] = Question{form, text, body, w.order};
    m_confirmed.remove(form);
}

void Judge::questionGone(int form) {
    m_question.remove(form);
    m_confirmed.remove(form);
}

void Judge::confirmed(int form) {
    const auto q = m_question.constFind(form);
    if (q == m_question.cend())
        return;
    m_confirmed[form] = *q;
    // The user answered a question that names a write as stored: he knows it now.
    for (const Request &r : w.requests) {
        if (names(q->text, r, true) && isStoredAsFar(r))
            side(r.id).acknowledged = true;
    }
}

void Judge::pressed(int form, const std::optional<Body> &body) { m_press[form] = body; }

void Judge::said(const QString &text) {
    if (!m_question.isEmpty())
        fail(QStringLiteral("no toast over a question"),
             QStringLiteral("\"%1\" over \"%2\"").arg(text, m_question.cbegin()->text));
    verdicts(text);
}

void Judge::noticed(const QString &text) {
    verdicts(text);
    if (violation)
        return;
    // Answered (知道了): the writes it names as stored are known to the user.
    const qsizetype end = text.indexOf(QStringLiteral("已保存，与再次提交的记录重复"));
    if (!text.startsWith(QStringLiteral("网络异常时提交的")) || end < 0)
        return;
    const QString what = text.mid(8, end - 8);
    for (const Request &r : w.requests) {
        if (r.what == what && !r.isAnswered() && sideOf(r.id).saidSaved)
            side(r.id).acknowledged = true;
    }
}

void Judge::left(int form, int request, bool answered) {
    questionGone(form);
    const Request *r = w.request(request);
    if (!r)
        return fail(QStringLiteral("no false verdict"), QStringLiteral("the form left without a write"));
    // Leaving on its answer, the form tells the user his write is stored.
    if (answered) {
        side(r->id).acknowledged = true;
        return;
    }
    // Alike writes cannot be told apart: one of them stored is as good.
    const bool held = std::any_of(w.requests.cbegin(), w.requests.cend(),
                                  [&](const Request &o) { return o.what == r->what && !o.isAnswered() && isStoredAsFar(o); });
    if (!held)
        return fail(QStringLiteral("no false verdict"), QStringLiteral("the form left as saved; %1 is not stored").arg(r->what));
    // Which of alike writes it was, the verdict said with it told.
}

QList<const Request *> Judge::offered(const QString &text) const {
    QList<const Request *> out;
    const qsizetype head = text.indexOf(QStringLiteral("无法自动核对"));
    if (head < 0)
        return out;
    // Named after "无法自动核对：", or else every write the warning lists.
    QString part = text;
    if (text.mid(head).startsWith(QStringLiteral("无法自动核对：")))
        part = text.mid(head).section(QStringLiteral("。"), 0, 0);
    for (const Request &r : w.requests) {
        if (r.heard == Request::Heard::lost && isOpen(r) && part.contains(r.what))
            out << &r;
    }
    return out;
}

void Judge::warning(int form, const QString &text) {
    (void)form;
    QStringList named;
    for (const Request *r : offered(text)) {
        if (!named.contains(r->what))
            named << r->what;
    }
    for (const QString &what : std::as_const(named)) {
        // Alike writes cannot be told apart: the offer holds if it holds for any of them, taken
        // as the one still open.
        QStringList whys;
        bool holds = false;
        for (const Request &r : w.requests) {
            const UserSide own = sideOf(r.id);
            if (r.what != what || r.heard != Request::Heard::lost || own.dismissed)
                continue;
            QHash<int, UserSide> view = m_side;
            if (own.saidSaved || own.saidNotSaved) {
                // Told in place of an alike one still open (told not stored only where that one is
                // not stored either).
                const auto open = std::find_if(w.requests.cbegin(), w.requests.cend(), [&](const Request &o) {
                    return o.id != r.id && alikeWrites(o, r) && isOpen(o) && (!own.saidNotSaved || !o.isStored());
                });
                if (open == w.requests.cend())
                    continue;
                view[r.id] = sideOf(open->id);
                view[open->id] = own;
            }
            m_sideView = &view;
            const QString why = offerFault(r);
            m_sideView = nullptr;
            if (why.isEmpty()) {
                holds = true;
                break;
            }
            whys << why;
        }
        if (!holds)
            return fail(QStringLiteral("it settles"),
                        QStringLiteral("已核对 offered for %1, though %2").arg(what, whys.join(QStringLiteral("; "))));
    }
}

QString Judge::offerFault(const Request &r) const {
    // The last read of its day the program had.
    const ListRead *last = nullptr;
    for (const ListRead &read : w.reads) {
        if (read.delivered && read.day == r.sent.day())
            last = &read;
    }
    if (!last)
        return QStringLiteral("no read of its day");
    if (!r.failedTrue || last->beganTrue < windowEnd(r))
        return QStringLiteral("the last read began %1 s before it was due").arg((windowEnd(r) - last->beganTrue) / 1000.0);
    const bool later = std::any_of(w.requests.cbegin(), w.requests.cend(), [&](const Request &o) {
        return isOpen(o) && o.id != r.id && w.rangesMeet(o, r) && o.sentAt > last->beganAt;
    });
    if (later)
        return QStringLiteral("a write of its day went out after the last read began");
    const Tell t = tell(r, viewOf(*last));
    if (t != Tell::no)
        return t == Tell::saved ? QStringLiteral("the last read tells it stored") : QStringLiteral("the last read tells it not stored");
    return {};
}

void Judge::checked(int form, const QString &text) {
    warning(form, text);
    // As many of each as the offer names; those it may end first.
    const qsizetype head = text.indexOf(QStringLiteral("无法自动核对："));
    const QString part = head < 0 ? QString() : text.mid(head).section(QStringLiteral("。"), 0, 0);
    QHash<QString, int> count;
    for (const Request *r : offered(text))
        count.insert(r->what, int(part.count(r->what)));
    // Those the program could not have found stored first.
    const auto knowable = [this](const Request &r) {
        const Record *x = r.isStored() ? w.record(r.record) : nullptr;
        return x && wasShown(x->id);
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (const Request *r : offered(text)) {
            int &left = count[r->what];
            if (left <= 0 || sideOf(r->id).dismissed || (pass < 2 && !offerFault(*r).isEmpty()) || (pass == 0 && knowable(*r)))
                continue;
            side(r->id).dismissed = true;
            side(r->id).toldAt = w.order;
            --left;
        }
    }
}

void Judge::afterLeaving(const QString &what) { fail(QStringLiteral("nothing left of a gone form"), what); }

// ---- the program

void Judge::sent(int form, int id, const std::optional<Body> &held) {
    const Request *s = w.request(id);
    if (!s)
        return;
    Send out;
    out.request = id;
    if (const auto q = m_confirmed.constFind(form); q != m_confirmed.cend())
        out.confirmed = *q;
    const std::optional<Body> pressed = m_press.value(form);
    m_press.remove(form);
    // 5. What goes out is what the form holds as it goes, and what was pressed or what the
    // confirmed question named.
    if (!held || !(*held == s->body))
        return fail(QStringLiteral("what went out was asked"),
                    QStringLiteral("%1 sent while the form held %2").arg(bodyText(s->body), bodyText(held)));
    if (out.confirmed) {
        if (!out.confirmed->body || !(*out.confirmed->body == s->body))
            return fail(QStringLiteral("what went out was asked"),
                        QStringLiteral("%1 sent on 确定 of \"%2\", which stood for %3")
                            .arg(bodyText(s->body), out.confirmed->text, bodyText(out.confirmed->body)));
    } else if (!pressed || !(*pressed == s->body)) {
        return fail(QStringLiteral("what went out was asked"),
                    QStringLiteral("%1 sent on a press of %2").arg(bodyText(s->body), bodyText(pressed)));
    }
    if (alwaysAsks(w.kind) && !out.confirmed)
        return fail(QStringLiteral("one payment, one record"), QStringLiteral("%1 sent without 确定").arg(s->what));
    // 6. A form whose own write (the last it sent) is stored and known so to the program, answered
    // or found by any read, is done: nothing more goes out of it.
    const Request *own = nullptr;
    for (const Request &o : w.requests) {
        if (o.form == form && o.id < id)
            own = &o;
    }
    if (own && own->heard == Request::Heard::ok)
        return fail(QStringLiteral("a form done sends nothing"),
                    QStringLiteral("%1 sent from the form whose own %2 was answered as stored").arg(s->what, own->what));
    if (own && m_found.contains(own->id))
        return fail(QStringLiteral("a form done sends nothing"),
                    QStringLiteral("%1 sent from the form whose own %2 a read had found stored").arg(s->what, own->what));
    // 1. Every earlier write open, or found stored and unacknowledged, is named as it stands.
    for (const Request &o : w.requests) {
        if (o.id == id || o.sentAt > s->sentAt || !isUnresolved(o))
            continue;
        // Known not stored as it went (told the moment the question is gone): a resend is what was meant.
        if (isNeverStored(o) && foundBy(o, s->sentAt, Tell::notSaved, true))
            continue;
        out.unresolved << o.id;
        const QString state = o.heard == Request::Heard::nothing ? QStringLiteral("out")
                              : o.heard == Request::Heard::ok    ? QStringLiteral("answered as stored, the user never told")
                                                                 : QStringLiteral("lost");
        if (!out.confirmed || !names(out.confirmed->text, o, false))
            return fail(QStringLiteral("one payment, one record"),
                        QStringLiteral("%1 sent while %2 is %3, on %4")
                            .arg(s->what, o.what, state,
                                 out.confirmed ? QStringLiteral("\"%1\"").arg(out.confirmed->text) : QStringLiteral("no question")));
        // Stored as the program knows: the question names it so.
        if (o.heard == Request::Heard::ok && !names(out.confirmed->text, o, true))
            return fail(QStringLiteral("one payment, one record"),
                        QStringLiteral("%1 sent on \"%2\", though %3 was answered as stored").arg(s->what, out.confirmed->text, o.what));
        if (const std::optional<int> read = foundBy(o, s->sentAt, Tell::saved)) {
            if (out.confirmed->askedAt < w.reads[*read].endedAt || !names(out.confirmed->text, o, true))
                return fail(QStringLiteral("one payment, one record"),
                            QStringLiteral("%1 sent on \"%2\", though a read had found %3 stored")
                                .arg(s->what, out.confirmed->text, o.what));
        }
    }
    m_sends << out;
}

void Judge::delivered(int id) {
    const ListRead &read = w.reads[id];
    const View view = viewOf(read);
    // What this read lets the program tell stored, before it says anything of it.
    for (const Request &r : w.requests) {
        if (!m_found.contains(r.id) && r.sent.day() == read.day && tell(r, view) == Tell::saved)
            m_found.insert(r.id, id);
    }
    // A send while this read ran, which finds an earlier write stored that the send did not name so.
    for (const Send &s : m_sends) {
        const Request &sent = w.requests[s.request];
        // (A form waits for its own reads; another form's it does not know of.)
        if (sent.form != read.by || sent.sentAt < read.beganAt || sent.sentAt > read.endedAt)
            continue;
        for (int o : s.unresolved) {
            const Request &earlier = w.requests[o];
            const Record *x = earlier.isStored() ? w.record(earlier.record) : nullptr;
            if (!x || x->storedAt > sent.sentAt || earlier.sent.day() != read.day)
                continue;
            if (tell(earlier, view) == Tell::saved && !(s.confirmed && names(s.confirmed->text, earlier, true)))
                return fail(QStringLiteral("one payment, one record"),
                            QStringLiteral("%1 sent while a read that finds %2 stored ran").arg(sent.what, earlier.what));
        }
    }
}

void Judge::settled(bool withForm, const QString &warningText, const QString &operatorKnown) {
    if (violation)
        return;
    const QList<const Request *> offer = offered(warningText);
    for (const Request &r : w.requests) {
        if (r.heard != Request::Heard::lost || !isOpen(r))
            continue;
        const Tell t = tellAnyWay(r, viewNow(operatorKnown));
        if (t != Tell::no)
            return fail(QStringLiteral("it settles"), QStringLiteral("%1 stays untold, though the list tells it %2")
                                                          .arg(r.what, t == Tell::saved ? QStringLiteral("stored")
                                                                                        : QStringLiteral("not stored")));
        if (withForm && !offer.contains(&r))
            return fail(QStringLiteral("it settles"),
                        QStringLiteral("%1 cannot be told, and nothing offers to end it").arg(r.what));
    }
}

}  // namespace moneysim
