#include "support/widget_helpers.h"

#include <QDir>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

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
