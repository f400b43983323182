/*
 * Draws a 270 degree arc that a timer turns while the widget is shown; showEvent starts the timer
 * and hideEvent stops it.
 */
#include "widgets/kit_spinner.h"

#include <QPainter>

#include "widgets/kit_theme.h"

KitSpinner::KitSpinner(int size, qreal lineWidth, QWidget *parent) : QWidget(parent), m_size(size), m_line(lineWidth) {
    setFixedSize(size, size);
}

void KitSpinner::paintArc(QPainter *p, const QRectF &box, qreal lineWidth, const QColor &color, int phase) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap);
    p->setPen(pen);
    // Inset by half the pen, so the stroke stays inside the box.
    const QRectF r = box.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    // Angles are in sixteenths of a degree and negative ones run clockwise. A phase is 12 degrees,
    // so 30 phases close the circle without a jump.
    p->drawArc(r, -phase * 16 * 12, 270 * 16);
    p->restore();
}

void KitSpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintArc(&p, QRectF(rect()), m_line, m_color.value_or(KitTheme::current().primary), m_phase);
}

void KitSpinner::timerEvent(QTimerEvent *) {
    m_phase = (m_phase + 1) % 30;
    update();
}

void KitSpinner::showEvent(QShowEvent *) {
    if (!m_timer) m_timer = startTimer(33);
}

void KitSpinner::hideEvent(QHideEvent *) {
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}
