#include "support/text_audit.h"

#include <QFont>
#include <QFontMetricsF>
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
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "support/reach_audit.h"
#include "support/text_only_paint_engine.h"
#include "widgets/feature_guide_overlay.h"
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
    QRectF bounds;  // of `shape`
};

// What a run or a mark covers, to be drawn again as a mask over the grab: the run's glyphs, or
// the stroke of a mark with its pen.
struct Outline {
    QTransform transform;
    QFont font;  // a run: its font, its text and where it starts on its baseline
    QString text;
    QPointF at;
    QPainterPath path;  // a mark: its path and its pen
    QPen pen;
};

// A line drawn with a pen (an outline, a frame), as drawn: the text of another layer it passes by
// is not read on it.
struct Stroke {
    QPainterPath path;
    QPen pen;
    QTransform transform;
    QRectF bounds;  // device coordinates, with the pen's width
    QPointer<QWidget> by;
    qsizetype after = 0;
};

// A run of text as laid out, clipped or not: where its glyphs' ink lies (device coordinates).
struct Run {
    QString text;
    QRectF ink;
    QPointer<QWidget> by;
};

struct Painted {
    QList<PaintedText> items;  // runs and marks, in painting order
    QList<Outline> outlines;   // one for each of `items`
    QList<Veil> veils;
    QList<Stroke> strokes;
    QList<Run> runs;  // every run painted, what the clips let show of it or not
};

// Whether `text` paints nothing to read: blanks and format marks (the isolates round a name).
bool blank(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Format || c.category() == QChar::Other_Control;
    });
}

