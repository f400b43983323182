#pragma once

#include <QObject>
#include <QString>

#include "engine/api/message_channels.h"

namespace engine {

// What one plugin gets to connect itself: services by name (owned by the engine from then on)
// and the engine's message channels.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual QString pluginName() const = 0;
    virtual void addService(const QString &serviceName, QObject *service) = 0;
    virtual MessageChannels *channels() = 0;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    virtual PluginRegistrar *registrarForPlugin(const QString &pluginName) = 0;
    // The service registered under the name, or null.
    virtual QObject *service(const QString &serviceName) const = 0;
};

// The service under `serviceName` when it implements T (declared with Q_DECLARE_INTERFACE).
template <typename T>
T *findService(const PluginRegistry *registry, const QString &serviceName) {
    return registry ? qobject_cast<T *>(registry->service(serviceName)) : nullptr;
}

}  // namespace engine
