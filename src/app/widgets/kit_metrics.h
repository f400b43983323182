#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QWidget;

// Window-size classes and small drawing helpers shared by the kit's controls.
namespace KitMetrics {

// Logical size of the window that holds `w`; an empty size when there is no widget.
QSize windowSize(const QWidget *w);
// Wider than high with the shortest side below 600.
bool isLandscapePhone(const QSize &window);
// Empty size or shortest side below 600, and not a landscape phone.
bool isPhone(const QSize &window);

// A font of `px` logical pixels and a CSS-like weight (400, 500, 600, 700, 800); the kit's texts
// are sized in pixels, so the user's text scale does not reach them unless a caller applies it.
QFont font(qreal px, int weight = 400);
QColor withAlpha(QColor c, qreal alpha);

}  // namespace KitMetrics

// Calls `onChange` whenever the window that holds `target` is resized or `target` moves into
// another window; controls whose sizes follow the window use it to re-lay themselves out.
class WindowSizeFollower : public QObject {
public:
    WindowSizeFollower(QWidget *target, std::function<void()> onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rewatch();
    QWidget *m_target;
    QPointer<QWidget> m_window;
    std::function<void()> m_onChange;
};