// Draws nothing; notes each run of text, each stroke that may be a mark, each line and each fill,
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
        if (!blank(t.text)) {
            const QRectF ink = QFontMetricsF(f).tightBoundingRect(t.text).translated(p);
            m_out->runs.append({t.text, m_transform.mapRect(ink), paintingWidget()});
        }
        t.box = shown(whole);
        // Clipped away, or mostly: a row scrolled out of its view, or half out at its edge.
        if (t.box.width() * t.box.height() < 0.5 * whole.width() * whole.height()) return;
        t.baseline = m_transform.map(p);
        t.px = px * scale();
        t.weight = f.weight();
        t.ink = seen(m_pen.brush().color());
        t.by = paintingWidget();
        m_out->items.append(t);
        m_out->outlines.append({m_transform, f, t.text, p, {}, {}});
    }

    void drawPath(const QPainterPath &path) override {
        noteStroke(path, true);
        noteFill(path);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        const QPolygonF poly(QList<QPointF>(points, points + count));
        QPainterPath path;
        path.addPolygon(poly);
        if (mode != PolylineMode) path.closeSubpath();
        noteStroke(path, mode != PolylineMode);
        if (mode != PolylineMode) noteFill(path);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override {
        QList<QPointF> poly;
        for (int i = 0; i < count; ++i) poly << QPointF(points[i]);
        drawPolygon(poly.constData(), count, mode);
    }
    void drawEllipse(const QRectF &r) override {
        QPainterPath path;
        path.addEllipse(r);
        noteStroke(path, true);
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
        QPainterPath path;
        for (int i = 0; i < count; ++i) {
            path.moveTo(lines[i].p1());
            path.lineTo(lines[i].p2());
        }
        noteStroke(path, false);
    }
    void drawLines(const QLine *lines, int count) override {
        QList<QLineF> all;
        for (int i = 0; i < count; ++i) all << QLineF(lines[i]);
        drawLines(all.constData(), count);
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
    void noteStroke(const QPainterPath &shape, bool canFill) {
        if (m_pen.style() == Qt::NoPen || m_pen.brush().style() != Qt::SolidPattern) return;
        const QRectF box = m_transform.mapRect(shape.boundingRect());
        const qreal half = std::max<qreal>(1, m_pen.widthF() * scale()) / 2;
        if (const QRectF bounds = shown(box.adjusted(-half, -half, half, half)); !bounds.isEmpty())
            m_out->strokes.append({shape, m_pen, m_transform, bounds, paintingWidget(), m_out->items.size()});
        // Laid at under a quarter of its colour it is a watermark (a card's large faint icon).
        if (seen(m_pen.brush().color()).alpha() < 64) return;
        if (canFill && m_brush.style() != Qt::NoBrush) return;
        if (box.width() < 3 || box.height() < 3 || box.width() > 48 || box.height() > 48) return;
        PaintedText t;
        t.mark = true;
        t.box = shown(box.adjusted(-half, -half, half, half));
        if (t.box.isEmpty()) return;
        t.ink = seen(m_pen.brush().color());
        t.by = paintingWidget();
        m_out->items.append(t);
        m_out->outlines.append({m_transform, {}, {}, {}, shape, m_pen});
    }
    void noteFill(const QPainterPath &shape) {
        const int alpha = seen(m_brush.color()).alpha();
        if (m_brush.style() != Qt::SolidPattern || alpha == 0) return;
        QPainterPath clip;
        clip.addRect(shown(m_transform.mapRect(shape.boundingRect())));
        const QPainterPath shown = m_transform.map(shape).intersected(clip);
        m_out->veils.append({shown, paintingWidget(), m_out->items.size(), alpha == 255, shown.boundingRect()});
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

// Whether two colours are one ink (an antialiased edge or a rounding apart).
bool sameInk(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24 &&
           std::abs(a.alpha() - b.alpha()) <= 24;
}

// sameInk for two opaque colours of a grab, without a QColor for each pixel.
bool sameOpaqueInk(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= 24;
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

// Relative luminance of a pixel, its channels looked up (a grab has many pixels to weigh).
double luminanceOf(QRgb c) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) t[v] = KitColors::luminance(QColor(v, v, v));
        return t;
    }();
    return 0.2126 * linear[qRed(c)] + 0.7152 * linear[qGreen(c)] + 0.0722 * linear[qBlue(c)];
}

double ratioOf(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// `ink` laid over the opaque `ground`, rounded as KitColors::over rounds.
QRgb laidOver(const QColor &ink, QRgb ground) {
    const double a = ink.alphaF();
    const auto m = [a](int under, int top) { return int(std::lround(under + (top - under) * a)); };
    return qRgb(m(qRed(ground), ink.red()), m(qGreen(ground), ink.green()), m(qBlue(ground), ink.blue()));
}

// How much of each pixel of `area` (of the grab, `k` of its pixels to one of the widget's) the
// run's glyphs or the mark's stroke cover, from 0 to 255.
QImage coverage(const Outline &o, const QRect &area, qreal k) {
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(o.transform * QTransform::fromScale(k, k) * QTransform::fromTranslate(-area.left(), -area.top()));
    if (o.path.isEmpty()) {
        // Every property as the run had it: what it left unset would come from the image's font.
        QFont f = o.font;
        f.setResolveMask(QFont::AllPropertiesResolved);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(o.at, o.text);
    } else {
        QPen pen = o.pen;
        pen.setColor(Qt::black);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(o.path);
    }
    p.end();
    return mask;
}

// The pixels of `mask` (w × h, set where non-zero) and those up to `r` away (each way).
std::vector<uchar> grown(const std::vector<uchar> &mask, int w, int h, int r) {
    std::vector<uchar> rows(mask.size()), out(mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[size_t(y) * w + x])
                for (int dx = std::max(0, x - r); dx <= std::min(w - 1, x + r); ++dx) rows[size_t(y) * w + dx] = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[size_t(y) * w + x])
                for (int dy = std::max(0, y - r); dy <= std::min(h - 1, y + r); ++dy) out[size_t(dy) * w + x] = 1;
    return out;
}

// The ground a run is read on, where it reads worst: the pixels round its glyphs (within a reach
// that grows with the size), but neither on them nor on their antialiased edges, nor on its ink
// elsewhere (another line of the same label) and its edges, nor under `hidden`; in slices of about
// half an em along the run. A slice's ground is the shade that a quarter of its pixels reach at
// their faintest (a lighter shape under part of the run, not a stray pixel); the run's is its
// worst slice's. Invalid when no pixel round the glyphs is opaque.
QColor worstGround(const QImage &shot, const QRect &area, const QImage &cover, const QImage &hidden, const QColor &ink, qreal px) {
    const int w = area.width(), h = area.height();
    std::vector<uchar> on(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *line = cover.constScanLine(y);
        for (int x = 0; x < w; ++x) on[size_t(y) * w + x] = line[x] != 0;
    }
    const bool opaqueInk = ink.alpha() == 255;
    // The ink's own pixels where it lies whole: a line of the same label above or below, each with
    // its antialiased edge.
    std::vector<uchar> inked(size_t(w) * h);
    const QRgb inkRgb = ink.rgb();
    for (int y = 0; opaqueInk && y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shot.constScanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            inked[i] = on[i] || (qAlpha(line[x]) == 255 && sameOpaqueInk(line[x], inkRgb));
        }
    }
    const std::vector<uchar> edge = grown(opaqueInk ? inked : on, w, h, 1);
    const std::vector<uchar> reach = grown(on, w, h, std::max(2, qRound(px / 8)));
    const int sliceW = std::max(6, qRound(px * 0.6));
    const int slices = std::max(1, (w + sliceW / 2) / sliceW);
    std::vector<std::vector<std::pair<double, QRgb>>> bySlice(slices);
    const double inkLum = luminanceOf(ink.rgb());
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shot.constScanLine(area.top() + y)) + area.left();
        const uchar *over = hidden.isNull() ? nullptr : hidden.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const QRgb px = line[x];
            if (!reach[i] || edge[i] || (over && over[x] >= 128) || qAlpha(px) != 255) continue;
            const double r = ratioOf(opaqueInk ? inkLum : luminanceOf(laidOver(ink, px)), luminanceOf(px));
            bySlice[std::min(slices - 1, x / sliceW)].push_back({r, px});
        }
    }
    QColor worst;
    double worstRatio = 1e9;
    for (auto &slice : bySlice) {
        // Too few pixels to tell a ground from a stray one: the glyphs fill the slice.
        if (slice.size() < 8) continue;
        const auto quarter = slice.begin() + qsizetype(slice.size()) / 4;
        std::nth_element(slice.begin(), quarter, slice.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        if (quarter->first < worstRatio) {
            worstRatio = quarter->first;
            worst = QColor::fromRgb(quarter->second);
        }
    }
    return worst;
}

