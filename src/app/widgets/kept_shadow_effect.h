#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>

// A drop shadow for a card whose outline depends on its size alone (an opaque rounded surface).
// The shadow is blurred once per size and kept; each repaint draws the kept shadow and then
// the card's own dirty part. QGraphicsDropShadowEffect instead renders the whole card with its
// children into a picture and blurs it on every repaint that touches the card or its shadow,
// so a list scrolling next to a card repainted the card on every step.
class KeptShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit KeptShadowEffect(QObject *parent = nullptr);

    void setColor(const QColor &color);
    void setOffset(qreal dx, qreal dy);
    void setBlurRadius(qreal radius);
    QColor color() const { return m_color; }
    QPointF offset() const { return m_offset; }
    qreal blurRadius() const { return m_radius; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    void changed();

    QColor m_color{63, 63, 63, 180};
    QPointF m_offset{8, 8};
    qreal m_radius = 1;
    QImage m_shadow;
    QPoint m_at;
    QSize m_forSize;
    qreal m_forDpr = 0;
};
