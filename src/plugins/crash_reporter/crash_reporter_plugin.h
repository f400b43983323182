#pragma once

// The crash reporter has no native side on the desktop: the app's own client sends its reports.
// Its registrar is still requested under this name so the plugin set matches on every system.
inline constexpr const char *kCrashReporterPluginName = "CrashReporterPlugin";
