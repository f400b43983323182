#pragma once

#include <functional>

#include "widgets/tap_area.h"

// An on/off control painted by its subclass. A click or Space asks for the other value through
// `onToggle`; the owner decides and shows it with setOn, so a refused change never shows. Enter is
// not its key: it goes on to the form around it, which submits as it does from any field.
class SwitchControl : public TapArea {
public:
    explicit SwitchControl(std::function<void(bool wanted)> onToggle = {}, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void setOnToggle(std::function<void(bool wanted)> onToggle) { m_onToggle = std::move(onToggle); }

protected:
    void tapped() override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_on = false;
    std::function<void(bool)> m_onToggle;
};
