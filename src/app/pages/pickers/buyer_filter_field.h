#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/focus_ring.h"
#include "widgets/text_controller.h"

// The read-only box of a list screen that shows the buyer its records are filtered by: the name,
// or "请选择" + the counterparty word. A tap asks the caller to choose; the close mark, shown
// while a buyer is chosen, asks it to clear. The caller owns the text.
class BuyerFilterField : public QWidget, public FocusRingShape {
public:
    BuyerFilterField(TextController *controller, std::function<void()> onTap, std::function<void()> onClear,
                     QMargins padding = {}, std::optional<int> height = std::nullopt, QWidget *parent = nullptr);

    // The box height before the space offered limits it: the caller's, else 40 × the text scale
    // held to 1.0..1.25.
    int preferredBoxHeight() const;
    int boxHeight() const;
    bool isCompact() const { return boxHeight() < 40; }
    bool isFilled() const;
    QMargins effectivePadding() const;
    QRectF boxRect() const;
    QRectF closeMarkRect() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QRectF focusRingRect() const override { return boxRect(); }
    qreal focusRingRadius() const override { return isCompact() ? 10 : 12; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QPointer<TextController> m_controller;
    std::function<void()> m_onTap;
    std::function<void()> m_onClear;
    QMargins m_padding;
    std::optional<int> m_height;
};
