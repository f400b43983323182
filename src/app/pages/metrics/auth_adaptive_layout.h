#pragma once

#include <QMargins>

// Width rules of the sign-in pages (breakpoints 1100, 1024 and 720).
class AuthAdaptiveLayout {
public:
    static int panelMaxWidth(int width);
    // `compact` (pages under an app bar) changes the top inset only.
    static QMargins pagePadding(int width, bool compact = false);
    // Replaces the user's font-size option on these pages.
    static double authTextScale(int width);
};
