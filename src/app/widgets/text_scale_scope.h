#pragma once

class QAbstractScrollArea;
class QWidget;

// The text scale of a subtree of widgets. A scope root carries the scale; widgets that opt in
// (`setBasePixelSize`) take base size × the scale of their nearest scope, and follow when the
// root's scale changes.
namespace TextScaleScope {

// Makes `root` a scope with `scale` and re-sizes every opted-in widget inside it (widgets under
// a nested scope keep theirs).
void setScale(QWidget *root, double scale);
// Re-applies the root's scale, e.g. after widgets were added under it.
void refresh(QWidget *root);
// The scale of the nearest scope above `w` (itself included); 1.0 outside any scope.
double of(const QWidget *w);

// Opts `w` in: its font (or a KitText's pixel size) becomes `px` × the scope's scale.
void setBasePixelSize(QWidget *w, double px);
// Opts in every KitText of `root` (itself included) that has not opted in, at its present size
// as its base; the next scale of their scope applies to them.
void adoptTexts(QWidget *root);

// Lets the page's own background show through a scroll area that the app's style would fill.
void makeTransparent(QAbstractScrollArea *area);

}  // namespace TextScaleScope
