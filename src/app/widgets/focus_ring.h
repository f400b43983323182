#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace FocusRing {

// The ring: `kWidth` wide, `kGap` outside the box it marks, with the gap and a `kHalo` line
// outside it in the surface colour, so it reads on a coloured fill beside it as well.
constexpr qreal kWidth = 2;
constexpr qreal kGap = 2;
constexpr qreal kHalo = 1;
constexpr qreal kReach = kGap + kWidth + kHalo;

// Whether `w` should show its focus ring: it has the focus and the keyboard brought it there
// (a mouse click gives focus without a ring).
inline bool shown(const QWidget *w) {
    return w && w->hasFocus() && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// A press of the pointer on `w`: the rings of its window go until the keyboard moves the focus.
void pointerPressed(QWidget *w);

// The ring's colour in the current scheme.
QColor color();

// The corner radii of a ring's outer edge.
struct Corners {
    qreal topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    static Corners all(qreal r) { return {r, r, r, r}; }
};

// Draws the ring, halo and gap included, with its outer edge on `outer` (corner radius
// `radius`): also the mark of a control that marks its focused item itself.
void paint(QPainter &p, const QRectF &outer, qreal radius);
void paint(QPainter &p, const QRectF &outer, const Corners &radii);

// A rounded card (a dialog): the ring of a control inside it stays inside it, clear of its
// edge, and where it lies in one of the card's corners it follows that corner's curve. `radius`
// is the card's corner radius over its whole box.
void setCardRadius(QWidget *card, qreal radius);
// The radius `w` declared as a card, none when it is no card.
std::optional<qreal> cardRadiusOf(const QWidget *w);
// `outer` (with `radii`) brought inside `card` (corner radius `cardRadius`): cut to its inside,
// and each corner that lies within the curve of the card's corner rounded at least as much.
QRectF fitInCard(const QRectF &outer, Corners &radii, const QRectF &card, qreal cardRadius);

// The corner radius of the ring's box for a control that does not say it as a FocusRingShape;
// `kPill`: half the box's shorter side. 4 when unset.
constexpr qreal kPill = -1;
void setRadius(QWidget *w, qreal radius);
qreal radiusOf(const QWidget *w, const QRectF &box);

// A control that marks its focused item itself (a list's row, a calendar's day, a grid's cell)
// gets no ring round the whole of it.
void setMarksItself(QWidget *w, bool on = true);
bool marksItself(const QWidget *w);

}  // namespace FocusRing

// What a control tells the window's focus ring about its shape, where it is not its whole box.
class FocusRingShape {
public:
    virtual ~FocusRingShape() = default;
    // The box the ring goes round, in the control's coordinates.
    virtual QRectF focusRingRect() const = 0;
    // The corner radius of that box.
    virtual qreal focusRingRadius() const = 0;
};
