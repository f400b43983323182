/*
 * Runs two start-up callbacks, each at most once, from an application-wide event filter. The
 * filter removes itself when neither is left.
 */
#include "first_window_event.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

FirstWindowEvents::FirstWindowEvents(std::function<void()> onShow, std::function<void()> onPaint)
    : m_onShow(std::move(onShow)), m_onPaint(std::move(onPaint)) {
    // The application object must already exist if either callback is given.
    if (m_onShow || m_onPaint)
        QCoreApplication::instance()->installEventFilter(this);
}

FirstWindowEvents::~FirstWindowEvents() {
    // The application may be gone by now, and then there is nothing to remove.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool FirstWindowEvents::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Paint) || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    std::function<void()> &callback = type == QEvent::Show ? m_onShow : m_onPaint;
    if (!callback || (type == QEvent::Show ? !widget->isWindow() : !widget->window()->isVisible()))
        return false;
    // Emptied before it runs, so that an event raised inside the callback cannot start it again.
    const std::function<void()> run = std::exchange(callback, {});
    if (!m_onShow && !m_onPaint)
        QCoreApplication::instance()->removeEventFilter(this);
    run();
    return false;
}
