#include "widgets/tap_area.h"

#include <QPainter>

#include "widgets/focus_ring.h"
#include "widgets/kit_theme.h"
#include "widgets/stored_callback.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

bool TapArea::event(QEvent *e) {
    const bool handled = QWidget::event(e);
    // Over whatever the subclass painted.
    if (e->type() == QEvent::Paint && FocusRing::shown(this)) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(KitTheme::current().primary, 1.5));
        p.setBrush(Qt::NoBrush);
        const QRectF ring = focusRingRect().adjusted(1, 1, -1, -1);
        const qreal r = qMin<qreal>(12, qMin(ring.width(), ring.height()) / 2.0);
        p.drawRoundedRect(ring, r, r);
    }
    return handled;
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
