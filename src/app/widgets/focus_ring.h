#pragma once

#include <QWidget>

namespace FocusRing {

// Whether `w` should draw its focus ring: it has the focus and the keyboard brought it there
// (a mouse click gives focus without a ring).
inline bool shown(const QWidget *w) {
    return w && w->hasFocus() && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// A press of the pointer on `w`: the rings of its window go until the keyboard moves the focus.
inline void pointerPressed(QWidget *w) {
    if (w && w->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        w->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        w->update();
    }
}

}  // namespace FocusRing
