/*
 * Hands a URL to the system through QDesktopServices once its form has been checked.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include <QDesktopServices>

DesktopUrlLauncher::DesktopUrlLauncher(QObject *parent) : QObject(parent) {}

// Looks at the form alone: "tel:123" passes even with no handler installed, "page.html" fails for
// want of a scheme.
bool DesktopUrlLauncher::canLaunch(const QUrl &url) { return url.isValid() && !url.scheme().isEmpty(); }

bool DesktopUrlLauncher::launch(const QUrl &url) {
    if (!canLaunch(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar) {
    registrar->addService(QLatin1String(UrlLauncher::kServiceName), new DesktopUrlLauncher);
}
