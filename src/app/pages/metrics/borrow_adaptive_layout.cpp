/*
 * Passes the table-or-cards question to PageMetrics, so both give one answer.
 */
#include "pages/metrics/borrow_adaptive_layout.h"

#include "pages/metrics/page_metrics.h"

bool BorrowAdaptiveLayout::useTabletListLayout(const QWidget *context, std::optional<double> width) {
    return PageMetrics::useTabletListLayout(context, width);
}
