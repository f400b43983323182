#pragma once

#include <functional>

#include "widgets/entity_control_styles.h"

class LineIcon;

// A styled button with a white plus before its text (the "添加" buttons). The style leaves room for
// the plus in its left padding; `iconLeft` says where the plus starts, worked out again on every
// resize so a compact layout can move it.
class PlusButton : public StyledButton {
public:
    PlusButton(const QString &text, StyleFn style, int iconSize, std::function<int()> iconLeft,
               std::function<void()> onPressed, QWidget *parent = nullptr);

    LineIcon *icon() const { return m_icon; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    LineIcon *m_icon;
    std::function<int()> m_iconLeft;
};
