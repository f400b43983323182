#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

// One run of text as `w` paints it: where it lands in `w` (its box: advance × ascent + descent),
// its size in logical pixels after every scale the painter applied, its pen (with the painter's
// opacity), and the ground it is read on where it reads worst, as a grab shows round its glyphs
// (what was painted over them later left out). A mark (an icon's or a check's stroke) is noted
// the same way, without text, on the colour most of its box shows, with the ink its stroke leaves
// in the grab.
struct PaintedText {
    QString text;
    QRectF box;
    QPointF baseline;  // where the run starts on its baseline
    qreal px = 0;
    int weight = 400;
    bool mark = false;
    QColor ink;
    QColor ground;
    QColor drawn;  // a mark: the ink its stroke leaves in the grab, at its strongest pixel
    QPointer<QWidget> by;  // the widget whose paint event painted it
    // The ink, laid over the ground where it is translucent, against the ground; for a mark, the
    // ink it leaves (an antialiased hairline leaves less than its pen).
    double contrast() const;
    // What it must reach to be read: 4.5:1 for text, 3:1 for large text (24 px, or bold from
    // 18.7 px) and for marks.
    double minRatio() const;
};

// Every run of text `w` and its children paint, in painting order, but for those clipped away
// (wholly, or but for less than half: a row half out of its view at the edge).
// Widgets under a graphics effect are seen too (an opacity effect's share is on their ink).
QList<PaintedText> paintedTexts(QWidget *w);

// The runs under `minPx` and those whose contrast is under `minRatio` (blank runs left out), one
// line each ("9.5 px  '全选' at 12,40"), for a test that holds one of the rules.
QStringList textAuditLines(const QList<PaintedText> &texts, qreal minPx = 11, double minRatio = 4.5);

// What a reader of `w` as it shows now cannot read, one line each: every text cut by the widget
// that paints it or by one of its ancestors, where no scroll brings it into view (a label's lower
// lines below the foot that holds it; what a modal layer covers left out), every text under 11 px,
// and every text and mark under its ratio (PaintedText::minRatio) but for those dimmed on purpose.
// A mark is a stroke of an icon, a check or a tick: a small outline (3 to 48 px each way) drawn
// without a fill and at a quarter of its colour or more (fainter: a watermark), holding nothing of
// another ink (a ring round an icon, a chip's border only bound what is read). Dimmed on purpose:
// what a disabled widget paints greyed (faded, or in a colour without hue), and what a layer above
// the text's own lays a see-through fill over (a dialog's or a sheet's scrim, the loading veil, a
// page's loading cover, a guide's cover but for its hole), as the window's layer stack tells which
// layer holds what. What another widget's opaque fill covers (a toast, a bar over a list's last
// row) is not seen at all. Also every guide's card (a spotlight's, of a guide entry of the layer
// stack) not whole inside the window, and every notice (a widget whose object name says
// "notice") not whole in it where no scroll brings it whole into view.
QStringList readabilityFaults(QWidget *w);
