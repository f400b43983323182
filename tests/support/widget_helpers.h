#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

#include "support/patient_waits.h"

class BaseDialog;
class Navigator;
class QAbstractItemView;
class QWidget;
class StatisticSpreadsheetView;

// Puts `w` at the top of a new window of the given logical size (the caller owns the window).
QWidget *windowOf(const QSize &size, QWidget *w);

// Saves a grab of `w` as <name>.png into $MIROLTA_SHOTS_DIR; does nothing when it is not set.
void saveShot(QWidget *w, const QString &name);

// Types `text` into `w` a character at a time as key events, Chinese included (QTest::keyClicks
// takes ASCII only).
void typeText(QWidget *w, const QString &text);

// Runs the event loop for `ms` milliseconds (animations, queued layouts, post-paint steps).
void pumpEvents(int ms);

// Lets queued replies, zero-delay tasks and short animations run (QTest::qWait, which also
// deletes deferred objects).
void settle(int ms = 40);

// Processes events until `done` holds (false after `timeoutMs`). Unlike QTest's waits it never
// deletes deferred objects ahead of the queued calls posted before them, so a coroutine that
// waits on a closing layer or route resumes before the object goes.
bool waitPlain(const std::function<bool()> &done, int timeoutMs = kPatientWaitMs);

// Waits until `w` has been painted `rounds` more times and the after-paint work queued for each
// of those paints has run (a page that fills its inputs after its first paint, and again after the
// next, takes 2); false when `w` goes or is never painted within `timeoutMs` per round.
bool waitForPaints(QWidget *w, int rounds = 1, int timeoutMs = kPatientWaitMs);

// Waits (up to 2 s) until the dialogs and sheets of `window` have finished closing, so nothing
// that waits on them is left hanging when the window goes.
void settleLayers(QWidget *window);

// Fills `window` (resized to `size`) with a navigator whose first route, `homeRoute`, shows `home`
// (a "home" label when none is given); pages under test are pushed on it.
Navigator *navigatorIn(QWidget *window, const QSize &size, QWidget *home = nullptr,
                       const QString &homeRoute = QStringLiteral("/home_page"));

// A new window of `size` in `window`, a navigator over a "home" label in it (`nav`), and `page`
// pushed at `route` without a transition; shows the window and waits until it is exposed (false
// when it never is).
bool showOnNavigator(std::unique_ptr<QWidget> &window, Navigator *&nav, const QSize &size, QWidget *page,
                     const QString &route, bool opaque = true);

// The dialog of the top layer of `window`'s overlay host; null when there is none or it is closing.
BaseDialog *topDialog(QWidget *window);

// The largest difference of one colour channel between two pictures of one size (alpha left
// out): antialiased edges drawn two ways may round a level or a few apart.
int largestChannelDifference(const QImage &a, const QImage &b);

// A picture's ground: its commonest colour.
QColor commonestColor(const QImage &img);

// Whether `w` shows whole: visible, not empty, and no ancestor (a scroll area's viewport, the
// window) cuts any of it off.
bool whollyInView(const QWidget *w);

// How many of the first `records` rows of a list, or of a report table's rows, show whole: inside
// the viewport, and the viewport inside its window.
int recordsWhollyInView(const QAbstractItemView *list, int records);
int recordsWhollyInView(const StatisticSpreadsheetView *table);
