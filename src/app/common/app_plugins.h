#pragma once

#include <QString>

#include "engine/api/plugin_registry.h"

// How app code reaches the native plugins (file selector, URL launcher, audio player, ...): the
// entry hands over the engine's registry; tests set a registry of fakes.
namespace AppPlugins {
void setRegistry(engine::PluginRegistry *registry);
engine::PluginRegistry *registry();

// The service under `serviceName` when one is registered and implements T, else null.
template <typename T>
T *service(const QString &serviceName) {
    return engine::findService<T>(registry(), serviceName);
}
}  // namespace AppPlugins
