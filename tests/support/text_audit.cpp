#include "support/text_audit.h"

#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "support/text_only_paint_engine.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"

namespace {

// A fill: over what was painted before it, a scrim, a veil or a cover (see-through), or a layer
// that hides it (opaque).
struct Veil {
    QPainterPath shape;  // device coordinates
    QPointer<QWidget> by;
    qsizetype after = 0;  // painted after the first `after` runs and marks
    bool opaque = false;
};

struct Painted {
    QList<PaintedText> items;  // runs and marks, in painting order
    QList<Veil> veils;
};

// Draws nothing; notes each run of text, each stroke that may be a mark and each see-through fill,
// with the transform, pen, brush and opacity it comes with and the widget that paints it.
class TextProbeEngine : public TextOnlyPaintEngine {
public:
    explicit TextProbeEngine(Painted *out) : m_out(out) {}

    void drawTextItem(const QPointF &p, const QTextItem &item) override {
        const QFont f = item.font();
        const qreal px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        PaintedText t;
        t.text = item.text();
        const QRectF whole = m_transform.mapRect(box);
        t.box = shown(whole);
        // Clipped away, or mostly: a row scrolled out of its view, or half out at its edge.
        if (t.box.width() * t.box.height() < 0.5 * whole.width() * whole.height()) return;
        t.baseline = m_transform.map(p);
        t.px = px * scale();
        t.weight = f.weight();
        t.ink = seen(m_pen.brush().color());
        t.by = paintingWidget();
        m_out->items.append(t);
    }

    void drawPath(const QPainterPath &path) override {
        noteStroke(path.boundingRect(), true);
        noteFill(path);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        const QPolygonF poly(QList<QPointF>(points, points + count));
        noteStroke(poly.boundingRect(), mode != PolylineMode);
        if (mode != PolylineMode) {
            QPainterPath path;
            path.addPolygon(poly);
            noteFill(path);
        }
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override {
        QList<QPointF> poly;
        for (int i = 0; i < count; ++i) poly << QPointF(points[i]);
        drawPolygon(poly.constData(), count, mode);
    }
    void drawEllipse(const QRectF &r) override {
        noteStroke(r, true);
        QPainterPath path;
        path.addEllipse(r);
        noteFill(path);
    }
    void drawEllipse(const QRect &r) override { drawEllipse(QRectF(r)); }
    void drawRects(const QRectF *rects, int count) override {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            noteFill(path);
        }
    }
    void drawRects(const QRect *rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLineF *lines, int count) override {
        QRectF box;
        for (int i = 0; i < count; ++i) box |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
        noteStroke(box, false);
    }
    void drawLines(const QLine *lines, int count) override {
        QRectF box;
        for (int i = 0; i < count; ++i) box |= QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized();
        noteStroke(box, false);
    }

private:
    qreal scale() const { return std::sqrt(std::abs(m_transform.determinant())); }
    QColor seen(QColor c) const {
        c.setAlphaF(c.alphaF() * m_opacity);
        return c;
    }
    // The part of `box` (device coordinates) the clips in force let through.
    QRectF shown(QRectF box) const {
        if (const QRegion clip = systemClip(); !clip.isEmpty()) box &= QRectF(clip.boundingRect());
        if (painter() && painter()->hasClipping()) {
            // The region itself, not its bounds: a selected run is drawn twice, each clipped to
            // its side of the selection.
            const QRegion in = m_transform.map(painter()->clipRegion()).intersected(box.toAlignedRect());
            box = in.isEmpty() ? QRectF() : box & QRectF(in.boundingRect());
        }
        return box;
    }
    QWidget *paintingWidget() const {
        QPaintDevice *d = painter() ? painter()->device() : nullptr;
        return d && d->devType() == QInternal::Widget ? static_cast<QWidget *>(d) : nullptr;
    }
    // A mark is an outline: a stroke in one solid colour, with no fill that could be its own
    // ground, small both ways (a rule or a divider is thin one way, a card's border large).
    void noteStroke(const QRectF &shape, bool canFill) {
        if (m_pen.style() == Qt::NoPen || m_pen.brush().style() != Qt::SolidPattern) return;
        // Laid at under a quarter of its colour it is a watermark (a card's large faint icon).
        if (seen(m_pen.brush().color()).alpha() < 64) return;
        if (canFill && m_brush.style() != Qt::NoBrush) return;
        const QRectF box = m_transform.mapRect(shape);
        if (box.width() < 3 || box.height() < 3 || box.width() > 48 || box.height() > 48) return;
        const qreal half = std::max<qreal>(1, m_pen.widthF() * scale()) / 2;
        PaintedText t;
        t.mark = true;
        t.box = shown(box.adjusted(-half, -half, half, half));
        if (t.box.isEmpty()) return;
        t.ink = seen(m_pen.brush().color());
        t.by = paintingWidget();
        m_out->items.append(t);
    }
    void noteFill(const QPainterPath &shape) {
        const int alpha = seen(m_brush.color()).alpha();
        if (m_brush.style() != Qt::SolidPattern || alpha == 0) return;
        QPainterPath clip;
        clip.addRect(shown(m_transform.mapRect(shape.boundingRect())));
        m_out->veils.append({m_transform.map(shape).intersected(clip), paintingWidget(), m_out->items.size(), alpha == 255});
    }

