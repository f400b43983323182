#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

// The keyboard walk over what a window shows: Tab and Shift+Tab from where the focus is, round
// the controls of the entry on top, and what each control paints while it has the focus.
namespace FocusWalk {

struct Options {
    // A focused control's mark: pixels that change by at least `ratio` (WCAG contrast of the
    // pixel before and after), at least `strongPixels` of them or the control's perimeter when
    // that is shorter.
    double ratio = 3.0;
    int strongPixels = 120;
    // How far outside a control its mark may be drawn.
    int markMargin = 6;
    // How long a mark may take to appear once the focus is there.
    int markWaitMs = 5000;
    // Where a control without a mark leaves its two pictures for a look (none: nowhere).
    QString shotsDir;
};

struct Result {
    QStringList faults;
    QList<QPointer<QWidget>> cycle;  // the Tab order, from the first control
};

// Walks the window: Tab from the focus (or from nowhere) until it comes back to where it
// started, then Shift+Tab back the same way; checks every stop and that every control that takes
// clicks was among them.
Result walk(QWidget *window, const Options &options = {});

// The class of `w` as its code names it (its most derived class, one without Q_OBJECT too).
QString className(const QWidget *w);
// "Class objectName [text]" for messages.
QString describe(const QWidget *w);
// Buttons, inputs, lists, tiles: what reacts to a click.
bool takesClicks(const QWidget *w);
// The part of `w` that its ancestors leave in view, in window coordinates.
QRect shownRect(const QWidget *w);
// Another widget is on top of `w` at the middle of its shown part.
bool isCovered(const QWidget *w);
// Pixels of two pictures of one size whose colours differ by at least `ratio`; with `aAgain` (a
// second picture of `a`'s state), only pixels that are the same in both pictures of it.
int strongChanges(const QImage &a, const QImage &b, double ratio, const QImage *aAgain = nullptr);

}  // namespace FocusWalk
