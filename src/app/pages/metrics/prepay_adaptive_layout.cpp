#include "pages/metrics/prepay_adaptive_layout.h"

#include "widgets/kit_metrics.h"

QMargins PrepayAdaptiveLayout::pagePadding(double width) {
    if (width >= KitMetrics::kExtraWideWidth)
        return {24, 18, 24, 24};
    if (width >= KitMetrics::kWideWidth)
        return {18, 16, 18, 20};
    return {12, 12, 12, 12};
}
