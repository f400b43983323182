#include "widgets/tap_area.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

void TapArea::tapped() {
    if (m_onTap)
        m_onTap();
}

void TapArea::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_down = true;
    update();
    e->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent *e) {
    const bool wasDown = m_down;
    m_down = false;
    update();
    e->accept();
    if (wasDown && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        tapped();
}

void TapArea::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        tapped();
        return;
    }
    QWidget::keyPressEvent(e);
}
