#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "util/toast.h"

// The window's toast: one bubble in the middle of the window, shown for 2 s counted from
// its first frame (a toast asked for while the window is busy, a dialog closing and the page
// under it coming back, is seen for its whole time); a new toast replaces the one on screen and
// starts its time anew. Installed as the one toast presenter (Toast::setPresenter), so every toast
// of the app shows here; it never takes input. The time runs on Clock::singleShot. It never lies
// over what a widget marked with keepClearOf shows (a failed load's title and "重试"): it goes to
// the nearest place clear of it, and moves again when that content shows, moves or changes size.
class ToastLayer : public QWidget, public ToastPresenter {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 2000;
    static constexpr int kClearGap = 12;  // between a toast and what it keeps clear of
    static constexpr int kEdgeMargin = 16;

    // Creates the layer over `anyWidget`'s window (once per window) and installs it.
    static ToastLayer *install(QWidget *anyWidget);
    // Marks what `content` shows (its visible children) as a place no toast covers.
    static void keepClearOf(QWidget *content);
    // Where a bubble of `size` goes in `area`: centred, else at the top nearest the centre where
    // it keeps kClearGap from every box of `keepClear` and kEdgeMargin from the area's top and
    // bottom; centred when no such place exists.
    static QRect placeIn(const QRect &area, QSize size, const QList<QRect> &keepClear);
    ~ToastLayer() override;

    void show(const QString &text) override;
    QString text() const { return m_text; }
    bool isShowing() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ToastLayer(QWidget *window);
    void place();
    // What the marked widgets of the window show now, in window coordinates; the layer watches
    // each of them from then on.
    QList<QRect> keepClearBoxes();
    // Hides toast number `shown` once its time is over, unless another replaced it meanwhile.
    void countDown(quint64 shown);

    QWidget *m_window;
    QString m_text;
    quint64 m_shown = 0;  // toasts shown so far: the current one's number
    bool m_placeQueued = false;
};
