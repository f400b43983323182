#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

// The app's version name (request headers, upgrade check), read once at start-up.
namespace VersionUtils {

QCoro::Task<> initVersionInfo();

// The version name of the build; nothing before initVersionInfo() has run.
std::optional<QString> appVerName();

}  // namespace VersionUtils
