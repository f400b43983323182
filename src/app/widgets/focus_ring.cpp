#include "widgets/focus_ring.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

#include "widgets/focus_mark.h"
#include "widgets/kit_theme.h"

namespace FocusRing {

namespace {

constexpr char kMarksItself[] = "focusRingMarksItself";
constexpr char kRadius[] = "focusRingRadius";

}  // namespace

void pointerPressed(QWidget *w) {
    if (!w || !w->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    w->update();
    FocusMark::refreshWindowOf(w);
}

QColor color() {
    const KitColorScheme &s = KitTheme::current();
    // The ring and its surface-coloured halo 9:1 apart: whatever the mark lies on (a page, a green
    // card, a filled button), one of the two stands out from it by at least 3:1.
    return KitColors::readableOn(s.primary, s.surface, 9);
}

void paint(QPainter &p, const QRectF &outer, qreal radius) {
    const QColor halo = KitTheme::current().surface;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A band `width` wide, `inset` in from the outer edge.
    const auto band = [&](qreal inset, qreal width, const QColor &c) {
        const qreal mid = inset + width / 2;
        const QRectF r = outer.adjusted(mid, mid, -mid, -mid);
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const qreal rr = std::max<qreal>(0, std::min(radius - mid, std::min(r.width(), r.height()) / 2));
        p.setPen(QPen(c, width));
        p.drawRoundedRect(r, rr, rr);
    };
    band(0, kHalo, halo);
    band(kHalo, kWidth, color());
    band(kHalo + kWidth, kGap, halo);
    p.restore();
}

void setRadius(QWidget *w, qreal radius) {
    if (w)
        w->setProperty(kRadius, radius);
}

qreal radiusOf(const QWidget *w, const QRectF &box) {
    if (const auto *shape = dynamic_cast<const FocusRingShape *>(w))
        return shape->focusRingRadius();
    const QVariant set = w ? w->property(kRadius) : QVariant();
    if (!set.isValid())
        return 4;
    const qreal r = set.toReal();
    return r < 0 ? std::min(box.width(), box.height()) / 2 : r;
}

void setMarksItself(QWidget *w, bool on) {
    if (w)
        w->setProperty(kMarksItself, on);
}

bool marksItself(const QWidget *w) { return w && w->property(kMarksItself).toBool(); }

}  // namespace FocusRing