    Painted *m_out;
};

class TextProbeDevice : public QPaintDevice {
public:
    explicit TextProbeDevice(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override {
        // A painter begun while another is still open on the device gets an engine of its own.
        for (const auto &e : m_engines)
            if (!e->isActive()) return e.get();
        m_engines.push_back(std::make_unique<TextProbeEngine>(&painted));
        return m_engines.back().get();
    }
    mutable Painted painted;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / 96);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / 96);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable std::vector<std::unique_ptr<TextProbeEngine>> m_engines;
};

// Whether `text` paints nothing to read: blanks and format marks (the isolates round a name).
bool blank(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Format || c.category() == QChar::Other_Control;
    });
}

// Whether two colours are one ink (an antialiased edge or a rounding apart).
bool sameInk(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24 &&
           std::abs(a.alpha() - b.alpha()) <= 24;
}

// The commonest opaque colour of `r` but for those near `ink` (the glyphs' own pixels, which
// outnumber any one shade of a gradient fill); invalid where nothing opaque lies under the text (a
// see-through window: its ground is not in the picture).
QColor commonestIn(const QImage &img, const QRect &r, const QColor &ink) {
    QHash<QRgb, int> counts, near;
    const QRect area = r.intersected(img.rect());
    const auto close = [ink](QRgb px) { return ink.isValid() && sameInk(QColor::fromRgb(px), ink); };
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QRgb px = img.pixel(x, y); qAlpha(px) == 255) ++(close(px) ? near : counts)[px];
    // Nothing but the ink: the text is on its own colour.
    if (counts.isEmpty()) counts = near;
    if (counts.isEmpty()) return {};
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgba(best);
}


// Whether the outline `mark` holds a run or a stroke of another ink: the ring round a button's
// icon, a chip's border round its label. What it holds is read; the outline only bounds it. (An
// icon's own parts share its ink: an eye round its pupil, a circle round its tick.)
bool enclosesAnother(const PaintedText &mark, const QList<PaintedText> &all) {
    return std::any_of(all.cbegin(), all.cend(), [&](const PaintedText &t) {
        return &t != &mark && t.box.width() < mark.box.width() && mark.box.contains(t.box.center()) &&
               (t.mark || !blank(t.text)) && !sameInk(t.ink, mark.ink);
    });
}

// The part of `w` its ancestors up to `root` let show, in `root`'s coordinates.
QRectF shownIn(const QWidget *w, const QWidget *root) {
    QRectF r(w->rect());
    for (; w && w != root; w = w->parentWidget()) {
        r.translate(w->pos());
        if (const QWidget *parent = w->parentWidget()) r &= QRectF(parent->rect());
    }
    return r;
}

// How much of `w` the opacity effects over it let through.
qreal effectOpacity(const QWidget *w, const QList<QPointer<QGraphicsEffect>> &effects) {
    qreal k = 1;
    for (; w; w = w->parentWidget())
        if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect()); e && effects.contains(e)) k *= e->opacity();
    return k;
}

Painted probe(QWidget *w, bool marks) {
    // A widget under a graphics effect (a card's shadow) paints into a picture the effect then
    // draws: its texts would go unseen. They paint plainly for the probe; an opacity effect's
    // share is laid on their ink after.
    QList<QPointer<QGraphicsEffect>> effects;
    QList<QWidget *> all = w->findChildren<QWidget *>();
    all.prepend(w);
    for (QWidget *c : std::as_const(all))
        if (QGraphicsEffect *e = c->graphicsEffect(); e && e->isEnabled()) {
            e->setEnabled(false);
            effects << e;
        }
    TextProbeDevice device(w->size());
    w->render(&device);
    for (const QPointer<QGraphicsEffect> &e : std::as_const(effects))
        if (e) e->setEnabled(true);
    const QImage shot = w->grab().toImage();
    const qreal k = shot.width() / qreal(std::max(1, w->width()));
    Painted out;
    // The veils keep their place in the painting order among what is kept.
    qsizetype kept = 0, next = 0;
    const QList<PaintedText> &painted = device.painted.items;
    for (qsizetype i = 0; i < painted.size(); ++i) {
        for (; next < device.painted.veils.size() && device.painted.veils[next].after <= i; ++next)
            out.veils << Veil{device.painted.veils[next].shape, device.painted.veils[next].by, kept, device.painted.veils[next].opaque};
        PaintedText t = painted[i];
        if (t.mark && (!marks || enclosesAnother(painted[i], painted))) continue;
        // What the painting widget's ancestors let show (a painter on a scrolled view's viewport
        // does not clip to it): mostly hidden, it is not read.
        if (t.by && (t.by == w || w->isAncestorOf(t.by))) {
            const QRectF seen = t.box & shownIn(t.by, w);
            if (seen.width() * seen.height() < 0.5 * t.box.width() * t.box.height()) continue;
            t.box = seen;
        }
        if (const qreal k = effectOpacity(t.by, effects); k < 1) t.ink.setAlphaF(t.ink.alphaF() * k);
        // A mark's ground is round it as well: a small one (a pupil, a dot) is mostly its own ink.
        const QRectF around = t.mark ? t.box.adjusted(-3, -3, 3, 3) : t.box;
        const QRectF scaled(around.topLeft() * k, around.size() * k);
        t.ground = commonestIn(shot, scaled.toAlignedRect(), t.ink.alpha() == 255 ? t.ink : QColor());
        out.items << t;
        ++kept;
    }
    for (; next < device.painted.veils.size(); ++next)
        out.veils << Veil{device.painted.veils[next].shape, device.painted.veils[next].by, kept, device.painted.veils[next].opaque};
    return out;
}

