/*
 * Paints the focus ring as three nested bands and keeps what shapes it (corner radius, card
 * radius, "marks itself") as dynamic properties on the widgets, so the settings live and die with
 * them. The setters and readers meet only through those property names. setCardRadius and
 * pointerPressed also ask FocusMark to bring the window's ring up to date, while setRadius and
 * setMarksItself just store their value. Colours are read from the current theme on every paint,
 * so nothing here has to be reset when the scheme changes.
 */
#include "widgets/focus_ring.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

#include "widgets/focus_mark.h"
#include "widgets/kit_theme.h"

namespace FocusRing {

namespace {

constexpr char kMarksItself[] = "focusRingMarksItself";
constexpr char kRadius[] = "focusRingRadius";
constexpr char kCardRadius[] = "focusRingCardRadius";

}  // namespace

void pointerPressed(QWidget *w) {
    if (!w || !w->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    // Cleared before the update and the refresh: FocusRing::shown reads this attribute, so a
    // repaint that follows already finds the ring gone.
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

void paint(QPainter &p, const QRectF &outer, qreal radius) { paint(p, outer, Corners::all(radius)); }

void paint(QPainter &p, const QRectF &outer, const Corners &radii) {
    const QColor halo = KitTheme::current().surface;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A band `width` wide, `inset` in from the outer edge.
    const auto band = [&](qreal inset, qreal width, const QColor &c) {
        // A pen straddles its path, so the path runs along the middle of the band: inset 1 and
        // width 2 give mid 2, and the stroke covers 1 to 3 pixels in from `outer`.
        const qreal mid = inset + width / 2;
        const QRectF r = outer.adjusted(mid, mid, -mid, -mid);
        if (r.width() <= 0 || r.height() <= 0)
            return;
        // Less `mid`, so the corners of all three bands share one centre: an outer radius of 9 is
        // 7 at mid 2. Held between 0 and half the shorter side, so neighbouring arcs can't
        // overlap.
        const auto in = [&](qreal radius) {
            return std::max<qreal>(0, std::min(radius - mid, std::min(r.width(), r.height()) / 2));
        };
        const qreal tl = in(radii.topLeft), tr = in(radii.topRight), br = in(radii.bottomRight),
                    bl = in(radii.bottomLeft);
        QPainterPath path;
        path.moveTo(r.left() + tl, r.top());
        path.lineTo(r.right() - tr, r.top());
        // Qt counts arc angles counter-clockwise from three o'clock, so starting at 90 with a
        // sweep of -90 turns clockwise from the top edge into the right one.
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
        path.lineTo(r.right(), r.bottom() - br);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.lineTo(r.left() + bl, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.lineTo(r.left(), r.top() + tl);
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
        path.closeSubpath();
        p.setPen(QPen(c, width));
        p.drawPath(path);
    };
    // From the outside in: halo 0 to 1, ring 1 to 3, gap 3 to 5. That adds up to kReach, so a box
    // marked by the ring starts 5 pixels inside `outer`.
    band(0, kHalo, halo);
    band(kHalo, kWidth, color());
    band(kHalo + kWidth, kGap, halo);
    p.restore();
}

void setCardRadius(QWidget *card, qreal radius) {
    if (!card || card->property(kCardRadius) == QVariant(radius))
        return;
    card->setProperty(kCardRadius, radius);
    FocusMark::refreshWindowOf(card);
}

std::optional<qreal> cardRadiusOf(const QWidget *w) {
    // An unset property gives an invalid variant, which keeps "no card" apart from a card declared
    // with radius 0.
    const QVariant set = w ? w->property(kCardRadius) : QVariant();
    return set.isValid() ? std::optional(set.toReal()) : std::nullopt;
}

QRectF fitInCard(const QRectF &outer, Corners &radii, const QRectF &card, qreal cardRadius) {
    // One pixel in: the card's own edge (its outline in the dark scheme) stays as it is.
    const QRectF inside = card.adjusted(1, 1, -1, -1);
    // The intersection of the two; when they don't meet it is empty and `radii` stay as they came.
    const QRectF r = outer & inside;
    if (r.isEmpty())
        return r;
    const qreal curve = cardRadius - 1;
    // A corner `dx` and `dy` in from the card's: rounded by the card's curve less the nearer.
    const auto fit = [curve](qreal &radius, qreal dx, qreal dy) {
        // With a card radius of 16 the curve is 15: a corner 3 across and 5 down from the card's
        // needs a radius of at least 12. At 15 or more on either axis the corner is past the curve
        // and keeps its own radius.
        if (dx < curve && dy < curve)
            radius = std::max(radius, curve - std::min(dx, dy));
    };
    fit(radii.topLeft, r.left() - inside.left(), r.top() - inside.top());
    fit(radii.topRight, inside.right() - r.right(), r.top() - inside.top());
    fit(radii.bottomRight, inside.right() - r.right(), inside.bottom() - r.bottom());
    fit(radii.bottomLeft, r.left() - inside.left(), inside.bottom() - r.bottom());
    return r;
}

void setRadius(QWidget *w, qreal radius) {
    if (w)
        w->setProperty(kRadius, radius);
}

qreal radiusOf(const QWidget *w, const QRectF &box) {
    // FocusRingShape is no QWidget, so only a dynamic cast can find it on the control. Its answer
    // wins over the property; a null `w` fails the cast and ends at the default of 4.
    if (const auto *shape = dynamic_cast<const FocusRingShape *>(w))
        return shape->focusRingRadius();
    const QVariant set = w ? w->property(kRadius) : QVariant();
    if (!set.isValid())
        return 4;
    const qreal r = set.toReal();
    // Any negative radius counts as kPill: a box of 40 by 24 gets 12.
    return r < 0 ? std::min(box.width(), box.height()) / 2 : r;
}

void setMarksItself(QWidget *w, bool on) {
    if (w)
        w->setProperty(kMarksItself, on);
}

bool marksItself(const QWidget *w) { return w && w->property(kMarksItself).toBool(); }

}  // namespace FocusRing
