#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class StyledButton;

// Full-width primary button of the standard height; disabled without a callback.
class EntityPrimaryButton : public QWidget {
public:
    explicit EntityPrimaryButton(const QString &label, std::function<void()> onPressed = {},
                                 QWidget *parent = nullptr);
    StyledButton *button() const { return m_button; }

private:
    StyledButton *m_button;
};
