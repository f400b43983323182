/*
 * Reads the prepayment pages' padding from PageMetrics' money family.
 */
#include "pages/metrics/prepay_adaptive_layout.h"

#include "pages/metrics/page_metrics.h"

QMargins PrepayAdaptiveLayout::pagePadding(double width) { return PageMetrics::padding(PageFamily::money, width); }
