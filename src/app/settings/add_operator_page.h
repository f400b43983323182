#pragma once

#include <array>

#include "settings/settings_page_frame.h"

class EntityPrimaryButton;
class SettingItem;
class SettingsInlineField;
class SmsCodeButton;
class TextController;

// Adds an operator: name, mobile, password, the SMS code sent to that mobile and three
// permissions. Closes with `true` once the server took it.
class AddOperatorPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit AddOperatorPage(QWidget *parent = nullptr);

    SettingsInlineField *field(int index) const { return m_fields[size_t(index)]; }  // name, mobile, password, code
    SmsCodeButton *codeButton() const { return m_codeButton; }
    EntityPrimaryButton *saveButton() const { return m_save; }
    QList<SettingItem *> permissionRows() const { return m_permissionRows; }

    // The save button's rule: every entry there, the trimmed password at least 6 long.
    bool canSave() const;
    void sendCode();
    void save();

private:
    void refresh();
    QString trimmed(int index) const;

    std::array<TextController *, 4> m_texts{};
    std::array<SettingsInlineField *, 4> m_fields{};
    std::array<bool, 3> m_permissions{true, true, true};
    QList<SettingItem *> m_permissionRows;
    SmsCodeButton *m_codeButton = nullptr;
    EntityPrimaryButton *m_save = nullptr;
    bool m_saving = false;
};
