#include "pages/metrics/borrow_adaptive_layout.h"

#include "widgets/kit_metrics.h"
#include "widgets/statistic_spreadsheet_list.h"

bool BorrowAdaptiveLayout::useTabletListLayout(const QWidget *context, std::optional<double> width) {
    return statisticUseTabletListLayout(KitMetrics::windowSize(context), width);
}
