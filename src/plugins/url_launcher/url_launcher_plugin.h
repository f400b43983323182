/*
 * Declares the desktop's link opener and the function that registers it.
 */
#pragma once

#include <QObject>

#include "engine/api/plugin_registry.h"
#include "plugins/url_launcher/url_launcher.h"

inline constexpr const char *kUrlLauncherPluginName = "UrlLauncherPlugin";

class DesktopUrlLauncher : public QObject, public UrlLauncher {
    Q_OBJECT
    Q_INTERFACES(UrlLauncher)
public:
    explicit DesktopUrlLauncher(QObject *parent = nullptr);
    bool canLaunch(const QUrl &url) override;
    /* False when canLaunch() refuses the URL or when QDesktopServices reports that it could not
       open it. */
    bool launch(const QUrl &url) override;
};

void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
