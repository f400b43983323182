#pragma once

#include <QList>
#include <QString>

#include <optional>

// The four font-size options of the settings and how they combine with the layout scale.
namespace FontScaleUtils {

inline const QList<double> kOptions = {0.8, 1.0, 1.12, 1.24};
constexpr double kMinCombined = 0.8 * 0.9;
constexpr double kMaxCombined = 1.4;

// The option nearest to `value` (limited to 0.8..1.24); an exact tie below 1.0 keeps the smaller
// option, at or above 1.0 the larger.
double snapToOption(double value);

// The stored font scale snapped to an option; 1.0 while the key/value store is not open.
double currentScale();

// base × snapToOption(option), limited to 0.72..1.4. Without an option, currentScale().
double combine(double base, std::optional<double> option = std::nullopt);

// "小", "标准", "大" or "特大" for the snapped scale.
QString label(double scale);

}  // namespace FontScaleUtils
