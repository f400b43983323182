#pragma once

#include <QSize>
#include <QStringList>
#include <QWidget>

// Whether each control of a window is in reach as it shows now. A control is what a user presses
// or types into: a button or key, an input, a list, a switch, a chip or tile (what shows the
// pointing hand), or any other Tab stop. One that is hidden, has no size or is faded out wholly,
// and one under a modal entry of the window's layer stack (a page under a dialog, a sheet, a guide
// or a loading cover) does not count.
namespace ReachAudit {

// From this window size up (both ways) a form's main action, its primary button
// (EntityPrimaryButton), shows without scrolling.
inline constexpr QSize kFoldFrom{900, 500};

// One line for each control of `frame` (a window, or a panel shot on its own) out of reach: not
// whole inside the frame and inside every ancestor that clips it, unless a scroll area it lies in
// can bring it whole into view; and, once `frame` is at least kFoldFrom, a main action that needs
// a scroll to show whole. A line names the control, where it lies in `frame` and why:
// "StyledButton '0' at 24,460 92x40: outside FloatingCalculator",
// "StyledButton '保存' at 16,520 868x48: main action below the fold: cut by MyScrollView at bottom by 40 px".
QStringList reachFaults(QWidget *frame);

// Whether `w` counts as shown to a user of `frame`: not hidden, not of no size, not faded out
// wholly, not under a modal entry of the window's layer stack.
bool counts(const QWidget *w, const QWidget *frame);

// Why the part `part` (in `w`'s coordinates) of `w` is not whole in view in `frame`, or empty: the
// first of `w` and its ancestors whose rect cuts it, a scroll area's view (and a band beside it
// that scrolls along it, a sheet's header) only where no scroll brings it whole into view
// ("cut by FormActionFoot#formActionFoot at bottom by 40 px").
QString cutBy(const QWidget *w, const QRect &part, const QWidget *frame);

}  // namespace ReachAudit
