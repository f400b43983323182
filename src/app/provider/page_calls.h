#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

#include "state/liveness_token.h"

// Deferred work of a page that reads the signed-in account's holders (forms, the record tab,
// the batch grid, pickers). It runs only while the page lives and no per-account reset came in
// between: a reset frees the inputs and drafts such work would read, and the page is about to go.
namespace PageCalls {

// Alive until the next per-account reset of the installed container (always alive without one).
LivenessToken accountToken();
// Ties `page` (and what lies inside it) to the account signed in now; a page's constructor calls
// it. Work queued later for the page runs only while that account lasts, also when it was queued
// during or after the reset (a reset's own notifications queue work too). A page never tied is
// tied on its first queued call.
void tieToAccount(QObject *page);

// `fn` behind both checks, for a caller that queues it its own way.
std::function<void()> bound(QObject *page, std::function<void()> fn);
// On the next event-loop turn.
void queued(QObject *page, std::function<void()> fn);
// After `ms` milliseconds.
void later(QObject *page, int ms, std::function<void()> fn);
// Right after the next paint of `page` (FrameCallback::afterPaint).
void afterPaint(QWidget *page, std::function<void()> fn);

}  // namespace PageCalls
