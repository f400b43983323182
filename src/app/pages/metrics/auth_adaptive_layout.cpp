/*
 * Turns a page width into a panel limit, page insets and a text scale, keeping no state.
 */
#include "pages/metrics/auth_adaptive_layout.h"

#include <QtGlobal>

int AuthAdaptiveLayout::panelMaxWidth(int width) {
    if (width >= 1100)
        return 500;
    if (width >= 720)
        return 640;
    return width;
}

QMargins AuthAdaptiveLayout::pagePadding(int width, bool compact) {
    if (width >= 1100)
        return {48, compact ? 24 : 40, 48, 32};
    if (width >= 1024)
        return {32, compact ? 20 : 28, 32, 24};
    if (width >= 720)
        return {24, compact ? 16 : 22, 24, 22};
    return {20, compact ? 16 : 28, 20, 24};
}

// From 720 the ratio is at least 1.92, so the upper bound decides; only widths between 360 and 375
// use it unclamped.
double AuthAdaptiveLayout::authTextScale(int width) {
    const double raw = width / 375.0;
    if (width >= 1100)
        return qBound(1.0, raw, 1.2);
    if (width >= 720)
        return qBound(1.0, raw, 1.12);
    return qBound(0.96, raw, 1.0);
}
