/*
 * Holds the colour scheme in force and computes colours that stay legible on it. setCurrent swaps
 * the scheme and schedules a repaint, after which painting code reads the new one through current.
 * hardestSurface picks the surface that limits contrast, and textTint passes it to readableOn,
 * which shifts a colour in small steps until its contrast suffices.
 */
#include "widgets/kit_theme.h"

#include <QApplication>
#include <QWidget>

#include "widgets/kit_metrics.h"

#include <algorithm>
#include <cmath>

namespace {

// Built on first use, and light until setCurrent replaces it.
KitColorScheme &state() {
    static KitColorScheme scheme = KitTheme::lightScheme();
    return scheme;
}

}  // namespace

namespace KitTheme {

KitColorScheme lightScheme() {
    KitColorScheme s;
    s.dark = false;
    s.surface = QColor(0xFF, 0xFF, 0xFF);
    s.outline = QColor(0xDC, 0xE6, 0xE0);
    s.onBackground = QColor(0x1A, 0x1C, 0x1B);
    s.primary = QColor(0x2E, 0x7D, 0x57);
    s.scaffoldBackground = QColor(0xF3, 0xF6, 0xF4);
    return s;
}

KitColorScheme darkScheme() {
    KitColorScheme s;
    s.dark = true;
    s.surface = QColor(0x16, 0x1F, 0x1A);
    s.outline = QColor(0x33, 0x43, 0x3A);
    s.onBackground = QColor(0xE2, 0xE8, 0xE4);
    s.primary = QColor(0x5C, 0xB6, 0x88);
    s.scaffoldBackground = QColor(0x0E, 0x14, 0x11);
    s.appBarBackground = QColor(0x14, 0x1C, 0x18);
    return s;
}

const KitColorScheme &current() { return state(); }

void setCurrent(const KitColorScheme &scheme) {
    state() = scheme;
    // Without a widget application there is nothing to repaint, but the scheme is stored all the
    // same.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *w : widgets) w->update();
    }
}

void setDark(bool dark) { setCurrent(dark ? darkScheme() : lightScheme()); }

QList<QColor> textSurfaces() {
    const KitColorScheme &s = current();
    // Page, card and dialog, the fields' and soft rows' fill, and a button or pill tinted with the
    // brand (the kit's tint: 0.24 over the card in dark, 0.12 in light).
    const QColor tinted = KitColors::over(KitMetrics::withAlpha(s.primary, s.dark ? 0.24 : 0.12), s.surface);
    QList<QColor> list{s.scaffoldBackground, s.surface, s.dark ? QColor(0x1C, 0x26, 0x21) : QColor(0xF7, 0xFA, 0xF8),
                       tinted};
    // hardestSurface relies on this order, taking the first or the last entry.
    std::sort(list.begin(), list.end(),
              [](const QColor &a, const QColor &b) { return KitColors::luminance(a) < KitColors::luminance(b); });
    return list;
}

QColor hardestSurface() {
    const QList<QColor> surfaces = textSurfaces();
    return current().dark ? surfaces.last() : surfaces.first();
}

QColor textTint(const QColor &role) { return KitColors::readableOn(role, hardestSurface()); }

}  // namespace KitTheme

namespace KitColors {

namespace {

// Turns an sRGB channel from 0 to 1 into linear light, which the weights in luminance expect;
// values near black follow a straight line instead of the power curve.
double channel(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

}  // namespace

QColor mix(const QColor &a, const QColor &b, double t) {
    // Rounded rather than truncated: from 22 to 92 at 0.24 is 38.8, giving 39.
    auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()), m(a.alpha(), b.alpha()));
}

double luminance(const QColor &c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    // The order of the arguments does not matter, and 0.05 keeps the divisor above zero on black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &top, const QColor &bottom) {
    const double a = top.alphaF();
    // The top's alpha serves as the weight and is then dropped, because mix blends alpha too; the
    // result on an opaque bottom is opaque.
    return mix(bottom, QColor(top.red(), top.green(), top.blue()), a);
}

QColor readableOn(const QColor &color, const QColor &background, double minRatio) {
    // A translucent colour is judged as it will look on the background. If it passes, it is
    // returned with its alpha; a shifted one comes back opaque.
    const QColor opaque = color.alpha() == 255 ? color : over(color, background);
    if (contrast(opaque, background) >= minRatio) return color;
    // Near a luminance of 0.18, white and black contrast about equally with the background, so
    // this picks the end with more room.
    const QColor toward = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // The smallest step towards white (or black) that reaches the ratio keeps the hue recognisable.
    for (int step = 1; step <= 40; ++step) {
        // Mixed from the starting colour each time, so rounding errors do not add up over the
        // steps.
        const QColor c = mix(opaque, toward, step / 40.0);
        if (contrast(c, background) >= minRatio) return c;
    }
    // Reached when even pure white or black misses the ratio, so the result is then the best
    // available in that direction, not a guarantee.
    return toward;
}

}  // namespace KitColors
