#include "support/widget_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "routers/navigator.h"

QWidget *windowOf(const QSize &size, QWidget *w) {
    auto *win = new QWidget;
    auto *lay = new QVBoxLayout(win);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(w);
    lay->addStretch(1);
    win->resize(size);
    return win;
}

void saveShot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void renderShot(QWidget *w, const QString &dir, const QString &name) {
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

void pumpEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

Navigator *navigatorIn(QWidget *window, const QSize &size, QWidget *home) {
    window->resize(size);
    auto *lay = new QVBoxLayout(window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *nav = new Navigator(window);
    lay->addWidget(nav);
    nav->push(home, {QStringLiteral("/home_page"), {}, RouteTransition::None});
    return nav;
}
