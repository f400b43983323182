#pragma once

#include <QString>

#include <functional>

#include "widgets/line_icon.h"
#include "widgets/switch_control.h"
#include "widgets/tap_area.h"

// The switch of a settings row. It shows the value it is given and does not flip itself when
// pressed: it asks for the new value, and the row shows it once the caller sets it (after the
// server took it), so a refused change never shows.
class SettingsSwitch : public SwitchControl {
public:
    explicit SettingsSwitch(bool value = false, std::function<void(bool)> onChanged = {}, QWidget *parent = nullptr);
    bool value() const { return isOn(); }
    void setValue(bool value) { setOn(value); }
    void setOnChanged(std::function<void(bool)> onChanged) { setOnToggle(std::move(onChanged)); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    QRectF focusRingRect() const override;
};

// One row of a settings card: an icon tile, the title and either a value with a chevron (a link
// row, tapped as a whole) or a subtitle and a switch (a switch row, only the switch reacts).
class SettingItem : public TapArea {
public:
    struct Options {
        QString title;
        std::function<void()> onTap;
        QString value;
        bool hideDivider = false;
        bool isSwitch = false;
        bool switchValue = false;
        std::function<void(bool)> onSwitchChanged;
        LineIcon::Kind icon = LineIcon::Kind::info;
    };

    explicit SettingItem(Options options, QWidget *parent = nullptr);

    QString title() const { return m_o.title; }
    // The trimmed value; blank counts as none.
    QString value() const { return m_o.value.trimmed(); }
    void setValue(const QString &value);
    void setOnTap(std::function<void()> onTap);
    void setSwitchValue(bool on);
    SettingsSwitch *switchControl() const { return m_switch; }
    // A row with a tap action or a switch; an inactive one draws its title muted.
    bool isActive() const { return bool(m_o.onTap) || m_o.isSwitch; }
    QColor titleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void tapped() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    double scale() const;
    QFont titleFont() const;
    QFont valueFont() const;
    int subtitleHeight(int width) const;
    int textWidth(int width) const;
    void placeSwitch();

    Options m_o;
    SettingsSwitch *m_switch = nullptr;
};
