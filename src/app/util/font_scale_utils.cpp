/*
 * Maps a font scale to one of the fixed options and multiplies it with the layout scale. The other
 * functions all go through snapToOption, so a stored or passed value between two options is never
 * used as it is.
 */
#include "util/font_scale_utils.h"

#include <algorithm>
#include <cmath>

#include "common/mo_storage.h"

namespace FontScaleUtils {

double snapToOption(double value) {
    // Relies on the options being in ascending order. For example, 2.0 becomes 1.24, and 1.07 goes
    // to 1.12 (distance 0.05) rather than 1.0 (0.07).
    const double v = std::clamp(value, kOptions.first(), kOptions.last());
    double best = kOptions.first();
    double bestDistance = std::fabs(best - v);
    for (qsizetype i = 1; i < kOptions.size(); ++i) {
        const double option = kOptions.at(i);
        const double distance = std::fabs(option - v);
        if (distance < bestDistance || (distance == bestDistance && v >= 1.0)) {
            best = option;
            bestDistance = distance;
        }
    }
    return best;
}

double currentScale() {
    // Screens may be built before the store opens (splash, start-up errors).
    if (!MoStorage::isInitialized())
        return 1.0;
    return snapToOption(MoStorage::fontScale());
}

double combine(double base, std::optional<double> option) {
    const double snapped = snapToOption(option ? *option : currentScale());
    // For example, 1.3 × 1.24 = 1.612 is limited to 1.4.
    return std::clamp(base * snapped, kMinCombined, kMaxCombined);
}

QString label(double scale) {
    const double s = snapToOption(scale);
    // The limits lie between the options, so no exact comparison of doubles is needed.
    if (s <= 0.9)
        return QStringLiteral("小");
    if (s < 1.06)
        return QStringLiteral("标准");
    if (s >= 1.18)
        return QStringLiteral("特大");
    return QStringLiteral("大");
}

}  // namespace FontScaleUtils
