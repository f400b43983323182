#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "util/toast.h"

class QTimer;

// The window's toast: one bubble near the lower part of the window, shown for 2 s; a new toast
// replaces the one on screen. Installed as the one toast presenter (Toast::setPresenter), so
// every toast of the app shows here; it never takes input.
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

    QWidget *m_window;
    QString m_text;
    QTimer *m_timer;
};
