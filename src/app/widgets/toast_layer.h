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
// Where the window has room it also keeps clear of the input being typed in, of the controls and
// tiles of the entry with the keys (a day's figures among them) and of its texts and pictures (of
// a widget that paints on part of its box, a ShownPart, that part); where it has not, it gives up
// the texts and pictures first, then the controls and tiles. After the window's resize it is
// placed again once the pages have laid themselves out for the new size.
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
    // Where a bubble of `size` goes in `area`, kEdgeMargin inside it and kClearGap off the boxes it
    // keeps clear of: centred when it covers none of `keepClear` and of the tiers of `ratherClear`
    // (most wanted first); else at the place nearest the centre clear of all of them (beside a
    // box: above, below, left or right of it). Without such a place the last tier is given up,
    // then the one before, down to `keepClear` alone; centred when not even that leaves room.
    static QRect placeIn(const QRect &area, QSize size, const QList<QRect> &keepClear,
                         const QList<QList<QRect>> &ratherClear = {});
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
    // What the toast had rather not cover, most wanted first: the input with the keys, the
    // controls and tiles of the entry that has the keys, its texts and pictures.
    QList<QList<QRect>> ratherClearBoxes() const;
    // Hides toast number `shown` once its time is over, unless another replaced it meanwhile.
    void countDown(quint64 shown);

    QWidget *m_window;
    QString m_text;
    quint64 m_shown = 0;  // toasts shown so far: the current one's number
    bool m_placeQueued = false;
};
