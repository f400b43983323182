/*
 * Declares the interface for querying and requesting permissions by name, with the four answers it
 * can give.
 */
#pragma once

#include <QObject>
#include <QString>

enum class PermissionStatus { Denied, Granted, Restricted, PermanentlyDenied };

// Run-time permissions (camera, photos, storage, ...) by name.
class PermissionHandler {
public:
    static constexpr const char *kServiceName = "permission_handler";
    virtual ~PermissionHandler() = default;
    virtual PermissionStatus status(const QString &permission) = 0;
    virtual PermissionStatus request(const QString &permission) = 0;
};
// Needed so that qobject_cast can reach this interface from a plain QObject.
Q_DECLARE_INTERFACE(PermissionHandler, "mirolta.plugins.PermissionHandler/1")
