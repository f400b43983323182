#pragma once

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <csignal>
#include <cstdio>

#include "engine/api/startup_trace.h"

// Prints the wall-clock time of the first paint on screen to stderr, once, for the start-up
// benchmark (which compares the program against a bare Qt window using the same trace): when the
// first paint event arrives ("paint-start") and when the expose or update that painted it has
// drawn and flushed the window ("first-paint"). With MIROLTA_STARTUP_TRACE=freeze the process
// then stops itself, so that its memory can be read as it was at that moment.
class FirstPaintTrace : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (m_done)
            return false;
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window()->isVisible()) {
            if (!m_painted) {
                std::fprintf(stderr, "first-paint-epoch-ms %lld\n",
                             static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                std::fflush(stderr);
                startup_trace::mark("paint-start");
            }
            m_painted = true;
            return false;
        }
        // A window paints inside its expose or update request: deliver that here, to see it end.
        const bool window = watched->isWindowType() ||
                            (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow());
        if (!window || (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest))
            return false;
        watched->event(event);
        if (m_painted) {
            m_done = true;
            qApp->removeEventFilter(this);
            startup_trace::mark("first-paint");
#ifndef _WIN32
            if (qgetenv("MIROLTA_STARTUP_TRACE") == "freeze")
                std::raise(SIGSTOP);
#endif
        }
        return true;
    }

private:
    bool m_painted = false;
    bool m_done = false;
};
