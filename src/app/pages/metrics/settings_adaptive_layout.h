#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

#include "widgets/capped_width_body.h"


// Width rules of the settings pages, also used by report and truck-load pages: wide from 1180,
// medium from 760, narrow below.
class SettingsAdaptiveLayout {
public:
    // width / 375 clamped by breakpoint, times the user's font-size option (the stored one unless
    // given), limited to 0.72..1.4.
    static double pageTextScale(double width, std::optional<double> fontOption = std::nullopt);
    static QMargins pagePadding(double width);
    // Width at least 760, the window's shortest side at least 600 and the window landscape.
    static bool useTabletListLayout(const QWidget *context, std::optional<double> width = std::nullopt);
};

// A settings page body: the child at the top centre, at most `maxWidth` wide, with the text scale
// of its own width (replacing the inherited one).
class SettingsAdaptiveBody : public CappedWidthBody {
public:
    SettingsAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent = nullptr);
};
