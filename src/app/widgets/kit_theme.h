#pragma once

#include <QColor>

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

}  // namespace KitTheme
