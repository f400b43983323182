/*
 * Answers each permission query and request with Granted and registers that handler as a service.
 */
#include "plugins/permission_handler/permission_handler_plugin.h"

DesktopPermissionHandler::DesktopPermissionHandler(QObject *parent) : QObject(parent) {}

PermissionStatus DesktopPermissionHandler::status(const QString &) { return PermissionStatus::Granted; }

// Shows no prompt and ignores the name, so an empty or unknown one is granted too.
PermissionStatus DesktopPermissionHandler::request(const QString &) { return PermissionStatus::Granted; }

void PermissionHandlerPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar) {
    registrar->addService(QLatin1String(PermissionHandler::kServiceName), new DesktopPermissionHandler);
}
