/*
 * Caches the build's version name: the first initVersionInfo call stores it, later calls keep it,
 * and appVerName returns it.
 */
#include "util/version_utils.h"

#include "common/build_settings.h"

namespace VersionUtils {
namespace {
std::optional<QString> g_versionName;
}

QCoro::Task<> initVersionInfo() {
    if (!g_versionName)
        g_versionName = BuildSettings::versionName();
    co_return;
}

std::optional<QString> appVerName() { return g_versionName; }

}  // namespace VersionUtils
