#pragma once

namespace engine {
class PluginRegistry;
}

namespace runner {

// Connects the native plugins, in a fixed order: audio player, file selector, permission handler,
// crash reporter (its registrar only), URL launcher.
void RegisterPlugins(engine::PluginRegistry *registry);

}  // namespace runner
