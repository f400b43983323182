#include "first_window_event.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

FirstWindowEvent::FirstWindowEvent(QEvent::Type type, std::function<void()> callback)
    : m_type(type), m_callback(std::move(callback)) {
    QCoreApplication::instance()->installEventFilter(this);
}

FirstWindowEvent::~FirstWindowEvent() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool FirstWindowEvent::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != m_type || !m_callback || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (m_type == QEvent::Show ? !widget->isWindow() : !widget->window()->isVisible())
        return false;
    QCoreApplication::instance()->removeEventFilter(this);
    std::exchange(m_callback, {})();
    return false;
}
