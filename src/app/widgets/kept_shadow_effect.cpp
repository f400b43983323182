/*
 * Draws a blurred, tinted silhouette of the source beneath the source itself and keeps the blurred
 * image between draws. The setters and sourceChanged drop that image; draw builds it again when it
 * is missing or when the size or pixel ratio differs from the one it was made for.
 */
#include "widgets/kept_shadow_effect.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

// QtWidgets' own blur, the one its drop shadow uses; exported without a public header.
QT_BEGIN_NAMESPACE
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality,
                                          bool alphaOnly, int transposed);
QT_END_NAMESPACE

KeptShadowEffect::KeptShadowEffect(QObject *parent) : QGraphicsEffect(parent) {}

void KeptShadowEffect::changed() {
    m_shadow = QImage();
    // The bounds depend on offset and radius, so Qt has to ask boundingRectFor again before the
    // repaint, or a grown shadow would be clipped to the old area.
    updateBoundingRect();
    update();
}

void KeptShadowEffect::setColor(const QColor &color) {
    if (color == m_color) return;
    m_color = color;
    changed();
}

void KeptShadowEffect::setOffset(qreal dx, qreal dy) {
    if (QPointF(dx, dy) == m_offset) return;
    m_offset = QPointF(dx, dy);
    changed();
}

void KeptShadowEffect::setBlurRadius(qreal radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    changed();
}

QRectF KeptShadowEffect::boundingRectFor(const QRectF &rect) const {
    // A source of 100 by 50 at the origin with offset (0, 4) and radius 12 gives a shadow from
    // (-12, -8) to (112, 66). The union keeps the source covered when the offset is larger than
    // the blur.
    return rect.united(rect.translated(m_offset).adjusted(-m_radius, -m_radius, m_radius, m_radius));
}

void KeptShadowEffect::sourceChanged(ChangeFlags) { m_shadow = QImage(); }

void KeptShadowEffect::draw(QPainter *painter) {
    const QSize size = sourceBoundingRect(Qt::LogicalCoordinates).size().toSize();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (m_shadow.isNull() || size != m_forSize || dpr != m_forDpr) {
        QPoint at;
        // The padding gives the blur room to spread beyond the source's edge, and `at` receives
        // where the padded picture's top left lies.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &at, PadToEffectiveBoundingRect);
        if (source.isNull()) {
            drawSource(painter);
            return;
        }
        // The source's alpha moved by the offset, blurred, then filled with the shadow's colour.
        QImage moved(source.size(), QImage::Format_ARGB32_Premultiplied);
        moved.setDevicePixelRatio(source.devicePixelRatio());
        moved.fill(0);
        QPainter mp(&moved);
        mp.setCompositionMode(QPainter::CompositionMode_Source);
        mp.drawPixmap(m_offset, source);
        mp.end();
        QImage blurred(moved.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.setDevicePixelRatio(moved.devicePixelRatio());
        blurred.fill(0);
        QPainter bp(&blurred);
        qt_blurImage(&bp, moved, m_radius, false, true, 0);
        bp.end();
        bp.begin(&blurred);
        // SourceIn keeps the blurred alpha as a mask and scales it by the colour's own: with the
        // default alpha of 180, a half-covered pixel ends near 90.
        bp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        bp.fillRect(QRectF(QPointF(), blurred.deviceIndependentSize()), m_color);
        bp.end();
        m_shadow = std::move(blurred);
        m_at = at;
        m_forSize = size;
        m_forDpr = dpr;
    }
    painter->drawImage(QPointF(m_at), m_shadow);
    drawSource(painter);
}