// The ink a mark's stroke leaves in the grab: of the pixels its pen covers at least half as much
// as it covers any (an antialiased hairline covers none whole), the one that stands out most from
// `ground`. Invalid when the stroke covers no pixel of `area`.
QColor drawnInk(const QImage &shot, const QRect &area, const QImage &cover, const QImage &hidden, const QColor &ground) {
    int most = 0;
    for (int y = 0; y < area.height(); ++y) {
        const uchar *line = cover.constScanLine(y);
        most = std::max<int>(most, *std::max_element(line, line + area.width()));
    }
    if (most == 0) return {};
    const double groundLum = luminanceOf(ground.rgb());
    QColor best;
    double bestRatio = 0;
    for (int y = 0; y < area.height(); ++y) {
        const uchar *mask = cover.constScanLine(y);
        const QRgb *line = reinterpret_cast<const QRgb *>(shot.constScanLine(area.top() + y)) + area.left();
        const uchar *over = hidden.isNull() ? nullptr : hidden.constScanLine(y);
        for (int x = 0; x < area.width(); ++x)
            if (2 * mask[x] >= most && !(over && over[x] >= 128)) {
                if (const double r = ratioOf(luminanceOf(line[x]), groundLum); r > bestRatio) {
                    bestRatio = r;
                    best = QColor::fromRgb(line[x]);
                }
            }
    }
    return best;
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

// Whether `ink` is painted greyed, as a disabled control paints its label: faded (see-through) or
// without a hue (a grey, white). A disabled widget that paints in its full colour (a badge that is
// no control) is read like any other.
bool greyed(const QColor &ink) {
    const int chroma = std::max({ink.red(), ink.green(), ink.blue()}) - std::min({ink.red(), ink.green(), ink.blue()});
    return ink.alpha() < 255 || chroma <= 40;
}

// The entry of `w`'s window's layer stack that holds `w`, or none.
const QWidget *entryOf(const QWidget *w) {
    const LayerStack *stack = w ? LayerStack::existing(w) : nullptr;
    return stack ? stack->entryOf(w) : nullptr;
}

// The pixels of `area` (of the grab, `k` of its pixels to one of the widget's) that something
// painted after item `i` of `painted` lies over: an opaque fill (a toast, a text field's caret),
// or a see-through fill or a line of a layer above the item's own (a scrim's edge, a guide's
// frame round its hole). What the item is read on is under it, not over it. Null when nothing
// lies over the area.
QImage coveredLater(const Painted &painted, qsizetype i, const QRect &area, qreal k) {
    const QRectF in(area.topLeft() / k, area.size() / k);
    QImage mask;
    std::optional<QPainter> p;
    const QWidget *by = painted.items[i].by;
    const QTransform toArea = QTransform::fromScale(k, k) * QTransform::fromTranslate(-area.left(), -area.top());
    const auto painter = [&]() -> QPainter & {
        if (!p) {
            mask = QImage(area.size(), QImage::Format_Alpha8);
            mask.fill(0);
            p.emplace(&mask);
            p->setRenderHint(QPainter::Antialiasing);
        }
        return *p;
    };
    const auto aboveIts = [by](const QWidget *other) { return other && by && entryOf(other) != entryOf(by); };
    for (const Veil &v : painted.veils) {
        if (v.after <= i || !v.bounds.intersects(in) || (!v.opaque && !aboveIts(v.by))) continue;
        painter().setTransform(toArea);
        painter().fillPath(v.shape, Qt::black);
    }
    for (const Stroke &s : painted.strokes) {
        if (s.after <= i || !s.bounds.intersects(in) || !aboveIts(s.by)) continue;
        QPen pen = s.pen;
        pen.setColor(Qt::black);
        painter().setTransform(s.transform * toArea);
        painter().strokePath(s.path, pen);
    }
    if (p) p->end();
    return mask;
}

Veil keptAt(Veil v, qsizetype kept) {
    v.after = kept;
    return v;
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
    QImage shot = w->grab().toImage();
    if (shot.format() != QImage::Format_RGB32 && shot.format() != QImage::Format_ARGB32 &&
        shot.format() != QImage::Format_ARGB32_Premultiplied)
        shot = shot.convertToFormat(QImage::Format_ARGB32);
    const qreal k = shot.width() / qreal(std::max(1, w->width()));
    Painted out;
    // The veils keep their place in the painting order among what is kept.
    qsizetype kept = 0, next = 0;
    const QList<PaintedText> &painted = device.painted.items;
    const QList<Outline> &outlines = device.painted.outlines;
    for (qsizetype i = 0; i < painted.size(); ++i) {
        for (; next < device.painted.veils.size() && device.painted.veils[next].after <= i; ++next)
            out.veils << keptAt(device.painted.veils[next], kept);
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
        const QRect area = scaled.toAlignedRect() & shot.rect();
        const QColor opaqueInk = t.ink.alpha() == 255 ? t.ink : QColor();
        if (t.mark) {
            t.ground = commonestIn(shot, area, opaqueInk);
            if (t.ground.isValid() && !area.isEmpty())
                t.drawn = drawnInk(shot, area, coverage(outlines[i], area, k), coveredLater(device.painted, i, area, k), t.ground);
        } else if (!area.isEmpty()) {
            t.ground = worstGround(shot, area, coverage(outlines[i], area, k), coveredLater(device.painted, i, area, k), t.ink, t.px * k);
            // Nothing opaque round the glyphs: read it on what the box shows most.
            if (!t.ground.isValid()) t.ground = commonestIn(shot, area, opaqueInk);
        }
        out.items << t;
        ++kept;
    }
    for (; next < device.painted.veils.size(); ++next)
        out.veils << keptAt(device.painted.veils[next], kept);
    out.runs = device.painted.runs;
    return out;
}

// The runs of `root` that a widget's rect cuts, one line each: a run's ink outside the widget that
// paints it or outside one of its ancestors (the lower lines of a label taller than the foot that
// holds it), but for what a scroll brings whole into view and what a user of `root` does not see
// (under a modal layer, faded out).
QStringList cutRuns(const Painted &painted, QWidget *root) {
    QStringList lines;
    for (const Run &r : painted.runs) {
        const QWidget *by = r.by;
        if (!by || (by != root && !root->isAncestorOf(by)) || !ReachAudit::counts(by, root)) continue;
        // An antialiased or emboldened edge reaches a pixel or two past the outline: a glyph is
        // cut when more than that is.
        const QRectF ink = r.ink.adjusted(2, 2, -2, -2);
        if (ink.isEmpty()) continue;
        const QRect part = QRect(QPoint(int(std::floor(ink.left())), int(std::floor(ink.top()))),
                                 QPoint(int(std::ceil(ink.right())) - 1, int(std::ceil(ink.bottom())) - 1))
                               .translated(-by->mapTo(root, QPoint(0, 0)));
        if (const QString why = ReachAudit::cutBy(by, part, root); !why.isEmpty())
            lines << QStringLiteral("cut '%1' at %2,%3: %4 (%5%6)")
                         .arg(r.text)
                         .arg(qRound(r.ink.x()))
                         .arg(qRound(r.ink.y()))
                         .arg(why, QString::fromLatin1(by->metaObject()->className()),
                              by->objectName().isEmpty() ? QString() : QLatin1Char('#') + by->objectName());
    }
    return lines;
}

// The guides' cards and the notices of `root` not whole in it, one line each. A guide's card
// must lie whole inside the window and every ancestor: nothing scrolls under a guide's cover. A
// notice (a widget named so: a form's warning, a notice dialog) counts as whole where a scroll
// area it lies in brings it whole into view; one under a modal layer does not count.
QStringList notWholeInWindow(QWidget *root) {
    QStringList lines;
    const auto box = [root](const QWidget *w) {
        const QPoint at = w->mapTo(root, QPoint(0, 0));
        return QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    };
    if (const LayerStack *stack = LayerStack::existing(root))
        for (const QWidget *guide : stack->entries({LayerStack::Kind::Guide})) {
            if (!guide->isVisible() || stack->isHidden(guide) || (guide != root && !root->isAncestorOf(guide))) continue;
            const auto *spotlight = qobject_cast<const FeatureGuideOverlay *>(guide);
            const QWidget *card = spotlight ? spotlight->card() : guide;
            if (!card || !card->isVisibleTo(root)) continue;
            const QRectF whole(QPointF(card->mapTo(root, QPoint(0, 0))), QSizeF(card->size()));
            const QRectF seen = shownIn(card, root);
            if (seen == whole) continue;
            const QString title = spotlight ? spotlight->card()->title() : QString::fromLatin1(guide->metaObject()->className());
            lines << QStringLiteral("a guide's card not whole in the window: '%1' at %2, %3 shown")
                         .arg(title, box(card),
                              seen.isEmpty() ? QStringLiteral("nothing")
                                             : QStringLiteral("%1x%2").arg(qRound(seen.width())).arg(qRound(seen.height())));
        }
    for (const QWidget *notice : root->findChildren<QWidget *>()) {
        if (!notice->objectName().contains(QLatin1String("notice"), Qt::CaseInsensitive) || !ReachAudit::counts(notice, root))
            continue;
        if (const QString why = ReachAudit::cutBy(notice, notice->rect(), root); !why.isEmpty())
            lines << QStringLiteral("a notice not whole in the window: %1#%2 at %3: %4")
                         .arg(QString::fromLatin1(notice->metaObject()->className()), notice->objectName(), box(notice), why);
    }
    return lines;
}

// Why the run or mark `index` of `painted` may read faintly on purpose, or empty: its widget is
// disabled, a layer above its own lays a see-through fill over it (a dialog's or a sheet's scrim,
// the loading veil, a page's loading cover, a guide's cover with the guide's hole left clear), or
// another widget's opaque fill hides it.
QString dimmedOnPurpose(const Painted &painted, qsizetype index) {
    const PaintedText &t = painted.items[index];
    const QWidget *by = t.by;
    if (!by) return {};
    if (!by->isEnabled() && greyed(t.ink)) return QStringLiteral("disabled");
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
    // A mark's pen, and the ink it leaves where that is what is judged.
    const QString ink = t.ink.name(QColor::HexArgb) +
                        (t.mark && t.drawn.isValid() ? QStringLiteral(" (drawn %1)").arg(t.drawn.name()) : QString());
    return QStringLiteral("%1:1  %2 %3 on %4%5")
        .arg(t.contrast(), 0, 'f', 2)
        .arg(where(t), ink, t.ground.isValid() ? t.ground.name() : QStringLiteral("(none)"), painter(t));
}

}  // namespace

double PaintedText::contrast() const {
    if (!ground.isValid() || !ink.isValid()) return 21;
    if (mark && drawn.isValid()) return KitColors::contrast(drawn, ground);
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
    return lines + cutRuns(painted, w) + notWholeInWindow(w);
}
