/*
 * Lays a white plus over a styled button and places it again after each resize.
 */
#include "widgets/plus_button.h"

#include "widgets/line_icon.h"

PlusButton::PlusButton(const QString &text, StyleFn style, int iconSize, std::function<int()> iconLeft,
                       std::function<void()> onPressed, QWidget *parent)
    : StyledButton(text, std::move(style), std::move(onPressed), parent), m_iconLeft(std::move(iconLeft)) {
    m_icon = new LineIcon(LineIcon::Kind::plus, iconSize, [](const QWidget *) { return QColor(Qt::white); }, this);
    // Lets the mouse reach the button under the plus.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlusButton::resizeEvent(QResizeEvent *e) {
    StyledButton::resizeEvent(e);
    // Centred vertically; without `iconLeft` it sits at the left edge.
    m_icon->move(m_iconLeft ? m_iconLeft() : 0, (height() - m_icon->height()) / 2);
}
