#pragma once

#include <QWidget>

namespace FocusRing {

// Whether `w` should draw its focus ring: it has the focus and the keyboard brought it there
// (a mouse click gives focus without a ring).
inline bool shown(const QWidget *w) {
    return w && w->hasFocus() && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

}  // namespace FocusRing
