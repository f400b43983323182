#pragma once

// The money simulation's driver: the program side. It runs the real flow of a money form
// (MoneyWriteFlow) with the real pages' drafts, the real journal through its stored form and the
// real list pager, against the world, as steps a user, the service, other devices and the
// machine take; the judge looks on.

#include <QList>
#include <QString>

#include <optional>

#include "money/sim/sim_checks.h"

namespace moneysim {

enum class What {
    // the user
    type, note, usePrepay, pick, enter, confirm, takeBack, close, reopen, stack, restart, signOutIn, checked, wait,
    // the service
    answerOk, storeLose, loseNotStored, holdLate, lateStore, refuse, notSent, read, readFail, operatorOk, operatorFail,
    busy, free,
    // other devices
    otherAlike, otherSales, otherRecord, balanceUp, balanceDown, renameBuyer, renameOperator, deleteRecord, editSale, namesThen,
    reloadAccount, resetHolders,
    // the machine
    clockBack, clockForward,
};

struct Step {
    What what = What::wait;
    int arg = 0;
};

struct Options {
    // Print every step and what the program did.
    bool tracing = false;
    // A write left open when its form goes is followed without a form.
    bool watcher = true;
};

struct Outcome {
    std::optional<Violation> violation;
    QList<Step> steps;  // the steps that applied
};

// The form of seed `seed`: seed % 5 (repayment, prepayment, loan, draw, loan repayment).
MoneyWriteKind kindOf(quint64 seed);
QString stepText(const Step &s);
// "word" or "word:arg", blank-separated, as the named orders write them.
QList<Step> parseSteps(const QString &text);

// Runs `given` as written; or, without, `length` steps generated from the seed.
Outcome run(quint64 seed, const QList<Step> *given, int length, const Options &options = {});
// The promise broken and how, without the figures that differ between alike breaches.
QString signature(const Violation &v);
// The shortest sequence found that breaks the same promise, printed as a user would follow it.
QString report(quint64 seed, const Outcome &o, const Options &options = {});

}  // namespace moneysim
