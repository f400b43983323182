#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Start-up work the window's first frame or first paint need not wait for, through one filter
// that stays only until both have run: `onShow` once, as the first top-level window shows (its
// platform window exists and the request to put it on screen follows at once); `onPaint` once, at
// the first paint of a widget in a shown window.
class FirstWindowEvents : public QObject {
public:
    FirstWindowEvents(std::function<void()> onShow, std::function<void()> onPaint);
    ~FirstWindowEvents() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onShow;
    std::function<void()> m_onPaint;
};
