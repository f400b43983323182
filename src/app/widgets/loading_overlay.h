#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "util/other_utils.h"

// The counted loading overlay of the window: a dim barrier that swallows input and a card with a
// spinner and the status text. other_utils::showLoading/hideLoading drive it once installed.
class LoadingOverlay : public QWidget, public LoadingPresenter {
    Q_OBJECT
public:
    // How every loading overlay looks; set by configLoading and recoloured with the theme.
    struct Settings {
        int autoDismissMs = 2000;  // messages that close by themselves
        int indicatorSize = 34;
        int radius = 10;
        int fontPx = 13;
        int fontWeight = 500;
        int paddingH = 16;
        int paddingV = 14;
        QColor background = Qt::white;
        QColor indicator = QColor::fromRgb(0xFF2E7D57);
        QColor text = QColor::fromRgb(0xFF20352B);
        QColor mask = QColor(0, 0, 0, qRound(0.18 * 255));
        bool userInteractions = false;
        bool dismissOnTap = false;
    };
    static Settings &settings();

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
