#pragma once

class QWidget;

// Keeps the control the keys are on in sight. A control Tab reaches, and the focused control once
// a resize or relayout of it or of anything around it has settled, is brought whole into view in
// every scroll area that holds it, innermost first, up to 16 px clear of the view's edges; one
// already whole in view stays where it is, one larger than the view fills it (a text field shows
// its caret). A scroll the user makes himself (wheel, scroll bar) is left as it is: only a change
// of size brings the field back. The focus, caret and selection are not touched.
namespace FocusInView {

// Brings `w` into view in every scroll area that holds it now.
void bring(QWidget *w);
// Brings `part` of `w` (in `w`'s coordinates) into view the same way, without a caret, also in a
// view that scrolls its painted items by the pixel (a card list) when `w` is or lies in its
// viewport: what a spotlight points at.
void bringPart(QWidget *w, const QRect &part);
// Brings the focused widget into view after the layouts under way have run (one pass for any
// number of calls meanwhile): its form was laid out or built again.
void afterLayout();
// `resized` got a new size: when it is the focused widget or holds it, afterLayout().
void noteResize(QWidget *resized);

}  // namespace FocusInView

// A scroll view that paints its own items and puts an editor on the current one (a grid): it
// scrolls that item into view itself. Implemented by the view (the QAbstractScrollArea).
class RevealsFocus {
public:
    virtual void revealFocus() = 0;

protected:
    ~RevealsFocus() = default;
};
