#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <utility>

// A picture that starts fitted inside the view and can be zoomed (wheel, double click) and
// panned (drag) within limits. The picture never drifts off: a side larger than the view stays
// over it, a smaller one stays centred.
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    // (fit scale, cover scale) -> (least, greatest) scale, in image pixels per view pixel.
    using Limits = std::function<std::pair<qreal, qreal>(qreal fit, qreal cover)>;

    explicit ZoomableImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setLimits(Limits limits);
    void setCornerRadius(qreal radius);

    qreal fitScale() const;
    qreal coverScale() const;
    qreal minScale() const;
    qreal maxScale() const;
    qreal scale() const { return m_scale; }
    // Where the picture is drawn, in view coordinates.
    QRectF imageRect() const;

    // Zooms by `factor` keeping the picture point under `anchor` in place.
    void zoomBy(qreal factor, QPointF anchor);
    void panBy(QPointF delta);
    void resetZoom();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    QSizeF imageSize() const;
    void clampOffset();

    QImage m_image;
    Limits m_limits;
    qreal m_radius = 0;
    qreal m_scale = 1;
    QPointF m_center;  // picture point (in image pixels) shown at the centre of the view
    bool m_dragging = false;
    QPointF m_last;
};
