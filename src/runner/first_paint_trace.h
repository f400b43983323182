#pragma once

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <cstdio>

// Prints the wall-clock time of the first paint on screen to stderr, once, for the start-up
// benchmark (which compares the program against a bare Qt window using the same trace).
class FirstPaintTrace : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window()->isVisible()) {
            std::fprintf(stderr, "first-paint-epoch-ms %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};
