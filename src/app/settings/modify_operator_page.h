#pragma once

#include <array>

#include "data/operator_info.h"
#include "settings/settings_page_frame.h"

class EntityPrimaryButton;
class KitText;
class SettingInputDialog;
class SettingItem;
class SettingsInfoTile;
class SettingsValueChip;
class QWidget;

// Edits one operator and sends only what differs from the operator as opened. A new mobile comes
// with its SMS code from the mobile change page; a new password is sent hashed, never shown.
class ModifyOperatorPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit ModifyOperatorPage(OperatorInfo op, QWidget *parent = nullptr);

    // The changed fields in request order, without `id`; empty when nothing changed.
    JsonValue changes() const;

    SettingsInfoTile *nameTile() const { return m_nameTile; }
    SettingsInfoTile *mobileTile() const { return m_mobileTile; }
    SettingsInfoTile *passwordTile() const { return m_passwordTile; }
    SettingsValueChip *verifiedChip() const { return m_verifiedChip; }
    SettingsValueChip *pendingChip() const { return m_pendingChip; }
    QList<SettingItem *> permissionRows() const { return m_permissionRows; }
    EntityPrimaryButton *saveButton() const { return m_save; }
    KitText *noteText() const { return m_note; }

    SettingInputDialog *openNameDialog();
    SettingInputDialog *openPasswordDialog();
    void openMobile();
    // What the mobile change page hands back; none changes nothing.
    void applyMobileResult(const QVariant &result);
    void save();

protected:
    void applyColumns(bool twoColumn) override;

private:
    void refresh();
    SettingInputDialog *openDialog(const QString &title, const QString &hint, bool obscure,
                                   std::function<void(const QString &)> accept);

    const OperatorInfo m_op;
    QString m_name;
    QString m_mobile;
    QString m_code;
    QString m_password;
    std::array<qint64, 3> m_permissions{};
    bool m_saving = false;

    QWidget *m_form = nullptr;
    QWidget *m_permissionTitle = nullptr;
    QWidget *m_permissionCard = nullptr;
    QWidget *m_info = nullptr;
    KitText *m_note = nullptr;
    SettingsInfoTile *m_nameTile = nullptr;
    SettingsInfoTile *m_mobileTile = nullptr;
    SettingsInfoTile *m_passwordTile = nullptr;
    SettingsValueChip *m_verifiedChip = nullptr;
    SettingsValueChip *m_pendingChip = nullptr;
    QList<SettingItem *> m_permissionRows;
    EntityPrimaryButton *m_save = nullptr;
};
