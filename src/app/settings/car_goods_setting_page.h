#pragma once

#include <array>

#include "settings/settings_page_frame.h"

class EntityPrimaryButton;
class SettingsInlineField;
class TextController;

// Names the six extra cost items of a truck load. A name once saved is shown locked; saving
// sends all six keys, trimmed, empty ones included.
class CarGoodsSettingPage : public SettingsPageFrame {
    Q_OBJECT
public:
    static constexpr int kItems = 6;

    explicit CarGoodsSettingPage(QWidget *parent = nullptr);

    SettingsInlineField *nameField(int position) const { return m_fields[size_t(position - 1)]; }  // 1..6
    bool isLocked(int position) const { return m_locked[size_t(position - 1)]; }
    EntityPrimaryButton *saveButton() const { return m_save; }

    void save();

private:
    void fillFromBook();

    std::array<TextController *, kItems> m_names{};
    std::array<SettingsInlineField *, kItems> m_fields{};
    std::array<bool, kItems> m_locked{};
    EntityPrimaryButton *m_save = nullptr;
};
