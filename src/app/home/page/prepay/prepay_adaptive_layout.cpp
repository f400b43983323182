/*
 * Picks the page margins by width: tightest below 760, widest from 1180 up.
 */
#include "home/page/prepay/prepay_adaptive_layout.h"

QMargins PrepayAdaptiveLayout::pagePadding(double width) {
    if (width >= 1180)
        return {24, 18, 24, 24};
    if (width >= 760)
        return {18, 16, 18, 20};
    return {12, 12, 12, 12};
}
