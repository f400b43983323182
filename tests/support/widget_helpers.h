#pragma once

#include <QSize>
#include <QString>

class Navigator;
class QWidget;

// Puts `w` at the top of a new window of the given logical size (the caller owns the window).
QWidget *windowOf(const QSize &size, QWidget *w);

// Saves a grab of `w` as <name>.png into $MIROLTA_SHOTS_DIR; does nothing when it is not set.
void saveShot(QWidget *w, const QString &name);

// Saves a grab of `w` as <dir>/<name>.png and prints the path (the render programs).
void renderShot(QWidget *w, const QString &dir, const QString &name);

// Runs the event loop for `ms` milliseconds (animations, queued layouts, post-paint steps).
void pumpEvents(int ms);

// Fills `window` (resized to `size`) with a navigator whose first route shows `home`; pages under
// test are pushed on it.
Navigator *navigatorIn(QWidget *window, const QSize &size, QWidget *home);