// The entry of `w`'s window's layer stack that holds `w`, or none.
const QWidget *entryOf(const QWidget *w) {
    const LayerStack *stack = w ? LayerStack::existing(w) : nullptr;
    return stack ? stack->entryOf(w) : nullptr;
}

// Why the run or mark `index` of `painted` may read faintly on purpose, or empty: its widget is
// disabled, a layer above its own lays a see-through fill over it (a dialog's or a sheet's scrim,
// the loading veil, a page's loading cover, a guide's cover with the guide's hole left clear), or
// another widget's opaque fill hides it.
QString dimmedOnPurpose(const Painted &painted, qsizetype index) {
    const PaintedText &t = painted.items[index];
    const QWidget *by = t.by;
    if (!by) return {};
    if (!by->isEnabled()) return QStringLiteral("disabled");
    const QWidget *own = entryOf(by);
    for (const Veil &v : painted.veils) {
        if (v.after <= index || !v.by || !v.shape.contains(t.box.center())) continue;
        const QString what = QString::fromLatin1(v.by->metaObject()->className());
        // Hidden under another widget's opaque fill (a bar over the list's last row): not seen.
        if (v.opaque && v.by != by && !v.by->isAncestorOf(by)) return QStringLiteral("hidden under ") + what;
        // A see-through fill of the text's own layer is part of its ground or a fault of its page
        // (a shadow over a row); a layer above lays it on purpose.
        if (!v.opaque && entryOf(v.by) != own) return QStringLiteral("under ") + what;
    }
    return {};
}

QString where(const PaintedText &t) {
    const QString what = t.mark ? QStringLiteral("mark") : QStringLiteral("'%1'").arg(t.text);
    return QStringLiteral("%1 at %2,%3").arg(what).arg(qRound(t.box.x())).arg(qRound(t.box.y()));
}

// Which widget painted it: what to look for in the code.
QString painter(const PaintedText &t) {
    if (!t.by) return {};
    const QString name = t.by->objectName();
    return QStringLiteral(" (%1%2)").arg(QString::fromLatin1(t.by->metaObject()->className()),
                                         name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

QString ratioLine(const PaintedText &t) {
    return QStringLiteral("%1:1  %2 %3 on %4%5")
        .arg(t.contrast(), 0, 'f', 2)
        .arg(where(t), t.ink.name(QColor::HexArgb), t.ground.isValid() ? t.ground.name() : QStringLiteral("(none)"),
             painter(t));
}

}  // namespace

double PaintedText::contrast() const {
    if (!ground.isValid() || !ink.isValid()) return 21;
    const QColor seen = ink.alpha() < 255 ? KitColors::over(ink, ground) : ink;
    return KitColors::contrast(seen, ground);
}

double PaintedText::minRatio() const {
    if (mark) return 3;
    // Large text: 18 pt (24 px), or 14 pt (18.7 px) bold.
    const bool large = px >= 24 - 0.05 || (weight >= QFont::Bold && px >= 18.66 - 0.05);
    return large ? 3 : 4.5;
}

QList<PaintedText> paintedTexts(QWidget *w) { return probe(w, false).items; }

QStringList textAuditLines(const QList<PaintedText> &texts, qreal minPx, double minRatio) {
    QStringList lines;
    for (const PaintedText &t : texts) {
        if (blank(t.text) || t.box.isEmpty()) continue;
        if (t.px < minPx - 0.05) lines << QStringLiteral("%1 px  %2").arg(t.px, 0, 'f', 1).arg(where(t));
        if (t.contrast() < minRatio) lines << ratioLine(t);
    }
    return lines;
}

QStringList readabilityFaults(QWidget *w) {
    const Painted painted = probe(w, true);
    QStringList lines;
    for (qsizetype i = 0; i < painted.items.size(); ++i) {
        const PaintedText &t = painted.items[i];
        if (!t.mark && blank(t.text)) continue;
        // Too small is too small under a scrim too; only the contrast may drop on purpose.
        if (!t.mark && t.px < KitMetrics::kMinTextPx - 0.05)
            lines << QStringLiteral("%1 px  %2%3").arg(t.px, 0, 'f', 1).arg(where(t), painter(t));
        if (t.contrast() < t.minRatio() && dimmedOnPurpose(painted, i).isEmpty()) lines << ratioLine(t);
    }
    return lines;
}
