#include "util/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycle *AppLifecycle::instance() {
    static AppLifecycle *lifecycle = new AppLifecycle;
    return lifecycle;
}

AppLifecycle::AppLifecycle() {
    // Qt only reports changes, so every change to active is a return from inactive or hidden.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Q_EMIT resumed();
        });
    }
}
