#pragma once

#include <QObject>
#include <QUrl>

// Opens links in the system's handler (browser, mail, phone).
class UrlLauncher {
public:
    static constexpr const char *kServiceName = "url_launcher";
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl &url) = 0;
    virtual bool launch(const QUrl &url) = 0;
};
Q_DECLARE_INTERFACE(UrlLauncher, "mirolta.plugins.UrlLauncher/1")
