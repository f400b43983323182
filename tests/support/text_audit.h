#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

// One run of text as `w` paints it: where it lands in `w` (its box: advance × ascent + descent),
// its size in logical pixels after every scale the painter applied, its pen, and the colour most
// of its box shows in a grab (the ground it is read on).
struct PaintedText {
    QString text;
    QRectF box;
    QPointF baseline;  // where the run starts on its baseline
    qreal px = 0;
    QColor ink;
    QColor ground;
    // The ink, laid over the ground where it is translucent, against the ground.
    double contrast() const;
};

// Every run of text `w` and its children paint, in painting order. Widgets under a graphics effect
// paint through a picture of their own and are not seen.
QList<PaintedText> paintedTexts(QWidget *w);

// The runs under `minPx` and those whose contrast is under `minRatio` (blank runs left out), one
// line each ("9.5 px  '全选' at 12,40"), for the render programs to print beside their pictures.
QStringList textAuditLines(const QList<PaintedText> &texts, qreal minPx = 11, double minRatio = 4.5);
