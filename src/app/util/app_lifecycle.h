#pragma once

#include <QObject>

// The one lifecycle signal of the desktop: "resumed" when the application becomes active again
// after it was inactive or hidden. Screens listen here, never to the platform directly, so tests
// can emit it.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle *instance();

    // For tests and for the platform hook.
    void emitResumed() { Q_EMIT resumed(); }

Q_SIGNALS:
    void resumed();

private:
    AppLifecycle();
};
