/*
 * Turns a tap into a request carrying the opposite of m_on, which itself changes only in setOn.
 */
#include "widgets/switch_control.h"

#include <QKeyEvent>

#include "widgets/stored_callback.h"

SwitchControl::SwitchControl(std::function<void(bool)> onToggle, QWidget *parent)
    : TapArea({}, parent), m_onToggle(std::move(onToggle)) {}

void SwitchControl::setOn(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void SwitchControl::tapped() { callStored(m_onToggle, !m_on); }

void SwitchControl::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Ignored, so Qt offers the key to the parent widget.
        e->ignore();
        return;
    }
    TapArea::keyPressEvent(e);
}
