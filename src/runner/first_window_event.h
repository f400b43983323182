#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Runs a callback once, on the first event of one type that a shown window gets: for Show, the
// first top-level window as it shows (its platform window exists and the request to put it on
// screen follows at once); for Paint, the first paint of a widget in a shown window. For
// start-up work the window's first frame or first paint need not wait for.
class FirstWindowEvent : public QObject {
public:
    FirstWindowEvent(QEvent::Type type, std::function<void()> callback);
    ~FirstWindowEvent() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEvent::Type m_type;
    std::function<void()> m_callback;
};
