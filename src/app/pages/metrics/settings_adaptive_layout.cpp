/*
 * Answers the settings pages' width questions from PageMetrics and gives their body its text
 * scale.
 */
#include "pages/metrics/settings_adaptive_layout.h"

#include "pages/metrics/page_metrics.h"
#include "widgets/capped_width_body.h"

double SettingsAdaptiveLayout::pageTextScale(double width, std::optional<double> fontOption) {
    return PageMetrics::textScale(PageFamily::settings, width, fontOption);
}

QMargins SettingsAdaptiveLayout::pagePadding(double width) { return PageMetrics::padding(PageFamily::settings, width); }

bool SettingsAdaptiveLayout::useTabletListLayout(const QWidget *context, std::optional<double> width) {
    return PageMetrics::useTabletListLayout(context, width);
}

// The rule uses only the width it is handed and ignores the widget; from 1180 up the ratio is held
// at 1.16 before the stored font option applies.
SettingsAdaptiveBody::SettingsAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent)
    : CappedWidthBody(child, maxWidth, [](const QWidget *, int w) { return SettingsAdaptiveLayout::pageTextScale(w); },
                      parent) {}
