/*
 * Declares the desktop's permission handler and the function that adds it to a registrar.
 */
#pragma once

#include <QObject>

#include "engine/api/plugin_registry.h"
#include "plugins/permission_handler/permission_handler.h"

inline constexpr const char *kPermissionHandlerPluginName = "PermissionHandlerPlugin";

// A desktop program holds the user's rights already: every permission is granted.
class DesktopPermissionHandler : public QObject, public PermissionHandler {
    Q_OBJECT
    Q_INTERFACES(PermissionHandler)
public:
    explicit DesktopPermissionHandler(QObject *parent = nullptr);
    PermissionStatus status(const QString &permission) override;
    // Returns the same answer as status(), at once, so calling status() first makes no difference
    // to the result.
    PermissionStatus request(const QString &permission) override;
};

void PermissionHandlerPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
