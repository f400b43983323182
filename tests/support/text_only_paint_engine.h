#pragma once

// A paint engine that keeps nothing but what a subclass notes of the texts: shapes and pictures
// are dropped, and the transform, pen, brush and opacity in force are at hand for placing a run.

#include <QBrush>
#include <QPaintEngine>
#include <QPen>
#include <QTransform>

class TextOnlyPaintEngine : public QPaintEngine {
public:
    TextOnlyPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override {
        m_transform = QTransform();
        m_opacity = 1;
        return true;
    }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override {
        if (state.state() & DirtyTransform) m_transform = state.transform();
        if (state.state() & DirtyPen) m_pen = state.pen();
        if (state.state() & DirtyBrush) m_brush = state.brush();
        if (state.state() & DirtyOpacity) m_opacity = state.opacity();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    Type type() const override { return QPaintEngine::User; }

protected:
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    qreal m_opacity = 1;
};
