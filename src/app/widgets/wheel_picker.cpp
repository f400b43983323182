/*
 * Draws a column of text rows that turns like a wheel and settles with one row in the middle. The
 * state is a pair: m_index is the chosen row, and m_offset is the scroll position in pixels, at
 * rest m_index * m_rowHeight. Wheel steps, keys and the end of a drag or tap go through settleOn,
 * which clamps the target, starts the snap animation and emits currentIndexChanged if the index
 * differs. A drag moves only m_offset, so the index stays as it was until the button is released.
 */
#include "widgets/wheel_picker.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

WheelPicker::WheelPicker(QWidget *parent) : QWidget(parent), m_snap(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    m_snap->setDuration(160);
    m_snap->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_snap, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toReal()); });
}

// An empty list gives 0, since std::clamp must not get an upper bound of -1 below its lower bound.
int WheelPicker::clampIndex(int index) const {
    if (m_items.isEmpty()) return 0;
    return std::clamp(index, 0, int(m_items.size()) - 1);
}

// Keeps the index where the new list allows it: index 30 with 28 new items becomes 27. No signal
// tells of that change.
void WheelPicker::setItems(const QStringList &items) {
    m_items = items;
    m_snap->stop();
    m_dragging = false;
    m_index = clampIndex(m_index);
    setOffset(m_index * m_rowHeight);
    updateGeometry();
}

// Never emits. m_index holds the target at once, even while the animation is still bringing
// m_offset there.
void WheelPicker::setCurrentIndex(int index, bool animated) {
    index = clampIndex(index);
    m_index = index;
    m_snap->stop();
    if (!animated) {
        setOffset(index * m_rowHeight);
        return;
    }
    // Starting from the offset on screen lets a new target take over in mid-turn without a jump.
    m_snap->setStartValue(m_offset);
    m_snap->setEndValue(qreal(index * m_rowHeight));
    m_snap->start();
}

void WheelPicker::settleOn(int index, bool notify) {
    index = clampIndex(index);
    // Must be compared before setCurrentIndex overwrites m_index.
    const bool changed = index != m_index;
    setCurrentIndex(index, true);
    if (notify && changed) Q_EMIT currentIndexChanged(index);
}

void WheelPicker::setOffset(qreal offset) {
    m_offset = offset;
    update();
}

void WheelPicker::setRowHeight(int px) {
    // At least 1, because painting and release divide by the row height.
    m_rowHeight = std::max(1, px);
    setOffset(m_index * m_rowHeight);
    updateGeometry();
}

void WheelPicker::setTextPixelSize(qreal px) {
    m_textPx = px;
    update();
}

QSize WheelPicker::sizeHint() const { return QSize(60, m_rowHeight * 5); }
QSize WheelPicker::minimumSizeHint() const { return QSize(20, m_rowHeight); }

void WheelPicker::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const qreal mid = height() / 2.0;
    const QRectF band(0, mid - m_rowHeight / 2.0, width(), m_rowHeight);
    // The band is drawn by the sheet behind all columns; a column only adds its focus hint.
    if (hasFocus()) {
        p.setPen(QPen(KitMetrics::withAlpha(KitTheme::current().primary, 0.55), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(band.adjusted(2, 1, -2, -1), 6, 6);
    }
    if (m_items.isEmpty()) return;
    const QFont font = KitMetrics::font(m_textPx, 500);
    p.setFont(font);
    const QFontMetricsF fm(font);
    // Only rows near the view are drawn, with a spare one at each end. With height 200, rows of 40
    // and offset 400, mid is 100, so first is floor(7.5) - 1 = 6 and last is ceil(12.5) + 1 = 14.
    const int first = std::max(0, int(std::floor((m_offset - mid) / m_rowHeight)) - 1);
    const int last = std::min(int(m_items.size()) - 1, int(std::ceil((m_offset + mid) / m_rowHeight)) + 1);
    for (int i = first; i <= last; ++i) {
        const qreal centre = mid + i * m_rowHeight - m_offset;
        const qreal distance = std::abs(centre - mid) / std::max(1.0, mid);
        // Rows fade out towards the edges so the cut-off rows there do not show hard.
        const qreal fade = std::clamp(1.0 - distance * distance, 0.0, 1.0);
        // Judged by position, not by m_index, so the highlight passes from row to row during a
        // drag.
        const bool selected = std::abs(centre - mid) < m_rowHeight / 2.0;
        QColor c = selected ? pal.strongText : pal.bodyText;
        c.setAlphaF(selected ? 1.0 : fade * 0.85);
        p.setPen(c);
        const QRectF row(4, centre - m_rowHeight / 2.0, width() - 8, m_rowHeight);
        p.drawText(row, Qt::AlignCenter, fm.elidedText(m_items[i], Qt::ElideRight, row.width()));
    }
}

void WheelPicker::wheelEvent(QWheelEvent *e) {
    e->accept();
    // One notch (120) turns one row; smooth-scrolling devices add up until a notch is reached.
    m_wheelRemainder += e->angleDelta().y();
    // Division truncates towards zero, so both directions add up alike: three deltas of 50 make
    // 150, which is one step with 30 left over.
    const int steps = m_wheelRemainder / 120;
    if (steps == 0) return;
    m_wheelRemainder -= steps * 120;
    settleOn(m_index - steps, true);
}

void WheelPicker::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // A snap still running would keep changing the offset under the drag.
    m_snap->stop();
    m_dragging = true;
    m_dragStartY = e->position().y();
    m_dragStartOffset = m_offset;
    e->accept();
}

void WheelPicker::mouseMoveEvent(QMouseEvent *e) {
    if (!m_dragging) return;
    const qreal maxOffset = std::max(0, int(m_items.size()) - 1) * qreal(m_rowHeight);
    const qreal slack = m_rowHeight / 2.0;
    // Moving the pointer down lowers the offset, towards earlier rows. The ends give way by half a
    // row.
    setOffset(std::clamp(m_dragStartOffset - (e->position().y() - m_dragStartY), -slack, maxOffset + slack));
    e->accept();
}

void WheelPicker::mouseReleaseEvent(QMouseEvent *e) {
    if (!m_dragging) return;
    m_dragging = false;
    const qreal moved = e->position().y() - m_dragStartY;
    int target;
    // Less than 4 px of travel counts as a tap. With height 200 and rows of 40, a release at y =
    // 150 gives lround(1.25), one row further on.
    if (std::abs(moved) < 4) {
        // A tap on a row above or below the band turns the wheel to that row.
        target = m_index + int(std::lround((e->position().y() - height() / 2.0) / m_rowHeight));
    } else {
        // The half row of slack can round to -1 or one past the end; settleOn clamps it.
        target = int(std::lround(m_offset / m_rowHeight));
    }
    settleOn(target, true);
    e->accept();
}

void WheelPicker::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Up: settleOn(m_index - 1, true); break;
    case Qt::Key_Down: settleOn(m_index + 1, true); break;
    case Qt::Key_PageUp: settleOn(m_index - 5, true); break;
    case Qt::Key_PageDown: settleOn(m_index + 5, true); break;
    case Qt::Key_Home: settleOn(0, true); break;
    case Qt::Key_End: settleOn(int(m_items.size()) - 1, true); break;
    // Returns before accept, leaving other keys to the base class.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}
