#include "pages/metrics/settings_adaptive_layout.h"

#include <QVBoxLayout>

#include <algorithm>

#include "widgets/text_scale_scope.h"
#include "util/font_scale_utils.h"
#include "widgets/capped_width_body.h"
#include "widgets/kit_metrics.h"
#include "widgets/statistic_spreadsheet_list.h"

double SettingsAdaptiveLayout::pageTextScale(double width, std::optional<double> fontOption) {
    const double s = width / 375.0;
    double clamped;
    if (width >= KitMetrics::kExtraWideWidth) clamped = std::clamp(s, 1.0, 1.16);
    else if (width >= KitMetrics::kWideWidth) clamped = std::clamp(s, 1.0, 1.1);
    else clamped = std::clamp(s, 0.96, 1.0);
    return FontScaleUtils::combine(clamped, fontOption);
}

QMargins SettingsAdaptiveLayout::pagePadding(double width) {
    if (width >= KitMetrics::kExtraWideWidth) return {20, 18, 20, 16};
    if (width >= KitMetrics::kWideWidth) return {16, 14, 16, 12};
    return {12, 12, 12, 12};
}

bool SettingsAdaptiveLayout::useTabletListLayout(const QWidget *context, std::optional<double> width) {
    return statisticUseTabletListLayout(KitMetrics::windowSize(context), width);
}

SettingsAdaptiveBody::SettingsAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent)
    : CappedWidthBody(child, maxWidth, [](const QWidget *, int w) { return SettingsAdaptiveLayout::pageTextScale(w); },
                      parent) {}
