#pragma once

#include <QString>
#include <QWidget>

#include "util/other_utils.h"

// The counted loading overlay of the window: a dim barrier that swallows input and a card with a
// spinner and the status text. other_utils::showLoading/hideLoading drive it once installed.
class LoadingOverlay : public QWidget, public LoadingPresenter {
    Q_OBJECT
public:
    // Creates the overlay over `anyWidget`'s window (once per window) and installs it.
    static LoadingOverlay *install(QWidget *anyWidget);
    ~LoadingOverlay() override;

    void show(const QString &status) override;
    void dismiss() override;
    QString status() const { return m_status; }
    bool isShowing() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    explicit LoadingOverlay(QWidget *window);

    QWidget *m_window;
    QString m_status;
    int m_phase = 0;
    int m_timer = 0;
};
