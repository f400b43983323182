/*
 * Declares a widget that animates itself while visible, and a static painter that lets other code
 * draw the same arc with a phase of its own.
 */
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

// A small spinning arc; the loading views and the list footers use it.
class KitSpinner : public QWidget {
public:
    explicit KitSpinner(int size, qreal lineWidth = 2.5, QWidget *parent = nullptr);
    void setColor(std::optional<QColor> c) { m_color = c; }
    static void paintArc(QPainter *p, const QRectF &box, qreal lineWidth, const QColor &color, int phase);

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    qreal m_line;
    int m_phase = 0;
    // The running timer's id, or 0 while stopped.
    int m_timer = 0;
    // Without a value, each paint takes the theme's primary colour.
    std::optional<QColor> m_color;
};
