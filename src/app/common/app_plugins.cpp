/*
 * Keeps one process-wide registry pointer, borrowed from the engine and never deleted here.
 */
#include "common/app_plugins.h"

namespace {
engine::PluginRegistry *g_registry = nullptr;
}

namespace AppPlugins {
void setRegistry(engine::PluginRegistry *registry) { g_registry = registry; }
engine::PluginRegistry *registry() { return g_registry; }
}  // namespace AppPlugins
