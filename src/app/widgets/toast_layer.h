#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "util/toast.h"

// The window's toast: one bubble near the lower part of the window, shown for 2 s counted from
// its first frame (a toast asked for while the window is busy, a dialog closing and the page
// under it coming back, is seen for its whole time); a new toast replaces the one on screen and
// starts its time anew. Installed as the one toast presenter (Toast::setPresenter), so every toast
// of the app shows here; it never takes input. The time runs on Clock::singleShot.
class ToastLayer : public QWidget, public ToastPresenter {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 2000;

    // Creates the layer over `anyWidget`'s window (once per window) and installs it.
    static ToastLayer *install(QWidget *anyWidget);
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
    // Hides toast number `shown` once its time is over, unless another replaced it meanwhile.
    void countDown(quint64 shown);

    QWidget *m_window;
    QString m_text;
    quint64 m_shown = 0;  // toasts shown so far: the current one's number
};
