/*
 * Brings left clicks and the Enter, Return and Space keys together in one virtual call, tapped(),
 * which runs the stored callback unless a subclass overrides it. Press and release share m_down,
 * and both they and a change of focus ask for a repaint.
 */
#include "widgets/tap_area.h"

#include "widgets/stored_callback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Half the shorter side, capped at 12: a 40 by 20 box gets 10, a 100 by 40 box gets 12.
qreal TapArea::focusRingRadius() const {
    const QRectF box = focusRingRect();
    return std::min<qreal>(12, std::min(box.width(), box.height()) / 2.0);
}

void TapArea::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    update();
}

void TapArea::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

void TapArea::tapped() {
    callStored(m_onTap);
}

void TapArea::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    FocusRing::pointerPressed(this);
    m_down = true;
    update();
    e->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent *e) {
    // Cleared before tapped() runs, so the callback sees isDown() false. Releasing another button
    // clears it too, which cancels the press.
    const bool wasDown = m_down;
    m_down = false;
    update();
    e->accept();
    if (wasDown && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        tapped();
}

void TapArea::keyPressEvent(QKeyEvent *e) {
    // A key passed up unhandled from a control inside it (a switch's Enter on its way to the form)
    // is no press of this area.
    const QWidget *focus = QApplication::focusWidget();
    const bool passedUp = focus && focus != this && isAncestorOf(focus);
    if (!passedUp && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        tapped();
        return;
    }
    QWidget::keyPressEvent(e);
}
