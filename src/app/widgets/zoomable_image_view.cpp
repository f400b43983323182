/*
 * Draws one image from two values: m_scale, which turns image pixels into view pixels, and
 * m_center, the image point shown mid-view. Wheel and double click go through zoomBy and drags
 * through panBy; both end in clampOffset, which keeps the centre in range for the new scale. A new
 * image, new limits or a resize goes back to the fitted state.
 */
#include "widgets/zoomable_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZoomableImageView::ZoomableImageView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
    // Without other limits: from 0.8 to 2.5 times the fitted size.
    m_limits = [](qreal fit, qreal) { return std::pair{fit * 0.8, fit * 2.5}; };
}

void ZoomableImageView::setImage(const QImage &image) {
    m_image = image;
    resetZoom();
}

void ZoomableImageView::setLimits(Limits limits) {
    m_limits = std::move(limits);
    resetZoom();
}

void ZoomableImageView::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

QSizeF ZoomableImageView::imageSize() const { return m_image.deviceIndependentSize(); }

// The smaller ratio fits both sides: a 1000x500 image in a 500x500 view gives min(0.5, 1) = 0.5.
// An empty image or view gives 1, which avoids dividing by zero.
qreal ZoomableImageView::fitScale() const {
    const QSizeF s = imageSize();
    if (s.isEmpty() || width() <= 0 || height() <= 0) return 1;
    return std::min(width() / s.width(), height() / s.height());
}

qreal ZoomableImageView::coverScale() const {
    const QSizeF s = imageSize();
    if (s.isEmpty() || width() <= 0 || height() <= 0) return 1;
    return std::max(width() / s.width(), height() / s.height());
}

qreal ZoomableImageView::minScale() const { return m_limits(fitScale(), coverScale()).first; }
qreal ZoomableImageView::maxScale() const { return m_limits(fitScale(), coverScale()).second; }

QRectF ZoomableImageView::imageRect() const {
    const QSizeF s = imageSize() * m_scale;
    const QPointF topLeft = QPointF(width() / 2.0, height() / 2.0) - m_center * m_scale;
    return {topLeft, s};
}

void ZoomableImageView::resetZoom() {
    m_scale = fitScale();
    m_center = QPointF(imageSize().width() / 2, imageSize().height() / 2);
    update();
}

// On one axis, with the view centre at 200, anchor 300, scale 1 and m_center 500, the point under
// the anchor is 600. At scale 2 the anchor lies 50 image pixels from the centre, so m_center
// becomes 550. clampOffset may then shift the point near an edge.
void ZoomableImageView::zoomBy(qreal factor, QPointF anchor) {
    if (m_image.isNull()) return;
    const qreal next = std::clamp(m_scale * factor, minScale(), maxScale());
    // The picture point under the anchor stays there.
    const QPointF viewCentre(width() / 2.0, height() / 2.0);
    const QPointF picturePoint = m_center + (anchor - viewCentre) / m_scale;
    m_scale = next;
    m_center = picturePoint - (anchor - viewCentre) / m_scale;
    clampOffset();
    update();
}

void ZoomableImageView::panBy(QPointF delta) {
    // Dragging right shows what lies further left, hence the minus; at scale 2, a 10 pixel drag
    // moves the centre by 5 image pixels.
    m_center -= delta / m_scale;
    clampOffset();
    update();
}

void ZoomableImageView::clampOffset() {
    const QSizeF s = imageSize();
    auto clampAxis = [this](qreal centre, qreal length, qreal view) {
        const qreal half = view / 2.0 / m_scale;
        // Must come before the clamp, whose lower bound would exceed the upper one for a side
        // shorter than the view. For a longer side, length 1000 in a view of 400 at scale 1 keeps
        // the centre within 200 to 800.
        if (length * m_scale <= view) return length / 2;
        return std::clamp(centre, half, length - half);
    };
    m_center = QPointF(clampAxis(m_center.x(), s.width(), width()), clampAxis(m_center.y(), s.height(), height()));
}

void ZoomableImageView::paintEvent(QPaintEvent *) {
    if (m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = imageRect();
    if (m_radius > 0) {
        QPainterPath clip;
        // Intersecting with the view rounds the corners of the visible part, even when the picture
        // extends past the edges.
        clip.addRoundedRect(target.intersected(QRectF(rect())), m_radius, m_radius);
        p.setClipPath(clip);
    }
    p.drawImage(target, m_image);
}

void ZoomableImageView::resizeEvent(QResizeEvent *) { resetZoom(); }

// The power makes partial steps add up: two deltas of 60 zoom as much as one of 120, a factor of
// 1.2.
void ZoomableImageView::wheelEvent(QWheelEvent *e) {
    const qreal steps = e->angleDelta().y() / 120.0;
    if (steps != 0) zoomBy(std::pow(1.2, steps), e->position());
    e->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    m_dragging = true;
    m_last = e->position();
    setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *e) {
    if (!m_dragging) return QWidget::mouseMoveEvent(e);
    panBy(e->position() - m_last);
    m_last = e->position();
    e->accept();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *e) {
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    e->accept();
}

// The 1 percent margin keeps rounding in the scale from counting as zoomed in. From below the fit
// it also doubles: 0.8 times the fit becomes 1.6.
void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *e) {
    // Toggles between the fitted size and twice it (within the limits).
    if (m_scale > fitScale() * 1.01) resetZoom();
    else zoomBy(2.0, e->position());
    e->accept();
}
