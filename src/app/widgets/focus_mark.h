#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The ring round the control that has the keyboard focus, one per window: a widget of its own
// laid just outside the control, so every control gets the same mark whatever it paints. It shows
// only while the keyboard brought the focus, follows the control as it moves, scrolls or
// resizes, and leaves alone the controls that mark their focused item themselves.
class FocusMark : public QObject {
public:
    // Made by the window's layer stack.
    explicit FocusMark(QWidget *window);

    // The mark of `anyWidget`'s window, when it has one.
    static FocusMark *of(const QWidget *anyWidget);
    // Shows or hides the ring of `anyWidget`'s window for where the focus is now.
    static void refreshWindowOf(const QWidget *anyWidget);
    // The ring of `control` goes round `box` (an input inside the box it paints, say).
    static void setRingBox(QWidget *control, QWidget *box);

    void refresh();
    // The control the ring is round, none while it is hidden.
    QWidget *target() const;
    // The ring's widget while it shows.
    QWidget *ring() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *w);
    void unwatch();
    void place();

    QWidget *m_window;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;
    QList<QPointer<QWidget>> m_watched;  // the control and its ancestors up to the ring's host
    bool m_placing = false;
};
