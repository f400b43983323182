/*
 * Draws the app's outline icons as vector strokes, without image files. A widget holds a kind, a
 * size and an optional colour callback; the setters change the first two and get it redrawn. The
 * paint event works out the colour at that moment and hands everything to the static painting
 * routine, which needs no widget, so other code can draw the same icon into any box. Each picture
 * is laid out on one 24-unit grid and shares one pen, set up before the switch.
 */
#include "widgets/line_icon.h"

#include <QPainter>
#include <QPainterPath>

// `color` may be empty: the paint event then uses the palette's window text colour.
LineIcon::LineIcon(Kind kind, int size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_size(size), m_color(std::move(color)) {
    // A fixed size keeps a layout from stretching the icon's box.
    setFixedSize(size, size);
    // Presses pass through to the widget beneath, so an icon laid on a button does not swallow its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The box is the same for every kind, so a repaint is enough and no layout has to run again.
void LineIcon::setKind(Kind kind) {
    if (m_kind == kind)
        return;
    m_kind = kind;
    update();
}

// The new size is stored before it is applied, because the layout that setFixedSize sets off may
// ask sizeHint, which reads `m_size`. The resize itself brings the repaint.
void LineIcon::setIconSize(int size) {
    if (m_size == size)
        return;
    m_size = size;
    setFixedSize(size, size);
}

void LineIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The colour is asked for at each paint and not kept, so after a theme change a plain repaint
    // shows the new one.
    paint(&p, QRectF(rect()), m_kind, m_color ? m_color(this) : palette().color(QPalette::WindowText));
}

// Drawn on a 24-unit grid scaled into the box.
void LineIcon::paint(QPainter *p, const QRectF &box, Kind kind, const QColor &color) {
    // Paired with the restore at the end: the cases may change pen, brush and transform freely,
    // and the caller's painter comes back as it was. A case must therefore leave by break, never
    // by return.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale, so the icon is never distorted. A box of 48 by 24 gives a
    // scale of 1 and a shift of 24 - 12 = 12 to the right, which centres the drawing.
    const qreal s = qMin(box.width(), box.height()) / 24.0;
    p->translate(box.center().x() - 12 * s, box.center().y() - 12 * s);
    p->scale(s, s);
    // The width is in grid units and scales with the box: 2 pixels in a box of 24, 3 in one of 36.
    // The round cap is also what turns a drawPoint into a round dot, as in the info and warning
    // icons.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    // Closed shapes stay hollow unless their case sets a brush.
    p->setBrush(Qt::NoBrush);
    // There is no default branch, so a kind added without a case here draws nothing.
    switch (kind) {
    case Kind::phone:
        p->drawRoundedRect(QRectF(7, 2.5, 10, 19), 2.5, 2.5);
        p->drawLine(QPointF(10.5, 18), QPointF(13.5, 18));
        break;
    case Kind::lock:
        p->drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock, so 0 to
        // 180 * 16 is the upper half of the ellipse. Its ends lie at half the rectangle's height,
        // here y = 10, and the two short lines below carry the shackle on to the body at 10.5.
        p->drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        p->drawLine(QPointF(8, 10), QPointF(8, 10.5));
        p->drawLine(QPointF(16, 10), QPointF(16, 10.5));
        p->drawLine(QPointF(12, 14.5), QPointF(12, 17));
        break;
    case Kind::mail:
        p->drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p->drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 13), QPointF(20.5, 7)}));
        break;
    case Kind::eye:
    // The braces are needed: a local object with a constructor may not be jumped over by the later
    // case labels.
    case Kind::eyeOff: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        // A quadratic curve goes only halfway towards its control point: the upper lid peaks at
        // (12 + 2.5) / 2 = 7.25 and the lower one reaches 16.75.
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p->drawPath(eye);
        p->drawEllipse(QPointF(12, 12), 3, 3);
        if (kind == Kind::eyeOff)
            p->drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    }
    case Kind::person:
    // With the padlock, the figure moves 2 units left to make room for it: the head's centre goes
    // from 12 to 10 and the shoulders' left edge from 4 to 2.
    case Kind::personLock:
        p->drawEllipse(QPointF(kind == Kind::person ? 12 : 10, 7.5), 4, 4);
        // The rectangle runs down to 27, past the grid, but only its upper half is drawn, so the
        // shoulders end at y = 20.
        p->drawArc(QRectF(kind == Kind::person ? 4 : 2, 13, 16, 14), 0, 180 * 16);
        if (kind == Kind::personLock) {
            p->drawRoundedRect(QRectF(15, 14.5, 7, 6), 1, 1);
            p->drawArc(QRectF(16.5, 11, 4, 6), 0, 180 * 16);
        }
        break;
    case Kind::shop:
        p->drawPolyline(QPolygonF({QPointF(3, 9), QPointF(5, 3.5), QPointF(19, 3.5), QPointF(21, 9)}));
        p->drawLine(QPointF(3, 9), QPointF(21, 9));
        p->drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(4.5, 20.5), QPointF(19.5, 20.5), QPointF(19.5, 9)}));
        p->drawRect(QRectF(9.5, 14, 5, 6.5));
        break;
    case Kind::bag:
        p->drawRoundedRect(QRectF(4, 8, 16, 13), 2, 2);
        // The handle ends at y = 7.5, and the round caps bridge the half unit to the bag's top
        // edge at 8.
        p->drawArc(QRectF(8, 3, 8, 9), 0, 180 * 16);
        break;
    case Kind::forward:
        p->drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case Kind::outward:
        p->drawLine(QPointF(7, 17), QPointF(17, 7));
        // The corner of the arrowhead is the end point of the shaft, so the two must move
        // together.
        p->drawPolyline(QPolygonF({QPointF(9, 7), QPointF(17, 7), QPointF(17, 15)}));
        break;
    case Kind::trendUp:
        p->drawPolyline(QPolygonF({QPointF(3, 17), QPointF(9, 11), QPointF(13, 15), QPointF(21, 7)}));
        p->drawPolyline(QPolygonF({QPointF(15, 7), QPointF(21, 7), QPointF(21, 13)}));
        break;
    case Kind::check:
        p->drawEllipse(QPointF(12, 12), 9, 9);
        p->drawPolyline(QPolygonF({QPointF(7.5, 12), QPointF(10.5, 15), QPointF(16.5, 9)}));
        break;
    case Kind::piggyBank:
        p->drawEllipse(QRectF(4, 7, 15, 12));
        // At x = 8 and x = 15 the body's outline lies at about y = 18.3, so legs that start at 18
        // join it without a gap.
        p->drawLine(QPointF(8, 18), QPointF(8, 21));
        p->drawLine(QPointF(15, 18), QPointF(15, 21));
        p->drawLine(QPointF(19, 12), QPointF(21.5, 12));
        p->drawLine(QPointF(10, 9.5), QPointF(14, 9.5));
        p->drawEllipse(QPointF(12, 4), 1.5, 1.5);
        break;
    case Kind::bill:
        // The foot zigzags between 21 and 19.5. drawPolyline does not close its shape, so the
        // first point is repeated at the end.
        p->drawPolyline(QPolygonF({QPointF(5, 21), QPointF(5, 3), QPointF(19, 3), QPointF(19, 21), QPointF(16.5, 19.5),
                                   QPointF(14, 21), QPointF(12, 19.5), QPointF(10, 21), QPointF(7.5, 19.5),
                                   QPointF(5, 21)}));
        p->drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p->drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p->drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    case Kind::people:
        p->drawEllipse(QPointF(9, 8), 3.5, 3.5);
        p->drawArc(QRectF(2.5, 14, 13, 12), 0, 180 * 16);
        // Only the right half of the second head is drawn, from -90 degrees through 180, and below
        // it only the right quarter of the shoulders, so this person seems to stand behind the
        // first.
        p->drawArc(QRectF(13.5, 4.5, 6, 7), -90 * 16, 180 * 16);
        p->drawArc(QRectF(14, 14, 8, 12), 0, 90 * 16);
        break;
    case Kind::box:
        // drawPolygon joins the last point to the first by itself, so no point is repeated here.
        p->drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(20.5, 7), QPointF(20.5, 17), QPointF(12, 21.5),
                                  QPointF(3.5, 17), QPointF(3.5, 7)}));
        // The inner edges meet at (12, 11.5), which makes the hexagon read as a cube; the upright
        // line below starts from the same point.
        p->drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 11.5), QPointF(20.5, 7)}));
        p->drawLine(QPointF(12, 11.5), QPointF(12, 21.5));
        break;
    case Kind::calendar:
        p->drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p->drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p->drawLine(QPointF(8, 3), QPointF(8, 7));
        p->drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    case Kind::grid:
        // The squares are 3 units apart, and the pen takes 1 unit from each side, which leaves a
        // visible gap of 1.
        p->drawRoundedRect(QRectF(3.5, 3.5, 7, 7), 1.5, 1.5);
        p->drawRoundedRect(QRectF(13.5, 3.5, 7, 7), 1.5, 1.5);
        p->drawRoundedRect(QRectF(3.5, 13.5, 7, 7), 1.5, 1.5);
        p->drawRoundedRect(QRectF(13.5, 13.5, 7, 7), 1.5, 1.5);
        break;
    case Kind::editNote:
        // The sheet is left open at its upper right corner, where the pencil lies.
        p->drawPolyline(QPolygonF({QPointF(13, 4), QPointF(5, 4), QPointF(5, 20), QPointF(19, 20), QPointF(19, 12)}));
        p->drawLine(QPointF(8, 9), QPointF(12, 9));
        p->drawLine(QPointF(8, 13), QPointF(11, 13));
        p->drawPolyline(QPolygonF({QPointF(11, 15), QPointF(11.5, 12), QPointF(19, 4.5), QPointF(21, 6.5),
                                   QPointF(13.5, 14), QPointF(11, 15)}));
        break;
    case Kind::plus:
        p->drawLine(QPointF(12, 4), QPointF(12, 20));
        p->drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Kind::search:
    case Kind::searchOff:
        p->drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The handle starts just outside the lens: on the diagonal the circle reaches 10.5 + 6.5 *
        // 0.707, about 15.1.
        p->drawLine(QPointF(15.2, 15.2), QPointF(20.5, 20.5));
        if (kind == Kind::searchOff) p->drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Kind::personAdd:
        p->drawEllipse(QPointF(10, 7.5), 4, 4);
        p->drawArc(QRectF(2, 13, 16, 14), 0, 180 * 16);
        p->drawLine(QPointF(19, 8), QPointF(19, 14));
        p->drawLine(QPointF(16, 11), QPointF(22, 11));
        break;
    case Kind::ruler:
        p->drawRoundedRect(QRectF(2.5, 7.5, 19, 9), 1.5, 1.5);
        // The second and fourth marks are the long ones. Comparing reals with == holds here
        // because `x` takes its values from the same literals.
        for (qreal x : {6.5, 10.5, 14.5, 18.5}) p->drawLine(QPointF(x, 7.5), QPointF(x, x == 10.5 || x == 18.5 ? 12.5 : 11));
        break;
    case Kind::close:
        p->drawLine(QPointF(6, 6), QPointF(18, 18));
        p->drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Kind::arrowDown:
        // A solid triangle without an outline: the pen would make it 1 unit larger on every side.
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawPolygon(QPolygonF({QPointF(7, 10), QPointF(17, 10), QPointF(12, 15)}));
        break;
    case Kind::book:
        p->drawPolyline(QPolygonF({QPointF(12, 6), QPointF(12, 20)}));
        p->drawPolyline(QPolygonF({QPointF(12, 6), QPointF(8, 4.5), QPointF(3, 4.5), QPointF(3, 18.5),
                                   QPointF(8, 18.5), QPointF(12, 20), QPointF(16, 18.5), QPointF(21, 18.5),
                                   QPointF(21, 4.5), QPointF(16, 4.5), QPointF(12, 6)}));
        break;
    case Kind::badge:
        p->drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p->drawEllipse(QPointF(9, 12), 2.2, 2.2);
        p->drawArc(QRectF(5.5, 15, 7, 6), 0, 180 * 16);
        p->drawLine(QPointF(14.5, 11), QPointF(18, 11));
        p->drawLine(QPointF(14.5, 15), QPointF(18, 15));
        p->drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        break;
    case Kind::key:
        p->drawEllipse(QPointF(8, 12), 4.5, 4.5);
        p->drawLine(QPointF(12.5, 12), QPointF(21, 12));
        p->drawLine(QPointF(18, 12), QPointF(18, 15.5));
        p->drawLine(QPointF(21, 12), QPointF(21, 15));
        break;
    case Kind::darkMode: {
        QPainterPath moon;
        moon.moveTo(19.5, 14.5);
        // Unlike drawArc, a path's arcTo takes whole degrees. A negative sweep runs clockwise:
        // from -20 degrees round the bottom, left and top to 40 degrees, near (18.5, 6.5), from
        // where the curve below cuts the inner edge of the crescent back to the start.
        moon.arcTo(QRectF(3.5, 3.5, 17, 17), -20, -300);
        moon.quadTo(9, 15, 19.5, 14.5);
        p->drawPath(moon);
        break;
    }
    case Kind::textSize:
        p->drawPolyline(QPolygonF({QPointF(3, 6), QPointF(3, 4.5), QPointF(14, 4.5), QPointF(14, 6)}));
        p->drawLine(QPointF(8.5, 4.5), QPointF(8.5, 19.5));
        p->drawPolyline(QPolygonF({QPointF(13, 11.5), QPointF(13, 10.5), QPointF(21, 10.5), QPointF(21, 11.5)}));
        p->drawLine(QPointF(17, 10.5), QPointF(17, 19.5));
        break;
    case Kind::wallet:
        p->drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
        p->drawPolyline(QPolygonF({QPointF(5, 6), QPointF(16, 3), QPointF(17, 6)}));
        p->drawRoundedRect(QRectF(14, 11, 7, 5), 1.5, 1.5);
        break;
    case Kind::info:
        p->drawEllipse(QPointF(12, 12), 9, 9);
        p->drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p->drawPoint(QPointF(12, 7.5));
        break;
    case Kind::refresh: {
        // The arc covers 60 to 340 degrees and leaves a gap of 80 on the right; the arrowhead sits
        // at its 60-degree end, so the two change together.
        p->drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
        p->drawPolyline(QPolygonF({QPointF(15.5, 3), QPointF(16.5, 6.3), QPointF(13, 7.3)}));
        break;
    }
    case Kind::warning:
        p->drawPolygon(QPolygonF({QPointF(12, 3), QPointF(21.5, 20), QPointF(2.5, 20)}));
        p->drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p->drawPoint(QPointF(12, 17));
        break;
    case Kind::trash:
        p->drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
        p->drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6)}));
        p->drawPolyline(QPolygonF({QPointF(5.5, 6), QPointF(6.5, 20.5), QPointF(17.5, 20.5), QPointF(18.5, 6)}));
        p->drawLine(QPointF(10, 10), QPointF(10, 17));
        p->drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Kind::cloudUpload: {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // arcTo draws a line from the current point to where its arc starts, which links the three
        // bumps into one outline. They run clockwise, left to right, and the path stays open along
        // the bottom, where the arrow's shaft passes through.
        cloud.arcTo(QRectF(2, 10, 9, 9), 270, -180);
        cloud.arcTo(QRectF(6, 4, 12, 12), 160, -150);
        cloud.arcTo(QRectF(14, 10, 8, 9), 90, -180);
        p->drawPath(cloud);
        p->drawLine(QPointF(12, 11), QPointF(12, 20.5));
        p->drawPolyline(QPolygonF({QPointF(9, 14), QPointF(12, 11), QPointF(15, 14)}));
        break;
    }
    case Kind::support:
        // The headband ends at y = 11.5, inside the ear cups, which begin at 11.
        p->drawArc(QRectF(4, 3.5, 16, 16), 0, 180 * 16);
        p->drawRoundedRect(QRectF(3, 11, 4, 7), 1.5, 1.5);
        p->drawRoundedRect(QRectF(17, 11, 4, 7), 1.5, 1.5);
        p->drawPolyline(QPolygonF({QPointF(19, 18), QPointF(19, 20), QPointF(13.5, 20.5)}));
        break;
    case Kind::receipt:
        // A long slip with a torn foot and three lines.
        p->drawPolyline(QPolygonF({QPointF(5.5, 21), QPointF(5.5, 3), QPointF(18.5, 3), QPointF(18.5, 21),
                                   QPointF(16.3, 19.5), QPointF(14.2, 21), QPointF(12, 19.5), QPointF(9.8, 21),
                                   QPointF(7.7, 19.5), QPointF(5.5, 21)}));
        // The last line is the short one, ending at 12.5 where the others end at 15.
        for (qreal y : {7.5, 11.0, 14.5}) p->drawLine(QPointF(9, y), QPointF(y == 14.5 ? 12.5 : 15, y));
        break;
    case Kind::truck:
        p->drawRect(QRectF(2.5, 6, 11.5, 10));
        p->drawPolyline(QPolygonF({QPointF(14, 9), QPointF(18, 9), QPointF(21.5, 12.5), QPointF(21.5, 16), QPointF(14, 16)}));
        // The wheels are filled; the body is drawn before the brush is set and so stays hollow.
        p->setBrush(color);
        p->drawEllipse(QPointF(7, 18), 1.8, 1.8);
        p->drawEllipse(QPointF(17.5, 18), 1.8, 1.8);
        break;
    case Kind::outbox:
        p->drawPolyline(QPolygonF({QPointF(3, 13), QPointF(3, 20.5), QPointF(21, 20.5), QPointF(21, 13)}));
        // The lip of the tray has the same points as in the inbox icon, so the two look like a
        // pair; change both together.
        p->drawPolyline(QPolygonF({QPointF(3, 13), QPointF(8, 13), QPointF(9.5, 16), QPointF(14.5, 16), QPointF(16, 13),
                                   QPointF(21, 13)}));
        p->drawLine(QPointF(12, 12), QPointF(12, 3));
        p->drawPolyline(QPolygonF({QPointF(8.5, 6.5), QPointF(12, 3), QPointF(15.5, 6.5)}));
        break;
    case Kind::inbox:
        p->drawPolygon(QPolygonF({QPointF(6.5, 4.5), QPointF(17.5, 4.5), QPointF(21, 13), QPointF(21, 19.5),
                                  QPointF(3, 19.5), QPointF(3, 13)}));
        p->drawPolyline(QPolygonF({QPointF(3, 13), QPointF(8, 13), QPointF(9.5, 16), QPointF(14.5, 16), QPointF(16, 13),
                                   QPointF(21, 13)}));
        break;
    case Kind::bank:
        p->drawPolygon(QPolygonF({QPointF(3, 9), QPointF(12, 3.5), QPointF(21, 9)}));
        for (qreal x : {6.0, 10.0, 14.0, 18.0}) p->drawLine(QPointF(x, 11.5), QPointF(x, 17));
        p->drawLine(QPointF(3, 20), QPointF(21, 20));
        break;
    case Kind::exchange:
        p->drawLine(QPointF(4, 8), QPointF(19, 8));
        p->drawPolyline(QPolygonF({QPointF(15.5, 4.5), QPointF(19, 8), QPointF(15.5, 11.5)}));
        p->drawLine(QPointF(20, 16), QPointF(5, 16));
        p->drawPolyline(QPolygonF({QPointF(8.5, 12.5), QPointF(5, 16), QPointF(8.5, 19.5)}));
        break;
    case Kind::history:
        // Sweeps clockwise from 200 degrees over the top and round to 250, leaving a gap of 50
        // degrees at the lower left.
        p->drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -310 * 16);
        p->drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(4.3, 12.2), QPointF(7.8, 10.3)}));
        p->drawPolyline(QPolygonF({QPointF(12, 7.5), QPointF(12, 12), QPointF(15, 14)}));
        break;
    case Kind::lineChart:
        p->drawPolyline(QPolygonF({QPointF(3, 3), QPointF(3, 21), QPointF(21, 21)}));
        p->drawPolyline(QPolygonF({QPointF(6.5, 16), QPointF(10.5, 11), QPointF(14, 14), QPointF(20, 6.5)}));
        break;
    case Kind::barChart:
        p->drawLine(QPointF(3, 21), QPointF(21, 21));
        // Each bar's top and height add up to 18.5, so that the bars stand level above the axis:
        // 12 + 6.5, 5 + 13.5, 9 + 9.5. A change to one number needs the other changed too.
        p->drawRect(QRectF(5, 12, 3.5, 6.5));
        p->drawRect(QRectF(10.5, 5, 3.5, 13.5));
        p->drawRect(QRectF(16, 9, 3.5, 9.5));
        break;
    case Kind::pieChart:
        // Three quarters of the pie, with the upper right quarter left out. That slice is drawn
        // last, from the same circle moved 2 units right and 2 up, so it looks pulled out.
        p->drawArc(QRectF(3, 4, 17, 17), 90 * 16, 270 * 16);
        p->drawLine(QPointF(11.5, 12.5), QPointF(11.5, 4));
        p->drawLine(QPointF(11.5, 12.5), QPointF(20, 12.5));
        p->drawPie(QRectF(5, 2, 17, 17), 0, 90 * 16);
        break;
    case Kind::printer:
        p->drawPolyline(QPolygonF({QPointF(7, 9), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 9)}));
        p->drawRoundedRect(QRectF(3, 9, 18, 8.5), 2, 2);
        p->drawRect(QRectF(7, 14, 10, 7));
        p->drawLine(QPointF(9.5, 17.5), QPointF(14.5, 17.5));
        break;
    case Kind::sms: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
        p->drawPath(bubble);
        p->drawPolyline(QPolygonF({QPointF(8, 17), QPointF(7, 21), QPointF(12, 17)}));
        // Set only after the bubble and its tail are drawn, so that just the three dots are
        // filled.
        p->setBrush(color);
        for (qreal x : {8.0, 12.0, 16.0}) p->drawEllipse(QPointF(x, 10.5), 1.1, 1.1);
        break;
    }
    case Kind::lightbulb:
        // The arc runs from -30 to 210 degrees and leaves the bulb open at the bottom, above the
        // neck.
        p->drawArc(QRectF(5.5, 2.5, 13, 13), -30 * 16, 240 * 16);
        p->drawPolyline(QPolygonF({QPointF(7.4, 13.3), QPointF(9, 16.5), QPointF(15, 16.5), QPointF(16.6, 13.3)}));
        p->drawLine(QPointF(9.5, 19), QPointF(14.5, 19));
        p->drawLine(QPointF(10.5, 21.3), QPointF(13.5, 21.3));
        break;
    case Kind::shield: {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        // The two sides mirror each other about x = 12: the x values of matching points add up to
        // 24, as 20 with 4 and 17 with 7.
        shield.cubicTo(20, 13, 17, 18.5, 12, 21.5);
        shield.cubicTo(7, 18.5, 4, 13, 4, 5.5);
        shield.closeSubpath();
        p->drawPath(shield);
        p->drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}));
        break;
    }
    }
    p->restore();
}
