#include "support/text_audit.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QTextItem>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

#include "support/text_only_paint_engine.h"
#include "widgets/kit_theme.h"

namespace {

// Draws nothing; notes each run of text with the transform and pen it comes with.
class TextProbeEngine : public TextOnlyPaintEngine {
public:
    explicit TextProbeEngine(QList<PaintedText> *out) : m_out(out) {}

    void drawTextItem(const QPointF &p, const QTextItem &item) override {
        const QFont f = item.font();
        const qreal px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
        const qreal scale = std::sqrt(std::abs(m_transform.determinant()));
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        PaintedText t;
        t.text = item.text();
        t.box = m_transform.mapRect(box);
        t.baseline = m_transform.map(p);
        t.px = px * scale;
        t.ink = m_pen.brush().color();
        m_out->append(t);
    }

private:
    QList<PaintedText> *m_out;
};

class TextProbeDevice : public QPaintDevice {
public:
    explicit TextProbeDevice(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override {
        // A painter begun while another is still open on the device gets an engine of its own.
        for (const auto &e : m_engines)
            if (!e->isActive()) return e.get();
        m_engines.push_back(std::make_unique<TextProbeEngine>(&texts));
        return m_engines.back().get();
    }
    mutable QList<PaintedText> texts;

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

// The commonest opaque colour of `r`; invalid where nothing opaque lies under the text (a
// see-through window: its ground is not in the picture).
QColor commonestIn(const QImage &img, const QRect &r) {
    QHash<QRgb, int> counts;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QRgb px = img.pixel(x, y); qAlpha(px) == 255) ++counts[px];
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

}  // namespace

double PaintedText::contrast() const {
    if (!ground.isValid() || !ink.isValid()) return 21;
    const QColor seen = ink.alpha() < 255 ? KitColors::over(ink, ground) : ink;
    return KitColors::contrast(seen, ground);
}

QList<PaintedText> paintedTexts(QWidget *w) {
    TextProbeDevice probe(w->size());
    w->render(&probe);
    const QImage shot = w->grab().toImage();
    const qreal k = shot.width() / qreal(std::max(1, w->width()));
    QList<PaintedText> out = probe.texts;
    for (PaintedText &t : out) {
        const QRectF scaled(t.box.topLeft() * k, t.box.size() * k);
        t.ground = commonestIn(shot, scaled.toAlignedRect());
    }
    return out;
}

QStringList textAuditLines(const QList<PaintedText> &texts, qreal minPx, double minRatio) {
    QStringList lines;
    for (const PaintedText &t : texts) {
        if (t.text.trimmed().isEmpty() || t.box.isEmpty()) continue;
        const QString where = QStringLiteral("'%1' at %2,%3").arg(t.text).arg(qRound(t.box.x())).arg(qRound(t.box.y()));
        if (t.px < minPx - 0.05) lines << QStringLiteral("%1 px  %2").arg(t.px, 0, 'f', 1).arg(where);
        const double ratio = t.contrast();
        if (ratio < minRatio)
            lines << QStringLiteral("%1:1  %2 %3 on %4").arg(ratio, 0, 'f', 2).arg(where, t.ink.name(QColor::HexArgb), t.ground.name());
    }
    return lines;
}
