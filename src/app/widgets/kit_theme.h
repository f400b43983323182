#pragma once

#include <QColor>

#include <QList>

#include <optional>

class QWidget;

// The colour scheme the kit's controls read when they paint. The app's theme provider installs
// the light or dark scheme here; controls re-read it on every paint, so a switch repaints them.
struct KitColorScheme {
    bool dark = false;
    QColor surface;
    std::optional<QColor> outline;  // none: borders fall back to onBackground
    QColor onBackground;
    QColor primary;
    QColor scaffoldBackground;
    std::optional<QColor> appBarBackground;
};

namespace KitTheme {

KitColorScheme lightScheme();
KitColorScheme darkScheme();

const KitColorScheme &current();
// Replaces the scheme and repaints every widget of the application.
void setCurrent(const KitColorScheme &scheme);
void setDark(bool dark);

// `role` as a text or figure colour in the current scheme, where no fixed colour is given: itself
// when it reads at 4.5:1 on every surface of the kit (page, card, field, dialog, button fill),
// else the nearest tint that does: lighter in dark (where the brand greens fall to about 3:1),
// darker in light.
QColor textTint(const QColor &role);
// The surfaces the kit paints text on in the current scheme, darkest first.
QList<QColor> textSurfaces();
// Of those, the one text reads worst on: the lightest in dark, the darkest in light. A colour
// that reads there reads on all of them.
QColor hardestSurface();

}  // namespace KitTheme

// Colour arithmetic behind the readable-text rule (sRGB, as the WCAG formulas define it).
namespace KitColors {

// `a` moved towards `b` by `t` (0 gives `a`, 1 gives `b`), each channel and the alpha, to whole steps.
QColor mix(const QColor &a, const QColor &b, double t);
double luminance(const QColor &c);
// From 1 (same luminance) to 21 (black on white); `a` and `b` are opaque.
double contrast(const QColor &a, const QColor &b);
// `top` (with its alpha) painted over the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom);
// `color` when it reaches `minRatio` on `background`, else the nearest mix of it with white (on a
// dark background) or black (on a light one) that does.
QColor readableOn(const QColor &color, const QColor &background, double minRatio = 4.5);

}  // namespace KitColors
