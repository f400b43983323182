#pragma once

#include <QWidget>

#include "widgets/focus_ring.h"

#include <functional>

// A painted widget that acts on a click (press and release inside) or on Enter / Space while it
// has the focus, and knows whether it is held down for its press feedback. Tab stops on it, and
// the window's focus ring goes round it while the keyboard focus is there.
class TapArea : public QWidget, public FocusRingShape {
public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool isDown() const { return m_down; }

protected:
    // The tap; by default the callback.
    virtual void tapped();
    // Where the focus ring goes: round what the subclass paints; the whole area by default.
    QRectF focusRingRect() const override { return QRectF(rect()); }
    qreal focusRingRadius() const override;

    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    std::function<void()> m_onTap;
    bool m_down = false;
};
